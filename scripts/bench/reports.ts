// Dashboard and reports benchmark: the dashboard's figures, its sales series and low-stock list, the sales
// report by period, grouping, filter and page, the sales rows of this year and of all time with their CSV
// text, the stock cards and the analytics, over 100,000 orders, 300,000 lines and 200,000 movements in the
// SQLite engine (real SQLite through the bridge double). The shop's dates fill the fifteen months up to today.
//
//   npx jiti scripts/bench/reports.ts          (BENCH_RUNS=n for another number of runs than 5)
import '../../page/shell/domainStores';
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
import type { SalesReportQuery } from '../../page/reports/report-records';
import { csvText } from '../../page/shared/csv';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { FULL_SIZE, shopRecords } from './shop-data';
import { buildDatabase, openSqlite } from './shop-storage';

const RUNS = Number(process.env.BENCH_RUNS) || 5;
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
  await measure('dashboard: open to figures (summary, 30-day series, low stock)', RUNS, () =>
    Promise.all([adapter.getDashboardSummary(org).then(() => Promise.all([adapter.getSalesSeries({ organizationId: org, ...rangeDays('30d') }), adapter.getLowStockVariants({ organizationId: org, limit: 8 })]))]),
  );
  await measure('getDashboardSummary', RUNS, () => adapter.getDashboardSummary(org));
  await measure('getSalesSeries: all time', RUNS, () => adapter.getSalesSeries({ organizationId: org }));
  const year = periodRange('this_year', 'jalali')!;
  await measure('sales and profit: this year (rows)', RUNS, () => adapter.getSaleRows({ organizationId: org, ...year }));
  // The sales report as its screen asks for it: figures, timeline, categories, top products and a page of rows.
  const reportYear = reportDateRange('thisYear', 'jalali');
  const reportMonth = reportDateRange('thisMonth', 'jalali');
  const salesReports: Array<[string, Omit<SalesReportQuery, 'organizationId'>]> = [
    ['all time by day, first page', { grouping: 'day' }],
    ['all time by month, first page', { grouping: 'month' }],
    ['this year by day, first page', { ...reportYear, grouping: 'day' }],
    ['this year by month, first page', { ...reportYear, grouping: 'month' }],
    ['this month by day, first page', { ...reportMonth, grouping: 'day' }],
    ['all time by month, paid only, a late page', { payment: 'paid', grouping: 'month', offset: 5000 }],
    ['all time by month, completed, searched', { status: 'completed', grouping: 'month', search: 'سارا' }],
    ['this year by month, pending, the last page', { ...reportYear, payment: 'pending', grouping: 'month', offset: 1_000_000 }],
  ];
  for (const [label, query] of salesReports) {
    await measure(`sales report: ${label}`, RUNS, () => adapter.getSalesReport({ organizationId: org, calendar: 'jalali', limit: 50, ...query }));
  }
  let rows = await adapter.getSaleRows({ organizationId: org });
  await measure('sales and profit: all time (rows)', RUNS, async () => {
    rows = await adapter.getSaleRows({ organizationId: org });
  });
  let size = 0;
  await measure(`CSV text of ${rows.length.toLocaleString('en')} rows`, RUNS, async () => {
    size = csvText(['#', 'date', 'customer', 'items', 'net', 'cost', 'profit', 'margin', 'payment'], rows.map((r) => [r.order_number, r.day, r.customer_name, r.items, r.netSales, r.cost ?? '', r.cost === null ? '' : r.netSales - r.cost, '', r.payment_status])).length;
  });
  console.log(`  CSV: ${(size / 1024 / 1024).toFixed(1)} MB; peak resident memory of the process: ${(peak / 1024 / 1024).toFixed(0)} MB`);
  await measure('dashboard stock cards: stock flow 30 days and stock picture', RUNS, () =>
    Promise.all([adapter.getStockFlowSeries({ organizationId: org, ...rangeDays('30d') }), adapter.getStockPicture(org)]),
  );
  await measure('getStockFlowSeries: all time', RUNS, () => adapter.getStockFlowSeries({ organizationId: org }));
  await measure('apparel analytics (all counted sales)', RUNS, () => adapter.getApparelFigures(org));
  await measure('dead stock: 30 days', RUNS, () => adapter.getDeadStock({ organizationId: org, thresholdDays: 30 }));
  console.log(`  peak resident memory of the process after the analytics: ${(peak / 1024 / 1024).toFixed(0)} MB`);
  close();
} finally {
  clearInterval(sample);
  setBridgeTransport(null);
  rmSync(directory, { recursive: true, force: true });
}
