// The till inside the real program on a shop of 10,000 products, 100,000 variants and 100,000 stock
// records (SQLite engine): the sale screen ready, a search keystroke, Enter of a scanned code to its drawn
// cart line, 50 scans 10 ms apart (none lost or merged), the same scan in the full-screen terminal and the
// memory of every process. See pos.sh.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { startFakeCloud } from '../../tests/fake-cloud/server.mjs';
import type { FakeCloud } from '../../tests/fake-cloud/server.d.mts';
import { startDesktop, type Desktop } from '../../tests/support/desktop';
import { programTree, pssMb } from '../../tests/support/desktopProcess';
import { signInWithCloud } from '../../tests/support/desktopSteps';
import { FULL_SIZE, shopRecords } from './shop-data';
import { buildDatabase } from './shop-storage';
import { keystrokes as timeKeystrokes, openTill, scansToLines, sellable, skuOf, terminalFirstScans, terminalScans, tillScripts, type InPage } from './till-steps';

const RUNS = Number(process.env.BENCH_RUNS ?? 9);
const FIGURES = process.env.BENCH_FIGURES ?? 'build/bench/pos.txt';
const EMAIL = 'owner@bench.test';
const PASSWORD = 'secret-pass-1';

let cloud: FakeCloud;
let desktop: Desktop;
let work: string;
const lines: string[] = [];
const figure = (line: string) => {
  lines.push(line);
  console.log(line);
};
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const ms = (n: number) => `${n.toFixed(1)} ms`;

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), 'pelmora-pos-bench-'));
  buildDatabase(work, shopRecords({ ...FULL_SIZE, orders: 1000, movements: 1000 }));
  cloud = await startFakeCloud();
  const owner = cloud.control.addUser({ email: EMAIL, password: PASSWORD, first_name: 'سارا', last_name: 'احمدی' });
  cloud.control.addOrganization({ name: 'پوشاک نمونه', slug: 'bench' }, owner.id);
  desktop = await startDesktop({ binary: resolve('scripts/bench/with-database.sh'), env: { PELMORA_BENCH_DB: join(work, 'pelmora.db') } });
  inPage = tillScripts(desktop);
});

afterAll(async () => {
  writeFileSync(FIGURES, `${lines.join('\n')}\n`);
  await desktop?.quit();
  await cloud?.stop();
  rmSync(work, { recursive: true, force: true });
});

let inPage: InPage;

