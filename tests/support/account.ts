// A storage manager for the session and organization tests: a plain browser's local adapter and a cloud
// adapter on the given client (the real organization stores in both).
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import { CloudDirectusAdapter } from '../../page/store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../../page/store/cloud/CloudStorageBase';
import type { DirectusClient } from '../../page/store/cloud/directusClient';
import { SqliteCollectionStore } from '../../page/store/sqlite-collection-store';
import { StorageManager } from '../../page/store/storage-manager';

export function browserStorage(client: DirectusClient): StorageManager {
  const local = new LocalStorageAdapter();
  return new StorageManager({
    createLocal: () => local,
    createSqlite: () => new SqliteStorageAdapter(new SqliteCollectionStore({ useDatabase: () => false })),
    createCloud: () => new CloudDirectusAdapter({ base: new CloudStorageBase({ client }) }) as unknown as StorageAdapter,
    isDesktop: () => false,
  });
}
