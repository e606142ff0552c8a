// The signed-in shell on the device's own data (owner by the mode), with a dashboard probe that carries the
// tour's anchors and starts the tour as the dashboard does. The organizations come from localStorage.
import { AuthProvider } from '../account/AuthProvider';
import { OrganizationProvider } from '../account/OrganizationProvider';
import { I18nProvider, ThemeProvider } from '../i18n';
import { AppRouter } from './AppRouter';
import { GlobalConfirmDialog } from './GlobalConfirmDialog';
import { confirmAction } from './confirmAction';
import { useTour } from './useTour';
import './shell.css';

function DashboardProbe() {
  useTour({ autoStartTour: 'dashboard', autoStartDelayMs: 900 });
  const ask = async (button: HTMLButtonElement) => {
    button.dataset.answer = String(await confirmAction('این کالا حذف شود؟'));
  };
  return (
    <div className="space-y-4">
      <div id="tour-dashboard-ribbon" className="h-20 rounded-xl bg-neutral-200 dark:bg-neutral-800" />
      <div id="tour-quick-actions" className="flex gap-2">
        <button type="button" data-testid="ask" onClick={(event) => void ask(event.currentTarget)}>
          ask
        </button>
      </div>
      <div id="tour-analytics-charts" className="h-40 rounded-xl bg-neutral-200 dark:bg-neutral-800" />
    </div>
  );
}

function ExplodingSettings(): never {
  throw new Error('settings exploded');
}

export default function ShellFixture() {
  return (
    <ThemeProvider>
      <I18nProvider>
        <AuthProvider>
          <OrganizationProvider>
            <AppRouter screens={{ DashboardView: DashboardProbe, SettingsPage: ExplodingSettings }} />
          </OrganizationProvider>
          <GlobalConfirmDialog />
        </AuthProvider>
      </I18nProvider>
    </ThemeProvider>
  );
}
