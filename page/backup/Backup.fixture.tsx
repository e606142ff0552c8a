// Browser-test fixture: the signed-in shell on the device's own data, where the backup panel is reached
// through the settings as a shop owner reaches it.
import { AuthProvider } from '../account/AuthProvider';
import { OrganizationProvider } from '../account/OrganizationProvider';
import { I18nProvider, ThemeProvider } from '../i18n';
import { AppRouter } from '../shell/AppRouter';
import { GlobalConfirmDialog } from '../shell/GlobalConfirmDialog';
import '../shell/shell.css';

export default function BackupFixture() {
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
