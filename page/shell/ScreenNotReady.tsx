import { Construction } from 'lucide-react';
import { useTranslation } from '../i18n';
import { Spinner } from '../ui/Spinner';
import { shellText } from './shellTexts';

/** Stands in the layout for a route whose screen has not been built yet. */
export function ScreenNotReady({ route }: { route: string }) {
  const { locale } = useTranslation();
  return (
    <div className="flex min-h-[50vh] items-center justify-center p-4" data-testid="screen-not-ready" data-route={route}>
      <div className="w-full max-w-md rounded-2xl border border-neutral-200 bg-white p-8 text-center dark:border-neutral-800 dark:bg-neutral-950">
        <Construction className="mx-auto h-10 w-10 text-neutral-400" aria-hidden="true" />
        <h2 className="mt-4 text-base font-bold text-neutral-900 dark:text-neutral-100">{shellText('notReadyTitle', locale)}</h2>
        <p className="mt-2 text-sm text-neutral-500 dark:text-neutral-400">{shellText('notReadyText', locale)}</p>
      </div>
    </div>
  );
}

/** Stands in the layout while a screen's code is fetched on its first opening. */
export function ScreenLoading() {
  const { t } = useTranslation();
  return (
    <div className="flex min-h-[50vh] items-center justify-center gap-2 p-4 text-sm text-neutral-500 dark:text-neutral-400" role="status" data-testid="screen-loading">
      <Spinner className="h-5 w-5" />
      <span>{t('common.loading')}</span>
    </div>
  );
}
