// The engine of the desktop program: one table per collection in "pelmora.db", the record as JSON text.
// The database is the truth; the localStorage copies are best-effort mirrors, written a moment after a change,
// at most once a second per collection, and a mirror that fails never fails the write.
import { COLLECTIONS, copyKey, type CollectionName } from './collections';
import { CollectionStoreBase } from './collection-store-base';
import { errorText, StorageError } from './errors';
import { isDesktopHost } from './host';
import { applyChanges, copyOfJson, groupByCollection, hasLocalStorage, readCopy, writeCopiesTogether } from './local-copies';
import { matchesSearch, pickFields, recordsIn } from './matching';
import { capTotal, countLimit, pageNumbers, pageOfRecords, pageResult } from './paging';
import type { AtOrBelow, FieldMatch, Page, PageQuery, ReferencedCollection, Scalar, TotalsQuery } from './record-store';
import { firstFreeId, foldId, hasId, MAX_RECORD_ID, nextIdFor, normalizeId, organizationColumn, type StoredRecord } from './records';
import { DATABASE_NAME, SqlConnection, type SqlStatement } from './sql-connection';
import { amongCondition, findAnyCondition, type FindAmong, type FindAnyQuery } from './sqlite-find-any';
import { ReadBatch } from './sqlite-read-batch';
import * as sql from './sqlite-schema';
import {
  NAMED_COLLECTIONS,
  nameFields,
  nameOf,
  namedBy,
  SEARCH_VERSION,
  SEARCHED,
  searchedCollection,
  searchText,
  searchWords,
  searchedRecords,
  type SearchedCollection,
} from './search-index';
import * as search from './sqlite-search';
import type { Change } from './unit-of-work';
import { domainRegistration } from './adapter/domain-registry';
import { rebuildStockTotals, stockTotalsStatements } from './sqlite-stock-totals';

/** The kept figures (stock totals, sale figures) summed anew from the records. */
const keptRebuild = () => [...rebuildStockTotals(), ...(domainRegistration().keptFigures?.rebuild() ?? [])].map((query) => ({ query, values: [] }));

const TAG = '[SqliteStorageAdapter]';

/** Largest copy (in characters) worth keeping in localStorage, whose whole quota is about 5 MB. */
export const MIRROR_BUDGET = 2_000_000;

/** How long after a change its collection's local copy is written. */
export const MIRROR_DELAY_MS = 1000;

/** Records read at a time when a search table is filled anew. */
export const REBUILD_PART = 5000;

export const DATA_RESTORED_EVENT = 'pelmora_data_restored';

type Row = { data: string };

class Params {
  readonly values: unknown[] = [];
  add(value: unknown): string {
    this.values.push(value);
    return `$${this.values.length}`;
  }
}

function organizationScope(params: Params, organizationId: number, unindexed: boolean, named = 'organization_id'): string {
  const p = params.add(organizationId);
  const column = unindexed ? `+${named}` : named;
  return `(${column} = ${p} OR ${column} IS NULL OR ${column} = 0)`;
}

/**
 * Organization scope and field matches. `unindexedScope` keeps the organization index out of the plan, so
 * SQLite walks the rows in the page's order (and stops after one page instead of sorting all of them), or
 * finds them through a field's index.
 */
function whereClause(
  params: Params,
  organizationId: number | undefined,
  where: FieldMatch | undefined,
  unindexedScope = false,
  unindexed: readonly string[] = [],
): string {
  const parts = organizationId === undefined ? [] : [organizationScope(params, organizationId, unindexedScope)];
  for (const [field, value] of Object.entries(where ?? {})) {
    const plus = unindexed.includes(field) ? '+' : '';
    parts.push(value === null ? `${sql.jsonField(field)} IS NULL` : `${plus}${sql.jsonField(field)} = ${params.add(value)}`);
  }
  return parts.length > 0 ? ` WHERE ${parts.join(' AND ')}` : '';
}

function atOrBelowCondition(params: Params, rule: AtOrBelow, field: (name: string) => string = sql.jsonField): string {
  const number = (name: string) => `COALESCE(CAST(${field(name)} AS REAL), 0)`;
  const level = number(rule.field);
  const limits = rule.limits.map((l) => `${level} <= COALESCE(NULLIF(${number(l.field)}, 0), ${params.add(l.fallback)})`);
  return `(${limits.join(' OR ') || '0'})`;
}

/** The page query's value lists and limit rule, added to its where clause. */
function pageWhere(params: Params, query: PageQuery, walkInOrder = false, rows = false): string {
  const base = whereClause(params, query.organizationId, query.where, walkInOrder, rows ? (query.broadFilters ?? []) : []);
  const parts: string[] = [];
  for (const [field, values] of Object.entries(query.whereIn ?? {})) {
    parts.push(`${sql.jsonField(field)} IN (SELECT value FROM json_each(${params.add(JSON.stringify(values))}))`);
  }
  if (query.atOrBelow) parts.push(atOrBelowCondition(params, query.atOrBelow));
  for (const [field, filled] of Object.entries(query.filled ?? {})) {
    const value = `COALESCE(${sql.jsonField(field)}, '')`;
    parts.push(filled === 'text' ? `TRIM(${value}) != ''` : `${value} = ''`);
  }
  if (parts.length === 0) return base;
  return `${base}${base ? ' AND' : ' WHERE'} ${parts.join(' AND ')}`;
}

/** With a paging index the organization sits between the field and the id, as the index holds them. */
function orderClause(orderBy: PageQuery['orderBy'], pagingIndex = false): string {
  if (!orderBy) return ' ORDER BY id DESC';
  const direction = (orderBy.direction ?? 'asc') === 'desc' ? 'DESC' : 'ASC';
  const organization = pagingIndex ? `organization_id ${direction}, ` : '';
  return ` ORDER BY ${sql.jsonField(orderBy.field)} ${direction}, ${organization}id ${direction}`;
}

