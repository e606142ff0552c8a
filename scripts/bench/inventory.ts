// Inventory benchmark: recording one stock movement with 50,000 stock records and 200,000 movements
// stored, in each engine (SQLite through the real-SQLite bridge double, localStorage, the fake cloud).
//
//   npx jiti scripts/bench/inventory.ts
import '../../page/shell/domainStores';
import 'fake-indexeddb/auto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { CloudDirectusAdapter } from '../../page/store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../../page/store/cloud/CloudStorageBase';
import type { CollectionName } from '../../page/store/collections';
import { LocalCollectionStore } from '../../page/store/local-collection-store';
import { ACTIVE_ORG_KEY, type StoredRecord } from '../../page/store/records';
import { startFakeCloud } from '../../tests/fake-cloud/server.mjs';
import { signedInClient } from '../../tests/support/cloud';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { shopRecords, type ShopSize } from './shop-data';
import { buildDatabase, byCollection, openSqlite, sqliteLibrary, writeCopies } from './shop-storage';

// 5,000 products × 10 variants: one stock record per variant.
const SIZE: ShopSize = { products: 5_000, orders: 0, movements: 200_000 };
const VARIANTS = SIZE.products * 10;

const storage = new QuotaStorage(4 * 1024 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage });
storage.setItem(ACTIVE_ORG_KEY, '1');

/** The movements measured: a sale of one on a stocked variant, and a purchase of a variant with no stock yet. */
async function measureMovements(adapter: StorageAdapter, runs: number, variants = VARIANTS): Promise<void> {
  await measure('a sale of 1 on an existing stock record', runs, (run) =>
    adapter.recordMovement({ organization_id: 1, variant_id: ((run * 7919) % variants) + 1, warehouse_id: 1, type: 'sale', quantity: 1 }),
  );
  await measure('a purchase that creates the stock record', runs, (run) =>
    adapter.recordMovement({ organization_id: 1, variant_id: variants + run + 1, warehouse_id: 2, type: 'purchase', quantity: 3 }),
  );
}

/** What the inventory screens ask for: the overview's pages, search and figures, the journal, a transfer. */
async function measureScreens(adapter: StorageAdapter, variants = VARIANTS, movements = SIZE.movements): Promise<void> {
  const page = { organization_id: 1, page: 1, limit: 25 };
  await measure('overview: first page of stock records', 20, () => adapter.getPaginatedInventoryItems(page));
  await measure('overview: the five figures (summary)', 10, () => adapter.getInventorySummary(1));
  await measure('overview: a search keystroke (a SKU of one product)', 20, (run) =>
    adapter.getPaginatedInventoryItems({ ...page, search: `SKU-${100000 + 1 + ((run * 389) % (variants / 10))}` }),
  );
  await measure('overview: a search keystroke (a word many titles hold)', 10, () => adapter.getPaginatedInventoryItems({ ...page, search: 'sku-1001' }));
  await measure('overview: low-stock filter, first page', 20, () => adapter.getPaginatedInventoryItems({ ...page, low_stock: true }));
  await measure('overview: low-stock filter, page 40', 20, () => adapter.getPaginatedInventoryItems({ ...page, low_stock: true, page: 40 }));
  await measure('journal: first page', 20, () => adapter.getPaginatedInventoryMovements(page));
  await measure('journal: last page', 20, () => adapter.getPaginatedInventoryMovements({ ...page, page: Math.ceil(movements / 25) }));
  await measure('journal: first page of one type', 20, () => adapter.getPaginatedInventoryMovements({ ...page, type: 'sale' }));
  // Variants whose stock in warehouse 1 holds at least one unit (even ids, quantity id % 23 above 0).
  const stocked = Array.from({ length: variants }, (_, i) => i + 1).filter((id) => id % 2 === 0 && id % 23 !== 0);
  await measure('a 50-line transfer sent (saved in transit, 50 movements)', 10, (run) =>
    adapter.saveStockTransfer(
      { organization_id: 1, from_warehouse_id: 1, to_warehouse_id: 2, transfer_number: `TRF-${900000 + run}`, status: 'in_transit' },
      stocked.slice(run * 50, run * 50 + 50).map((variant_id) => ({ variant_id, quantity: 1 })),
    ),
  );
}

async function benchSqlite(): Promise<void> {
  const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-inventory-'));
  try {
    buildDatabase(directory, shopRecords(SIZE));
    const { store, close } = await openSqlite(directory);
    console.log('\nSQLite engine');
    const adapter = new SqliteStorageAdapter(store) as unknown as StorageAdapter;
    await measureMovements(adapter, 50);
    await measureScreens(adapter);
    close();
  } finally {
    setBridgeTransport(null);
    rmSync(directory, { recursive: true, force: true });
  }
}

async function benchLocal(lists: Map<CollectionName, StoredRecord[]>, label: string, variants: number): Promise<void> {
  writeCopies(storage, lists);
  const mib = (storage.usedBytes / 1024 / 1024).toFixed(1);
  console.log(`\nlocalStorage engine, ${label} (copies of ${mib} MiB)`);
  await measureMovements(new LocalStorageAdapter(new LocalCollectionStore()) as unknown as StorageAdapter, 10, variants);
  storage.clear();
  storage.setItem(ACTIVE_ORG_KEY, '1');
}

async function benchCloud(lists: Map<CollectionName, StoredRecord[]>): Promise<void> {
  const fake = await startFakeCloud();
  try {
    const user = fake.control.addUser({ email: 'owner@shop.test', password: 'owner-pass-1' });
    const org = fake.control.addOrganization({ name: 'فروشگاه' }, user.id);
    storage.setItem(ACTIVE_ORG_KEY, String(org.id));
    for (const collection of ['inventory_items', 'inventory_movements'] as const) {
      const list = lists.get(collection)!.map((r) => ({ ...r, organization_id: org.id }));
      const rows = fake.control.items(collection);
      for (const record of list.slice(0, -1)) rows.push(record as (typeof rows)[number]);
      fake.control.seed(collection, list.slice(-1) as Record<string, unknown>[]);
    }
    const base = new CloudStorageBase({ client: signedInClient(fake), localAdapter: new LocalStorageAdapter() });
    const adapter = new CloudDirectusAdapter({ base }) as unknown as StorageAdapter;
    console.log('\ncloud engine (fake service on 127.0.0.1: three requests, each filter a linear scan in the fake)');
    await measureMovements(
      {
        recordMovement: (m: StoredRecord) => adapter.recordMovement({ ...m, organization_id: org.id }),
      } as StorageAdapter,
      20,
    );
  } finally {
    await fake.stop();
  }
}

const onlySqlite = process.argv.includes('--sqlite');
console.log(`Inventory benchmark (Node ${process.version}, SQLite engine on ${await sqliteLibrary()}): ${VARIANTS.toLocaleString('en')} stock records, ${SIZE.movements.toLocaleString('en')} movements`);
const lists = byCollection(shopRecords(SIZE));
await benchSqlite();
if (onlySqlite) process.exit(0);
await benchLocal(lists, 'at full size, far beyond the 5 MiB a WebKitGTK origin holds', VARIANTS);
const fitting: ShopSize = { products: 150, orders: 0, movements: 6_000 };
await benchLocal(byCollection(shopRecords(fitting)), '1,500 stock records and 6,000 movements, within the 5 MiB quota', fitting.products * 10);
await benchCloud(lists);
