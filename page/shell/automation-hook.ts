// Under WebDriver (navigator.webdriver), end-to-end tests reach the storage manager through the window.
// Nothing is exposed to an ordinary session.
import { storageManager } from '../store/storage';
import { COLLECTIONS } from '../store/collections';
import { SyncManager } from '../store/sync/SyncManager';

declare global {
  interface Window {
    __pelmoraAutomation?: {
      storageManager: typeof storageManager;
      collections: typeof COLLECTIONS;
      syncManager: typeof SyncManager;
      /** The backup page's manager, loaded when asked for (backups and restores of crash runs). */
      backupManager: () => Promise<import('../backup/BackupManager').BackupManager>;
    };
  }
}

export function exposeStoreToAutomation(): void {
  if (typeof window !== 'undefined' && typeof navigator !== 'undefined' && navigator.webdriver === true) {
    const backupManager = () => import('../backup/BackupManager').then((m) => new m.BackupManager());
    window.__pelmoraAutomation = { storageManager, collections: COLLECTIONS, syncManager: SyncManager, backupManager };
  }
}