function parseRows(collection: CollectionName, rows: readonly Row[]): StoredRecord[] {
  const records: StoredRecord[] = [];
  for (const row of rows) {
    try {
      records.push(JSON.parse(row.data) as StoredRecord);
    } catch (error) {
      console.error(`${TAG} Unreadable row in ${collection}:`, error);
    }
  }
  return records;
}

const keyOf = (id: unknown): string => String(foldId(id));

/** Records of the id and the named fields, from rows answering `id, f0, f1…`; missing values are left out. */
export function fieldRows(rows: ReadonlyArray<Record<string, unknown>>, names: readonly string[]): StoredRecord[] {
  return rows.map((row) => {
    const record: StoredRecord = { id: row.id };
    names.forEach((f, i) => {
      if (row[`f${i}`] !== null && row[`f${i}`] !== undefined) record[f] = row[`f${i}`];
    });
    return record;
  });
}

/** Columns of the names read: as many as the collection lending the most fields. */
const nameColumns = Array.from({ length: Math.max(0, ...NAMED_COLLECTIONS.map((c) => nameFields(c).length)) }, (_, i) => `f${i}`);

export interface SqliteStoreOptions {
  /** Whether to open the database; the page asks the host, tests say so. */
  useDatabase?: () => boolean;
}

export class SqliteCollectionStore extends CollectionStoreBase {
  readonly engine = 'sqlite' as const;
  private db: SqlConnection | null = null;
  private reads: ReadBatch | null = null;
  /** Largest id per collection, read once at start (and after a restore), then kept by the store. */
  private readonly largest = new Map<CollectionName, number>();
  /** Names the search texts hold, by collection and id; filled with the counters. */
  private names = new Map<CollectionName, Map<number, string>>();
  private dbInitPromise: Promise<void> | null = null;
  /** Collections held in memory (every organization), newest last; filled from the database on demand. */
  private readonly memory = new Map<CollectionName, Map<string, StoredRecord>>();
  /** Raised by every commit and reload, so a read that raced with one does not overwrite memory. */
  private generation = 0;
  /** Reads that failed and fell back; a unit of work that met one does not commit. */
  readFailures = 0;
  private readonly mirrorsDue = new Set<CollectionName>();
  private readonly mirrorsOff = new Set<CollectionName>();
  private mirrorTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly useDatabase: () => boolean;

  constructor(options: SqliteStoreOptions = {}) {
    super();
    this.useDatabase = options.useDatabase ?? isDesktopHost;
    if (typeof window !== 'undefined') window.addEventListener(DATA_RESTORED_EVENT, this.onDataRestored);
    void this.init();
  }

  /** Stops listening and drops pending mirrors (tests, and a store that is replaced). */
  dispose(): void {
    if (typeof window !== 'undefined') window.removeEventListener(DATA_RESTORED_EVENT, this.onDataRestored);
    if (this.mirrorTimer) clearTimeout(this.mirrorTimer);
    this.mirrorTimer = null;
  }

  init(): Promise<void> {
    this.dbInitPromise ??= this.open();
    return this.dbInitPromise;
  }

  isInitialized(): boolean {
    return this.db !== null || this.memory.size > 0;
  }

  /** True while the store works on the database (not on the local copies). */
  get hasDatabase(): boolean {
    return this.db !== null;
  }

  private async open(): Promise<void> {
    if (!this.useDatabase()) return this.loadLocalStorageFallback();
    let db: SqlConnection;
    try {
      db = await SqlConnection.open(DATABASE_NAME);
      await db.batch(sql.tableStatements());
      // A database made by an earlier version gets the figures' columns before the indexes over them.
      const tables = await db.select<{ name: unknown; sql: unknown }>(sql.READ_TABLE_TEXTS);
      await db.batch([
        ...sql.addedColumnStatements(tables),
        ...sql.indexStatements(),
        ...stockTotalsStatements().map((query) => ({ query, values: [] })),
        ...(domainRegistration().keptFigures?.base ?? []).map((query) => ({ query, values: [] })),
        ...search.searchSchemaStatements().map((query) => ({ query, values: [] })),
        ...domainRegistration().openStatements((f) => sql.jsonField(f)).map((query) => ({ query, values: [] })),
      ]);
    } catch (error) {
      console.warn(`${TAG} The host's SQL plugin failed to load; working from the local copies:`, error);
      return this.loadLocalStorageFallback();
    }
    await this.autoMigrateLocalStorageToSqlite(db);
    // The copy above skips records the database holds, which its triggers cannot tell from a write.
    await db.batch(rebuildStockTotals().map((query) => ({ query, values: [] })));
    // The sale figures are many times the work: summed anew only when the triggers may not have kept them.
    const kept = domainRegistration().keptFigures;
    const [state] = kept ? await db.select<{ current: unknown }>(kept.readCurrent()) : [];
    if (kept && Number(state?.current) !== 1) await db.batch(kept.atStart().map((query) => ({ query, values: [] })));
    this.db = db;
    this.reads = new ReadBatch(db);
    await this.loadKeptState(false);
  }

  /** Counters and names, and search tables built anew where missing, folded another way or `rebuild`. */
  private async loadKeptState(rebuild: boolean): Promise<void> {
    if (!this.db || !this.reads) return;
    this.largest.clear();
    this.names = new Map();
    try {
      const [largest, names, versions] = await Promise.all([
        this.reads.select<{ c: string; largest: number | null }>(sql.LARGEST_IDS, [], ['c', 'largest']),
        this.reads.select<Record<string, unknown>>(sql.namesOf(NAMED_COLLECTIONS.map((c) => [c, nameFields(c)])), [], ['c', 'id', ...nameColumns]),
        this.reads.select<{ collection: string; version: string }>(search.READ_SEARCH_META, [], ['collection', 'version']),
      ]);
      for (const row of largest) this.largest.set(row.c as CollectionName, Number(row.largest ?? 0));
      for (const row of names) {
        const collection = row.c as CollectionName;
        const record: StoredRecord = {};
        nameFields(collection).forEach((f, i) => (record[f] = row[`f${i}`]));
        this.rememberName(collection, Number(row.id), nameOf(collection, record));
      }
      const current = new Map(versions.map((v) => [v.collection, v.version]));
      // One table is written while the next one's records are read and folded.
      let writing: Promise<unknown> = Promise.resolve();
      for (const searched of SEARCHED) {
        if (!rebuild && current.get(searched.collection) === SEARCH_VERSION) continue;
        const rows = await this.searchRowsOf(searched);
        await writing;
        writing = this.db.batch(search.rebuildSearchTable(searched.collection, rows, SEARCH_VERSION));
        writing.catch(() => undefined); // met below
      }
      await writing;
    } catch (error) {
      console.error(`${TAG} Could not prepare counters and search tables:`, error);
    }
  }

