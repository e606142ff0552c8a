// Under WebDriver (navigator.webdriver), end-to-end tests reach the storage manager through the window.
// Nothing is exposed to an ordinary session.
import { storageManager } from './storage';
import { COLLECTIONS } from './collections';
import { SyncManager } from './sync/SyncManager';

declare global {
  interface Window {
    __pelmoraAutomation?: { storageManager: typeof storageManager; collections: typeof COLLECTIONS; syncManager: typeof SyncManager };
  }
}

export function exposeStoreToAutomation(): void {
  if (typeof window !== 'undefined' && typeof navigator !== 'undefined' && navigator.webdriver === true) {
    window.__pelmoraAutomation = { storageManager, collections: COLLECTIONS, syncManager: SyncManager };
  }
}