it('measures the till inside the program', async () => {
  await signInWithCloud(desktop, cloud.url, EMAIL, PASSWORD);
  await new Promise((done) => setTimeout(done, 2000));
  await inPage(`const manager = window.__pelmoraAutomation.storageManager; manager.setMode('local_offline'); await manager.getAdapter().init();`);

  const beforeTill = pssMb(programTree(desktop));

  // The sale screen ready: from the route to the first cards drawn with their stock.
  const ready: number[] = [];
  for (let run = 0; run < RUNS; run++) ready.push(await openTill(inPage));
  figure(`sale screen ready: first ${ms(ready[0]!)}, median ${ms(median(ready))}`);

  // A search keystroke: from the typed letter to the grid drawn with its new count.
  const keystrokes = await timeKeystrokes(inPage);
  figure(`search keystroke: median ${ms(median(keystrokes))}, worst ${ms(Math.max(...keystrokes))} (${keystrokes.length} keystrokes)`);

  // The store's share of those: the search page, the till's own request (capped, each variant's stock in
  // the warehouse with it), a separate read of a page's stock (what the till did before), the code lookup.
  const parts = await inPage<{ search: number; till: number; stock: number; code: number }>(`
    const adapter = window.__pelmoraAutomation.storageManager.getAdapter();
    const time = async (work) => { const start = performance.now(); await work(); return performance.now() - start; };
    const times = async (work) => { const all = []; for (let i = 0; i < ${RUNS}; i++) all.push(await time(() => work(i))); return all.sort((a, b) => a - b)[Math.floor(all.length / 2)]; };
    const texts = ['مدل 4', 'مدل 43', 'مدل 432', 'پیراهن', 'پیراهن مردانه'];
    const search = await times(() => adapter.getPaginatedVariants({ organization_id: 1, search: 'مدل 432', page: 1, limit: 60 }));
    const till = await times((i) => adapter.getPaginatedVariants({ organization_id: 1, search: texts[i % texts.length], page: 1, limit: 60, totalCap: 240, warehouse_id: 1 }));
    const page = await adapter.getPaginatedVariants({ organization_id: 1, page: 1, limit: 60 });
    const stock = await times(() => Promise.all(page.items.map((v) => adapter.getInventoryItem(v.id, 1))));
    const code = await times((i) => adapter.findVariantsByCode('${skuOf(sellable(7))}'.replace(/-[0-9]+$/, '-' + (i % 5)), { organization_id: 1, warehouse_id: 1 }));
    return { search, till, stock, code };`);
  figure(
    `  of which the store (medians): search page ${ms(parts.search)}, the till's page with its stock ${ms(parts.till)}, a separate stock read of 60 variants ${ms(parts.stock)}, code lookup with its stock ${ms(parts.code)}`,
  );

  // Enter of a scanned code to the drawn cart line, by SKU and by barcode in Persian digits.
  const codes = Array.from({ length: RUNS }, (_, i) => sellable(i + 100));
  const enter = await scansToLines(inPage, codes);
  const enterTotal = enter.map(([total]) => total);
  figure(`Enter of a scanned code to its cart line: median ${ms(median(enterTotal))}, worst ${ms(Math.max(...enterTotal))} (lookup answered after ${ms(median(enter.map(([, lookup]) => lookup)))})`);

  // 50 scans 10 ms apart into a fresh cart: every code its own line of one unit.
  await inPage(`await emptyCart();`);
  const burst = Array.from({ length: 50 }, (_, i) => sellable(i + 400)).map(skuOf);
  const result = await inPage<{ lines: number; merged: number; last: number }>(`
    const skus = ${JSON.stringify(burst)};
    const start = performance.now();
    for (const sku of skus) {
      scan(sku);
      await new Promise((r) => setTimeout(r, 10));
    }
    const end = await until(() => document.querySelectorAll('[data-testid=pos-line]').length >= skus.length, 20000).catch(() => performance.now());
    const drawn = [...document.querySelectorAll('[data-testid=pos-line]')];
    return { lines: new Set(drawn.map((l) => l.dataset.sku)).size, merged: drawn.filter((l) => l.querySelector('[data-testid=pos-qty]').value.replace(/[۰-۹]/g, (d) => d.charCodeAt(0) - 0x06f0) !== '1').length, last: end - start };`);
  figure(`50 scans 10 ms apart: ${50 - result.lines} lost, ${result.merged} merged, last line drawn after ${ms(result.last)}`);

  // The full-screen terminal: its first scan right after it opens, then Enter of a scanned code in its
  // scanner field to the drawn terminal line.
  const first = await terminalFirstScans(inPage, Array.from({ length: RUNS }, (_, i) => sellable(i + 800)));
  figure(`terminal first scan: opening to its line median ${ms(median(first.map(([all]) => all)))}, Enter to its line median ${ms(median(first.map(([, enter]) => enter)))}`);
  await inPage(`await emptyCart();
    document.querySelector('[data-testid=pos-fullscreen]').click();
    await until(() => document.querySelector('[data-testid=terminal-scan]'));`);
  const inTerminal = await terminalScans(inPage, Array.from({ length: RUNS }, (_, i) => sellable(i + 600)));
  await inPage(`document.querySelector('#pos-exit-fullscreen-btn').click();`);
  const terminalTotal = inTerminal.map(([total]) => total);
  figure(
    `terminal: Enter of a scanned code to its cart line: median ${ms(median(terminalTotal))}, worst ${ms(Math.max(...terminalTotal))} (lookup answered after ${ms(median(inTerminal.map(([, lookup]) => lookup)))})`,
  );

  figure(`memory of all processes: ${pssMb(programTree(desktop)).toFixed(0)} MB PSS (${beforeTill.toFixed(0)} MB signed in, database open, before the till)`);
  figure(`load average during the run: ${loadavg().map((n) => n.toFixed(1)).join(' ')}`);
});
