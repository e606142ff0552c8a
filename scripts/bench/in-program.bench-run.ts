// The figures of what ships, measured inside the real program (system SQLite, real bridge): the catalog's
// first page and searches, a ten-write sale at 100,000 orders against the same statements run directly in
// C++, the first load's size and the memory after sign-in. See in-program.sh; prints one line per figure.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { afterAll, beforeAll, it } from 'vitest';
import { startFakeCloud } from '../../tests/fake-cloud/server.mjs';
import type { FakeCloud } from '../../tests/fake-cloud/server.d.mts';
import { startDesktop, type Desktop } from '../../tests/support/desktop';
import { programTree, pssMb } from '../../tests/support/desktopProcess';
import { signInWithCloud } from '../../tests/support/desktopSteps';
import { FULL_SIZE } from './shop-data';
import { buildDatabase } from './shop-storage';
import { shopRecords } from './shop-data';
import { median, middleMean, ms, snapshotDatabase, timedAndRecorded, timedInPage as timedInPageOf } from './in-page';

const RUNS = Number(process.env.BENCH_RUNS ?? 15);
const FIGURES = process.env.BENCH_FIGURES ?? 'build/bench/in-program.txt';
const EMAIL = 'owner@bench.test';
const PASSWORD = 'secret-pass-1';

let cloud: FakeCloud;
let desktop: Desktop;
let work: string;
const lines: string[] = [];

function figure(line: string): void {
  lines.push(line);
  console.log(line);
}


beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), 'pelmora-in-program-'));
  buildDatabase(work, shopRecords(FULL_SIZE));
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

