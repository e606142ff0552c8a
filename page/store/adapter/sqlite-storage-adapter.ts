// Local mode inside the desktop host: the domain stores over the database file.
import type { CollectionName } from '../collections';
import type { OrgOptions, StoredRecord } from '../records';
import { SqliteCollectionStore } from '../sqlite-collection-store';
import { ADAPTER_GAPS, LocalAdapterBase, type DomainFactories } from './local-adapter-base';
import { domainRegistration } from './domain-registry';

export class SqliteStorageAdapter extends LocalAdapterBase<SqliteCollectionStore> {
  constructor(
    engine: SqliteCollectionStore = new SqliteCollectionStore(),
    factories: DomainFactories<SqliteCollectionStore> = domainRegistration().sqlite,
  ) {
    super(engine, factories, ADAPTER_GAPS.sqlite);
  }

  init(): Promise<void> {
    return this.engine.init();
  }
  isInitialized(): boolean {
    return this.engine.isInitialized();
  }
  getItems(collection: CollectionName, organizationId?: number): Promise<StoredRecord[]> {
    return this.engine.getItems(collection, organizationId);
  }
  getItemById(collection: CollectionName, id: unknown): Promise<StoredRecord | null> {
    return this.engine.getItemById(collection, id);
  }
  saveItem<T extends StoredRecord>(collection: CollectionName, record: T): Promise<T> {
    return this.engine.saveItem(collection, record);
  }
  deleteItem(collection: CollectionName, id: unknown): Promise<true> {
    return this.engine.deleteItem(collection, id);
  }
  generateUniqueId(records: readonly StoredRecord[]): number {
    return this.engine.generateUniqueId(records);
  }
  getActiveOrgId(options?: OrgOptions | null): number | undefined {
    return this.engine.getActiveOrgId(options);
  }
}
