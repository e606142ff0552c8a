import { RefreshCw, Shirt } from 'lucide-react';
import { useTranslation } from '../i18n';

/** Fills the window while the session is being checked, or signed in, registered or signed out. */
export function Splash() {
  const { t } = useTranslation();
  return (
    <div className="flex min-h-screen flex-col items-center justify-center gap-4 bg-[#fafafa] dark:bg-[#0b0c0e]" data-testid="splash">
      <div className="flex h-16 w-16 animate-bounce items-center justify-center rounded-2xl bg-neutral-900 text-white shadow-lg dark:bg-white dark:text-neutral-900">
        <Shirt className="h-8 w-8" aria-hidden="true" />
      </div>
      <p className="text-xl font-bold text-neutral-900 dark:text-neutral-100">{t('common.appName')}</p>
      <p className="flex items-center gap-2 font-mono text-xs text-neutral-500 dark:text-neutral-400" role="status">
        <RefreshCw className="h-3.5 w-3.5 animate-spin" aria-hidden="true" />
        {t('common.checkingSession')}
      </p>
    </div>
  );
}
