// IndexedDB cache of picture data URLs: database "pelmora_media_storage_db", store "media_files".

const DB_NAME = 'pelmora_media_storage_db';
const STORE = 'media_files';

let opening: Promise<IDBDatabase> | null = null;

function open(): Promise<IDBDatabase> {
  if (opening) return opening;
  if (typeof indexedDB === 'undefined') return Promise.reject(new Error('IndexedDB not supported in current environment'));
  opening = new Promise<IDBDatabase>((resolve, reject) => {
    const request = indexedDB.open(DB_NAME, 1);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE, { keyPath: 'id' });
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  }).catch((error: unknown) => {
    opening = null; // the next use tries again
    throw error;
  });
  return opening;
}

export async function saveDataUrl(id: string, dataUrl: string, mimeType: string): Promise<void> {
  if (!id || !dataUrl) return;
  try {
    const db = await open();
    await new Promise<void>((resolve, reject) => {
      const tx = db.transaction(STORE, 'readwrite');
      tx.objectStore(STORE).put({ id, dataUrl, mimeType, updatedAt: Date.now() });
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error);
    });
  } catch (error) {
    console.warn('[mediaDb] Error saving to IndexedDB:', error);
  }
}

export async function readDataUrl(id: string): Promise<string | null> {
  try {
    const db = await open();
    return await new Promise<string | null>((resolve, reject) => {
      const request = db.transaction(STORE, 'readonly').objectStore(STORE).get(id);
      request.onsuccess = () => resolve((request.result as { dataUrl?: string } | undefined)?.dataUrl ?? null);
      request.onerror = () => reject(request.error);
    });
  } catch {
    return null;
  }
}
