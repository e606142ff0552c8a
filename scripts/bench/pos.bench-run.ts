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
import { FULL_SIZE, VARIANTS_PER_PRODUCT, shopRecords } from './shop-data';
import { buildDatabase } from './shop-storage';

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
});

afterAll(async () => {
  writeFileSync(FIGURES, `${lines.join('\n')}\n`);
  await desktop?.quit();
  await cloud?.stop();
  rmSync(work, { recursive: true, force: true });
});

/** Helpers every timed script gets: waiting for a condition on the drawn page, and typing into the scan field. */
const HELPERS = `
  const until = (test, limit = 10000) => new Promise((done, fail) => {
    const start = performance.now();
    const look = () => {
      if (test()) return requestAnimationFrame(() => done(performance.now()));
      if (performance.now() - start > limit) return fail(new Error('timed out'));
      setTimeout(look, 0);
    };
    look();
  });
  const field = () => document.querySelector('[data-testid=pos-scan]');
  const setField = (text) => {
    const input = field();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const scan = (code) => { setField(code); field().form.requestSubmit(); };
  const lineOf = (sku) => document.querySelector('[data-testid=pos-line][data-sku="' + sku + '"]');
  const count = () => document.querySelector('[data-testid=pos-count]')?.textContent ?? '';
`;

async function inPage<T>(body: string): Promise<T> {
  const answer = await desktop.executeAsync<{ value?: T; error?: string }>(
    `const done = arguments[arguments.length - 1];
     ${HELPERS}
     (async () => { ${body} })().then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`,
  );
  if (answer.error !== undefined) throw new Error(answer.error);
  return answer.value as T;
}

/** A variant the first warehouse holds (even ids live there, id % 23 units, a damaged one on every 17th). */
const sellable = (i: number) => {
  let id = 2 * (1000 + i * 37);
  while (id % 23 === 0 || id % 17 === 0) id += 2;
  return id;
};
const skuOf = (id: number) => `SKU-${100000 + Math.ceil(id / VARIANTS_PER_PRODUCT)}-${id % VARIANTS_PER_PRODUCT}`;
const barcodeOf = (id: number) => `626${String(100000000 + id).slice(-9)}0`;

it('measures the till inside the program', async () => {
  await signInWithCloud(desktop, cloud.url, EMAIL, PASSWORD);
  await new Promise((done) => setTimeout(done, 2000));
  await inPage(`const manager = window.__pelmoraAutomation.storageManager; manager.setMode('local_offline'); await manager.getAdapter().init();`);

  const beforeTill = pssMb(programTree(desktop));

  // The sale screen ready: from the route to the first cards drawn with their stock.
  const ready: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    ready.push(
      await inPage<number>(`
        window.__pelmoraShell.navigate('dashboard');
        await until(() => !document.querySelector('[data-testid=pos-view]'));
        const start = performance.now();
        window.__pelmoraShell.navigate('orders/create');
        const end = await until(() => document.querySelectorAll('[data-testid=pos-card]').length > 3 && /[0-9۰-۹]/.test(count()) && !/…/.test(document.querySelector('[data-testid=pos-card]').textContent));
        return end - start;`),
    );
  }
  figure(`sale screen ready: first ${ms(ready[0]!)}, median ${ms(median(ready))}`);

  // A search keystroke: from the typed letter to the grid drawn with its new count.
  const keystrokes = await inPage<number[]>(`
    const times = [];
    for (const text of ['مدل 4', 'مدل 43', 'مدل 432', 'مدل 4321', 'پیراهن', 'پیراهن مردانه']) {
      const start = performance.now();
      setField(text);
      // The count may read the same for two searches ("more than 240"): the grid names the search it shows.
      const end = await until(() => document.querySelector('[data-testid=pos-count]')?.dataset.search === text, 3000).catch(() => null);
      if (end !== null) times.push(end - start);
    }
    setField('');
    await until(() => document.querySelectorAll('[data-testid=pos-card]').length > 3);
    return times;`);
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
  // The lookup's answer is timed where the till receives it: the rest is the page's own work and drawing.
  const LOOKUP_TIMER = `
    const adapter = window.__pelmoraAutomation.storageManager.getAdapter();
    const lookup = adapter.findVariantsByCode;
    let answered = 0;
    adapter.findVariantsByCode = (...args) => lookup.apply(adapter, args).finally(() => { answered = performance.now(); });
    const restore = () => { adapter.findVariantsByCode = lookup; };`;
  const enter = await inPage<Array<[number, number]>>(`
    ${LOOKUP_TIMER}
    const persian = (t) => t.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));
    const times = [];
    try {
      for (const [i, [sku, barcode]] of ${JSON.stringify(codes.map((id) => [skuOf(id), barcodeOf(id)]))}.entries()) {
        const start = performance.now();
        scan(i % 2 ? persian(barcode) : sku);
        times.push([(await until(() => lineOf(sku))) - start, answered - start]);
      }
    } finally { restore(); }
    return times;`);
  const enterTotal = enter.map(([total]) => total);
  figure(`Enter of a scanned code to its cart line: median ${ms(median(enterTotal))}, worst ${ms(Math.max(...enterTotal))} (lookup answered after ${ms(median(enter.map(([, lookup]) => lookup)))})`);

  // 50 scans 10 ms apart into a fresh cart: every code its own line of one unit.
  await inPage(`for (const b of document.querySelectorAll('[data-testid=pos-line] button[title]')) b.click(); await until(() => !document.querySelector('[data-testid=pos-line]'));`);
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

  // The full-screen terminal: Enter of a scanned code in its scanner field to the drawn terminal line.
  await inPage(`for (const b of document.querySelectorAll('[data-testid=pos-line] button[title]')) b.click(); await until(() => !document.querySelector('[data-testid=pos-line]'));
    document.querySelector('[data-testid=pos-fullscreen]').click();
    await until(() => document.querySelector('[data-testid=terminal-scan]'));`);
  const terminalCodes = Array.from({ length: RUNS }, (_, i) => sellable(i + 600));
  const inTerminal = await inPage<Array<[number, number]>>(`
    ${LOOKUP_TIMER}
    const scanner = () => document.querySelector('[data-testid=terminal-scan]');
    const times = [];
    try {
      for (const sku of ${JSON.stringify(terminalCodes.map(skuOf))}) {
        const start = performance.now();
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(scanner(), sku);
        scanner().dispatchEvent(new Event('input', { bubbles: true }));
        scanner().form.requestSubmit();
        times.push([(await until(() => document.querySelector('[data-testid=terminal-line][data-sku="' + sku + '"]'))) - start, answered - start]);
      }
    } finally { restore(); }
    document.querySelector('#pos-exit-fullscreen-btn').click();
    return times;`);
  const terminalTotal = inTerminal.map(([total]) => total);
  figure(
    `terminal: Enter of a scanned code to its cart line: median ${ms(median(terminalTotal))}, worst ${ms(Math.max(...terminalTotal))} (lookup answered after ${ms(median(inTerminal.map(([, lookup]) => lookup)))})`,
  );

  figure(`memory of all processes: ${pssMb(programTree(desktop)).toFixed(0)} MB PSS (${beforeTill.toFixed(0)} MB signed in, database open, before the till)`);
  figure(`load average during the run: ${loadavg().map((n) => n.toFixed(1)).join(' ')}`);
});
