// Dashboard and reports benchmark: the dashboard's figures, its sales series and low-stock list, and the
// sales rows of this year and of all time with their CSV text, over 100,000 orders, 300,000 lines and
// 200,000 movements in the SQLite engine (real SQLite through the bridge double).
//
//   npx jiti scripts/bench/reports.ts
import 'fake-indexeddb/auto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { ACTIVE_ORG_KEY } from '../../page/store/records';
import { periodRange, reportDateRange } from '../../page/accounting/report-period';
import { rangeDays } from '../../page/reports/dashboard/dashboardData';
import { csvText } from '../../page/shared/csv';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { FULL_SIZE, shopRecords } from './shop-data';
import { buildDatabase, openSqlite } from './shop-storage';

const storage = new QuotaStorage(64 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage, sessionStorage: new QuotaStorage(8 * 1024 * 1024) });
storage.setItem(ACTIVE_ORG_KEY, '1');

let peak = 0;
const sample = setInterval(() => (peak = Math.max(peak, process.memoryUsage().rss)), 20);
const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-reports-'));
try {
  console.log(`Reports benchmark (Node ${process.version}): ${FULL_SIZE.orders.toLocaleString('en')} orders, ${(FULL_SIZE.orders * 3).toLocaleString('en')} lines, ${FULL_SIZE.movements.toLocaleString('en')} movements`);
  buildDatabase(directory, shopRecords(FULL_SIZE));
  const { store, close } = await openSqlite(directory);
  const adapter = new SqliteStorageAdapter(store) as unknown as StorageAdapter;
  const org = 1;
  console.log('\nSQLite engine');
  await measure('dashboard: open to figures (summary, 30-day series, low stock)', 5, () =>
    Promise.all([adapter.getDashboardSummary(org).then(() => Promise.all([adapter.getSalesSeries({ organizationId: org, ...rangeDays('30d') }), adapter.getLowStockVariants({ organizationId: org, limit: 8 })]))]),
  );
  await measure('getDashboardSummary', 5, () => adapter.getDashboardSummary(org));
  await measure('getSalesSeries: all time', 5, () => adapter.getSalesSeries({ organizationId: org }));
  const year = periodRange('this_year', 'jalali')!;
  await measure('sales and profit: this year (rows)', 5, () => adapter.getSaleRows({ organizationId: org, ...year }));
  const reportYear = reportDateRange('thisYear', 'jalali');
  await measure('sales report: this year (figures, timeline, categories, top products, first 50 rows)', 5, () =>
    adapter.getSalesReport({ organizationId: org, ...reportYear, calendar: 'jalali', limit: 50 }),
  );
  await measure('sales report: all time by month, paid only, a late page', 5, () =>
    adapter.getSalesReport({ organizationId: org, payment: 'paid', grouping: 'month', calendar: 'jalali', offset: 5000, limit: 50 }),
  );
  let rows = await adapter.getSaleRows({ organizationId: org });
  await measure('sales and profit: all time (rows)', 5, async () => {
    rows = await adapter.getSaleRows({ organizationId: org });
  });
  let size = 0;
  await measure(`CSV text of ${rows.length.toLocaleString('en')} rows`, 5, async () => {
    size = csvText(['#', 'date', 'customer', 'items', 'net', 'cost', 'profit', 'margin', 'payment'], rows.map((r) => [r.order_number, r.day, r.customer_name, r.items, r.netSales, r.cost ?? '', r.cost === null ? '' : r.netSales - r.cost, '', r.payment_status])).length;
  });
  console.log(`  CSV: ${(size / 1024 / 1024).toFixed(1)} MB; peak resident memory of the process: ${(peak / 1024 / 1024).toFixed(0)} MB`);
  await measure('dashboard stock cards: stock flow 30 days and stock picture', 5, () =>
    Promise.all([adapter.getStockFlowSeries({ organizationId: org, ...rangeDays('30d') }), adapter.getStockPicture(org)]),
  );
  await measure('getStockFlowSeries: all time', 5, () => adapter.getStockFlowSeries({ organizationId: org }));
  await measure('apparel analytics (all counted sales)', 5, () => adapter.getApparelFigures(org));
  await measure('dead stock: 30 days', 5, () => adapter.getDeadStock({ organizationId: org, thresholdDays: 30 }));
  console.log(`  peak resident memory of the process after the analytics: ${(peak / 1024 / 1024).toFixed(0)} MB`);
  close();
} finally {
  clearInterval(sample);
  setBridgeTransport(null);
  rmSync(directory, { recursive: true, force: true });
}
