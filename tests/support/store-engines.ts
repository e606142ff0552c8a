// Both local engines, made fresh for a test: the SQLite one over a real in-memory SQLite.
import { setBridgeTransport } from '../../page/platform/bridge';
import { LocalCollectionStore } from '../../page/store/local-collection-store';
import type { RecordStore } from '../../page/store/record-store';
import type { StoredRecord } from '../../page/store/records';
import { SqliteCollectionStore } from '../../page/store/sqlite-collection-store';
import { createSqliteBridge, type SqliteBridge } from './sqlite-bridge';

export interface EngineUnderTest {
  store: RecordStore;
  /** Makes the next commit fail half-way: a missing table in SQLite, a full storage in localStorage. */
  breakCollection(collection: string): void;
  dispose(): void;
}

export type EngineMaker = () => Promise<EngineUnderTest>;

export async function makeSqliteEngine(bridge: SqliteBridge = createSqliteBridge()): Promise<EngineUnderTest & { bridge: SqliteBridge; store: SqliteCollectionStore }> {
  setBridgeTransport(bridge.transport);
  const store = new SqliteCollectionStore({ useDatabase: () => true });
  await store.init();
  return {
    store,
    bridge,
    breakCollection: (collection) => bridge.database('pelmora.db').exec(`DROP TABLE ${collection}`),
    dispose: () => {
      store.dispose();
      bridge.close();
      setBridgeTransport(null);
    },
  };
}

/** Makes localStorage refuse every write of the matching keys, as a full storage does. Gives the undo. */
export function fillStorageFor(key: string | ((key: string) => boolean)): () => void {
  const storage = globalThis.localStorage;
  const original = storage.setItem.bind(storage);
  const refuses = typeof key === 'string' ? (k: string) => k === key : key;
  const define = (value: Storage['setItem']) =>
    Object.defineProperty(storage, 'setItem', { value, configurable: true, writable: true });
  define((k: string, v: string) => {
    if (refuses(k)) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    original(k, v);
  });
  return () => define(original);
}

export async function makeLocalEngine(): Promise<EngineUnderTest> {
  const undo: Array<() => void> = [];
  return {
    store: new LocalCollectionStore(),
    breakCollection: (collection) => undo.push(fillStorageFor(`pelmora_db_${collection}`)),
    dispose: () => undo.forEach((u) => u()),
  };
}

export const ENGINES: Array<[string, EngineMaker]> = [
  ['SQLite engine', () => makeSqliteEngine()],
  ['localStorage engine', makeLocalEngine],
];

/** A movement that every read below finds: id 1 of organization 1, pending, booked under shift 7. */
export const readMovement = (id: number, extra: Record<string, unknown> = {}): StoredRecord => ({
  id, organization_id: 1, status: 'pending', reference_type: 'shift', reference_id: '7', lines: [{ variant_id: 3, quantity: 1 }], ...extra,
});

/** Every kind of read both local engines offer, each answering that movement: for checks that reads hand out copies. */
export const MOVEMENT_READS: Array<[string, (store: RecordStore) => Promise<StoredRecord | null | undefined>]> = [
  ['getItems', (s) => s.getItems('inventory_movements', 1).then((r) => r[0])],
  ['getItemById', (s) => s.getItemById('inventory_movements', 1)],
  ['find', (s) => s.find('inventory_movements', { status: 'pending' }).then((r) => r[0])],
  ['findByReference', (s) => s.findByReference('inventory_movements', 'shift', '7').then((r) => r[0])],
  ['findIn', (s) => s.findIn('inventory_movements', 'id', [1]).then((r) => r[0])],
  ['findIn with fields', (s) => s.findIn('inventory_movements', 'id', [1], 1, ['lines']).then((r) => r[0])],
  ['queryPage', (s) => s.queryPage('inventory_movements', { organizationId: 1, page: 1, limit: 5 }).then((p) => p.items[0])],
  ['a unit read', (s) => s.unitOfWork((u) => u.getItemById('inventory_movements', 1))],
];