/** Brotli size of what the start page loads before any screen is opened: its scripts, preloads and styles. */
function firstLoadKb(): number {
  const html = readFileSync('dist/index.html', 'utf8');
  const assets = new Set([...html.matchAll(/(?:src|href)="\/?([^"]+\.(?:js|css))"/g)].map((m) => m[1]!));
  let bytes = brotliCompressSync(html, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  for (const asset of assets) bytes += brotliCompressSync(readFileSync(join('dist', asset)), { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  return bytes / 1024;
}

const timedInPage = (body: string, runs: number, ...args: unknown[]) => timedInPageOf(desktop, body, runs, ...args);

/** With BENCH_PROFILE=1: the bridge calls of one run of `body`, each with its time and the size of its request and answer. */
async function profile(label: string, body: string): Promise<void> {
  if (process.env.BENCH_PROFILE !== '1') return;
  const calls = await desktop.executeAsync<string[]>(
    `const done = arguments[arguments.length - 1];
     const adapter = window.__pelmoraAutomation.storageManager.getAdapter();
     const store = adapter.engine;
     const calls = [];
     const original = window.fetch;
     window.fetch = async (url, init) => {
       const start = performance.now();
       const response = await original(url, init);
       const text = await response.clone().text();
       calls.push(decodeURIComponent(String(url).split('/').pop()) + ' ' + (performance.now() - start).toFixed(1) + ' ms, sent ' + init.body.length + ', got ' + text.length);
       return response;
     };
     const run = 777;
     const start = performance.now();
     (async () => { ${body} })().then(() => { window.fetch = original; done([...calls, 'whole: ' + (performance.now() - start).toFixed(1) + ' ms']); },
       (error) => { window.fetch = original; done([String(error)]); });`,
  );
  console.log(`(profile of ${label}:\n  ${calls.join('\n  ')})`);
}

// A sale of three lines as a sales store writes it: one read of what it needs, then ten writes as one batch.
const SALE = `
  const variants = [1, 2, 3].map((line) => ((run * 7919 + line * 104729) % 100000) + 1);
  await store.unitOfWork(async (u) => {
    const orderId = await u.nextId('orders');
    const [booked, ...stock] = await Promise.all([
      u.findByReference('inventory_movements', 'order', orderId),
      ...variants.map((variant) => u.find('inventory_items', { variant_id: variant }, 1)),
    ]);
    u.put('orders', { id: orderId, organization_id: 1, order_number: 'ORD-B' + orderId, status: 'completed', total: 1560000 });
    for (const [line, variant] of variants.entries()) {
      u.put('order_items', { id: await u.nextId('order_items'), organization_id: 1, order_id: orderId, variant_id: variant, quantity: 1 });
      if (booked.some((m) => m.variant_id === variant)) continue;
      u.put('inventory_movements', { id: await u.nextId('inventory_movements'), organization_id: 1, variant_id: variant, warehouse_id: 1,
        type: 'sale', quantity: 1, reference_type: 'order', reference_id: String(orderId), created_at: new Date().toISOString() });
      const [held] = stock[line];
      if (held) u.put('inventory_items', { ...held, quantity: Math.max(0, Number(held.quantity) - 1) });
    }
  });`;

it('measures the catalog and a sale inside the program', async () => {
  await signInWithCloud(desktop, cloud.url, EMAIL, PASSWORD);
  await new Promise((done) => setTimeout(done, 2000));
  const memory = pssMb(programTree(desktop));

  // The device's database; its search tables are filled on this first opening.
  const [opening] = await timedInPage(
    `const manager = window.__pelmoraAutomation.storageManager;
     manager.setMode('local_offline');
     await manager.getAdapter().init();`,
    1,
  );
  console.log(`(database opened, search tables filled from 10,000 products and 100,000 variants: ${ms(opening!)})`);

  const page = (search: string) => `await adapter.getPaginatedProducts({ organization_id: 1, page: 1, limit: 25, search: ${JSON.stringify(search)} });`;
  await profile('the first page', page(''));
  await profile('a one-letter search', page('پ'));
  await profile('a one-word search', page('پیراهن'));
  figure(`catalog first page: ${ms(median(await timedInPage(page(''), RUNS)))}`);
  figure(`catalog search one word: ${ms(median(await timedInPage(page('پیراهن'), RUNS)))}`);
  figure(`catalog search two words: ${ms(median(await timedInPage(page('پیراهن مردانه'), RUNS)))}`);
  const word = 'پیراهن';
  const keystrokes: number[] = [];
  for (let typed = 1; typed <= word.length; typed++) keystrokes.push(median(await timedInPage(page(word.slice(0, typed)), RUNS)));
  console.log(`(keystrokes: ${keystrokes.map((time, i) => `"${word.slice(0, i + 1)}" ${ms(time)}`).join(', ')})`);
  figure(`catalog keystroke worst: ${ms(Math.max(...keystrokes))}`);

  // The floor runs the very statements of the timed sales, each once, from a copy of the database taken
  // before them; the warm-up sales warm its connection as they warm the program's.
  await profile('a sale', SALE);
  const database = join(desktop.configFolder, 'com.pelmora.app', 'pelmora.db');
  const start = snapshotDatabase(database, join(work, 'floor.db'));
  const warm = await timedAndRecorded(desktop, SALE, 10, 1000);
  const timed = await timedAndRecorded(desktop, SALE, 50);
  const sale = median(timed.times);
  const statements = join(work, 'sales.json');
  writeFileSync(statements, JSON.stringify([...warm.units, ...timed.units]));
  const floor = Number(execFileSync('build/bench/sale_floor', [start, statements, String(warm.units.length)], { encoding: 'utf8' }).trim());
  const calls = timed.units[0]!.length;
  figure(`sale at 100000 orders: ${ms(sale)} (floor ${ms(floor)}, ratio ${(sale / floor).toFixed(1)})   [${calls} bridge calls]`);
  const finer = middleMean(timed.times);
  figure(`  the middle 80% of its runs averaged: ${finer.toFixed(2)} ms (ratio ${(finer / floor).toFixed(2)})`);
  // What the sale cannot go below on this bridge: its own requests sent again straight from the page,
  // without the store's work, and a round trip that does nothing.
  const replay = `for (const { command, ...body } of args[0][run % args[0].length]) {
      const answer = await fetch('pelmora-ipc://localhost/' + encodeURIComponent('plugin:sql|' + command), { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
      if (!answer.ok) throw new Error(await answer.text());
      await answer.json();
    }`;
  const resent = median(await timedInPage(replay, 50, timed.units));
  const bare = median(await timedInPage(replay, 50, [[{ command: 'select', db: 'sqlite:pelmora.db', query: 'SELECT 1', values: [] }]]));
  figure(`  its ${calls} requests sent again without the store: ${ms(resent)} (ratio ${(resent / floor).toFixed(1)}); a bare round trip: ${ms(bare)}`);
  figure(`first load: ${firstLoadKb().toFixed(0)} KB brotli`);
  figure(`memory after sign-in: ${memory.toFixed(0)} MB PSS`);
});

it('measures the orders and customers screens inside the program', async () => {
  const org = '{ organization_id: 1 }';
  const firstPage = `await Promise.all([adapter.getPaginatedOrders({ organization_id: 1, page: 1, limit: 25 }), adapter.getWarehouses(${org}), adapter.getFinancialAccounts(${org})]);`;
  const keystroke = `await adapter.getPaginatedOrders({ organization_id: 1, page: 1, limit: 25, search: String(1234 + run) });`;
  const opening = `await adapter.getOrderItemsWithVariants(1 + run * 4999);`;
  const customers = `const page = await adapter.getPaginatedCustomers({ organization_id: 1, page: 1, limit: 25 });
    await adapter.getCustomerSaleFigures(page.items.map((c) => c.id), ${org});`;
  await profile('the orders screen first page', firstPage);
  // The first run is the screen's first opening on this start: its store's code and rows are cold.
  const firstPageTimes = await timedInPage(firstPage, RUNS);
  figure(`orders screen first page: first ${ms(firstPageTimes[0]!)}, median ${ms(median(firstPageTimes))}`);
  figure(`orders screen keystroke: ${ms(median(await timedInPage(keystroke, RUNS)))}`);
  figure(`orders screen opening an order: ${ms(median(await timedInPage(opening, RUNS)))}`);
  figure(`customers screen open: ${ms(median(await timedInPage(customers, RUNS)))}`);
});
