import { useEffect, useState } from 'react';
import { LogOut } from 'lucide-react';
import { useAuth } from '../account/AuthProvider';
import { toPersianDigits, useTranslation } from '../i18n';
import { storageManager } from '../store/storage';
import { SyncManager, type SyncEntry } from '../store/sync/SyncManager';
import { Button, Modal } from '../ui';
import { confirmAction } from './confirmAction';
import { listKeyOf, recordLabel } from './queuedChange';
import { shellText, type ShellText } from './shellTexts';

/** What the question needs of the change queue: the signed-in user's waiting changes, a discard and a send. */
export interface SignOutQueue {
  getQueue(): Promise<SyncEntry[]>;
  discard(entryId: string): Promise<void>;
  send(): Promise<unknown>;
}

const changeQueue: SignOutQueue = {
  getQueue: () => SyncManager.getQueue(),
  discard: (id) => SyncManager.discard(id),
  send: () => SyncManager.syncLocalToCloud(storageManager.getCloudAdapter()),
};

export interface SignOutQuestionProps {
  isOpen: boolean;
  onClose: () => void;
  onSignedOut: () => void;
  queue?: SignOutQueue;
}

/**
 * Asks before signing out. With changes still waiting for the cloud it names them and offers to send
 * them first, to keep them for this account (no other account sees or sends them), or to discard them.
 */
export function SignOutQuestion({ isOpen, onClose, onSignedOut, queue = changeQueue }: SignOutQuestionProps) {
  const { locale, t: translate } = useTranslation();
  const t = (key: ShellText, count?: number) => shellText(key, locale, count);
  const { logout } = useAuth();
  const [signingOut, setSigningOut] = useState(false);
  const [waiting, setWaiting] = useState<SyncEntry[]>([]);
  const [notSent, setNotSent] = useState(false);

  useEffect(() => {
    if (!isOpen) return;
    setNotSent(false);
    let live = true;
    queue.getQueue().then(
      (entries) => live && setWaiting(entries),
      (error: unknown) => console.error('[SignOutQuestion] The change queue could not be read:', error),
    );
    return () => {
      live = false;
    };
  }, [isOpen, queue]);

  const close = () => {
    if (!signingOut) onClose();
  };

  const run = async (work: () => Promise<void>) => {
    setSigningOut(true);
    try {
      await work();
    } catch (error) {
      console.error('[Sidebar] Logout error:', error);
    } finally {
      setSigningOut(false);
    }
  };

  const finish = async () => {
    await logout();
    onClose();
    onSignedOut();
  };

  const sendFirst = () =>
    run(async () => {
      await queue.send();
      const left = await queue.getQueue();
      if (left.length > 0) {
        setWaiting(left);
        setNotSent(true);
        return;
      }
      await finish();
    });

  const discardAll = () =>
    run(async () => {
      if (!(await confirmAction(t('signOutDiscardConfirm')))) return;
      for (const entry of waiting) await queue.discard(entry.id);
      await finish();
    });

  const listName = (collection: string) => {
    const key = listKeyOf(collection);
    return key ? translate(`navigation.${key}`, collection) : collection;
  };

  return (
    <Modal isOpen={isOpen} onClose={close} maxWidth="sm">
      <div className="text-center" data-testid="sign-out-question">
        <div className="mx-auto flex h-12 w-12 items-center justify-center rounded-full bg-red-100 text-red-600 dark:bg-red-950 dark:text-red-400">
          <LogOut className="h-6 w-6" aria-hidden="true" />
        </div>
        <h2 className="mt-4 text-lg font-bold text-neutral-900 dark:text-neutral-100">{translate('auth.logout', 'خروج از حساب کاربری')}</h2>
        {waiting.length === 0 ? (
          <>
            <p className="mt-2 text-sm text-neutral-600 dark:text-neutral-300">{translate('auth.logoutConfirm')}</p>
            <p className="mt-1 text-xs text-neutral-500 dark:text-neutral-400">{translate('auth.logoutNote')}</p>
            <div className="mt-6 flex justify-center gap-2">
              <Button variant="outline" onClick={close} disabled={signingOut}>
                {translate('common.cancel')}
              </Button>
              <Button variant="danger" onClick={() => void run(finish)} isLoading={signingOut} disabled={signingOut} data-testid="confirm-sign-out">
                {signingOut ? translate('auth.loggingOut') : translate('auth.logout', 'خروج از حساب کاربری')}
              </Button>
            </div>
          </>
        ) : (
          <>
            <p className="mt-2 text-sm text-neutral-700 dark:text-neutral-200" data-testid="sign-out-waiting">
              {toPersianDigits(waiting.length)} {t('signOutWaiting', waiting.length)}
            </p>
            <ul className="mt-2 max-h-40 overflow-y-auto text-start text-sm text-neutral-800 dark:text-neutral-200" data-testid="sign-out-waiting-list">
              {waiting.map((entry) => (
                <li key={entry.id} className="py-0.5">
                  {t(`syncAction${entry.action}` as ShellText)} · {listName(entry.collection)} · <span dir="auto">{recordLabel(entry)}</span>
                </li>
              ))}
            </ul>
            {notSent ? <p className="mt-2 text-xs text-red-600 dark:text-red-400">{t('signOutNotSent')}</p> : null}
            <p className="mt-2 text-xs text-neutral-500 dark:text-neutral-400">{t('signOutKeepNote')}</p>
            <div className="mt-4 flex flex-col gap-2">
              <Button variant="primary" onClick={() => void sendFirst()} disabled={signingOut} data-testid="sign-out-send">
                {t('signOutSend')}
              </Button>
              <Button variant="outline" onClick={() => void run(finish)} disabled={signingOut} data-testid="sign-out-keep">
                {t('signOutKeep')}
              </Button>
              <Button variant="danger" onClick={() => void discardAll()} disabled={signingOut} data-testid="sign-out-discard">
                {t('signOutDiscard')}
              </Button>
              <Button variant="ghost" onClick={close} disabled={signingOut}>
                {translate('common.cancel')}
              </Button>
            </div>
          </>
        )}
      </div>
    </Modal>
  );
}
