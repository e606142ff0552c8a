// The sale figures inside the real program (system SQLite, real bridge): a 10-line paid sale to a named
// customer through the store (lines, stock, deposit, ledger entries in one unit) at 1,000 and at 100,000
// stored orders beside the same statements run directly in C++ in one transaction; at 100,000 orders the
// orders list's first page, a search keystroke and a full reconciliation. See in-program.sh.
import { execFileSync } from 'node:child_process';
import { appendFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { it } from 'vitest';
import { startDesktop } from '../../tests/support/desktop';
import { median, ms, snapshotDatabase, splitInPage, timedAndRecorded, timedInPage } from './in-page';
import { CUSTOMERS, VARIANTS, salesRecords } from './sales-data';
import { buildDatabase } from './shop-storage';

const FIGURES = process.env.BENCH_FIGURES ?? 'build/bench/in-program.txt';

function figure(line: string): void {
  appendFileSync(FIGURES, `${line}\n`);
  console.log(line);
}

// The store's own sale operation, as the counter calls it.
const SALE = `
  const lines = Array.from({ length: 10 }, (_, k) => ({ variant_id: ((run * 10 + k) % ${VARIANTS}) + 1, quantity: 1, unit_price: 150000, discount: 0 }));
  await adapter.submitSale({ sale_key: 'bench-' + run, organization_id: 1, warehouse_id: 1, payment_method: 'pos', customer_id: (run % ${CUSTOMERS}) + 1, tax_rate: 9, lines });`;

const OPEN = `
  localStorage.setItem('pelmora_active_org_id', '1');
  const manager = window.__pelmoraAutomation.storageManager;
  manager.setMode('local_offline');
  await manager.getAdapter().init();`;

it('measures a sale, the orders list and reconciliation inside the program', async () => {
  const sales: Record<number, number> = {};
  for (const orders of [1_000, 100_000]) {
    const work = mkdtempSync(join(tmpdir(), 'pelmora-in-program-sales-'));
    buildDatabase(work, salesRecords(orders));
    const desktop = await startDesktop({ binary: resolve('scripts/bench/with-database.sh'), env: { PELMORA_BENCH_DB: join(work, 'pelmora.db') } });
    try {
      await desktop.waitFor('return !!window.__pelmoraAutomation', 60_000);
      await timedInPage(desktop, OPEN, 1);
      // The floor runs the very statements of the timed sales, each once, from a copy of the database
      // taken before them. Warm-up: the first sales read the counters and compile the statements.
      const database = join(desktop.configFolder, 'com.pelmora.app', 'pelmora.db');
      const start = snapshotDatabase(database, join(work, 'floor.db'));
      const warm = await timedAndRecorded(desktop, SALE.replace("'bench-' + run", "'warm-' + run"), 5);
      const timed = await timedAndRecorded(desktop, SALE, 30);
      sales[orders] = median(timed.times);
      const statements = join(work, 'sales.json');
      writeFileSync(statements, JSON.stringify([...warm.units, ...timed.units]));
      const floor = Number(execFileSync('build/bench/sale_floor', [start, statements, String(warm.units.length)], { encoding: 'utf8' }).trim());
      figure(`submitSale 10 lines, paid, named customer, at ${orders} orders: ${ms(sales[orders]!)} (floor ${ms(floor)}, ratio ${(sales[orders]! / floor).toFixed(1)})   [${timed.units[0]!.length} bridge calls]`);
      // Where a sale's time goes: waiting on the bridge, the page's own work, and the local copies written after it.
      const split = await splitInPage(desktop, SALE.replace("'bench-' + run", "'split-' + run"), 15);
      const of = (pick: (s: (typeof split)[number]) => number) => ms(median(split.map(pick)));
      figure(`  of which waiting on ${median(split.map((s) => s.calls))} bridge calls ${of((s) => s.bridge)}, the page's own work ${of((s) => s.total - s.bridge)}; local copies written after it ${of((s) => s.copies)}`);
      if (orders !== 100_000) continue;
      figure(`orders first page at 100000: ${ms(median(await timedInPage(desktop, 'await adapter.getPaginatedOrders({ organization_id: 1, page: 1, limit: 25 });', 15)))}`);
      figure(`orders search keystroke at 100000: ${ms(median(await timedInPage(desktop, "await adapter.getPaginatedOrders({ organization_id: 1, page: 1, limit: 25, search: String(100100 + run) });", 15)))}`);
      figure(`orders search by customer name at 100000: ${ms(median(await timedInPage(desktop, "await adapter.getPaginatedOrders({ organization_id: 1, page: 1, limit: 25, search: 'مشتری ' + String(1000 + run) });", 15)))}`);
      const deposits = "return (await store.selectRows('SELECT COUNT(*) AS n FROM treasury_transactions', [], ['n']))[0].n;";
      const count = async () => Number(await desktop.executeAsync(`const done = arguments[arguments.length - 1]; const store = window.__pelmoraAutomation.storageManager.getAdapter().engine; (async () => { ${deposits} })().then(done, (e) => done(String(e)));`));
      const before = await count();
      const [firstRun] = await timedInPage(desktop, 'await adapter.reconcileOrdersWithTreasury(1);', 1);
      const afterFirst = await count();
      const again = median(await timedInPage(desktop, 'await adapter.reconcileOrdersWithTreasury(1);', 3));
      const afterAgain = await count();
      figure(`reconciliation over 100000 orders: first run ${ms(firstRun!)} (wrote ${afterFirst - before} deposits), a second run ${ms(again)} (wrote ${afterAgain - afterFirst})`);
    } finally {
      await desktop.quit();
      rmSync(work, { recursive: true, force: true });
    }
  }
  figure(`sale growth 1000 → 100000 orders: ${(sales[100_000]! / sales[1_000]!).toFixed(2)} ×`);
});