  private rememberName(collection: CollectionName, id: number, name: string | undefined): void {
    let map = this.names.get(collection);
    if (!map) this.names.set(collection, (map = new Map()));
    if (name !== undefined) map.set(id, name);
    else map.delete(id);
  }

  private searchRow(searched: SearchedCollection, record: StoredRecord): search.SearchRow {
    const parent = searched.parent ? normalizeId(record[searched.parent.field]) : undefined;
    const sort = searched.order ? record[searched.order] : null;
    return {
      id: foldId(record.id),
      organizationId: organizationColumn(record),
      parentId: parent ?? null,
      text: searchText(searched, record, this.names),
      sort: typeof sort === 'string' || typeof sort === 'number' ? sort : null,
    };
  }

  /**
   * The search rows of the collection's records, read a part at a time in id order: only their texts are
   * kept, so a large catalog is never held whole in memory.
   */
  private async searchRowsOf(searched: SearchedCollection): Promise<search.SearchRow[]> {
    const db = this.db!;
    const read = (after: number) =>
      db.select<Row & { id: number }>(
        `SELECT id, data FROM ${searched.collection}${after === -Infinity ? '' : ' WHERE id > $2'} ORDER BY id LIMIT $1`,
        after === -Infinity ? [REBUILD_PART] : [REBUILD_PART, after],
      );
    const searchRows: search.SearchRow[] = [];
    for (let next: ReturnType<typeof read> | null = read(-Infinity); next; ) {
      const part: Array<Row & { id: number }> = await next;
      // The next part is read while this one is folded.
      next = part.length < REBUILD_PART ? null : read(Number(part[part.length - 1]!.id));
      next?.catch(() => undefined); // met at the next turn
      for (const record of parseRows(searched.collection, part)) {
        if (Number.isInteger(foldId(record.id))) searchRows.push(this.searchRow(searched, record));
      }
    }
    return searchRows;
  }

  /** Without a database the copies are the store: every collection is read into memory. */
  private loadLocalStorageFallback(): void {
    this.memory.clear();
    for (const collection of COLLECTIONS) this.remember(collection, [...(readCopy(collection) ?? [])].reverse());
  }

  /** Into an empty database (no organization yet), every copied record with an id, as one unit. */
  private async autoMigrateLocalStorageToSqlite(db: SqlConnection): Promise<void> {
    if (!hasLocalStorage()) return;
    try {
      const [counted] = await db.select<{ count: number }>(sql.COUNT_ORGANIZATIONS);
      if (Number(counted?.count) !== 0) return;
      const statements: SqlStatement[] = [];
      for (const collection of COLLECTIONS) {
        for (const record of readCopy(collection) ?? []) {
          if (!record || typeof record !== 'object' || !record.id) continue;
          const id = foldId(record.id);
          if (!Number.isInteger(id) || id < 1 || id > MAX_RECORD_ID) continue;
          statements.push({ query: sql.copyRow(collection), values: [id, organizationColumn(record), JSON.stringify(record)] });
        }
      }
      if (statements.length > 0) await db.batch(statements);
    } catch (error) {
      console.warn(`${TAG} Auto migration note:`, error);
    }
  }

  // ---- memory lists and mirrors

  /** Takes the records oldest first (the database's order). */
  private remember(collection: CollectionName, records: readonly StoredRecord[]): void {
    const map = new Map<string, StoredRecord>();
    for (const record of records) map.set(keyOf(record.id), record);
    this.memory.set(collection, map);
  }

  /** Newest first, as the copies hold them. */
  private memoryList(collection: CollectionName): StoredRecord[] | null {
    const map = this.memory.get(collection);
    return map ? [...map.values()].reverse() : null;
  }

  /** What a failed read answers from: the memory list, else the local copy. Reads hand out copies of it. */
  private fallbackList(collection: CollectionName): StoredRecord[] {
    return this.memoryList(collection) ?? readCopy(collection) ?? [];
  }

  private applyToMemory(changes: readonly Change[]): void {
    for (const change of changes) {
      const map = this.memory.get(change.collection);
      if (!map) continue;
      const key = keyOf(change.kind === 'put' ? change.record.id : change.id);
      map.delete(key);
      if (change.kind === 'put') map.set(key, change.record);
    }
  }

  private scheduleMirrors(collections: Iterable<CollectionName>): void {
    for (const collection of collections) if (!this.mirrorsOff.has(collection)) this.mirrorsDue.add(collection);
    if (this.mirrorsDue.size === 0 || this.mirrorTimer || !hasLocalStorage()) return;
    // Written a moment after the first change, not after each: a busy counter's sales share one write,
    // and the copy (the whole collection as JSON) is not written while the screen shows the sale.
    this.mirrorTimer = setTimeout(() => {
      this.mirrorTimer = null;
      void this.writeMirrors();
    }, MIRROR_DELAY_MS);
  }

  /** Resolves once every scheduled mirror has been written (or given up). */
  async flushMirrors(): Promise<void> {
    if (this.mirrorTimer) {
      clearTimeout(this.mirrorTimer);
      this.mirrorTimer = null;
    }
    await this.writeMirrors();
  }

  private async writeMirrors(): Promise<void> {
    const due = [...this.mirrorsDue];
    this.mirrorsDue.clear();
    for (const collection of due) {
      try {
        const list = await this.listForMirror(collection);
        if (!list) continue;
        const text = JSON.stringify(list);
        if (text.length > MIRROR_BUDGET) {
          this.stopMirror(collection, `${text.length} characters exceed the room for local copies`);
          continue;
        }
        localStorage.setItem(copyKey(collection), text);
      } catch (error) {
        this.stopMirror(collection, error);
      }
    }
  }

