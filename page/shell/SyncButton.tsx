import { Cloud, Database, RefreshCw } from 'lucide-react';
import { toPersianDigits, useTranslation } from '../i18n';
import { badgeText, syncTone, type SyncTone, type useSyncStatus } from './useSyncStatus';

type SyncStatus = ReturnType<typeof useSyncStatus>;

const TONES: Record<SyncTone, string> = {
  waiting: 'border-amber-300 bg-amber-50 text-amber-700 dark:border-amber-800 dark:bg-amber-950/40 dark:text-amber-300',
  cloud: 'border-sky-300 bg-sky-50 text-sky-700 dark:border-sky-800 dark:bg-sky-950/40 dark:text-sky-300',
  neutral: 'border-neutral-200 text-neutral-600 dark:border-neutral-800 dark:text-neutral-300',
};

export function SyncButton({ status }: { status: SyncStatus }) {
  const { t, isPersian } = useTranslation();
  const { mode, waiting, syncing, isCloudAuthenticated, press } = status;
  const cloud = mode === 'cloud_synced';
  const syncNowText = t('common.syncNow', 'همگام‌سازی فوری');

  const tone = syncTone(waiting, mode, isCloudAuthenticated);

  let tooltip: string;
  if (waiting > 0) tooltip = `${isPersian ? toPersianDigits(waiting, true) : waiting} ${t('common.syncPending')} - ${syncNowText}`;
  else if (cloud && isCloudAuthenticated) tooltip = `${t('common.cloudSynced')} - ${syncNowText}`;
  else if (cloud) tooltip = t('common.cloudLoginRequired');
  else tooltip = `${t('common.localOffline')} - ${t('common.switchToCloud', 'اتصال به سرور ابری')}`;

  const Icon = syncing ? RefreshCw : cloud ? Cloud : Database;
  return (
    <button
      type="button"
      onClick={press}
      disabled={syncing}
      title={tooltip}
      aria-label={tooltip}
      className={`relative flex h-9 w-9 items-center justify-center rounded-xl border disabled:opacity-60 ${TONES[tone]}`}
      data-testid="sync-button"
      data-mode={mode}
      data-tone={tone}
    >
      <Icon className={`h-4 w-4 ${syncing ? 'animate-spin' : ''}`} aria-hidden="true" data-icon={syncing ? 'refresh-cw' : cloud ? 'cloud' : 'database'} />
      {waiting > 0 ? (
        <span
          className="absolute -top-1.5 -end-1.5 flex h-5 min-w-5 items-center justify-center rounded-full bg-amber-500 px-1 text-[10px] font-bold text-white"
          data-testid="sync-badge"
        >
          {badgeText(waiting, isPersian)}
        </span>
      ) : (
        <span
          className={`absolute -bottom-0.5 -end-0.5 h-2.5 w-2.5 rounded-full border-2 border-white dark:border-neutral-950 ${
            cloud && isCloudAuthenticated ? 'bg-sky-500' : 'bg-emerald-500'
          }`}
          data-testid="sync-dot"
        />
      )}
    </button>
  );
}
