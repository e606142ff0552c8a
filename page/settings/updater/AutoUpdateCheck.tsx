// The start-up update card: one check a few seconds after start (desktop host only), and a card offering
// the newer release whenever one is published, also by a later manual check.
import { useEffect, useState } from 'react';
import { Download, X } from 'lucide-react';
import { formatPercent, formatVersion, useTranslation } from '../../i18n';
import { APP_VERSION, getAppVersion, isDesktopHost } from '../../store/host';
import { Button, Spinner } from '../../ui';
import { installErrorLine, progressLine, updateText } from './updateTexts';
import { checkForUpdate, installUpdate, subscribeUpdate, type UpdateCheckResult } from './updateService';

const env = import.meta.env as Record<string, string | undefined>;
/** Where a user downloads the installer by hand when the automatic install fails. */
export const INSTALLER_DOWNLOAD_URL = env.VITE_PELMORA_INSTALLER_URL || 'https://download.pelmora.app/';

const FIRST_CHECK_DELAY_MS = 3000;

export function AutoUpdateCheck() {
  const { locale } = useTranslation();
  const [update, setUpdate] = useState<UpdateCheckResult | null>(null);
  const [installedVersion, setInstalledVersion] = useState(APP_VERSION);
  const [installing, setInstalling] = useState(false);
  const [percent, setPercent] = useState(0);
  const [status, setStatus] = useState('');
  const [visible, setVisible] = useState(false);
  const [error, setError] = useState('');

  useEffect(() => {
    let alive = true;
    void getAppVersion().then((version) => alive && setInstalledVersion(version));
    const unsubscribe = subscribeUpdate((result) => {
      if (!result.available) return;
      setUpdate(result);
      setVisible(true);
    });
    const timer = isDesktopHost()
      ? setTimeout(() => {
          checkForUpdate().catch((reason: unknown) => console.error('[AutoUpdateCheck] Error:', reason));
        }, FIRST_CHECK_DELAY_MS)
      : undefined;
    return () => {
      alive = false;
      if (timer !== undefined) clearTimeout(timer);
      unsubscribe();
    };
  }, []);

  if (!visible || !update) return null;

  const current = update.currentVersion || installedVersion;
  const install = async () => {
    setInstalling(true);
    setError('');
    setStatus(updateText('connecting', locale));
    let shownPercent = 0;
    try {
      await installUpdate(update.updateObj, (received, total) => {
        const next = progressLine(received, total, shownPercent, locale);
        shownPercent = next.percent;
        setPercent(next.percent);
        setStatus(next.status);
      });
      setStatus(updateText('restarting', locale));
    } catch (reason) {
      console.error('Update install error:', reason);
      setInstalling(false);
      setError(installErrorLine(reason, locale, current));
    }
  };

  return (
    <div className="fixed inset-0 z-[99999] flex items-center justify-center bg-black/50 p-4" data-testid="update-card">
      <div role="dialog" aria-modal="true" aria-labelledby="update-card-title" className="w-full max-w-lg rounded-2xl bg-white p-6 shadow-xl dark:bg-neutral-900">
        <div className="flex items-start gap-3">
          <div className="min-w-0 flex-1">
            <h2 id="update-card-title" className="flex flex-wrap items-center gap-2 text-lg font-semibold">
              {updateText('cardTitle', locale)}
              <span className="rounded-full bg-emerald-100 px-2 py-0.5 text-xs font-medium text-emerald-800 dark:bg-emerald-950 dark:text-emerald-200">
                {formatVersion(update.version ?? '', locale !== 'en')}
              </span>
            </h2>
            <p className="mt-1 text-sm text-neutral-500">{updateText('currentVersion', locale, { version: current })}</p>
          </div>
          {!installing && (
            <button type="button" onClick={() => setVisible(false)} aria-label={updateText('close', locale)} className="rounded-lg p-1 text-neutral-500 hover:bg-neutral-100 dark:hover:bg-neutral-800">
              <X size={18} />
            </button>
          )}
        </div>

        {update.body && (
          <div className="mt-4">
            <p className="text-sm font-medium">{updateText('notesTitle', locale)}</p>
            <p className="mt-2 max-h-40 overflow-y-auto rounded-lg bg-neutral-50 p-3 text-sm whitespace-pre-line dark:bg-neutral-950">{update.body}</p>
          </div>
        )}

        {error && (
          <div role="alert" className="mt-4 rounded-lg border border-red-200 bg-red-50 p-3 text-sm text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-200" data-testid="update-error">
            <p>{error}</p>
            <a href={INSTALLER_DOWNLOAD_URL} target="_blank" rel="noreferrer" className="mt-2 inline-block underline">
              {updateText('manualDownload', locale)}
            </a>
          </div>
        )}

        {installing && (
          <div className="mt-4 space-y-2" data-testid="update-progress">
            <div className="flex items-center justify-between gap-2 text-sm">
              <span>{status}</span>
              {percent > 0 && <span>{formatPercent(percent, locale !== 'en', 0)}</span>}
            </div>
            <div className="h-2 overflow-hidden rounded-full bg-neutral-100 dark:bg-neutral-800">
              <div className="h-full rounded-full bg-emerald-600 transition-all" style={{ width: `${Math.max(5, percent)}%` }} />
            </div>
          </div>
        )}

        <div className="mt-6 flex flex-wrap items-center justify-end gap-2">
          {installing ? (
            <p className="flex items-center gap-2 text-sm text-neutral-500">
              <Spinner />
              {updateText('wait', locale)}
            </p>
          ) : (
            <>
              <Button variant="secondary" onClick={() => setVisible(false)}>
                {updateText('later', locale)}
              </Button>
              <Button onClick={() => void install()} icon={<Download size={16} />} data-testid="update-install">
                {updateText('install', locale)}
              </Button>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
