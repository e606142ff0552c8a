// The engine of the desktop program: one table per collection in "pelmora.db", the record as JSON text.
// The database is the truth; the localStorage copies are best-effort mirrors, written at most once per
// tick and collection, and a mirror that fails never fails the write.
import { COLLECTIONS, copyKey, type CollectionName } from './collections';
import { CollectionStoreBase } from './collection-store-base';
import { errorText, StorageError } from './errors';
import { isDesktopHost } from './host';
import { applyChanges, groupByCollection, hasLocalStorage, readCopy, writeCopiesTogether } from './local-copies';
import { matchesSearch } from './matching';
import { pageNumbers, pageOfRecords, pageResult } from './paging';
import type { FieldMatch, Page, PageQuery, ReferencedCollection } from './record-store';
import { firstFreeId, foldId, hasId, MAX_RECORD_ID, nextIdFor, organizationColumn, type StoredRecord } from './records';
import { DATABASE_NAME, SqlConnection, type SqlStatement } from './sql-connection';
import { amongCondition, findAnyCondition, type FindAmong, type FindAnyQuery } from './sqlite-find-any';
import * as sql from './sqlite-schema';
import type { Change } from './unit-of-work';

const TAG = '[SqliteStorageAdapter]';

/** Largest copy (in characters) worth keeping in localStorage, whose whole quota is about 5 MB. */
export const MIRROR_BUDGET = 2_000_000;

export const DATA_RESTORED_EVENT = 'pelmora_data_restored';

type Row = { data: string };

class Params {
  readonly values: unknown[] = [];
  add(value: unknown): string {
    this.values.push(value);
    return `$${this.values.length}`;
  }
}

function organizationScope(params: Params, organizationId: number, unindexed: boolean): string {
  const p = params.add(organizationId);
  const column = unindexed ? '+organization_id' : 'organization_id';
  return `(${column} = ${p} OR ${column} IS NULL OR ${column} = 0)`;
}

/**
 * Organization scope and field matches. `walkInOrder` keeps the organization index out of the plan, so
 * SQLite walks the rows in the page's order and stops after one page instead of sorting all of them.
 */
function whereClause(
  params: Params,
  organizationId: number | undefined,
  where: FieldMatch | undefined,
  walkInOrder = false,
): string {
  const parts = organizationId === undefined ? [] : [organizationScope(params, organizationId, walkInOrder)];
  for (const [field, value] of Object.entries(where ?? {})) {
    parts.push(value === null ? `${sql.jsonField(field)} IS NULL` : `${sql.jsonField(field)} = ${params.add(value)}`);
  }
  return parts.length > 0 ? ` WHERE ${parts.join(' AND ')}` : '';
}

