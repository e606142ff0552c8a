// Figures benchmark: profit and loss (all time and this month), the tax figures of a quarter, matching
// the sales with the treasury (100 paid sales without a deposit, then a second run) and the journal with
// its CSV file, over 100,000 orders with 300,000 lines and 20,000 expenses, in the SQLite engine (real
// SQLite through the bridge double).
//
//   npx jiti scripts/bench/figures.ts
import '../../page/shell/domainStores';
import 'fake-indexeddb/auto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import type { CollectionName } from '../../page/store/collections';
import { ACTIVE_ORG_KEY, type StoredRecord } from '../../page/store/records';
import { countsAsSale, isPaid } from '../../page/sales/order-rules';
import { csvText } from '../../page/shared/csv';
import { buildJournal, exportFile } from '../../page/accounting/journal';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { buildDatabase, openSqlite } from './shop-storage';

const ORDERS = 100_000;
const LINES_PER_ORDER = 3;
const EXPENSES = 20_000;
const VARIANTS = 5_000;
const UNBOOKED = 100;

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
  yield ['financial_accounts', { id: 1, organization_id: 1, title: 'صندوق', type: 'cashbox', opening_balance: 0, current_balance: 0, status: 'active' }];
  let line = 1;
  let paidSales = 0;
  let unbooked = 0;
  let deposit = 1;
  for (let id = 1; id <= ORDERS; id++) {
    const subtotal = 300_000 + (id % 50) * 10_000;
    const discount = id % 7 === 0 ? 20_000 : 0;
    const tax = id % 4 === 0 ? 0 : Math.round((subtotal - discount) * 0.1);
    yield ['orders', {
      id, organization_id: 1, order_number: `S-${id}`, status: STATUSES[id % STATUSES.length], payment_status: id % 97 === 0 ? 'refunded' : 'paid',
      subtotal, discount, tax, total: subtotal - discount + tax, date_created: when(id), customer_id: 1 + (id % 2_000), customer_name: `مشتری ${id % 2_000}`,
    }];
    const order = { id, status: STATUSES[id % STATUSES.length], payment_status: id % 97 === 0 ? 'refunded' : 'paid' };
    if (countsAsSale(order) && isPaid(order)) {
      // Every 650th paid sale has no deposit yet (about 100 of them).
      if (++paidSales % 650 === 0 && unbooked < UNBOOKED) unbooked++;
      else {
        yield ['treasury_transactions', {
          id: deposit++, organization_id: 1, type: 'deposit', destination_account_id: 1, source_account_id: null, amount: subtotal - discount + tax,
          reference_type: 'order', reference_id: String(id), tracking_code: `ORD-S-${id}`, transaction_date: when(id),
        }];
      }
    }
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

  const deposits = async () => (await adapter.getTreasuryTransactions({ organization_id: 1 })).length;
  const before = await deposits();
  let start = performance.now();
  await adapter.reconcileOrdersWithTreasury(1);
  const first = performance.now() - start;
  const afterFirst = await deposits();
  start = performance.now();
  await adapter.reconcileOrdersWithTreasury(1);
  const second = performance.now() - start;
  const afterSecond = await deposits();
  console.log(`  reconcileOrdersWithTreasury, first run: ${first.toFixed(1)} ms, ${afterFirst - before} deposits booked (${before.toLocaleString('en')} before)`);
  console.log(`  reconcileOrdersWithTreasury, second run: ${second.toFixed(1)} ms, ${afterSecond - afterFirst} deposits booked`);

  let size = 0;
  let lineCount = 0;
  let sources = await adapter.getJournalSources({ organizationId: 1, period: 'all' });
  await measure('getJournalSources: every record', 3, async () => {
    sources = await adapter.getJournalSources({ organizationId: 1, period: 'all' });
  });
  await measure('getJournalSources: this month', 3, () => adapter.getJournalSources({ organizationId: 1, period: 'month' }));
  await measure('journal + CSV text of every record (after the read)', 3, async () => {
    const lines = buildJournal(sources);
    const file = exportFile('journal', sources, lines, [], true);
    size = Buffer.byteLength(csvText(file.header, file.rows));
    lineCount = lines.length;
  });
  console.log(`  journal file: ${lineCount.toLocaleString('en')} lines, ${(size / 1024 / 1024).toFixed(1)} MB`);
  close();
} finally {
  setBridgeTransport(null);
  rmSync(directory, { recursive: true, force: true });
}
