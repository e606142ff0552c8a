// The engine of a plain browser: each collection is one JSON array in localStorage.
import { searchedRecords } from './search-index';
import { copyKey, type CollectionName } from './collections';
import { CollectionStoreBase } from './collection-store-base';
import {
  applyChanges,
  copyOfJson,
  groupByCollection,
  hasLocalStorage,
  parseCopy,
  writeCopiesTogether,
} from './local-copies';
import { fieldIn, fieldsMatcher, matchesReference, pickFields } from './matching';
import { pageOfRecords } from './paging';
import type { FieldMatch, Page, PageQuery, ReferencedCollection, Scalar } from './record-store';
import { filterByOrg, hasId, largestId, MAX_RECORD_ID, type OrgOptions, type StoredRecord } from './records';
import type { Change } from './unit-of-work';

/** A collection's parsed copy, the stored text it stands for and, once asked, its largest id. */
interface HeldCopy {
  text: string;
  records: StoredRecord[];
  largest?: number;
}

/**
 * Parsed copies, one per collection, shared by the page's engines as localStorage is: a read parses a
 * collection only when its stored text is no longer the one held. So whatever sets the key (another tab,
 * the SQLite engine's mirrors, a test or the developer tools) is seen at the next read. The records held
 * are never handed out: reads answer copies.
 */
const heldCopies = new Map<string, HeldCopy>();

function heldCopy(collection: CollectionName): HeldCopy | null {
  if (!hasLocalStorage()) return null;
  const key = copyKey(collection);
  const text = localStorage.getItem(key);
  const held = heldCopies.get(key);
  if (held && text === held.text) {
    // Keep the storage's own string, so the next comparison is mostly one of identity.
    held.text = text;
    return held;
  }
  heldCopies.delete(key);
  const records = parseCopy(text);
  if (!records || text === null) return null;
  const parsed = { text, records };
  heldCopies.set(key, parsed);
  return parsed;
}

const copies = (records: readonly StoredRecord[]): StoredRecord[] => records.map(copyOfJson);

/** The largest id after the changes, when known without a scan: none once a record was removed. */
function largestAfter(largest: number | undefined, changes: readonly Change[]): number | undefined {
  let result = largest;
  for (const change of changes) {
    if (result === undefined || change.kind === 'remove') return undefined;
    result = Math.max(result, largestId([change.record]));
  }
  return result;
}

export class LocalCollectionStore extends CollectionStoreBase {
  readonly engine = 'local' as const;

  init(): Promise<void> {
    return Promise.resolve();
  }

  /** The parsed array of a collection; a missing key is created holding the default. */
  getItem<T>(collection: CollectionName, defaultValue: T): T {
    if (!hasLocalStorage()) return defaultValue;
    const held = heldCopy(collection);
    if (held) return copies(held.records) as T;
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

  /** The records as held: for reading only, never handed out. */
  protected all(collection: CollectionName): StoredRecord[] {
    return heldCopy(collection)?.records ?? [];
  }

  /** The collection's records in the organization; `keep` (the read's own match) is applied first. */
  private scoped(collection: CollectionName, organizationId?: number, keep?: (record: StoredRecord) => boolean): StoredRecord[] {
    const all = this.all(collection);
    const records = keep ? all.filter(keep) : all;
    return organizationId === undefined ? records : filterByOrg(records, { organization_id: organizationId });
  }

  inScope(record: StoredRecord, organizationId?: number): boolean {
    return organizationId === undefined || filterByOrg([record], { organization_id: organizationId }).length === 1;
  }

  async getItems(collection: CollectionName, organizationId?: number): Promise<StoredRecord[]> {
    return copies(this.scoped(collection, organizationId));
  }

  async getItemById(collection: CollectionName, id: unknown): Promise<StoredRecord | null> {
    const found = this.all(collection).find((r) => hasId(r, id));
    return found ? copyOfJson(found) : null;
  }

  async find(collection: CollectionName, where: FieldMatch, organizationId?: number): Promise<StoredRecord[]> {
    return copies(this.scoped(collection, organizationId, fieldsMatcher(where)));
  }

  async findByReference(
    collection: ReferencedCollection,
    referenceType: string,
    referenceId: unknown,
    organizationId?: number,
  ): Promise<StoredRecord[]> {
    return copies(this.scoped(collection, organizationId, (r) => matchesReference(r, referenceType, referenceId)));
  }

  async nextId(collection: CollectionName): Promise<number> {
    const held = heldCopy(collection);
    if (held) {
      held.largest ??= largestId(held.records);
      if (held.largest < MAX_RECORD_ID) {
        const id = this.counter.candidate(held.largest);
        if (this.counter.usable(id)) return this.counter.accept(id);
      }
    }
    return this.generateUniqueId(this.all(collection));
  }

  async queryPage(collection: CollectionName, query: PageQuery): Promise<Page> {
    const scoped = this.scoped(collection, query.organizationId);
    const found = query.searched ? searchedRecords(collection, query.searched, scoped, (c) => this.scoped(c, query.organizationId)) : scoped;
    const page = pageOfRecords(found, query);
    return { ...page, items: copies(page.items) };
  }

  async findIn(collection: CollectionName, field: string, values: readonly Scalar[], organizationId?: number, fields?: readonly string[]): Promise<StoredRecord[]> {
    return copies(pickFields(this.scoped(collection, organizationId, fieldIn(field, values)), fields));
  }

  async count(collection: CollectionName, organizationId?: number): Promise<number> {
    return this.scoped(collection, organizationId).length;
  }

  /**
   * Each changed collection is written once; a failure puts back what was written and leaves the held
   * copies as they were. After success the lists written are held, with the texts they were written as.
   */
  protected async commit(changes: Change[]): Promise<void> {
    const lists = new Map<CollectionName, StoredRecord[]>();
    const largest = new Map<CollectionName, number | undefined>();
    for (const [collection, group] of groupByCollection(changes)) {
      // A unit hands out copies of what it queued, so the held list can take its records as they are.
      const held = heldCopy(collection);
      lists.set(collection, applyChanges(held?.records ?? [], group));
      largest.set(collection, largestAfter(held?.largest, group));
    }
    for (const [collection, text] of writeCopiesTogether(lists)) {
      heldCopies.set(copyKey(collection), { text, records: lists.get(collection)!, largest: largest.get(collection) });
    }
  }
}
