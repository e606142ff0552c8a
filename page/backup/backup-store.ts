// How the backup functions reach the local records: through the store, collection by collection in parts
// of a few thousand rows, so a large shop is never held whole. Inside the desktop host the database is
// read and written; in a browser the localStorage engine.
import type { CollectionName } from '../store/collections';
import type { RecordStore } from '../store/record-store';
import type { StoredRecord } from '../store/records';
import { SqlConnection, type SqlStatement } from '../store/sql-connection';
import { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { jsonField } from '../store/sqlite-schema';
import { FORGET_SEARCH_VERSIONS } from '../store/sqlite-search';
import { PAUSE_SALE_FIGURES } from '../sales/sqlite-sale-figures';
import { organizationColumn } from '../store/records';

/** Rows per read and per written part. */
export const PART_ROWS = 4000;

/** Characters of statement values sent in one request at most (about 8 MB). */
const REQUEST_CHARS = 4 * 1024 * 1024;

/**
 * Page cache of the writer while a bulk write runs, in KiB (SQLite's default is 2,000): a restore of a large
 * shop touches index pages all over the file, and with the small cache it reads most of them again for
 * every part. Given back when the write is over.
 */
const BULK_CACHE_KIB = 64 * 1024;
const DEFAULT_CACHE_KIB = 2000;

/** Writes of one restore, clearing or seeding; they land together or not at all. */
export interface BulkWriter {
  remove(collection: CollectionName, ids: readonly number[]): Promise<void>;
  /** Removes every row of the collection (all of them belong to the organization being replaced). */
  clear(collection: CollectionName): Promise<void>;
  put(collection: CollectionName, records: readonly StoredRecord[]): Promise<void>;
}

export interface BackupStore {
  /** Every row of the collection (all organizations), part after part. */
  parts(collection: CollectionName): AsyncIterable<StoredRecord[]>;
  /**
   * Every row's id, organization and parent reference only (`field`), part after part: enough to tell
   * whose a row is without reading the whole record.
   */
  owners(collection: CollectionName, field?: string): AsyncIterable<StoredRecord[]>;
  /** The stored rows with these ids. */
  rowsById(collection: CollectionName, ids: readonly number[]): Promise<StoredRecord[]>;
  /**
   * Runs `work` as one unit: its writes all land, or (when it throws) none does. Other writes of the store
   * wait until it is over, and the store has taken in the new rows (ids, search) before they go on.
   */
  bulkWrite<T>(work: (writer: BulkWriter) => Promise<T>): Promise<T>;
}

/**
 * Rows written from a JSON list of [id, organization column, record]: the record travels as JSON inside the
 * list, not as a string of JSON, and SQLite keeps its text as written (compact, as the store writes it).
 */
const writeRows = (collection: CollectionName) =>
  `INSERT OR REPLACE INTO ${collection} (id, organization_id, data, date_updated) ` +
  `SELECT value ->> 0, value ->> 1, value -> 2, datetime('now') FROM json_each($1)`;

/** A table's own indexes with their CREATE text, to drop while it is refilled and make again once. */
const TABLE_INDEXES = "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = $1 AND sql IS NOT NULL";

/** The rows of a part as one list: one parse of the whole part instead of one per row. */
function parsedRows(collection: CollectionName, rows: readonly Row[]): StoredRecord[] {
  try {
    return JSON.parse(`[${rows.map((row) => String(row.data)).join(',')}]`) as StoredRecord[];
  } catch {
    // A damaged row: the part is read row by row, and only that row is left out.
  }
  const records: StoredRecord[] = [];
  for (const row of rows) {
    try {
      records.push(JSON.parse(String(row.data)) as StoredRecord);
    } catch (error) {
      console.error(`[BackupManager] Unreadable row ${String(row.id)} in ${collection}:`, error);
    }
  }
  return records;
}

/** A field as json_extract answers it: an object comes back as its JSON text. */
function expanded(value: unknown): unknown {
  if (typeof value === 'string' && value.startsWith('{')) {
    try {
      return JSON.parse(value) as unknown;
    } catch {
      return value;
    }
  }
  return value;
}

type Row = Record<string, unknown>;

/**
 * Pages of rows in id order, each read from after the last id of the one before; the next page is asked
 * for while the caller takes this one in.
 */
async function* pagesById(read: (after: number) => Promise<Row[]>, size: number): AsyncGenerator<Row[]> {
  let next: Promise<Row[]> | null = read(Number.MIN_SAFE_INTEGER);
  while (next) {
    const rows: Row[] = await next;
    if (rows.length === 0) return;
    rows.sort((a, b) => Number(a.id) - Number(b.id));
    next = rows.length < size ? null : read(Number(rows[rows.length - 1]!.id));
    // A caller that stops early leaves that read unanswered by anyone.
    next?.catch(() => undefined);
    yield rows;
  }
}

const isDatabaseStore = (store: RecordStore): store is SqliteCollectionStore =>
  store instanceof SqliteCollectionStore && store.hasDatabase;

/** `partRows` sets how many rows go in one read or written part. */
export function backupStoreOf(store: RecordStore, partRows = PART_ROWS): BackupStore {
  return isDatabaseStore(store) ? databaseBackupStore(store, partRows) : unitBackupStore(store, partRows);
}

/** The database read in id order, a part at a time; the writes sent in parts inside one savepoint. */
function databaseBackupStore(store: SqliteCollectionStore, partRows: number): BackupStore {
  return {
    async *parts(collection) {
      const pages = pagesById((after) => store.selectRows(`SELECT id, data FROM ${collection} WHERE id > $1 ORDER BY id LIMIT $2`, [after, partRows], ['id', 'data']), partRows);
      for await (const rows of pages) yield parsedRows(collection, rows);
    },
    async *owners(collection, field) {
      const parent = field ? `, ${jsonField(field)} AS p` : '';
      const query = `SELECT id, ${jsonField('organization_id')} AS o${parent} FROM ${collection} WHERE id > $1 ORDER BY id LIMIT $2`;
      const columns = field ? ['id', 'o', 'p'] : ['id', 'o'];
      for await (const rows of pagesById((after) => store.selectRows(query, [after, partRows * 5], columns), partRows * 5)) {
        yield rows.map((row) => {
          const owner: StoredRecord = { id: row.id, organization_id: expanded(row.o) };
          if (field) owner[field] = expanded(row.p);
          return owner;
        });
      }
    },
    async rowsById(collection, ids) {
      if (ids.length === 0) return [];
      const rows = await store.selectRows(`SELECT data FROM ${collection} WHERE id IN (SELECT value FROM json_each($1))`, [JSON.stringify(ids)], ['data']);
      return rows.map((row) => JSON.parse(String(row.data)) as StoredRecord);
    },
    async bulkWrite<T>(work: (writer: BulkWriter) => Promise<T>): Promise<T> {
      // The unit holds the store's other writes back while the savepoint is open, and no change goes
      // through it: the rows are written here, part by part.
      return store.unitOfWork(async () => {
        await store.init();
        const db = await SqlConnection.open();
        let pending: SqlStatement[] = [];
        let pendingChars = 0;
        // One request is written while the next is made ready: the database and the page work side by side.
        let writing: Promise<unknown> = Promise.resolve();
        const flush = async () => {
          if (pending.length === 0) return;
          const part = pending;
          pending = [];
          pendingChars = 0;
          await writing;
          writing = db.batch(part);
          writing.catch(() => undefined); // its failure is met at the next flush or at the end
        };
        /** Every write so far has landed (or thrown). */
        const settle = async () => {
          await flush();
          await writing;
        };
        // A request carries a few megabytes, so memory stays flat however large the restore.
        const add = async (statement: SqlStatement) => {
          pending.push(statement);
          pendingChars += String(statement.values[0] ?? '').length;
          if (pending.length >= partRows || pendingChars >= REQUEST_CHARS) await flush();
        };
        // Tables emptied whole are refilled without their indexes, which are made again once at the end:
        // one sort per index instead of an index update per row. Inside the savepoint like every write.
        const dropped: string[] = [];
        const writer: BulkWriter = {
          async clear(collection) {
            await settle();
            const indexes = await db.select<{ name: unknown; sql: unknown }>(TABLE_INDEXES, [collection]);
            for (const index of indexes) {
              await add({ query: `DROP INDEX ${String(index.name)}`, values: [] });
              dropped.push(String(index.sql));
            }
            await add({ query: `DELETE FROM ${collection}`, values: [] });
          },
          async remove(collection, ids) {
            for (let i = 0; i < ids.length; i += partRows) {
              await add({ query: `DELETE FROM ${collection} WHERE id IN (SELECT value FROM json_each($1))`, values: [JSON.stringify(ids.slice(i, i + partRows))] });
            }
          },
          async put(collection, records) {
            // One statement per part: SQLite walks the rows itself instead of one statement per row.
            for (let i = 0; i < records.length; i += partRows) {
              const rows = records.slice(i, i + partRows).map((r) => [Number(r.id), organizationColumn(r), r]);
              await add({ query: writeRows(collection), values: [JSON.stringify(rows)] });
            }
          },
        };
        await db.execute(`PRAGMA cache_size = -${BULK_CACHE_KIB}`);
        await db.execute('SAVEPOINT pelmora_bulk');
        let result: T;
        try {
          // The kept sale figures are summed once when the store reloads, not once per row written.
          await add({ query: PAUSE_SALE_FIGURES, values: [] });
          result = await work(writer);
          for (const query of dropped) await add({ query, values: [] });
          // Searches are built anew after the restore; a stop before that leaves them marked for the next start.
          await add({ query: FORGET_SEARCH_VERSIONS, values: [] });
          await settle();
          await db.execute('RELEASE pelmora_bulk');
        } catch (error) {
          await writing.catch(() => undefined); // nothing may still be on its way when the savepoint is undone
          await db
            .execute('ROLLBACK TO pelmora_bulk')
            .then(() => db.execute('RELEASE pelmora_bulk'))
            .catch(() => undefined); // SQLite may have undone it already; the first error is the one to report
          throw error;
        } finally {
          // The memory comes back either way; a failure here costs only memory, never the write.
          await db
            .execute(`PRAGMA cache_size = -${DEFAULT_CACHE_KIB}`)
            .then(() => db.execute('PRAGMA shrink_memory'))
            .catch((error: unknown) => console.error('[BackupManager] Could not give the page cache back:', error));
        }
        await store.reloadAfterRestore();
        return result;
      });
    },
  };
}

/** Without the database: the store's own unit of work, which writes every changed copy once or none. */
function unitBackupStore(store: RecordStore, partRows: number): BackupStore {
  return {
    async *parts(collection) {
      const all = await store.getItems(collection);
      for (let i = 0; i < all.length; i += partRows) yield all.slice(i, i + partRows);
    },
    owners(collection) {
      return this.parts(collection);
    },
    async rowsById(collection, ids) {
      const wanted = new Set(ids);
      return (await store.getItems(collection)).filter((r) => wanted.has(Number(r.id)));
    },
    bulkWrite(work) {
      return store.unitOfWork((u) =>
        work({
          async remove(collection, ids) {
            for (const id of ids) u.remove(collection, id);
          },
          async clear(collection) {
            for (const record of await store.getItems(collection)) u.remove(collection, Number(record.id));
          },
          async put(collection, records) {
            for (const record of records) u.put(collection, record);
          },
        }),
      );
    },
  };
}