  private async listForMirror(collection: CollectionName): Promise<StoredRecord[] | null> {
    const held = this.memoryList(collection);
    if (held || !this.db) return held;
    const [size] = await this.db.select<{ size: number }>(sql.tableSize(collection));
    if (Number(size?.size) > MIRROR_BUDGET) {
      this.stopMirror(collection, `${size?.size} characters exceed the room for local copies`);
      return null;
    }
    await this.getItems(collection);
    return this.memoryList(collection);
  }

  /** A mirror that cannot be written is given up until the next restore; the database keeps the data. */
  private stopMirror(collection: CollectionName, reason: unknown): void {
    this.mirrorsOff.add(collection);
    this.memory.delete(collection);
    console.warn(`${TAG} The local copy of ${collection} is no longer kept up to date:`, reason);
  }

  private readonly onDataRestored = (event: Event): void => {
    // A restore that went through the store has had it reload already.
    if ((event as CustomEvent<{ storeReloaded?: boolean } | undefined>).detail?.storeReloaded) return;
    void this.reloadAfterRestore();
  };

  /**
   * The backup functions have already written the database (and the copies) when they announce a
   * restore, demo data or clearing: memory is refilled from the database, and mirrors are tried again.
   */
  async reloadAfterRestore(): Promise<void> {
    if (!this.db) this.loadLocalStorageFallback();
    await this.init();
    if (!this.db) return this.loadLocalStorageFallback();
    this.generation++;
    this.memory.clear();
    this.mirrorsOff.clear();
    await this.db.batch(keptRebuild());
    await this.loadKeptState(true);
  }

  // ---- reads

  inScope(record: StoredRecord, organizationId?: number): boolean {
    if (organizationId === undefined) return true;
    const column = organizationColumn(record);
    return column === organizationId || column === 0;
  }

  /** Rows answering `columns`; reads asked for together cross the bridge together. */
  private async select(collection: CollectionName, query: string, values: unknown[], what = '', columns: readonly string[] = ['data']): Promise<Row[] | null> {
    if (!this.reads) return null;
    try {
      return await this.reads.select<Row>(query, values, columns);
    } catch (error) {
      this.readFailures += 1;
      console.error(`${TAG} Error querying ${collection}${what}:`, error);
      return null;
    }
  }

  async getItems(collection: CollectionName, organizationId?: number): Promise<StoredRecord[]> {
    await this.init();
    const generation = this.generation;
    const rows =
      organizationId === undefined
        ? await this.select(collection, sql.readAll(collection), [])
        : await this.select(collection, sql.readOrganization(collection), [organizationId]);
    if (rows) {
      const records = parseRows(collection, rows);
      // Collections too large for a local copy are not held twice over; the database answers them.
      if (organizationId === undefined && generation === this.generation && !this.mirrorsOff.has(collection)) {
        this.remember(collection, copyOfJson(records));
      }
      return records;
    }
    return copyOfJson(this.fallbackList(collection).filter((r) => this.inScope(r, organizationId)));
  }

  /**
   * Only the named top-level fields (and the id) of the records in scope: large lists that need a few
   * fields each do not carry every record's whole text across the bridge.
   */
  async selectFields(collection: CollectionName, fields: readonly string[], organizationId?: number): Promise<StoredRecord[]> {
    await this.init();
    const params = new Params();
    const names = fields.filter((f) => f !== 'id');
    const columns = names.map((f, i) => `${sql.jsonField(f)} AS f${i}`).join(', ');
    const query = `SELECT id${columns ? `, ${columns}` : ''} FROM ${collection}${whereClause(params, organizationId, undefined)}`;
    const rows = await this.select(collection, query, params.values, '', ['id', ...names.map((_, i) => `f${i}`)]);
    if (rows) return fieldRows(rows, names);
    return copyOfJson(pickFields(this.fallbackList(collection).filter((r) => this.inScope(r, organizationId)), names));
  }

  /**
   * Records in scope whose stored text holds any of the texts, or whose field holds one of the listed
   * values (see `FindAnyQuery`), optionally only among some; with `field`, only that field's distinct
   * values. Null without the database (or when the query fails): the caller reads the lists instead.
   */
  /**
   * Sums of one field (negative or unreadable values count 0) per value of another, over the records in
   * scope whose `matchField` is one of `among`; null when the database cannot answer.
   */
  async sumByField(
    collection: CollectionName,
    organizationId: number | undefined,
    query: { groupField: string; sumField: string; matchField: string; among: readonly string[] },
  ): Promise<Map<number, number> | null> {
    await this.init();
    const params = new Params();
    // The organization unindexed and the groups by the field as stored: a sum index answers it alone.
    const where = whereClause(params, organizationId, undefined, true);
    const among = query.among.map((value) => params.add(value)).join(', ');
    const key = sql.jsonField(query.groupField);
    const amount = `MAX(0, COALESCE(CAST(${sql.jsonField(query.sumField)} AS REAL), 0))`;
    const condition = `${sql.jsonField(query.matchField)} IN (${among}) AND ${key} IS NOT NULL`;
    const text = `SELECT ${key} AS k, SUM(${amount}) AS total FROM ${collection}${where ? `${where} AND ${condition}` : ` WHERE ${condition}`} GROUP BY ${key}`;
    const rows = (await this.select(collection, text, params.values, '', ['k', 'total'])) as unknown as Array<{ k: unknown; total: number }> | null;
    if (!rows) return null;
    // 5 and "5" are grouped apart; they name the same record.
    const sums = new Map<number, number>();
    for (const row of rows) {
      const id = Math.trunc(Number(row.k));
      if (Number.isFinite(id)) sums.set(id, (sums.get(id) ?? 0) + (Number(row.total) || 0));
    }
    return sums;
  }

