// Where the dashboard's and the reports' time goes: each of their store calls on the full benchmark shop
// (SQLite on the system's library), then every statement they sent timed alone (a read batch taken apart
// into its statements).
//
//   npx jiti scripts/bench/figures-statements.ts
// BENCH_SHOP=<folder> keeps the built shop there and reuses it on the next run (a copy is opened);
// BENCH_PLANS=1 also prints each statement's query plan; BENCH_STATEMENTS=<file> writes the statements there.
import '../../page/shell/domainStores';
import 'fake-indexeddb/auto';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawnSync } from 'node:child_process';
import { setBridgeTransport } from '../../page/platform/bridge';
import { SqliteCollectionStore } from '../../page/store/sqlite-collection-store';
import { ReadBatch } from '../../page/store/sqlite-read-batch';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { ACTIVE_ORG_KEY } from '../../page/store/records';
import { reportDateRange } from '../../page/accounting/report-period';
import { rangeDays } from '../../page/reports/dashboard/dashboardData';
import { QuotaStorage } from './quota-storage';
import { ms } from './measure';
import { FULL_SIZE, shopRecords } from './shop-data';
import { buildDatabase } from './shop-storage';
import { createSystemSqliteBridge } from './system-sqlite-bridge';

const storage = new QuotaStorage(64 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage, sessionStorage: new QuotaStorage(8 * 1024 * 1024) });
storage.setItem(ACTIVE_ORG_KEY, '1');

const kept = process.env.BENCH_SHOP;
const shop = kept ?? mkdtempSync(join(tmpdir(), 'pelmora-bench-statements-'));
const work = mkdtempSync(join(tmpdir(), 'pelmora-bench-statements-run-'));
try {
  if (!existsSync(join(shop, 'pelmora.db'))) {
    mkdirSync(shop, { recursive: true });
    buildDatabase(shop, shopRecords(FULL_SIZE));
  }
  copyFileSync(join(shop, 'pelmora.db'), join(work, 'pelmora.db'));
  // Every select the calls send, as sent (a batch whole).
  const sent: Array<{ query: string; values: unknown[] }> = [];
  const bridge = createSystemSqliteBridge(work);
  setBridgeTransport((request) => {
    const body = request.body as { query?: string; values?: unknown[] };
    if (request.command === 'plugin:sql|select' && body.query) sent.push({ query: body.query, values: body.values ?? [] });
    return bridge.transport(request);
  });
  // A read batch's statements each as asked, before they are joined into one select.
  const parts: Array<{ query: string; values: unknown[] }> = [];
  const select = ReadBatch.prototype.select;
  ReadBatch.prototype.select = function (this: ReadBatch, query: string, values: readonly unknown[], columns: readonly string[], alone?: boolean) {
    parts.push({ query, values: [...values] });
    return select.call(this, query, values, columns, alone);
  } as typeof select;
  const store = new SqliteCollectionStore({ useDatabase: () => true });
  await store.init();
  const adapter = new SqliteStorageAdapter(store) as unknown as StorageAdapter;
  const org = 1;
  const calls: Array<[string, () => Promise<unknown>]> = [
    ['dashboard summary', () => adapter.getDashboardSummary(org)],
    ['dashboard sales series 30 days', () => adapter.getSalesSeries({ organizationId: org, ...rangeDays('30d') })],
    ['dashboard low stock', () => adapter.getLowStockVariants({ organizationId: org, limit: 8 })],
    ['dashboard stock flow 30 days', () => adapter.getStockFlowSeries({ organizationId: org, ...rangeDays('30d') })],
    ['dashboard stock picture', () => adapter.getStockPicture(org)],
    ['sales report all time', () => adapter.getSalesReport({ organizationId: org, calendar: 'jalali', limit: 50, grouping: 'day' })],
    ['sales report this year', () => adapter.getSalesReport({ organizationId: org, calendar: 'jalali', limit: 50, grouping: 'day', ...reportDateRange('thisYear', 'jalali') })],
    ['apparel', () => adapter.getApparelFigures(org)],
    ['dead stock 90 days', () => adapter.getDeadStock({ organizationId: org, thresholdDays: 90 })],
  ];
  console.log('Store calls (median of 3, each alone):');
  const byCall: Array<[string, Array<{ query: string; values: unknown[] }>]> = [];
  for (const [label, call] of calls) {
    const times: number[] = [];
    for (let run = 0; run < 3; run++) {
      sent.length = 0;
      parts.length = 0;
      const start = performance.now();
      await call();
      times.push(performance.now() - start);
    }
    // The statements apart: a batch's parts, and the selects sent outside a batch.
    const joined = new Set(sent.filter((s) => s.query.startsWith('SELECT 0 AS q, ')).map((s) => s.query));
    const alone = sent.filter((s) => !joined.has(s.query) && !parts.some((p) => p.query === s.query));
    byCall.push([label, [...parts, ...alone]]);
    console.log(`  ${label.padEnd(40)} ${ms(times.sort((a, b) => a - b)[1]!).padStart(10)}  (${sent.length} requests)`);
  }
  store.dispose();
  bridge.close();
  // Each statement alone on a fresh connection with the program's settings.
  const statements = byCall.flatMap(([label, list]) => list.map((s) => ({ label, ...s })));
  if (process.env.BENCH_STATEMENTS) writeFileSync(process.env.BENCH_STATEMENTS, JSON.stringify(statements));
  const timed = spawnSync('python3', [new URL('./time_statements.py', import.meta.url).pathname, join(work, 'pelmora.db'), process.env.BENCH_PLANS ?? ''], {
    input: JSON.stringify(statements),
    encoding: 'utf8',
    maxBuffer: 64 * 1024 * 1024,
  });
  console.log(`\nStatements alone (median of 3):\n${timed.stdout}${timed.stderr}`);
} finally {
  setBridgeTransport(null);
  rmSync(work, { recursive: true, force: true });
  if (!kept) rmSync(shop, { recursive: true, force: true });
}
