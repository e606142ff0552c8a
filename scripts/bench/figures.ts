// Figures benchmark: profit and loss (all time and this month) and the tax figures of a quarter over
// 100,000 orders with 300,000 lines and 20,000 expenses, in the SQLite engine (real SQLite through the
// bridge double).
//
//   npx jiti scripts/bench/figures.ts
import 'fake-indexeddb/auto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import type { CollectionName } from '../../page/store/collections';
import { ACTIVE_ORG_KEY, type StoredRecord } from '../../page/store/records';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { buildDatabase, openSqlite } from './shop-storage';

const ORDERS = 100_000;
const LINES_PER_ORDER = 3;
const EXPENSES = 20_000;
const VARIANTS = 5_000;

const storage = new QuotaStorage(64 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage });
storage.setItem(ACTIVE_ORG_KEY, '1');

// Two years of orders ending today, so "this month" holds about 1/24 of them.
const now = Date.now();
const when = (i: number) => new Date(now - (i % 730) * 86_400_000 - (i % 1440) * 60_000).toISOString();
const STATUSES = ['completed', 'completed', 'confirmed', 'processing', 'draft', 'cancelled'];

function* shopRecords(): Generator<[CollectionName, StoredRecord]> {
  yield ['organizations', { id: 1, name: 'فروشگاه نمونه', currency: 'TOMAN' }];
  for (let id = 1; id <= VARIANTS; id++) yield ['product_variants', { id, organization_id: 1, product_id: 1 + (id % 500), sku: `SKU-${id}`, cost: 100_000 + (id % 40) * 5_000 }];
  let line = 1;
  for (let id = 1; id <= ORDERS; id++) {
    const subtotal = 300_000 + (id % 50) * 10_000;
    const discount = id % 7 === 0 ? 20_000 : 0;
    const tax = id % 4 === 0 ? 0 : Math.round((subtotal - discount) * 0.1);
    yield ['orders', {
      id, organization_id: 1, order_number: `S-${id}`, status: STATUSES[id % STATUSES.length], payment_status: id % 97 === 0 ? 'refunded' : 'paid',
      subtotal, discount, tax, total: subtotal - discount + tax, date_created: when(id), customer_id: 1 + (id % 2_000), customer_name: `مشتری ${id % 2_000}`,
    }];
    for (let k = 0; k < LINES_PER_ORDER; k++) yield ['order_items', { id: line++, order_id: id, variant_id: 1 + ((id + k) % VARIANTS), quantity: 1 + (k % 2), unit_price: 100_000 }];
  }
  for (let id = 1; id <= EXPENSES; id++) yield ['expenses', { id, organization_id: 1, title: `هزینه ${id}`, amount: 50_000 + (id % 30) * 1_000, category_id: 1 + (id % 8), expense_date: when(id * 5).slice(0, 10) }];
  for (let id = 1; id <= 2_000; id++) yield ['purchase_orders', { id, organization_id: 1, po_number: `PO-${id}`, status: 'received', subtotal: 5_000_000, tax: 500_000, total: 5_500_000, date_created: when(id * 7) }];
}

const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-figures-'));
try {
  console.log(`Figures benchmark (Node ${process.version}): ${ORDERS.toLocaleString('en')} orders, ${(ORDERS * LINES_PER_ORDER).toLocaleString('en')} lines, ${EXPENSES.toLocaleString('en')} expenses`);
  buildDatabase(directory, shopRecords());
  const { store, close } = await openSqlite(directory);
  const adapter = new SqliteStorageAdapter(store) as unknown as StorageAdapter;
  console.log('\nSQLite engine');
  await measure('getProfitLossSummary: all time', 5, () => adapter.getProfitLossSummary({ organization_id: 1, period: 'all' } as never));
  await measure('getProfitLossSummary: this month', 5, () => adapter.getProfitLossSummary({ organization_id: 1, period: 'month' } as never));
  await measure('getExpenses: the list of 20,000 expenses', 5, () => adapter.getExpenses({ organization_id: 1 }));
  const today = new Date();
  await measure('getVatReport: a quarter', 5, () => adapter.getVatReport({ organizationId: 1, year: today.getFullYear(), quarter: 1 + Math.floor(today.getMonth() / 3) }));
  close();
} finally {
  setBridgeTransport(null);
  rmSync(directory, { recursive: true, force: true });
}