  async findAny(collection: CollectionName, organizationId: number | undefined, any: FindAnyQuery, field?: string, among?: FindAmong): Promise<unknown[] | null> {
    await this.init();
    if (!this.db) return null;
    const params = new Params();
    const add = (value: unknown) => params.add(value);
    // The rows are read through the id, an indexed field or all of them, never through the organization index.
    const conditions = organizationId === undefined ? [] : [organizationScope(params, organizationId, true)];
    const wanted = findAnyCondition(add, any);
    if (!wanted) return [];
    conditions.push(wanted);
    if (among) conditions.push(amongCondition(add, among));
    const what = field ? `DISTINCT ${sql.jsonField(field)} AS value` : 'data';
    const query = `SELECT ${what} FROM ${collection} WHERE ${conditions.join(' AND ')}`;
    const rows = (await this.select(collection, query, params.values, '', [field ? 'value' : 'data'])) as unknown as Array<Record<string, unknown>> | null;
    if (!rows) return null;
    return field ? rows.map((row) => row.value) : parseRows(collection, rows as unknown as Row[]);
  }

  /**
   * Rows of a statement a domain store writes itself (a join its figures need), answering `columns`;
   * sent together with the reads asked for at the same time, or `alone`: a figure that sums a whole table
   * goes alone, so the program's readers answer several such figures side by side instead of one after
   * another inside one statement. Empty without the database.
   */
  async selectRows(query: string, values: readonly unknown[], columns: readonly string[], alone = false): Promise<Array<Record<string, unknown>>> {
    await this.init();
    if (!this.reads) return [];
    return this.reads.select(query, values, columns, alone);
  }

  async getItemById(collection: CollectionName, id: unknown): Promise<StoredRecord | null> {
    await this.init();
    const rows = await this.select(collection, sql.readById(collection), [foldId(id)], ` by id ${String(id)}`);
    if (rows) return parseRows(collection, rows)[0] ?? null;
    return copyOfJson(this.fallbackList(collection).find((r) => hasId(r, id)) ?? null);
  }

  async find(collection: CollectionName, where: FieldMatch, organizationId?: number): Promise<StoredRecord[]> {
    await this.init();
    const params = new Params();
    // A field match finds its rows through the field's index (or a scan), never through the organization's,
    // which holds nearly every row of a shop.
    const query = `SELECT data FROM ${collection}${whereClause(params, organizationId, where, Object.keys(where).length > 0)}`;
    const rows = await this.select(collection, query, params.values);
    if (rows) return parseRows(collection, rows);
    return copyOfJson(
      pageOfRecords(this.fallbackList(collection).filter((r) => this.inScope(r, organizationId)), {
        where,
        limit: Number.MAX_SAFE_INTEGER,
      }).items,
    );
  }

  async findByReference(
    collection: ReferencedCollection,
    referenceType: string,
    referenceId: unknown,
    organizationId?: number,
  ): Promise<StoredRecord[]> {
    await this.init();
    const params = new Params();
    const scope = whereClause(params, organizationId, undefined, true);
    const type = params.add(referenceType);
    const asText = params.add(String(referenceId ?? ''));
    const asNumber = params.add(Number.isFinite(Number(referenceId)) && referenceId !== '' ? Number(referenceId) : String(referenceId ?? ''));
    const query =
      `SELECT data FROM ${collection}${scope}${scope ? ' AND' : ' WHERE'} ` +
      `${sql.jsonField('reference_type')} = ${type} AND ${sql.jsonField('reference_id')} IN (${asText}, ${asNumber})`;
    const rows = await this.select(collection, query, params.values);
    if (rows) return parseRows(collection, rows);
    return copyOfJson(
      this.fallbackList(collection).filter(
        (r) => this.inScope(r, organizationId) && r.reference_type === referenceType && String(r.reference_id ?? '') === String(referenceId ?? ''),
      ),
    );
  }

  async findIn(collection: CollectionName, field: string, values: readonly Scalar[], organizationId?: number, fields?: readonly string[]): Promise<StoredRecord[]> {
    await this.init();
    if (values.length === 0) return [];
    const params = new Params();
    // Rows are found through the field's index (or the id), never through the organization index.
    const scope = whereClause(params, organizationId, undefined, true);
    const among = amongCondition((v) => params.add(v), { field, values });
    const names = fields?.filter((f) => f !== 'id');
    const columns = names ? ['id', ...names.map((_, i) => `f${i}`)] : ['data'];
    const what = names ? ['id', ...names.map((f, i) => `${sql.jsonField(f)} AS f${i}`)].join(', ') : 'data';
    const rows = await this.select(collection, `SELECT ${what} FROM ${collection}${scope}${scope ? ' AND' : ' WHERE'} ${among}`, params.values, '', columns);
    if (!rows) return copyOfJson(pickFields(recordsIn(this.fallbackList(collection).filter((r) => this.inScope(r, organizationId)), field, values), fields));
    return names ? fieldRows(rows, names) : parseRows(collection, rows);
  }

  async count(collection: CollectionName, organizationId?: number): Promise<number> {
    await this.init();
    const params = new Params();
    const rows = await this.select(collection, `SELECT COUNT(*) AS count FROM ${collection}${whereClause(params, organizationId, undefined)}`, params.values, '', ['count']);
    if (rows) return Number((rows[0] as unknown as { count: number })?.count ?? 0);
    return this.fallbackList(collection).filter((r) => this.inScope(r, organizationId)).length;
  }

  async queryPage(collection: CollectionName, query: PageQuery): Promise<Page> {
    await this.init();
    const page = (await this.queryPageInDatabase(collection, query)) ?? null;
    if (page && query.sum) {
      const sum = await this.sumInDatabase(collection, query, query.sum);
      return sum === null ? page : { ...page, sum };
    }
    if (page) return page;
    const inScope = (c: CollectionName) => this.fallbackList(c).filter((r) => this.inScope(r, query.organizationId));
    const scoped = inScope(collection);
    const found = pageOfRecords(query.searched ? searchedRecords(collection, query.searched, scoped, inScope) : scoped, query);
    return { ...found, items: copyOfJson(found.items) };
  }

