// Puts the generated shop into storage for the benchmarks: a SQLite database file opened on the system's
// SQLite library (BENCH_SQLITE=bundled: better-sqlite3's own), or the localStorage copies.
import '../../page/shell/domainStores';
import Database from 'better-sqlite3';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { copyKey, type CollectionName } from '../../page/store/collections';
import { organizationColumn, type StoredRecord } from '../../page/store/records';
import { SqliteCollectionStore } from '../../page/store/sqlite-collection-store';
import { schemaStatements, writeRow } from '../../page/store/sqlite-schema';
import { createSqliteBridge } from '../../tests/support/sqlite-bridge';
import { createSystemSqliteBridge } from './system-sqlite-bridge';

type ShopRecords = Iterable<[CollectionName, StoredRecord]>;

/** Writes the records into a fresh pelmora.db in the directory, in one transaction; returns the count per collection. */
export function buildDatabase(directory: string, records: ShopRecords): Map<CollectionName, number> {
  const db = new Database(join(directory, 'pelmora.db'));
  db.pragma('journal_mode = WAL');
  for (const { query } of schemaStatements()) db.exec(query);
  const statements = new Map<CollectionName, Database.Statement>();
  const counts = new Map<CollectionName, number>();
  db.transaction(() => {
    for (const [collection, record] of records) {
      let statement = statements.get(collection);
      if (!statement) statements.set(collection, (statement = db.prepare(writeRow(collection))));
      statement.run({ 1: record.id, 2: organizationColumn(record), 3: JSON.stringify(record) });
      counts.set(collection, (counts.get(collection) ?? 0) + 1);
    }
  })();
  db.close();
  return counts;
}

/** The SQLite engine on the database in the directory; close() releases the store and the bridge. */
export async function openSqlite(directory: string): Promise<{ store: SqliteCollectionStore; close(): void }> {
  const bridge = process.env.BENCH_SQLITE === 'bundled' ? createSqliteBridge({ directory }) : createSystemSqliteBridge(directory);
  setBridgeTransport(bridge.transport);
  const store = new SqliteCollectionStore({ useDatabase: () => true });
  await store.init();
  return {
    store,
    close: () => {
      store.dispose();
      bridge.close();
    },
  };
}

/** Which SQLite the benchmarks' engine runs on. */
export async function sqliteLibrary(): Promise<string> {
  if (process.env.BENCH_SQLITE === 'bundled') return `better-sqlite3's bundled SQLite`;
  const probe = createSystemSqliteBridge('/tmp');
  const version = await probe.version;
  probe.close();
  return `the system's SQLite ${version} (as the program links it)`;
}

/** The records of each collection, in the order generated. */
export function byCollection(records: ShopRecords): Map<CollectionName, StoredRecord[]> {
  const lists = new Map<CollectionName, StoredRecord[]>();
  for (const [collection, record] of records) {
    const list = lists.get(collection) ?? [];
    list.push(record);
    lists.set(collection, list);
  }
  return lists;
}

/** Bytes the collections take as localStorage copies (two per character, keys included). */
export function copiesBytes(lists: Map<CollectionName, StoredRecord[]>): number {
  let bytes = 0;
  for (const [collection, list] of lists) bytes += (copyKey(collection).length + JSON.stringify(list).length) * 2;
  return bytes;
}

/** Writes each collection as the localStorage engine keeps it: newest record first. */
export function writeCopies(storage: Storage, lists: Map<CollectionName, StoredRecord[]>): void {
  for (const [collection, list] of lists) storage.setItem(copyKey(collection), JSON.stringify([...list].reverse()));
}
