// What both local engines share: the unit of work, single saves and deletes, and identifiers.
import type { CollectionName } from './collections';
import type {
  FieldMatch,
  Page,
  PageQuery,
  RecordStore,
  ReferencedCollection,
  Scalar,
  UnitOfWork,
  UnitWork,
} from './record-store';
import { getActiveOrgId, IdCounter, nextIdFor, type OrgOptions, type StoredRecord } from './records';
import { PendingUnit, WriteQueue, type Change, type UnitBackend } from './unit-of-work';

export abstract class CollectionStoreBase implements RecordStore, UnitBackend {
  abstract readonly engine: 'sqlite' | 'local';
  protected readonly counter = new IdCounter();
  private readonly writes = new WriteQueue();

  abstract init(): Promise<void>;
  abstract getItems(collection: CollectionName, organizationId?: number): Promise<StoredRecord[]>;
  abstract getItemById(collection: CollectionName, id: unknown): Promise<StoredRecord | null>;
  abstract find(collection: CollectionName, where: FieldMatch, organizationId?: number): Promise<StoredRecord[]>;
  abstract findByReference(
    collection: ReferencedCollection,
    referenceType: string,
    referenceId: unknown,
    organizationId?: number,
  ): Promise<StoredRecord[]>;
  abstract inScope(record: StoredRecord, organizationId?: number): boolean;
  abstract nextId(collection: CollectionName): Promise<number>;
  abstract queryPage(collection: CollectionName, query: PageQuery): Promise<Page>;
  abstract count(collection: CollectionName, organizationId?: number): Promise<number>;
  abstract findIn(collection: CollectionName, field: string, values: readonly Scalar[], organizationId?: number, fields?: readonly string[]): Promise<StoredRecord[]>;
  /** Makes every change durable at once, or none of them (rejecting with a StorageError). */
  protected abstract commit(changes: Change[]): Promise<void>;

  async unitOfWork<T>(work: UnitWork<T>, outer?: UnitOfWork): Promise<T> {
    if (outer) return work(outer);
    await this.init();
    return this.writes.run(async () => {
      const unit = new PendingUnit(this);
      const result = await work(unit);
      const changes = unit.pending;
      if (changes.length > 0) await this.commit(changes);
      return result;
    });
  }

  saveItem<T extends StoredRecord>(collection: CollectionName, record: T): Promise<T> {
    return this.unitOfWork((unit) => unit.put(collection, record));
  }

  async deleteItem(collection: CollectionName, id: unknown): Promise<true> {
    await this.unitOfWork((unit) => unit.remove(collection, id));
    return true;
  }

  generateUniqueId(records: readonly StoredRecord[]): number {
    return nextIdFor(this.counter, records);
  }

  getActiveOrgId(options?: OrgOptions | null): number | undefined {
    return getActiveOrgId(options);
  }
}