  /** The field added up over every row the query's filters and words match; null when the database fails. */
  private async sumInDatabase(collection: CollectionName, query: PageQuery, field: string): Promise<number | null> {
    if (!this.db) return null;
    const words = query.searched ? searchWords(query.searched).sort((x, y) => y.length - x.length) : [];
    const searched = searchedCollection(collection);
    if ((words.length > 0 && !searched) || query.search) return null;
    const params = new Params();
    const add = (v: unknown) => params.add(v);
    const first = words.length > 0 ? search.firstHits(add, searched!, words) : null;
    let where = pageWhere(params, query, true);
    if (first) where += `${where ? ' AND' : ' WHERE'} id IN found`;
    for (const word of words.filter((w) => !first?.taken.includes(w))) where += `${where ? ' AND' : ' WHERE'} ${search.wordCheck(add, searched!, word, collection)}`;
    const found = first ? `WITH found(id) AS (${first.hits}) ` : '';
    try {
      const [row] = await this.db.select<{ sum: number | null }>(`${found}SELECT TOTAL(CAST(${sql.jsonField(field)} AS REAL)) AS sum FROM ${collection}${where}`, params.values);
      return Number(row?.sum ?? 0);
    } catch (error) {
      console.error(`${TAG} Error adding up ${collection}:`, error);
      return null;
    }
  }

  private async queryPageInDatabase(collection: CollectionName, query: PageQuery): Promise<Page | null> {
    if (!this.db) return null;
    const { page, size } = pageNumbers(query.page, query.limit);
    // The longest word likely finds fewest: its hits are the rows, on which the other words are checked.
    const words = query.searched ? searchWords(query.searched).sort((x, y) => y.length - x.length) : [];
    const searched = searchedCollection(collection);
    if (words.length > 0 && !searched) return null;
    if (searched && search.walksInOrder(searched, words, query.orderBy?.field) && !query.search) {
      return this.shortWordsPage(collection, searched, words, query, page, size);
    }
    if (searched && search.searchesWithParent(searched, words, query.orderBy?.field) && !query.search) {
      return this.withParentPage(collection, searched, words, query, page, size);
    }
    const paged = !!query.orderBy && sql.hasPagingIndex(collection, query.orderBy.field);
    const order = orderClause(query.orderBy, paged);
    // A filter's own index finds its rows; the organization's would walk every record in scope.
    const filtered = Object.keys(query.where ?? {}).length > 0 || Object.keys(query.whereIn ?? {}).length > 0;
    /** The count, or the page with its total; the first word's hits are found once for both. */
    const statement = (params: Params, withPage: boolean) => {
      const add = (v: unknown) => params.add(v);
      const first = words.length > 0 ? search.firstHits(add, searched!, words) : null;
      const found = first ? `WITH found(id) AS (${first.hits}) ` : '';
      const conditions = (walkInOrder: boolean) => {
        // The rows walk the page's order past broad filters; the count may use their index.
        let where = pageWhere(params, query, walkInOrder || filtered || words.length > 0, walkInOrder);
        if (first) where += `${where ? ' AND' : ' WHERE'} id IN found`;
        for (const word of words.filter((w) => !first?.taken.includes(w))) {
          where += `${where ? ' AND' : ' WHERE'} ${search.wordCheck(add, searched!, word, collection)}`;
        }
        return where;
      };
      const upTo = countLimit(query);
      const count =
        upTo === undefined
          ? `SELECT COUNT(*) AS total FROM ${collection}${conditions(false)}`
          : `SELECT COUNT(*) AS total FROM (SELECT 1 FROM ${collection}${conditions(false)} LIMIT ${add(upTo + 1)})`;
      if (!withPage) return found + count;
      const where = conditions(true);
      return `${found}SELECT data, (${count}) AS total FROM ${collection}${where}${order} LIMIT ${add(size)} OFFSET ${add((page - 1) * size)}`;
    };
    try {
      // The page and its total: one statement, one bridge call.
      if (!query.search || query.search.text.trim() === '') return await this.pageWithTotal(this.db, collection, query, page, size, statement);
      const params = new Params();
      const where = pageWhere(params, query, true, true);
      // Search folds texts the way the page does, so only the searched fields travel, then one page of rows.
      const { fields, text, fold } = query.search;
      const columns = fields.map((f, i) => `${sql.jsonField(f)} AS f${i}`).join(', ');
      const candidates = await this.db.select<Record<string, unknown>>(
        `SELECT id${columns ? `, ${columns}` : ''} FROM ${collection}${where}${order}`,
        params.values,
      );
      const matched = candidates.filter((row) => matchesSearch(fields.map((_, i) => row[`f${i}`]), text, fold));
      const ids = matched.slice((page - 1) * size, page * size).map((row) => Number(row.id));
      return capTotal(pageResult(await this.rowsByIds(collection, ids), matched.length, page, size), countLimit(query));
    } catch (error) {
      console.error(`${TAG} Error querying ${collection}:`, error);
      return null;
    }
  }

  /**
   * A search of short words only: the search table walked in the list's order up to the page, so a word
   * that most records hold costs no pass over all of them. Exact page and total, as the other path gives.
   */
  private shortWordsPage(collection: CollectionName, searched: SearchedCollection, words: string[], query: PageQuery, page: number, size: number): Promise<Page | null> {
    const direction = (query.orderBy?.direction ?? (query.orderBy ? 'asc' : 'desc')) === 'desc' ? 'DESC' : 'ASC';
    const order = { direction, byField: !!query.orderBy } as const;
    return this.searchTablePage(collection, query, page, size, (add, scope, rows, paged) => search.shortWordsPage(add, searched, words, scope, rows, order, paged, countLimit(query)));
  }

