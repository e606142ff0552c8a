// Purchasing benchmark: receiving a 200-line purchase order at 50,000 stock records in the SQLite engine,
// through the real-SQLite bridge double (status, 200 purchase movements, the stock records and the
// supplier's invoice in one unit), and the orders list with 2,000 orders.
//
//   npx jiti scripts/bench/purchasing.ts
import '../../page/shell/domainStores';
import 'fake-indexeddb/auto';
import { loadavg } from 'node:os';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import type { ProcurementOperations } from '../../page/purchasing/purchasing-operations';
import type { CollectionName } from '../../page/store/collections';
import { ACTIVE_ORG_KEY, type StoredRecord } from '../../page/store/records';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { buildDatabase, openSqlite, sqliteLibrary } from './shop-storage';

const STOCK_RECORDS = 50_000;
const WAREHOUSES = 5;
const ORDERS = 2_000;
const LINES = 200;
const RUNS = 20;

const storage = new QuotaStorage(4 * 1024 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage });
storage.setItem(ACTIVE_ORG_KEY, '1');

function* records(): Iterable<[CollectionName, StoredRecord]> {
  yield ['organizations', { id: 1, name: 'فروشگاه' }];
  for (let w = 1; w <= WAREHOUSES; w++) yield ['warehouses', { id: w, organization_id: 1, name: `انبار ${w}` }];
  yield ['suppliers', { id: 1, organization_id: 1, name: 'پارچه‌سرای نوین', status: 'active', balance: 0 }];
  const variants = STOCK_RECORDS / WAREHOUSES;
  for (let v = 1; v <= variants; v++) yield ['product_variants', { id: v, organization_id: 1, sku: `SKU-${v}` }];
  let stock = 1;
  for (let v = 1; v <= variants; v++) {
    for (let w = 1; w <= WAREHOUSES; w++) yield ['inventory_items', { id: stock++, organization_id: 1, variant_id: v, warehouse_id: w, quantity: 5, reserved_quantity: 0, damaged_quantity: 0, available_quantity: 5 }];
  }
  let line = 1;
  for (let o = 1; o <= ORDERS; o++) {
    yield ['purchase_orders', {
      id: o, organization_id: 1, supplier_id: 1, warehouse_id: (o % WAREHOUSES) + 1, purchase_number: `PO-${100000 + o}`, purchase_type: 'product',
      status: 'ordered', subtotal: LINES * 1000, discount: 0, tax: 0, total: LINES * 1000, date_created: new Date(Date.UTC(2026, 0, 1) + o * 60_000).toISOString(),
    }];
    // Only the orders the benchmark receives carry their 200 lines; the others have two.
    const count = o <= RUNS ? LINES : 2;
    for (let i = 0; i < count; i++) yield ['purchase_order_items', { id: line++, organization_id: 1, purchase_order_id: o, variant_id: ((o * 997 + i * 37) % variants) + 1, quantity_ordered: 3, quantity_received: 0, unit_cost: 1000, total: 3000, raw_material_booked: 0 }];
  }
}

const [one, five, fifteen] = loadavg().map((n) => n.toFixed(2));
console.log(`Purchasing benchmark (Node ${process.version}, SQLite engine on ${await sqliteLibrary()}): ${STOCK_RECORDS.toLocaleString('en')} stock records, ${ORDERS.toLocaleString('en')} orders`);
console.log(`Load average at start: ${one} ${five} ${fifteen}`);
const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-purchasing-'));
try {
  buildDatabase(directory, records());
  const { store, close } = await openSqlite(directory);
  const adapter = new SqliteStorageAdapter(store) as unknown as StorageAdapter & ProcurementOperations;
  await adapter.getPurchaseOrderById(1); // opens the store and loads the domain's code
  await measure(`receiving a ${LINES}-line order (goal ≤ 200 ms)`, RUNS, (run) => adapter.receivePurchaseOrder(run + 1));
  await measure(`receiving the same order again (books nothing)`, RUNS, (run) => adapter.receivePurchaseOrder(run + 1));
  await measure('orders list: first page (25, with names)', 20, () => adapter.getPaginatedPurchaseOrders({ page: 1, limit: 25 }));
  await measure('orders list: a search keystroke (an order number)', 20, (run) => adapter.getPaginatedPurchaseOrders({ page: 1, limit: 25, search: `PO-1012${run}` }));
  close();
} finally {
  setBridgeTransport(null);
  rmSync(directory, { recursive: true, force: true });
}
const after = loadavg().map((n) => n.toFixed(2));
console.log(`Load average at the end: ${after.join(' ')}`);
