// The page's one storage manager, made when the page starts (opening the database at once).
import { StorageManager } from './storage-manager';

export const storageManager = new StorageManager();