  /**
   * A search of records that belong to a parent (variants): a word that finds few records (counted first,
   * up to a limit) gives the rows to check; otherwise one pass over the search table. Exact page and total.
   */
  private async withParentPage(collection: CollectionName, searched: SearchedCollection, words: string[], query: PageQuery, page: number, size: number): Promise<Page | null> {
    if (!this.db) return null;
    const long = words.filter((w) => [...w].length >= 3);
    let driving: string | null = null;
    if (long.length > 0) {
      try {
        const params = new Params();
        // The search table holds a row per record: the largest id tells about how many.
        const few = search.fewHits(this.largest.get(collection), countLimit(query));
        const [row] = await this.db.select<Record<string, number>>(search.hitEstimates((v) => params.add(v), searched, long, few), params.values);
        let fewest = few + 1;
        long.forEach((word, i) => {
          const hits = Number(row?.[`e${i}`]);
          if (hits < fewest) [fewest, driving] = [hits, word];
        });
      } catch (error) {
        console.error(`${TAG} Error querying ${collection}:`, error);
        return null;
      }
    }
    const direction = (query.orderBy?.direction ?? (query.orderBy ? 'asc' : 'desc')) === 'desc' ? 'DESC' : 'ASC';
    return this.searchTablePage(collection, query, page, size, (add, scope, rows, paged) => search.withParentPage(add, searched, words, driving, scope, rows, paged, countLimit(query), direction));
  }

  /** A page and its total from one statement (its rows carry `total`); a page past the end (not the first) asks for the total alone. */
  private async pageWithTotal(db: SqlConnection, collection: CollectionName, query: PageQuery, page: number, size: number, statement: (params: Params, withPage: boolean) => string): Promise<Page> {
    const params = new Params();
    const rows = await db.select<Row & { total: number }>(statement(params, true), params.values);
    let total = rows[0]?.total;
    // An empty first page means nothing matched; only a page further on needs the count apart.
    if (rows.length === 0 && page > 1) {
      const countParams = new Params();
      total = (await db.select<{ total: number }>(statement(countParams, false), countParams.values))[0]?.total;
    }
    return capTotal(pageResult(parseRows(collection, rows), Number(total ?? 0), page, size), countLimit(query));
  }

  /** A page and its total read through the collection's search table `s`: one statement, or two for a page past the end. */
  private async searchTablePage(
    collection: CollectionName,
    query: PageQuery,
    page: number,
    size: number,
    build: (add: (v: unknown) => string, scope: (column: string) => string, rows: (() => string) | null, paged: { limit: number; offset: number } | null) => string,
  ): Promise<Page | null> {
    if (!this.db) return null;
    const statement = (params: Params, withPage: boolean) => {
      const add = (v: unknown) => params.add(v);
      const scope = (column: string) => (query.organizationId === undefined ? '1' : organizationScope(params, query.organizationId, false, column));
      const filtered = Object.keys(query.where ?? {}).length > 0 || Object.keys(query.whereIn ?? {}).length > 0 || !!query.atOrBelow || Object.keys(query.filled ?? {}).length > 0;
      const rows = filtered ? () => pageWhere(params, { ...query, organizationId: undefined }).replace(/^ WHERE /, '') : null;
      return build(add, scope, rows, withPage ? { limit: size, offset: (page - 1) * size } : null);
    };
    try {
      return await this.pageWithTotal(this.db, collection, query, page, size, statement);
    } catch (error) {
      console.error(`${TAG} Error querying ${collection}:`, error);
      return null;
    }
  }

  /** Sums and counts (and `count`, of every record in scope) computed by the database; null without it. */
  async totals(collection: CollectionName, query: TotalsQuery): Promise<Record<string, number> | null> {
    await this.init();
    if (!this.db) return null;
    const params = new Params();
    // The fields' columns, read from the figures index where the collection has one, not every record's JSON.
    const field = (name: string) => sql.columnOf(collection, name);
    const number = (name: string) => `CAST(${field(name)} AS REAL)`;
    const columns: string[] = ['COUNT(*)'];
    const names: string[] = ['count'];
    for (const [name, fields] of Object.entries(query.sums)) {
      names.push(name);
      columns.push(`TOTAL(COALESCE(${fields.map((f) => `NULLIF(${number(f)}, 0)`).join(', ')}, 0))`);
    }
    for (const [name, rule] of Object.entries(query.counts ?? {})) {
      names.push(name);
      columns.push(`TOTAL(CASE WHEN ${atOrBelowCondition(params, rule, field)} THEN 1 ELSE 0 END)`);
    }
    const indexed = sql.hasFiguresIndex(collection);
    const parts: string[] = [];
    // The scope as one condition, so the whole figures index is walked once rather than three lookups of records.
    if (query.organizationId !== undefined) parts.push(indexed ? `COALESCE(organization_id, 0) IN (${params.add(query.organizationId)}, 0)` : organizationScope(params, query.organizationId, false));
    for (const [name, value] of Object.entries(query.where ?? {})) parts.push(value === null ? `${field(name)} IS NULL` : `${field(name)} = ${params.add(value)}`);
    const where = parts.length > 0 ? ` WHERE ${parts.join(' AND ')}` : '';
    const select = `SELECT ${columns.map((c, i) => `${c} AS f${i}`).join(', ')} FROM ${collection}${indexed ? ` ${sql.figuresIndex(collection)}` : ''}${where}`;
    const rows = (await this.select(collection, select, params.values)) as unknown as Array<Record<string, number>> | null;
    if (!rows) return null;
    return Object.fromEntries(names.map((name, i) => [name, Number(rows[0]?.[`f${i}`] ?? 0)]));
  }

  private async rowsByIds(collection: CollectionName, ids: number[]): Promise<StoredRecord[]> {
    if (ids.length === 0 || !this.db) return [];
    const params = new Params();
    const list = ids.map((id) => params.add(id)).join(', ');
    const rows = await this.db.select<{ id: number; data: string }>(`SELECT id, data FROM ${collection} WHERE id IN (${list})`, params.values);
    const byId = new Map(rows.map((row) => [Number(row.id), row]));
    return parseRows(collection, ids.flatMap((id) => (byId.has(id) ? [byId.get(id)!] : [])));
  }

