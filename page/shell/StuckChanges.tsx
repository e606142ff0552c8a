import { useCallback, useEffect, useState } from 'react';
import { queuedFailureParts } from '../i18n/failureText';
import { AlertTriangle } from 'lucide-react';
import { toPersianDigits, useTranslation } from '../i18n';
import { SyncManager, type SyncEntry } from '../store/sync/SyncManager';
import { Button, Modal } from '../ui';
import { confirmAction } from './confirmAction';
import { shellCountText, shellText, type ShellText } from './shellTexts';
import { listKeyOf, recordLabel } from './queuedChange';

export type StuckQueue = Pick<typeof SyncManager, 'getStuck' | 'retry' | 'discard'>;

/** A warning in the header while changes are stuck, and the list where each is retried or discarded. */
export function StuckChanges({ count, queue = SyncManager }: { count: number; queue?: StuckQueue }) {
  const { locale, t: translate } = useTranslation();
  const t = (key: ShellText, count?: number) => shellText(key, locale, count);
  const listName = (collection: string) => {
    const key = listKeyOf(collection);
    return key ? translate(`navigation.${key}`, collection) : collection;
  };
  const [open, setOpen] = useState(false);
  const [entries, setEntries] = useState<SyncEntry[]>([]);
  const [busy, setBusy] = useState(false);

  const reload = useCallback(async () => {
    try {
      setEntries(await queue.getStuck());
    } catch (error) {
      console.error('[StuckChanges] The change queue could not be read:', error);
    }
  }, [queue]);

  useEffect(() => {
    if (open) void reload();
  }, [open, count, reload]);

  const act = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } catch (error) {
      console.error('[StuckChanges] The change queue could not be written:', error);
    } finally {
      setBusy(false);
      await reload();
    }
  };

  const discard = (entry: SyncEntry) =>
    act(async () => {
      if (await confirmAction(t('syncDiscardConfirm'))) await queue.discard(entry.id);
    });

  if (count === 0 && !open) return null;
  const label = `${toPersianDigits(count)} ${t('syncStuck', count)}`;
  return (
    <>
      <button
        type="button"
        onClick={() => setOpen(true)}
        title={label}
        aria-label={label}
        className="flex h-9 items-center gap-1.5 rounded-xl border border-red-300 bg-red-50 px-2.5 text-xs font-medium text-red-700 dark:border-red-800 dark:bg-red-950/40 dark:text-red-300"
        data-testid="sync-stuck"
      >
        <AlertTriangle className="h-4 w-4" aria-hidden="true" />
        {toPersianDigits(count)}
      </button>
      <Modal
        isOpen={open}
        onClose={() => setOpen(false)}
        title={t('syncStuckTitle')}
        maxWidth="lg"
        footer={
          <Button variant="secondary" size="sm" disabled={busy || entries.length === 0} onClick={() => void act(() => queue.retry())}>
            {t('syncRetryAll')}
          </Button>
        }
      >
        <p className="mb-3 text-sm text-neutral-600 dark:text-neutral-400">{t('syncStuckHelp')}</p>
        <ul className="divide-y divide-neutral-200 dark:divide-neutral-800" data-testid="sync-stuck-list">
          {entries.map((entry) => (
            <li key={entry.id} className="flex items-start gap-3 py-2.5">
              <div className="min-w-0 flex-1">
                <div className="text-sm font-medium text-neutral-900 dark:text-neutral-100">
                  {t(`syncAction${entry.action}`)} · {listName(entry.collection)} · <bdi>{recordLabel(entry)}</bdi>
                </div>
                <EntryOutcome entry={entry} locale={locale} />
              </div>
              <Button variant="outline" size="sm" disabled={busy} onClick={() => void act(() => queue.retry(entry.id))}>
                {t('syncRetry')}
              </Button>
              <Button variant="ghost" size="sm" disabled={busy} onClick={() => void discard(entry)}>
                {t('syncDiscard')}
              </Button>
            </li>
          ))}
        </ul>
      </Modal>
    </>
  );
}

/** A refusal by the service is one answer; a change that got none was sent as often as it tried. */
export const wasRefused = (entry: Pick<SyncEntry, 'lastStatus'>) => entry.lastStatus !== undefined && entry.lastStatus >= 400 && entry.lastStatus < 500 && entry.lastStatus !== 401 && entry.lastStatus !== 408 && entry.lastStatus !== 429;

/**
 * What happened to one entry, each sentence in its own direction: the outcome and the reason in the
 * interface's language, the service's own words (English) apart, left to right.
 */
function EntryOutcome({ entry, locale }: { entry: SyncEntry; locale: string }) {
  const tries = Math.max(1, entry.retries ?? 0);
  const reason = entry.lastError !== undefined || entry.lastStatus !== undefined ? queuedFailureParts(entry.lastError, entry.lastStatus, locale) : null;
  // A refusal is told by its reason alone: it was answered once, not tried again.
  const outcome = wasRefused(entry)
    ? (reason?.text ?? shellText('syncStuckRefused', locale))
    : [shellCountText('syncStuckTries', locale, tries), reason?.text].filter(Boolean).join(' ');
  return (
    <div className="mt-0.5 space-y-0.5 break-words text-xs text-red-600 dark:text-red-400" data-testid="sync-stuck-reason">
      <p data-testid="sync-stuck-outcome">{outcome}</p>
      {reason?.detail ? (
        <p dir="ltr" className="text-start text-neutral-500 dark:text-neutral-400" data-testid="sync-stuck-detail">
          {reason.detail}
        </p>
      ) : null}
    </div>
  );
}
