// The three inventory engines behind their adapters, made fresh for a test, with a look at the stock
// each one holds: SQLite over a real in-memory SQLite, localStorage, and the fake cloud service.
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import { LocalCollectionStore } from '../../page/store/local-collection-store';
import { CloudDirectusAdapter } from '../../page/store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../../page/store/cloud/CloudStorageBase';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { ACTIVE_ORG_KEY, type StoredRecord } from '../../page/store/records';
import { copyKey, type CollectionName } from '../../page/store/collections';
import type { FakeCloud } from '../fake-cloud/server.mjs';
import { beforeEach, vi } from 'vitest';
import { isDesktopHost } from '../../page/store/host';
import { signedInClient, useFakeShop, type FakeShop } from './cloud';
import { fillStorageFor, makeSqliteEngine } from './store-engines';

export interface InventoryEngine {
  adapter: StorageAdapter;
  /** Puts records straight into the engine's storage, ids included. */
  seed(collection: CollectionName, records: StoredRecord[]): Promise<void>;
  /** Every record the engine holds in a collection, all organizations. */
  all(collection: CollectionName): Promise<StoredRecord[]>;
  dispose(): void;
}

/** Writes of a collection that fail until accepted again: a full disk, a full storage, a service outage. */
export interface Refusing {
  refuseWrites(collection: string): void;
  acceptWrites(collection: string): void;
}

export async function sqliteInventory(organizationId: number): Promise<InventoryEngine & Refusing> {
  localStorage.setItem(ACTIVE_ORG_KEY, String(organizationId));
  const engine = await makeSqliteEngine();
  const adapter = new SqliteStorageAdapter(engine.store) as unknown as StorageAdapter;
  return {
    adapter,
    seed: async (collection, records) => {
      await engine.store.unitOfWork((unit) => records.forEach((r) => unit.put(collection, r)));
    },
    all: (collection) => engine.store.getItems(collection),
    /** Every later write of the collection fails inside the database, as a full disk would. */
    refuseWrites: (collection) =>
      engine.bridge.database('pelmora.db').exec(`CREATE TRIGGER refuse_${collection} BEFORE INSERT ON ${collection} BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END`),
    acceptWrites: (collection) => engine.bridge.database('pelmora.db').exec(`DROP TRIGGER IF EXISTS refuse_${collection}`),
    dispose: engine.dispose,
  };
}

export async function localInventory(organizationId: number): Promise<InventoryEngine & Refusing> {
  const undo = new Map<string, () => void>();
  localStorage.setItem(ACTIVE_ORG_KEY, String(organizationId));
  const store = new LocalCollectionStore();
  const adapter = new LocalStorageAdapter(store) as unknown as StorageAdapter;
  return {
    adapter,
    seed: async (collection, records) => {
      await store.unitOfWork((unit) => records.forEach((r) => unit.put(collection, r)));
    },
    all: (collection) => store.getItems(collection),
    /** The local copy of the collection can no longer be written, as when the storage is full. */
    refuseWrites: (collection) => undo.set(collection, fillStorageFor(copyKey(collection as CollectionName))),
    acceptWrites: (collection) => {
      undo.get(collection)?.();
      undo.delete(collection);
    },
    dispose: () => undo.forEach((u) => u()),
  };
}

export function cloudInventory(fake: FakeCloud, organizationId: number): InventoryEngine & Refusing & { base: CloudStorageBase; cloud: CloudDirectusAdapter } {
  localStorage.setItem(ACTIVE_ORG_KEY, String(organizationId));
  const base = new CloudStorageBase({ client: signedInClient(fake), localAdapter: new LocalStorageAdapter() });
  const cloud = new CloudDirectusAdapter({ base });
  return {
    adapter: cloud as unknown as StorageAdapter,
    base,
    cloud,
    seed: async (collection, records) => {
      fake.control.seed(collection, records.map((r) => ({ organization_id: organizationId, ...r })));
    },
    all: async (collection) => fake.control.items(collection),
    /** The service answers every new record of the collection with 503. */
    refuseWrites: (collection) => fake.control.fail({ path: `/items/${collection}`, method: 'POST', status: 503 }),
    acceptWrites: () => fake.control.clearFaults(),
    dispose: () => undefined,
  };
}

export type EngineMakers = Array<[string, () => Promise<InventoryEngine & Refusing>]>;

/**
 * For a test file that mocks '../store/host': the fake shop and the three engines over it (for
 * describe.each), with the page taken to run outside the desktop host before each test.
 */
export function useInventoryEngines(): { shop: FakeShop; engines: EngineMakers } {
  const shop = useFakeShop();
  beforeEach(() => vi.mocked(isDesktopHost).mockReturnValue(false));
  return {
    shop,
    engines: [
      ['SQLite', () => sqliteInventory(shop.orgId)],
      ['localStorage', () => localInventory(shop.orgId)],
      ['cloud', async () => cloudInventory(shop.fake, shop.orgId)],
    ],
  };
}