  async nextId(collection: CollectionName): Promise<number> {
    await this.init();
    if (!this.db) return nextIdFor(this.counter, this.fallbackList(collection));
    let largest = this.largest.get(collection);
    if (largest === undefined) {
      const [row] = await this.db.select<{ largest: number | null }>(sql.largestValidId(collection));
      largest = Math.max(Number(row?.largest ?? 0), this.largest.get(collection) ?? 0);
    }
    const candidate = this.counter.candidate(largest);
    if (this.counter.usable(candidate)) return this.handOut(collection, candidate);
    // Past the upper limit: the first id no row has, searched from where the counter wrapped to.
    for (const from of [this.counter.wrapStart(), 1]) {
      const [free] = await this.db.select<{ free: number | null }>(sql.firstFreeIdFrom(collection), [from]);
      const id = Number(free?.free ?? 0);
      if (id > 0 && this.counter.usable(id)) return this.handOut(collection, id);
    }
    return this.handOut(collection, firstFreeId(1, () => true));
  }

  /** Ids handed out count as taken, stored or not: a unit that fails does not hand them out again. */
  private handOut(collection: CollectionName, id: number): number {
    this.noteId(collection, id);
    return this.counter.accept(id);
  }

  private noteId(collection: CollectionName, id: number): void {
    if (Number.isInteger(id) && id >= 1 && id <= MAX_RECORD_ID) this.largest.set(collection, Math.max(this.largest.get(collection) ?? 0, id));
  }

  // ---- writes

  protected async commit(changes: Change[]): Promise<void> {
    const touched = [...groupByCollection(changes).keys()];
    if (!this.db) return this.commitToCopies(changes);
    const statements = changes.map((change): SqlStatement =>
      change.kind === 'put'
        ? {
            query: sql.writeRow(change.collection),
            values: [foldId(change.record.id), organizationColumn(change.record), change.text],
          }
        : { query: sql.deleteRow(change.collection), values: [Number.isNaN(foldId(change.id)) ? null : foldId(change.id)] },
    );
    statements.push(...(await this.searchStatements(changes)));
    try {
      await this.db.batch(statements);
    } catch (error) {
      const verb = changes.every((c) => c.kind === 'remove') ? 'deleting from' : 'saving to';
      console.error(`${TAG} Error ${verb} ${touched.join(', ')}:`, error);
      throw new StorageError(`Could not write to ${touched.join(', ')}: ${errorText(error)}`, touched, error);
    }
    this.generation++;
    this.applyToMemory(changes);
    this.applyToKeptState(changes);
    this.scheduleMirrors(touched);
  }

  /** Search rows of the changed records, and of records whose texts hold a name that changed. */
  private async searchStatements(changes: readonly Change[]): Promise<SqlStatement[]> {
    // Only the named collections this unit changes are copied: a customer list is not copied per sale.
    const names = new Map(this.names);
    const copied = new Set<CollectionName>();
    const renamed = new Map<CollectionName, number[]>();
    for (const change of changes) {
      if (!NAMED_COLLECTIONS.includes(change.collection)) continue;
      const id = foldId(change.kind === 'put' ? change.record.id : change.id);
      const name = change.kind === 'put' ? nameOf(change.collection, change.record) : undefined;
      if (names.get(change.collection)?.get(id) === name) continue;
      if (!copied.has(change.collection)) {
        copied.add(change.collection);
        names.set(change.collection, new Map(names.get(change.collection)));
      }
      const map = names.get(change.collection)!;
      if (name === undefined) map.delete(id);
      else map.set(id, name);
      renamed.set(change.collection, [...(renamed.get(change.collection) ?? []), id]);
    }
    const rows = new Map<string, { searched: SearchedCollection; record: StoredRecord | null; id: number }>();
    for (const change of changes) {
      const searched = searchedCollection(change.collection);
      if (!searched) continue;
      const id = foldId(change.kind === 'put' ? change.record.id : change.id);
      if (Number.isInteger(id)) rows.set(`${change.collection}:${id}`, { searched, id, record: change.kind === 'put' ? change.record : null });
    }
    if (renamed.size > 0 && this.reads) {
      // Rare (a colour or brand renamed): the records naming it are read and their texts written anew.
      const reads = [...renamed].flatMap(([collection, ids]) =>
        namedBy(collection).map(async ({ searched, field }) => {
          const params = new Params();
          const among = amongCondition((v) => params.add(v), { field, values: ids.flatMap((id) => [id, String(id)]) });
          const found = await this.reads!.select<Row>(`SELECT data FROM ${searched.collection} WHERE ${among}`, params.values, ['data']);
          for (const record of parseRows(searched.collection, found)) {
            const key = `${searched.collection}:${foldId(record.id)}`;
            if (!rows.has(key)) rows.set(key, { searched, id: foldId(record.id), record });
          }
        }),
      );
      await Promise.all(reads);
    }
    const previous = this.names;
    this.names = names;
    try {
      return [...rows.values()].map(({ searched, id, record }) =>
        record ? search.upsertSearchRow(searched.collection, this.searchRow(searched, record)) : search.deleteSearchRow(searched.collection, id),
      );
    } finally {
      this.names = previous;
    }
  }

  /** Names and counters as the committed changes leave them. */
  private applyToKeptState(changes: readonly Change[]): void {
    for (const change of changes) {
      if (change.kind === 'put') this.noteId(change.collection, foldId(change.record.id));
      if (NAMED_COLLECTIONS.includes(change.collection)) {
        this.rememberName(change.collection, foldId(change.kind === 'put' ? change.record.id : change.id), change.kind === 'put' ? nameOf(change.collection, change.record) : undefined);
      }
    }
  }

  /** Without a database the copies are the only storage, so a copy that fails fails the write. */
  private commitToCopies(changes: Change[]): void {
    const lists = new Map<CollectionName, StoredRecord[]>();
    for (const [collection, group] of groupByCollection(changes)) {
      lists.set(collection, applyChanges(this.fallbackList(collection), group));
    }
    writeCopiesTogether(lists);
    for (const [collection, list] of lists) this.remember(collection, [...list].reverse());
  }
}
