import { useCallback, useEffect, useState } from 'react';
import { useAuth } from '../account/AuthProvider';
import { useOrganization } from '../account/OrganizationProvider';
import { STORAGE_MODE_CHANGED_EVENT } from '../store/storage-manager';
import { storageManager } from '../store/storage';
import { QUEUE_EVENT, SyncManager } from '../store/sync/SyncManager';

/** The storage mode, the waiting changes and the header's synchronisation, following the two window events. */
export function useSyncStatus() {
  const { isCloudAuthenticated, openLoginModal } = useAuth();
  const { refreshOrganizations } = useOrganization();
  const [mode, setModeState] = useState<string>(() => storageManager.getMode());
  const [waiting, setWaiting] = useState(0);
  const [stuck, setStuck] = useState(0);
  const [syncing, setSyncing] = useState(false);

  useEffect(() => {
    const onMode = () => setModeState(storageManager.getMode());
    // The event carries the queue's length; the stuck ones are counted from the queue itself.
    const onQueue = (event?: Event) => {
      const told = event instanceof CustomEvent && typeof event.detail === 'number' ? event.detail : undefined;
      if (told !== undefined) setWaiting(told);
      void readQueueCounts().then(({ length, stuckCount }) => {
        if (told === undefined) setWaiting(length);
        setStuck(stuckCount);
      });
    };
    onQueue();
    window.addEventListener(STORAGE_MODE_CHANGED_EVENT, onMode);
    window.addEventListener(QUEUE_EVENT, onQueue);
    return () => {
      window.removeEventListener(STORAGE_MODE_CHANGED_EVENT, onMode);
      window.removeEventListener(QUEUE_EVENT, onQueue);
    };
  }, []);

  const syncNow = useCallback(async () => {
    setSyncing(true);
    try {
      await SyncManager.syncLocalToCloud(storageManager.getCloudAdapter());
      const counts = await readQueueCounts();
      setWaiting(counts.length);
      setStuck(counts.stuckCount);
      await refreshOrganizations();
    } catch (error) {
      console.error('[Header] Sync error:', error);
    } finally {
      setSyncing(false);
    }
  }, [refreshOrganizations]);

  const switchToCloud = useCallback(() => {
    if (!isCloudAuthenticated) {
      openLoginModal();
      return;
    }
    storageManager.setMode('cloud_synced');
    setModeState('cloud_synced');
  }, [isCloudAuthenticated, openLoginModal]);

  const press = useCallback(() => {
    if (syncButtonAction(waiting, mode) === 'sync') void syncNow();
    else switchToCloud();
  }, [waiting, mode, syncNow, switchToCloud]);

  return { mode, waiting, stuck, syncing, isCloudAuthenticated, syncNow, press };
}

/** How many changes wait, and how many of them are stuck; an unreadable queue counts as empty and is logged. */
async function readQueueCounts(): Promise<{ length: number; stuckCount: number }> {
  try {
    const queue = await SyncManager.getQueue();
    return { length: queue.length, stuckCount: queue.filter((e) => e.stuck).length };
  } catch (error) {
    console.error('[Header] The change queue could not be read:', error);
    return { length: 0, stuckCount: 0 };
  }
}

/** The button synchronises when something waits or the cloud is on, and otherwise offers the cloud. */
export function syncButtonAction(waiting: number, mode: string): 'sync' | 'switch' {
  return waiting > 0 || mode === 'cloud_synced' ? 'sync' : 'switch';
}

export type SyncTone = 'waiting' | 'cloud' | 'neutral';

/** Amber while changes wait, blue in cloud mode with a cloud session, neutral otherwise. */
export function syncTone(waiting: number, mode: string, cloudSession: boolean): SyncTone {
  if (waiting > 0) return 'waiting';
  return mode === 'cloud_synced' && cloudSession ? 'cloud' : 'neutral';
}

export function badgeText(waiting: number): string {
  return waiting > 99 ? '99+' : String(waiting);
}