function orderClause(orderBy: PageQuery['orderBy']): string {
  if (!orderBy) return ' ORDER BY id DESC';
  const direction = (orderBy.direction ?? 'asc') === 'desc' ? 'DESC' : 'ASC';
  return ` ORDER BY ${sql.jsonField(orderBy.field)} ${direction}, id ${direction}`;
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

export interface SqliteStoreOptions {
  /** Whether to open the database; the page asks the host, tests say so. */
  useDatabase?: () => boolean;
}

export class SqliteCollectionStore extends CollectionStoreBase {
  readonly engine = 'sqlite' as const;
  private db: SqlConnection | null = null;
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
      await db.batch(sql.schemaStatements());
    } catch (error) {
      console.warn(`${TAG} The host's SQL plugin failed to load; working from the local copies:`, error);
      return this.loadLocalStorageFallback();
    }
    await this.autoMigrateLocalStorageToSqlite(db);
    this.db = db;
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

  /** What a failed read answers from: the memory list, else the local copy. */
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
    this.mirrorTimer = setTimeout(() => {
      this.mirrorTimer = null;
      void this.writeMirrors();
    }, 0);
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

  private readonly onDataRestored = (): void => {
    void this.reloadAfterRestore();
  };

  /**
   * The backup functions have already written the database (and the copies) when they announce a
   * restore, demo data or clearing: memory is refilled from the database, and mirrors are tried again.
   */
  private async reloadAfterRestore(): Promise<void> {
    if (!this.db) this.loadLocalStorageFallback();
    await this.init();
    if (!this.db) return this.loadLocalStorageFallback();
    this.generation++;
    this.memory.clear();
    this.mirrorsOff.clear();
  }

  // ---- reads

  inScope(record: StoredRecord, organizationId?: number): boolean {
    if (organizationId === undefined) return true;
    const column = organizationColumn(record);
    return column === organizationId || column === 0;
  }

  private async select(collection: CollectionName, query: string, values: unknown[], what = ''): Promise<Row[] | null> {
    if (!this.db) return null;
    try {
      return await this.db.select<Row>(query, values);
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
        this.remember(collection, records);
      }
      return records;
    }
    return this.fallbackList(collection).filter((r) => this.inScope(r, organizationId));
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
    const rows = (await this.select(collection, query, params.values)) as unknown as Array<Record<string, unknown>> | null;
    if (rows) {
      return rows.map((row) => {
        const record: StoredRecord = { id: row.id };
        names.forEach((f, i) => {
          if (row[`f${i}`] !== null && row[`f${i}`] !== undefined) record[f] = row[`f${i}`];
        });
        return record;
      });
    }
    return this.fallbackList(collection)
      .filter((r) => this.inScope(r, organizationId))
      .map((r) => Object.fromEntries(['id', ...names].filter((f) => f in r).map((f) => [f, r[f]])) as StoredRecord);
  }

  /**
   * Records in scope whose stored text holds any of the texts, or whose field holds one of the listed
   * values (see `FindAnyQuery`), optionally only among some; with `field`, only that field's distinct
   * values. Null without the database (or when the query fails): the caller reads the lists instead.
   */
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
    const rows = (await this.select(collection, query, params.values)) as unknown as Array<Record<string, unknown>> | null;
    if (!rows) return null;
    return field ? rows.map((row) => row.value) : parseRows(collection, rows as unknown as Row[]);
  }

  async getItemById(collection: CollectionName, id: unknown): Promise<StoredRecord | null> {
    await this.init();
    const rows = await this.select(collection, sql.readById(collection), [foldId(id)], ` by id ${String(id)}`);
    if (rows) return parseRows(collection, rows)[0] ?? null;
    return this.fallbackList(collection).find((r) => hasId(r, id)) ?? null;
  }

  async find(collection: CollectionName, where: FieldMatch, organizationId?: number): Promise<StoredRecord[]> {
    await this.init();
    const params = new Params();
    const query = `SELECT data FROM ${collection}${whereClause(params, organizationId, where)}`;
    const rows = await this.select(collection, query, params.values);
    if (rows) return parseRows(collection, rows);
    return pageOfRecords(this.fallbackList(collection).filter((r) => this.inScope(r, organizationId)), {
      where,
      limit: Number.MAX_SAFE_INTEGER,
    }).items;
  }

  async findByReference(
    collection: ReferencedCollection,
    referenceType: string,
    referenceId: unknown,
    organizationId?: number,
  ): Promise<StoredRecord[]> {
    await this.init();
    const params = new Params();
    const scope = whereClause(params, organizationId, undefined);
    const type = params.add(referenceType);
    const asText = params.add(String(referenceId ?? ''));
    const asNumber = params.add(Number.isFinite(Number(referenceId)) && referenceId !== '' ? Number(referenceId) : String(referenceId ?? ''));
    const query =
      `SELECT data FROM ${collection}${scope}${scope ? ' AND' : ' WHERE'} ` +
      `${sql.jsonField('reference_type')} = ${type} AND ${sql.jsonField('reference_id')} IN (${asText}, ${asNumber})`;
    const rows = await this.select(collection, query, params.values);
    if (rows) return parseRows(collection, rows);
    return this.fallbackList(collection).filter(
      (r) => this.inScope(r, organizationId) && r.reference_type === referenceType && String(r.reference_id ?? '') === String(referenceId ?? ''),
    );
  }

  async count(collection: CollectionName, organizationId?: number): Promise<number> {
    await this.init();
    const params = new Params();
    const rows = await this.select(collection, `SELECT COUNT(*) AS count FROM ${collection}${whereClause(params, organizationId, undefined)}`, params.values);
    if (rows) return Number((rows[0] as unknown as { count: number })?.count ?? 0);
    return this.fallbackList(collection).filter((r) => this.inScope(r, organizationId)).length;
  }

  async queryPage(collection: CollectionName, query: PageQuery): Promise<Page> {
    await this.init();
    const page = (await this.queryPageInDatabase(collection, query)) ?? null;
    if (page) return page;
    const scoped = this.fallbackList(collection).filter((r) => this.inScope(r, query.organizationId));
    return pageOfRecords(scoped, query);
  }

  private async queryPageInDatabase(collection: CollectionName, query: PageQuery): Promise<Page | null> {
    if (!this.db) return null;
    const { page, size } = pageNumbers(query.page, query.limit);
    const params = new Params();
    const where = whereClause(params, query.organizationId, query.where, true);
    const order = orderClause(query.orderBy);
    try {
      if (!query.search || query.search.text.trim() === '') {
        const countParams = new Params();
        const countWhere = whereClause(countParams, query.organizationId, query.where);
        const [counted] = await this.db.select<{ count: number }>(`SELECT COUNT(*) AS count FROM ${collection}${countWhere}`, countParams.values);
        const limit = params.add(size);
        const offset = params.add((page - 1) * size);
        const rows = await this.db.select<Row>(`SELECT data FROM ${collection}${where}${order} LIMIT ${limit} OFFSET ${offset}`, params.values);
        return pageResult(parseRows(collection, rows), Number(counted?.count ?? 0), page, size);
      }
      // Search folds texts the way the page does, so only the searched fields travel, then one page of rows.
      const { fields, text, fold } = query.search;
      const columns = fields.map((f, i) => `${sql.jsonField(f)} AS f${i}`).join(', ');
      const candidates = await this.db.select<Record<string, unknown>>(
        `SELECT id${columns ? `, ${columns}` : ''} FROM ${collection}${where}${order}`,
        params.values,
      );
      const matched = candidates.filter((row) => matchesSearch(fields.map((_, i) => row[`f${i}`]), text, fold));
      const ids = matched.slice((page - 1) * size, page * size).map((row) => Number(row.id));
      return pageResult(await this.rowsByIds(collection, ids), matched.length, page, size);
    } catch (error) {
      console.error(`${TAG} Error querying ${collection}:`, error);
      return null;
    }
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
    const [row] = await this.db.select<{ largest: number | null }>(sql.largestValidId(collection));
    const candidate = this.counter.candidate(Number(row?.largest ?? 0));
    if (this.counter.usable(candidate)) return this.counter.accept(candidate);
    // Past the upper limit: the first id no row has, searched from where the counter wrapped to.
    for (const from of [this.counter.wrapStart(), 1]) {
      const [free] = await this.db.select<{ free: number | null }>(sql.firstFreeIdFrom(collection), [from]);
      const id = Number(free?.free ?? 0);
      if (id > 0 && this.counter.usable(id)) return this.counter.accept(id);
    }
    return this.counter.accept(firstFreeId(1, () => true));
  }

  // ---- writes

  protected async commit(changes: Change[]): Promise<void> {
    const touched = [...groupByCollection(changes).keys()];
    if (!this.db) return this.commitToCopies(changes);
    const statements = changes.map((change): SqlStatement =>
      change.kind === 'put'
        ? {
            query: sql.writeRow(change.collection),
            values: [foldId(change.record.id), organizationColumn(change.record), JSON.stringify(change.record)],
          }
        : { query: sql.deleteRow(change.collection), values: [Number.isNaN(foldId(change.id)) ? null : foldId(change.id)] },
    );
    try {
      await this.db.batch(statements);
    } catch (error) {
      const verb = changes.every((c) => c.kind === 'remove') ? 'deleting from' : 'saving to';
      console.error(`${TAG} Error ${verb} ${touched.join(', ')}:`, error);
      throw new StorageError(`Could not write to ${touched.join(', ')}: ${errorText(error)}`, touched, error);
    }
    this.generation++;
    this.applyToMemory(changes);
    this.scheduleMirrors(touched);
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
