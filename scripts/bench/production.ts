// Production benchmark: the work orders list with 5,000 orders × 7 stages (and 3 variant lines each) in
// the SQLite engine, through the real-SQLite bridge double, with the overview's figures and a completion.
//
//   npx jiti scripts/bench/production.ts
import '../../page/shell/domainStores';
import 'fake-indexeddb/auto';
import { loadavg } from 'node:os';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import type { ProductionOperations } from '../../page/production/production-operations';
import type { CollectionName } from '../../page/store/collections';
import { ACTIVE_ORG_KEY, type StoredRecord } from '../../page/store/records';
import { PRODUCTION_STAGES } from '../../page/production/production-records';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { buildDatabase, openSqlite, sqliteLibrary } from './shop-storage';

const ORDERS = 5_000;
const PRODUCTS = 200;
const CONTRACTORS = 40;
const STATUSES = ['cutting', 'in_progress', 'qc', 'completed', 'draft'];

const storage = new QuotaStorage(4 * 1024 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage });
storage.setItem(ACTIVE_ORG_KEY, '1');

function* records(): Iterable<[CollectionName, StoredRecord]> {
  yield ['organizations', { id: 1, name: 'کارگاه' }];
  yield ['warehouses', { id: 1, organization_id: 1, name: 'انبار اصلی' }];
  for (let p = 1; p <= PRODUCTS; p++) yield ['products', { id: p, organization_id: 1, title: `پیراهن مدل ${p}` }];
  for (let c = 1; c <= CONTRACTORS; c++) yield ['contractors', { id: c, organization_id: 1, name: `خیاطی ${c}`, specialty: 'sewing', current_balance: 0 }];
  let item = 1;
  let stage = 1;
  for (let o = 1; o <= ORDERS; o++) {
    const product = ((o * 7) % PRODUCTS) + 1;
    yield ['production_orders', {
      id: o, organization_id: 1, order_number: `CUT-2026-${100 + o}`, product_id: product, product_title: `پیراهن مدل ${product}`,
      target_warehouse_id: 1, total_quantity: 100, status: STATUSES[o % STATUSES.length], notes: `طاقه ${o}`,
      date_created: new Date(Date.UTC(2026, 0, 1) + o * 60_000).toISOString(),
    }];
    for (let v = 0; v < 3; v++) yield ['production_order_items', { id: item++, organization_id: 1, production_order_id: o, variant_id: product * 10 + v, quantity_planned: v === 0 ? 34 : 33 }];
    for (const [i, type] of PRODUCTION_STAGES.entries()) {
      yield ['production_stages', {
        id: stage++, organization_id: 1, production_order_id: o, stage_type: type, status: 'pending',
        contractor_id: i === 3 ? ((o % CONTRACTORS) + 1) : null, unit_fee: i === 3 ? 20_000 : 0, total_fee: i === 3 ? 1_900_000 : 0,
        quantity_sent: 100, quantity_received: i === 3 ? 95 : 0,
      }];
    }
  }
}

const [one, five, fifteen] = loadavg().map((n) => n.toFixed(2));
console.log(`Production benchmark (Node ${process.version}, SQLite engine on ${await sqliteLibrary()}): ${ORDERS.toLocaleString('en')} orders × ${PRODUCTION_STAGES.length} stages and 3 variant lines`);
console.log(`Load average at start: ${one} ${five} ${fifteen}`);
const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-production-'));
try {
  buildDatabase(directory, records());
  const { store, close } = await openSqlite(directory);
  const adapter = new SqliteStorageAdapter(store) as unknown as StorageAdapter & ProductionOperations;
  const page = { page: 1, limit: 25 };
  await measure('orders list: first page (25, with lines, stages and names)', 20, () => adapter.getPaginatedProductionOrders(page));
  await measure('orders list: last page', 20, () => adapter.getPaginatedProductionOrders({ ...page, page: ORDERS / 25 }));
  await measure('orders list: one status, first page', 20, () => adapter.getPaginatedProductionOrders({ ...page, status: 'completed' }));
  await measure('orders list: a search keystroke (an order number)', 20, (run) => adapter.getPaginatedProductionOrders({ ...page, search: `CUT-2026-${200 + run * 37}` }));
  await measure('orders list: a search keystroke (a product name)', 20, (run) => adapter.getPaginatedProductionOrders({ ...page, search: `مدل ${run + 1}` }));
  await measure('overview: the four figures', 10, () => adapter.getProductionFigures());
  await measure('the whole list with lines and stages (5,000 orders)', 5, () => adapter.getProductionOrders());
  await measure('completing an order (7 stages saved, a contractor credited)', 20, async (run) => {
    const order = await adapter.getProductionOrderById(run * 5 + 1);
    return adapter.saveProductionOrder({ id: order!.id, status: 'completed' }, undefined, order!.stages as StoredRecord[]);
  });
  close();
} finally {
  setBridgeTransport(null);
  rmSync(directory, { recursive: true, force: true });
}
const after = loadavg().map((n) => n.toFixed(2));
console.log(`Load average at the end: ${after.join(' ')}`);
