// The record-level interface both local engines offer to the domain stores.
import type { CollectionName, REFERENCED_COLLECTIONS } from './collections';
import type { OrgOptions, StoredRecord } from './records';

export type Scalar = string | number | boolean | null;

/** Equality on top-level fields of the stored JSON (exact values; null matches a missing field). */
export type FieldMatch = Record<string, Scalar>;

export type ReferencedCollection = (typeof REFERENCED_COLLECTIONS)[number];

export interface AtOrBelow {
  field: string;
  limits: ReadonlyArray<{ field: string; fallback: number }>;
}

export type Filled = 'text' | 'none';

export interface PageQuery {
  /** Organization scope, read as the engine's getItems reads it; none means every organization. */
  organizationId?: number;
  /** 1-based; 0 or missing gives 1. */
  page?: number;
  /** 0 or missing gives 25. */
  limit?: number;
  where?: FieldMatch;
  /** Fields holding one of the listed values (an empty list matches nothing). */
  whereIn?: Readonly<Record<string, readonly Scalar[]>>;
  /** A number field at or below any of the limits; a limit field that is 0 or missing counts as its fallback. */
  atOrBelow?: AtOrBelow;
  /** Fields that hold text other than spaces ('text'), or nothing ('none': null, missing or empty text). */
  filled?: Readonly<Record<string, Filled>>;
  /** Every word of the folded text must occur in the joined folded fields. */
  search?: { text: string; fields: readonly string[]; fold?: (text: string) => string };
  /**
   * Every word of the folded text is in the record's search text or in a related record's (see
   * search-index.ts); only for collections listed there.
   */
  searched?: string;
  /** Newest id first when missing. */
  orderBy?: { field: string; direction?: 'asc' | 'desc' };
  /**
   * Filters that many records pass (a type, one of few warehouses): the page walks its own order rather
   * than their index, and stops once it is full. The count still uses their index.
   */
  broadFilters?: readonly string[];
  /** Count no further than this (or the end of the page asked, if further): see `capTotal`. */
  totalCap?: number;
  /** A number field added up over every record the query matches (not only the page's): the page's `sum`. */
  sum?: string;
}

/** Figures over the records in scope: sums of fields and counts of records that pass a limit rule. */
export interface TotalsQuery {
  organizationId?: number;
  where?: FieldMatch;
  /** Each sum adds, per record, its first field that holds a number other than 0 (else 0). */
  sums: Readonly<Record<string, readonly string[]>>;
  /** Each count counts the records at or below the rule's limits. */
  counts?: Readonly<Record<string, AtOrBelow>>;
}

export interface Page<T = StoredRecord> {
  items: T[];
  totalCount: number;
  page: number;
  pageSize: number;
  totalPages: number;
  /** The total stopped counting: there are more than `totalCount` records. */
  totalIsCapped?: boolean;
  /** With the query's `sum`: that field added up over every matching record. */
  sum?: number;
}

/** Reads that see committed data (or, inside a unit of work, its pending changes too). */
export interface RecordReader {
  getItems(collection: CollectionName, organizationId?: number): Promise<StoredRecord[]>;
  getItemById(collection: CollectionName, id: unknown): Promise<StoredRecord | null>;
  find(collection: CollectionName, where: FieldMatch, organizationId?: number): Promise<StoredRecord[]>;
  /** Records that an operation booked under its reference (reference_type, reference_id as text or number). */
  findByReference(
    collection: ReferencedCollection,
    referenceType: string,
    referenceId: unknown,
    organizationId?: number,
  ): Promise<StoredRecord[]>;
}

/**
 * A group of writes that lands all together or not at all. Writes are queued and applied when the work
 * function returns; a throw anywhere (in the work or in the commit) leaves every collection as it was.
 */
export interface UnitOfWork extends RecordReader {
  /** A new identifier for the collection, distinct from stored ids and from ids put in this unit. */
  nextId(collection: CollectionName): Promise<number>;
  /** Queues the record (which must carry its id) to be written; gives it back unchanged. */
  put<T extends StoredRecord>(collection: CollectionName, record: T): T;
  /** Queues the removal of the record with this id (nothing happens when there is none). */
  remove(collection: CollectionName, id: unknown): void;
  /** Collections this unit has changed so far. */
  readonly touched: ReadonlySet<CollectionName>;
}

export type UnitWork<T> = (uow: UnitOfWork) => Promise<T> | T;

export interface RecordStore extends RecordReader {
  readonly engine: 'sqlite' | 'local';
  /** Waits until the engine is ready (database opened, one-time copy done). */
  init(): Promise<void>;
  /** Writes one record (it must carry its id) as a unit of work of its own; gives it back. Rejects on failure. */
  saveItem<T extends StoredRecord>(collection: CollectionName, record: T): Promise<T>;
  /** Removes a record as a unit of work of its own; true also when nothing matched. Rejects on failure. */
  deleteItem(collection: CollectionName, id: unknown): Promise<true>;
  /** A new identifier unique across the whole collection (every organization). */
  nextId(collection: CollectionName): Promise<number>;
  /** One page of a collection, filtered, counted and ordered by the engine. */
  queryPage(collection: CollectionName, query: PageQuery): Promise<Page>;
  /** Number of records in scope. */
  count(collection: CollectionName, organizationId?: number): Promise<number>;
  /**
   * The records in scope whose field holds one of the values (as stored: pass a reference as number and
   * text), with only the named top-level fields and the id when `fields` is given.
   */
  findIn(collection: CollectionName, field: string, values: readonly Scalar[], organizationId?: number, fields?: readonly string[]): Promise<StoredRecord[]>;
  /**
   * Runs `work` as one unit of work. Units (and single saves) of one store run one after another.
   * Pass `outer` to join a unit that is already open instead of starting a new one, so a domain
   * operation can be used on its own or as a step of a larger one.
   */
  unitOfWork<T>(work: UnitWork<T>, outer?: UnitOfWork): Promise<T>;
  generateUniqueId(records: readonly StoredRecord[]): number;
  getActiveOrgId(options?: OrgOptions | null): number | undefined;
}
