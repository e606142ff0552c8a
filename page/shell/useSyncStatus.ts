import { useCallback, useEffect, useState } from 'react';
import { useAuth } from '../account/AuthProvider';
import { useOrganization } from '../account/OrganizationProvider';
import { STORAGE_MODE_CHANGED_EVENT } from '../store/storage-manager';
import { storageManager } from '../store/storage';
import { QUEUE_EVENT, SyncManager } from '../store/sync/SyncManager';
import { CONNECTION_EVENT, cloudReachable } from '../store/cloud/connection';
import { watchCloudHealth } from '../store/cloud/healthWatch';
import { toPersianDigits } from '../i18n';
import { switchStorageMode } from './storageSwitch';

/** Whether the cloud service answers, following the client's event (see store/cloud/connection.ts). */
export function useCloudReachable(): boolean {
  const [reachable, setReachable] = useState(cloudReachable);
  useEffect(() => {
    const onChange = () => setReachable(cloudReachable());
    onChange();
    window.addEventListener(CONNECTION_EVENT, onChange);
    return () => window.removeEventListener(CONNECTION_EVENT, onChange);
  }, []);
  return reachable;
}

/** The active storage mode, following its window event. */
export function useStorageMode(): string {
  const [mode, setMode] = useState<string>(() => storageManager.getMode());
  useEffect(() => {
    const onMode = () => setMode(storageManager.getMode());
    onMode();
    window.addEventListener(STORAGE_MODE_CHANGED_EVENT, onMode);
    return () => window.removeEventListener(STORAGE_MODE_CHANGED_EVENT, onMode);
  }, []);
  return mode;
}

/**
 * While `active` in cloud mode, the service's health is checked every few seconds, so that a stop or a
 * return shows at once rather than at the next request.
 */
export function useCloudHealthWatch(active: boolean): void {
  const cloud = useStorageMode() === 'cloud_synced';
  useEffect(() => (active && cloud ? watchCloudHealth() : undefined), [active, cloud]);
}

/** How many changes wait and how many of them are stuck, following the queue's event. */
export function useQueueCounts(): { waiting: number; stuck: number; setCounts: (counts: { length: number; stuckCount: number }) => void } {
  const [waiting, setWaiting] = useState(0);
  const [stuck, setStuck] = useState(0);
  useEffect(() => {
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
    window.addEventListener(QUEUE_EVENT, onQueue);
    return () => window.removeEventListener(QUEUE_EVENT, onQueue);
  }, []);
  const setCounts = useCallback(({ length, stuckCount }: { length: number; stuckCount: number }) => {
    setWaiting(length);
    setStuck(stuckCount);
  }, []);
  return { waiting, stuck, setCounts };
}

/** In cloud mode, the service did not answer the last request. */
export function useCloudOffline(): boolean {
  const reachable = useCloudReachable();
  return useStorageMode() === 'cloud_synced' && !reachable;
}

/** The storage mode, the waiting changes and the header's synchronisation, following the two window events. */
export function useSyncStatus() {
  const { isCloudAuthenticated, openLoginModal } = useAuth();
  const { refreshOrganizations } = useOrganization();
  const [mode, setModeState] = useState<string>(() => storageManager.getMode());
  const { waiting, stuck, setCounts } = useQueueCounts();
  const [syncing, setSyncing] = useState(false);
  const reachable = useCloudReachable();
  // Changes that wait are sent as soon as the service is back: the header has to know when it is.
  useCloudHealthWatch(waiting > 0);

  useEffect(() => {
    const onMode = () => setModeState(storageManager.getMode());
    window.addEventListener(STORAGE_MODE_CHANGED_EVENT, onMode);
    return () => window.removeEventListener(STORAGE_MODE_CHANGED_EVENT, onMode);
  }, []);

  const syncNow = useCallback(async () => {
    setSyncing(true);
    try {
      await SyncManager.syncLocalToCloud(storageManager.getCloudAdapter());
      setCounts(await readQueueCounts());
      await refreshOrganizations();
    } catch (error) {
      console.error('[Header] Sync error:', error);
    } finally {
      setSyncing(false);
    }
  }, [refreshOrganizations, setCounts]);

  const switchToCloud = useCallback(() => {
    if (!isCloudAuthenticated) {
      openLoginModal();
      return;
    }
    void switchStorageMode('cloud_synced', document.documentElement.lang === 'en' ? 'en' : 'fa').then((switched) => switched && setModeState('cloud_synced'));
  }, [isCloudAuthenticated, openLoginModal]);

  const press = useCallback(() => {
    if (syncButtonAction(waiting, mode) === 'sync') void syncNow();
    else switchToCloud();
  }, [waiting, mode, syncNow, switchToCloud]);

  /** In cloud mode, the service did not answer the last request. */
  const offline = mode === 'cloud_synced' && !reachable;
  /** The service answers again and changes wait to be sent (those stuck wait for the user instead). */
  const backOnline = mode === 'cloud_synced' && reachable && waiting - stuck > 0;
  return { mode, waiting, stuck, syncing, offline, backOnline, isCloudAuthenticated, syncNow, press };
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

/** The badge's count, in Persian digits in the Persian interface. */
export function badgeText(waiting: number, persian = false): string {
  const text = waiting > 99 ? '99+' : String(waiting);
  return persian ? toPersianDigits(text, true) : text;
}
