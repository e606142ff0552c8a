// The public storefront as the cloud service serves it at "/c/<slug>": the storefront alone, its catalog read
// from the same site without credentials. Nothing of the program (sign-in, storage, the shell) is loaded.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../index.css';
import { I18nProvider, ThemeProvider } from '../i18n';
import { resolveCatalogSlug } from '../shell/catalogSlug';
import { PublicCatalogView } from './PublicCatalogView';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ThemeProvider>
      <I18nProvider>
        <PublicCatalogView organizationSlug={resolveCatalogSlug()} fromService />
      </I18nProvider>
    </ThemeProvider>
  </StrictMode>,
);
