// The engine of a plain browser: each collection is one JSON array in localStorage.
import { searchedRecords } from './search-index';
import { copyKey, type CollectionName } from './collections';
import { CollectionStoreBase } from './collection-store-base';
import { applyChanges, groupByCollection, hasLocalStorage, readCopy, writeCopiesTogether } from './local-copies';
import { matchesFields, matchesReference, pickFields, recordsIn } from './matching';
import { pageOfRecords } from './paging';
import type { FieldMatch, Page, PageQuery, ReferencedCollection, Scalar } from './record-store';
import { filterByOrg, hasId, largestId, MAX_RECORD_ID, type OrgOptions, type StoredRecord } from './records';
import type { Change } from './unit-of-work';

export class LocalCollectionStore extends CollectionStoreBase {
  readonly engine = 'local' as const;

  init(): Promise<void> {
    return Promise.resolve();
  }

  /** The parsed array of a collection; a missing key is created holding the default. */
  getItem<T>(collection: CollectionName, defaultValue: T): T {
    if (!hasLocalStorage()) return defaultValue;
    const text = localStorage.getItem(copyKey(collection));
    if (text === null || text === '') {
      try {
        this.setItem(collection, defaultValue);
      } catch {
        // A read never fails; the key is created by the next write that fits.
      }
      return defaultValue;
    }
    try {
      return JSON.parse(text) as T;
    } catch {
      return defaultValue;
    }
  }

  /** Replaces the collection's array; a full storage throws to the caller. */
  setItem(collection: CollectionName, value: unknown): void {
    if (!hasLocalStorage()) return;
    localStorage.setItem(copyKey(collection), JSON.stringify(value));
  }

  filterByOrg<T extends StoredRecord>(records: readonly T[], options?: OrgOptions | null): T[] {
    return filterByOrg(records, options);
  }

  protected all(collection: CollectionName): StoredRecord[] {
    return readCopy(collection) ?? [];
  }

  private scoped(collection: CollectionName, organizationId?: number): StoredRecord[] {
    const records = this.all(collection);
    return organizationId === undefined ? records : filterByOrg(records, { organization_id: organizationId });
  }

  inScope(record: StoredRecord, organizationId?: number): boolean {
    return organizationId === undefined || filterByOrg([record], { organization_id: organizationId }).length === 1;
  }

  async getItems(collection: CollectionName, organizationId?: number): Promise<StoredRecord[]> {
    return this.scoped(collection, organizationId);
  }

  async getItemById(collection: CollectionName, id: unknown): Promise<StoredRecord | null> {
    return this.all(collection).find((r) => hasId(r, id)) ?? null;
  }

  async find(collection: CollectionName, where: FieldMatch, organizationId?: number): Promise<StoredRecord[]> {
    return this.scoped(collection, organizationId).filter((r) => matchesFields(r, where));
  }

  async findByReference(
    collection: ReferencedCollection,
    referenceType: string,
    referenceId: unknown,
    organizationId?: number,
  ): Promise<StoredRecord[]> {
    return this.scoped(collection, organizationId).filter((r) => matchesReference(r, referenceType, referenceId));
  }

  /** Largest id per collection, kept while its stored text is unchanged, so ids need no parse. */
  private readonly largestSeen = new Map<CollectionName, { text: string; largest: number }>();

  async nextId(collection: CollectionName): Promise<number> {
    const text = hasLocalStorage() ? localStorage.getItem(copyKey(collection)) : null;
    const seen = this.largestSeen.get(collection);
    if (text !== null && seen?.text === text && seen.largest < MAX_RECORD_ID) {
      const id = this.counter.candidate(seen.largest);
      if (this.counter.usable(id)) return this.counter.accept(id);
    }
    const records = this.all(collection);
    if (text !== null) this.largestSeen.set(collection, { text, largest: largestId(records) });
    return this.generateUniqueId(records);
  }

  async queryPage(collection: CollectionName, query: PageQuery): Promise<Page> {
    const scoped = this.scoped(collection, query.organizationId);
    const found = query.searched ? searchedRecords(collection, query.searched, scoped, (c) => this.scoped(c, query.organizationId)) : scoped;
    return pageOfRecords(found, query);
  }

  async findIn(collection: CollectionName, field: string, values: readonly Scalar[], organizationId?: number, fields?: readonly string[]): Promise<StoredRecord[]> {
    return pickFields(recordsIn(this.scoped(collection, organizationId), field, values), fields);
  }

  async count(collection: CollectionName, organizationId?: number): Promise<number> {
    return this.scoped(collection, organizationId).length;
  }

  /** Each changed collection is read once and written once; a failure puts back what was written. */
  protected async commit(changes: Change[]): Promise<void> {
    const lists = new Map<CollectionName, StoredRecord[]>();
    for (const [collection, group] of groupByCollection(changes)) {
      lists.set(collection, applyChanges(this.all(collection), group));
    }
    writeCopiesTogether(lists);
  }
}
