// The signed-in shell on the device's own data with the router's real screens, for the catalog's
// browser tests. The organizations and records come from localStorage.
import { AuthProvider } from '../../account/AuthProvider';
import { OrganizationProvider } from '../../account/OrganizationProvider';
import { I18nProvider, ThemeProvider } from '../../i18n';
import { AppRouter } from '../../shell/AppRouter';
import { GlobalConfirmDialog } from '../../shell/GlobalConfirmDialog';
import '../../shell/shell.css';

export default function AttributeScreensFixture() {
  return (
    <ThemeProvider>
      <I18nProvider>
        <AuthProvider>
          <OrganizationProvider>
            <AppRouter />
          </OrganizationProvider>
          <GlobalConfirmDialog />
        </AuthProvider>
      </I18nProvider>
    </ThemeProvider>
  );
}
