// What the list screens cost in memory on the shop of 10,000 products and 100,000 variants: each process's
// PSS with the database open, after each screen is opened in turn, and after leaving them for a light one.
// See screens-memory.sh.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { startFakeCloud } from '../../tests/fake-cloud/server.mjs';
import type { FakeCloud } from '../../tests/fake-cloud/server.d.mts';
import { startDesktop, type Desktop } from '../../tests/support/desktop';
import { programTree, pssMb } from '../../tests/support/desktopProcess';
import { signInWithCloud } from '../../tests/support/desktopSteps';
import { FULL_SIZE, shopRecords } from './shop-data';
import { buildDatabase } from './shop-storage';

const FIGURES = process.env.BENCH_FIGURES ?? 'build/bench/screens-memory.txt';
const SHOP = 'build/bench/memory-shop';
const EMAIL = 'owner@bench.test';
const PASSWORD = 'secret-pass-1';

let cloud: FakeCloud;
let desktop: Desktop;
const lines: string[] = [];
const figure = (line: string) => {
  lines.push(line);
  console.log(line);
};

beforeAll(async () => {
  // The shop is built once and copied into each run's fresh configuration folder.
  if (!existsSync(join(SHOP, 'pelmora.db'))) {
    mkdirSync(SHOP, { recursive: true });
    buildDatabase(SHOP, shopRecords({ ...FULL_SIZE, orders: 1000, movements: 1000 }));
  }
  cloud = await startFakeCloud();
  const owner = cloud.control.addUser({ email: EMAIL, password: PASSWORD, first_name: 'سارا', last_name: 'احمدی' });
  cloud.control.addOrganization({ name: 'پوشاک نمونه', slug: 'bench' }, owner.id);
  desktop = await startDesktop({ binary: resolve('scripts/bench/with-database.sh'), env: { PELMORA_BENCH_DB: resolve(SHOP, 'pelmora.db') } });
});

afterAll(async () => {
  writeFileSync(FIGURES, `${lines.join('\n')}\n`);
  await desktop?.quit();
  await cloud?.stop();
});

const field = (rollup: string, name: string) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0) / 1024;

function perProcess(label: string): void {
  const pids = programTree(desktop);
  const rows = pids.map((pid) => {
    const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    return `${name} ${field(rollup, 'Pss').toFixed(0)} (anon ${field(rollup, 'Pss_Anon').toFixed(0)}, file ${field(rollup, 'Pss_File').toFixed(0)}, shmem ${field(rollup, 'Pss_Shmem').toFixed(0)}, rss ${field(rollup, 'Rss').toFixed(0)})`;
  });
  if (process.env.BENCH_SMAPS) {
    for (const pid of pids) writeFileSync(`${process.env.BENCH_SMAPS}-${label.replace(/\W+/g, '-')}-${readFileSync(`/proc/${pid}/comm`, 'utf8').trim()}.txt`, readFileSync(`/proc/${pid}/smaps`, 'utf8'));
  }
  figure(`${label}: ${pssMb(pids).toFixed(0)} MB PSS, load ${loadavg()[0]!.toFixed(1)}\n  ${rows.join('\n  ')}`);
}

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

const SCREENS: Array<[string, string]> = [
  ['inventory/overview', '[data-testid="stock-row"]'],
  ['inventory/transfers', '[data-testid="transfers-view"]'],
  ['purchasing/orders', '[data-testid="purchase-orders-view"]'],
  ['inventory/barcodes', '[data-testid="label-row"]'],
  ['inventory/warehouses', '[data-testid="warehouses-view"]'],
];

it('measures the memory of each list screen', async () => {
  await signInWithCloud(desktop, cloud.url, EMAIL, PASSWORD);
  await desktop.execute(
    `const manager = window.__pelmoraAutomation.storageManager;
     manager.setMode('local_offline');
     window.__benchOpened = null;
     manager.getAdapter().init().then(() => (window.__benchOpened = 'ok'), (error) => (window.__benchOpened = String(error)));`,
  );
  for (let opened: string | null = null; opened === null; await pause(500)) {
    opened = await desktop.execute<string | null>('return window.__benchOpened');
    if (opened !== null && opened !== 'ok') throw new Error(opened);
  }
  await pause(5000);
  perProcess('database open');
  for (const [route, shown] of SCREENS) {
    const start = Date.now();
    await desktop.execute(`window.__pelmoraShell.navigate(${JSON.stringify(route)})`);
    await desktop.waitFor(`return document.querySelector(${JSON.stringify(shown)}) !== null`, 300_000);
    const drawn = Date.now() - start;
    await pause(5000);
    perProcess(`${route} (drawn in ${drawn} ms)`);
  }
  await pause(10_000);
  perProcess('ten seconds after the last');
});
