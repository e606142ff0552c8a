// Seam for the cloud engine: the storage manager makes its cloud adapter through this factory. Inside
// the desktop host the cloud's offline copies live in the database; in a browser, in localStorage.
import { CloudDirectusAdapter } from '../cloud/CloudDirectusAdapter';
import { DatabaseCopyStore } from '../cloud/databaseCopies';
import { isDesktopHost } from '../host';
import { LocalStorageAdapter } from './local-storage-adapter';
import type { StorageAdapter } from './operations';

export type CloudAdapterFactory = () => StorageAdapter;

export const createCloudAdapter: CloudAdapterFactory = () => {
  const localAdapter = isDesktopHost() ? new LocalStorageAdapter(new DatabaseCopyStore()) : undefined;
  return new CloudDirectusAdapter(localAdapter ? { localAdapter } : {}) as unknown as StorageAdapter;
};
