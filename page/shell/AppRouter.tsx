import { Suspense, useCallback, useState } from 'react';
import { useOrganization } from '../account/OrganizationProvider';
import { AccessDenied, SuspendedMembership } from './AccessDenied';
import { AppLayout } from './AppLayout';
import { useAutomationNavigation } from './automationNavigation';
import { ErrorBoundary } from './ErrorBoundary';
import { resolveRoute } from './routes';
import { ScreenLoading, ScreenNotReady } from './ScreenNotReady';
import { SCREENS, type Screen } from './screens';
import type { RouteKey } from './screen-contracts';
import { useFetchAhead } from './useFetchAhead';

export interface AppRouterProps {
  /** Screens to draw in place of the built-in ones (tests use it to place a probe). */
  screens?: Partial<typeof SCREENS>;
}

// Navigation is state only: the address is neither read nor written and there is no history, so every
// sign-in starts on the dashboard.
export function AppRouter({ screens = SCREENS }: AppRouterProps) {
  const { permissions, userRole, isSuspended, activeOrganization } = useOrganization();
  const [route, setRoute] = useState<RouteKey>('dashboard');
  const navigate = useCallback((next: RouteKey) => setRoute(next), []);
  const goHome = useCallback(() => setRoute('dashboard'), []);
  useAutomationNavigation(navigate);
  // The built-in screens' code is fetched ahead; screens given in their place are the caller's.
  useFetchAhead(screens === SCREENS);

  const resolved = resolveRoute(route, permissions, navigate);
  const Page: Screen | undefined = screens[resolved.screen];
  let content;
  if (isSuspended) content = <SuspendedMembership organizationName={String(activeOrganization?.name ?? '')} />;
  else if (!resolved.allowed) content = <AccessDenied userRole={userRole} onReturn={goHome} />;
  else if (Page) content = <Page {...resolved.inputs} />;
  else content = <ScreenNotReady route={route} />;

  return (
    <AppLayout currentRoute={route} onNavigate={navigate}>
      <ErrorBoundary key={route} onReset={goHome}>
        <Suspense fallback={<ScreenLoading />}>{content}</Suspense>
      </ErrorBoundary>
    </AppLayout>
  );
}
