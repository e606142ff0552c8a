// Both local engines, made fresh for a test: the SQLite one over a real in-memory SQLite.
import { setBridgeTransport } from '../../page/platform/bridge';
import { LocalCollectionStore } from '../../page/store/local-collection-store';
import type { RecordStore } from '../../page/store/record-store';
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
