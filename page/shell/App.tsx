import { lazy, Suspense, useRef } from 'react';
import { AuthPage } from '../account/AuthPage';
import { AuthProvider, useAuth } from '../account/AuthProvider';
import { OrganizationProvider } from '../account/OrganizationProvider';
import { I18nProvider, ThemeProvider } from '../i18n';
import { AppRouter } from './AppRouter';
import { AutoUpdateCheck } from './AutoUpdateSlot';
import { resolveCatalogSlug } from './catalogSlug';
import { GlobalConfirmDialog } from './GlobalConfirmDialog';
import { Splash } from './Splash';
import './shell.css';

// Visitors of a storefront and signed-in users need different code; neither downloads the other's.
const PublicCatalogView = lazy(() => import('../storefront/PublicCatalogView').then((m) => ({ default: m.PublicCatalogView })));

/** Which face the page shows: a storefront, the splash, the sign-in page or the signed-in application. */
export function AppRoot() {
  const { isLoading, isAuthenticated } = useAuth();
  const slug = resolveCatalogSlug();
  // Once the sign-in page is up it stays while a sign-in or registration runs, so a refusal finds the
  // form as it was typed, on its tab.
  const signInShown = useRef(false);
  if (!isLoading && !isAuthenticated) signInShown.current = true;
  if (isAuthenticated) signInShown.current = false;
  if (slug !== null) {
    return (
      <Suspense fallback={<Splash />}>
        <PublicCatalogView organizationSlug={slug} />
      </Suspense>
    );
  }
  if (isLoading && !signInShown.current) return <Splash />;
  if (!isAuthenticated) return <AuthPage />;
  return (
    <OrganizationProvider>
      <AppRouter />
    </OrganizationProvider>
  );
}

export function App() {
  return (
    <ThemeProvider>
      <I18nProvider>
        <AuthProvider>
          <AppRoot />
          <GlobalConfirmDialog />
          <AutoUpdateCheck />
        </AuthProvider>
      </I18nProvider>
    </ThemeProvider>
  );
}
