// An owner's day inside the real program on the full benchmark shop (10,000 products, 100,000 variants,
// 100,000 orders, the device's database): every figure from the route to its screen drawn, the till, a
// reconciliation, a backup and its restore through the backup page, and the memory of every process.
// See owner-day.sh; prints one line per figure (medians). BENCH_RUNS sets the runs per figure (default 5).
import Database from 'better-sqlite3';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { organizationColumn, type StoredRecord } from '../../page/store/records';
import { writeRow } from '../../page/store/sqlite-schema';
import { startFakeCloud } from '../../tests/fake-cloud/server.mjs';
import type { FakeCloud } from '../../tests/fake-cloud/server.d.mts';
import { startDesktop, type Desktop } from '../../tests/support/desktop';
import { programTree, pssMb } from '../../tests/support/desktopProcess';
import { signInWithCloud } from '../../tests/support/desktopSteps';
import { median } from './in-page';
import { FULL_SIZE, order, shopRecords } from './shop-data';
import { buildDatabase } from './shop-storage';
import { keystrokes, openTill, scansToLines, sellable, terminalFirstScans, tillScripts } from './till-steps';
import { costs, DASHBOARD, inFlight, long, medianRun, routeToDrawn, SCREENS, RESTING, slowest, TAKE_READS, watch, whole, type Read, type Run } from './screen-steps';

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const FIGURES = process.env.BENCH_FIGURES ?? 'build/bench/owner-day.txt';
/** BENCH_ONLY=memory: only the memory signed in, after every screen and after leaving them (a quicker pass). */
const ONLY_MEMORY = process.env.BENCH_ONLY === 'memory';
/** BENCH_ONLY=openings: only the list screens and the till on the full shop (a quicker pass). */
const ONLY_OPENINGS = process.env.BENCH_ONLY === 'openings';
/** BENCH_ONLY=backup: only a backup and its restore, and the memory signed in and after them. */
const ONLY_BACKUP = process.env.BENCH_ONLY === 'backup';
const EMAIL = 'owner@bench.test';
const PASSWORD = 'secret-pass-1';
/** Paid sales of the full shop left without their deposit for the reconciliation. */
const MISSING_DEPOSITS = 1000;

let cloud: FakeCloud;
let work: string;
/** The printed lines, in this order whatever order they are measured in. */
const ORDER = ['dashboard', 'report', 'orders', 'till', 'reconciliation', 'backup', 'memory', '('];
const lines: string[] = [];
const figure = (line: string) => {
  lines.push(line);
  console.log(line);
};
const place = (line: string) => ORDER.findIndex((start) => line.startsWith(start));

beforeAll(async () => {
  work = mkdtempSync(join(tmpdir(), 'pelmora-owner-day-'));
  cloud = await startFakeCloud();
  const owner = cloud.control.addUser({ email: EMAIL, password: PASSWORD, first_name: 'سارا', last_name: 'احمدی' });
  cloud.control.addOrganization({ name: 'پوشاک نمونه', slug: 'bench' }, owner.id);
});

afterAll(async () => {
  writeFileSync(FIGURES, `${[...lines].sort((a, b) => place(a) - place(b)).join('\n')}\n`);
  await cloud?.stop();
  rmSync(work, { recursive: true, force: true });
});

/** Starts the program on a copy of the database, signs in, and opens the device's database; answers the window. */
async function startOn(database: string, env: Record<string, string> = {}): Promise<Desktop> {
  const desktop = await startDesktop({ binary: resolve('scripts/bench/with-database.sh'), env: { PELMORA_BENCH_DB: database, ...env } });
  await signInWithCloud(desktop, cloud.url, EMAIL, PASSWORD);
  await new Promise((done) => setTimeout(done, 2000));
  await tillScripts(desktop)(`const manager = window.__pelmoraAutomation.storageManager; manager.setMode('local_offline'); await manager.getAdapter().init(); ${watch()}`);
  return desktop;
}

/** Every screen an owner may open (one route of each). */
const EVERY_ROUTE = [
  'dashboard', 'products/all', 'products/variants', 'products/categories', 'products/collections', 'products/brands', 'products/seasons', 'products/colors',
  'products/size-groups', 'products/sizes', 'products/size-guides', 'inventory/overview', 'inventory/barcodes', 'inventory/movements', 'inventory/warehouses',
  'inventory/locations', 'inventory/transfers', 'orders/all', 'orders/create', 'customers/all', 'sales/catalog', 'sales/catalog/requests', 'sales/woocommerce',
  'purchasing/suppliers', 'purchasing/orders', 'production', 'production/materials', 'production/boms', 'production/orders', 'production/contractors',
  'accounting/dashboard', 'accounting/expenses', 'accounting/persons', 'accounting/accounts', 'accounting/cheques', 'accounting/landed-costs', 'accounting/tax',
  'accounting/export', 'reports/sales', 'reports/apparel', 'reports/dead-stock', 'settings/org', 'settings/members', 'settings/sync', 'settings/backup',
];

const pss = (desktop: Desktop) => pssMb(programTree(desktop));

/** Each process's share, e.g. "pelmora 80 + WebKitWebProcess 900 + WebKitNetworkProcess 30". */
const shares = (desktop: Desktop) =>
  programTree(desktop)
    .map((pid) => `${readFileSync(`/proc/${pid}/comm`, 'utf8').trim()} ${whole(pssMb([pid]))}`)
    .join(' + ');

/** Each process's PSS by kind: anonymous, file-backed, shared. */
const kinds = (desktop: Desktop) =>
  programTree(desktop)
    .map((pid) => {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const kb = (name: string) => Math.round(Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0) / 1024);
      return `${readFileSync(`/proc/${pid}/comm`, 'utf8').trim()} anon ${kb('Pss_Anon')}, file ${kb('Pss_File')}, shmem ${kb('Pss_Shmem')}`;
    })
    .join('; ');

/** Runs `work` while sampling the memory of every process; answers its seconds, the peak in MB and each process's share then. */
async function withPeak(desktop: Desktop, work: () => Promise<void>): Promise<{ seconds: number; peak: number; at: string; timeline: string }> {
  let peak = 0;
  let at = '';
  // The whole program's PSS every two seconds, to tell which part of the work holds the memory.
  const timeline: string[] = [];
  let samples = 0;
  const sample = () => {
    try {
      const now = pss(desktop);
      if (samples++ % 8 === 0) timeline.push(whole(now));
      if (now > peak) [peak, at] = [now, shares(desktop)];
    } catch {
      // a process ended between listing and reading
    }
  };
  sample();
  const sampler = setInterval(sample, 250);
  const start = performance.now();
  try {
    await work();
  } finally {
    clearInterval(sampler);
  }
  const seconds = (performance.now() - start) / 1000;
  sample();
  return { seconds, peak, at, timeline: timeline.join(' ') };
}

/** The shop's two accounts and a deposit for every paid sale but the latest `missing`, added to a copy of the database. */
function withDeposits(from: string, to: string, orders: number, missing: number): void {
  copyFileSync(from, to);
  const db = new Database(to);
  const put = (collection: 'financial_accounts' | 'treasury_transactions', record: StoredRecord) =>
    db.prepare(writeRow(collection)).run({ 1: record.id, 2: organizationColumn(record), 3: JSON.stringify(record) });
  const paid: StoredRecord[] = [];
  for (let id = 1; id <= orders; id++) {
    const o = order(id);
    if (['completed', 'confirmed', 'processing'].includes(String(o.status)) && o.payment_status === 'paid') paid.push(o);
  }
  db.transaction(() => {
    put('financial_accounts', { id: 1, organization_id: 1, name: 'صندوق', type: 'cashbox', initial_balance: 0, current_balance: 0, status: 'active' });
    put('financial_accounts', { id: 2, organization_id: 1, name: 'بانک', type: 'bank', initial_balance: 0, current_balance: 0, status: 'active' });
    for (const [i, o] of paid.slice(0, paid.length - missing).entries()) {
      put('treasury_transactions', {
        id: i + 1, organization_id: 1, type: 'deposit', destination_account_id: 1, amount: o.total, tracking_code: `ORD-${String(o.order_number)}`,
        reference_type: 'order', reference_id: String(o.id), order_id: o.id, date_created: o.date_created,
      });
    }
  })();
  db.close();
}

const fullShop = () => join(work, 'full', 'pelmora.db');

it.skipIf(ONLY_MEMORY || ONLY_OPENINGS || ONLY_BACKUP)('measures the dashboard at 1,000 orders', async () => {
  const small = join(work, 'small');
  rmSync(small, { recursive: true, force: true });
  mkdirSync(small, { recursive: true });
  buildDatabase(small, shopRecords({ ...FULL_SIZE, orders: 1000, movements: 2000 }));
  const desktop = await startOn(join(small, 'pelmora.db'));
  try {
    smallDashboard = medianRun(await routeToDrawn(desktop, DASHBOARD, RUNS));
    if (!(smallDashboard.ms <= 500)) figure(costs('dashboard at 1,000 orders', smallDashboard));
  } finally {
    await desktop.quit();
  }
});
let smallDashboard: Run = { ms: NaN, reads: [] };

it('measures an owner day on the full shop', async () => {
  // The shop is built once a day (its dates follow today) and copied into each run's configuration folder.
  const shop = resolve(`build/bench/owner-day-shop-${new Date().toISOString().slice(0, 10)}`);
  if (!existsSync(join(shop, 'pelmora.db'))) {
    mkdirSync(shop, { recursive: true });
    buildDatabase(shop, shopRecords(FULL_SIZE));
  }
  mkdirSync(join(work, 'full'), { recursive: true });
  copyFileSync(join(shop, 'pelmora.db'), fullShop());
  // The save dialog's place must lie inside the home folder the program sees.
  mkdirSync(join(work, 'Documents'), { recursive: true });
  const saved = join(work, 'Documents', 'backup.json');
  const desktop = await startOn(fullShop(), { HOME: work, PELMORA_SAVE_PATH: saved });
  const inPage = tillScripts(desktop);
  try {
    const signedIn = pss(desktop);
    const signedInShares = shares(desktop);
    if (!ONLY_MEMORY && !ONLY_BACKUP) {
      const REPORTS = ['sales all time', 'this year', 'apparel', 'dead stock'];
      const LISTS = ['orders first page', 'inventory overview', 'labels', 'transfers', 'purchase orders'];
      const dashboard = ONLY_OPENINGS ? { ms: NaN, reads: [] } : medianRun(await routeToDrawn(desktop, DASHBOARD, RUNS));
      // A list's first opening is what an owner meets; its later ones find its code and rows warm.
      const firsts: Record<string, Run> = {};
      const runs: Record<string, Run> = {};
      for (const [name, screen] of Object.entries(SCREENS)) {
        if (ONLY_OPENINGS && !LISTS.includes(name)) continue;
        const all = await routeToDrawn(desktop, screen, RUNS);
        firsts[name] = all[0]!;
        runs[name] = medianRun(all);
      }
      const join3 = (names: string[], of = runs) => names.map((n) => whole(of[n]!.ms)).join(' / ');
      if (!ONLY_OPENINGS) {
        figure(`dashboard: ${whole(dashboard.ms)} ms (1,000 orders: ${whole(smallDashboard.ms)} ms)`);
        figure(`report sales all time / this year / apparel / dead stock: ${join3(REPORTS)} ms`);
      }
      figure(`orders first page / inventory overview / labels / transfers / purchase orders: first opening ${join3(LISTS, firsts)} ms, median ${join3(LISTS)} ms`);
      // What each figure over its goal waited for (its median run; a list's first opening too).
      const over: Array<[string, Run, number]> = [
        ...(ONLY_OPENINGS ? [] : [['dashboard', dashboard, 500] as [string, Run, number]]),
        ...(ONLY_OPENINGS ? [] : REPORTS.map((name): [string, Run, number] => [name, runs[name]!, 1000])),
        ...LISTS.map((name): [string, Run, number] => [`${name} first opening`, firsts[name]!, 200]),
        ...LISTS.map((name): [string, Run, number] => [name, runs[name]!, 200]),
      ];
      for (const [name, run, goal] of over) if (!(run.ms <= goal)) figure(costs(name, run));

      // The till, then every screen once.
      await openTill(inPage);
      await inPage(`window.__benchReads = [];`);
      const typed = median(await keystrokes(inPage));
      const typing = await inPage<Read[]>(`${TAKE_READS('0')} return reads;`);
      const scans = await scansToLines(inPage, Array.from({ length: RUNS * 2 }, (_, i) => sellable(i + 100)));
      const scanned = median(scans.map(([line]) => line));
      const first = median((await terminalFirstScans(inPage, Array.from({ length: RUNS }, (_, i) => sellable(i + 800)))).map(([all]) => all));
      figure(`till keystroke / scan to cart line / terminal first scan: ${whole(typed)} / ${whole(scanned)} / ${whole(first)} ms`);
      figure(`(till keystrokes: ${typing.length} requests, slowest ${slowest(typing)}; scans: the code lookup answered at ${whole(median(scans.map(([, lookup]) => lookup)))} ms)`);
    }
    if (ONLY_OPENINGS) {
      figure(`(load average at the end: ${loadavg().map((n) => n.toFixed(1)).join(' ')})`);
      return;
    }
    await inPage(`window.__benchReads = [];`);
    const steps: Array<[string, number]> = [];
    let before = pss(desktop);
    for (const route of ONLY_BACKUP ? [] : EVERY_ROUTE) {
      await long(desktop, `go(${JSON.stringify(route)}); await new Promise((r) => setTimeout(r, 50)); await settled(() => true);`);
      const now = pss(desktop);
      steps.push([route, now - before]);
      before = now;
    }
    const growth = [...steps].sort((a, b) => b[1] - a[1]).slice(0, 8).map(([route, mb]) => `${route} +${whole(mb)}`).join(', ');
    const everyScreen = pss(desktop);
    const everyScreenShares = shares(desktop);
    await long(desktop, `go(${JSON.stringify(RESTING)}); await settled(() => true);`);
    await new Promise((done) => setTimeout(done, 5000));
    const left = pss(desktop);

    if (ONLY_MEMORY) {
      figure(`memory signed in / after every screen / after leaving them: ${whole(signedIn)} / ${whole(everyScreen)} / ${whole(left)} MB PSS`);
      figure(`(memory signed in: ${signedInShares}; after every screen: ${everyScreenShares}; after leaving them: ${shares(desktop)} MB; ${kinds(desktop)})`);
      figure(`(the screens that added most, in MB: ${growth})`);
      return;
    }
    // Backup through the backup page to the file "chosen" in the save dialog, then its restore.
    await long(desktop, `go('settings/backup'); await settled(() => present('[data-testid=backup-download]')); window.__benchReads = [];`);
    const backup = await withPeak(desktop, () =>
      long(desktop, `
        document.querySelector('[data-testid=backup-download]').click();
        await settled(() => present('[data-testid=backup-page] [role=status], [data-testid=backup-page] [role=alert]'));
        const alert = document.querySelector('[data-testid=backup-page] [role=alert]');
        if (alert) throw new Error(alert.textContent);`),
    );
    const backupReads = await inPage<Read[]>(`${TAKE_READS('0')} return reads;`);
    const size = statSync(saved).size / 1024 / 1024;
    await desktop.chooseFile('[data-testid=backup-file]', saved);
    await long(desktop, `await settled(() => present('[data-testid=confirm-restore]:not([disabled])')); window.__benchReads = [];`);
    const restore = await withPeak(desktop, () =>
      long(desktop, `
        document.querySelector('[data-testid=confirm-restore]').click();
        await settled(() => !present('[data-testid=confirm-restore]') && present('[data-testid=backup-page] [role=status], [data-testid=backup-page] [role=alert]'));
        const alert = document.querySelector('[data-testid=backup-page] [role=alert]');
        if (alert) throw new Error(alert.textContent);`),
    );
    const restoreReads = await inPage<Read[]>(`${TAKE_READS('0')} return reads;`);
    figure(`backup / restore: ${backup.seconds.toFixed(1)} / ${restore.seconds.toFixed(1)} s, peak ${whole(backup.peak)} / ${whole(restore.peak)} MB (file ${size.toFixed(0)} MB)`);
    for (const [name, reads, run] of [['backup', backupReads, backup], ['restore', restoreReads, restore]] as const) {
      figure(`(${name}: ${reads.length} requests in flight for ${(inFlight(reads) / 1000).toFixed(1)} of ${run.seconds.toFixed(1)} s, slowest ${slowest(reads)}; at the peak ${run.at} MB)`);
      // When the search tables began to be built anew, from the first request of the step.
      const first = Math.min(...reads.map((read) => read.start));
      const searches = reads.filter((read) => /search_/.test(read.body) && /DROP TABLE/.test(read.body)).map((read) => read.start - first);
      const built = searches.length > 0 ? `, search tables built from ${(Math.min(...searches) / 1000).toFixed(1)} s` : '';
      figure(`(${name}: MB every 2 s ${run.timeline}${built})`);
      // Where the requests' time went: per what each did first (a batch by its first statement's table).
      const spent = new Map<string, [number, number]>();
      for (const read of reads) {
        const key = read.statements[0] ? `${/"query":"([A-Z]+)/.exec(read.body)?.[1] ?? ''} ${read.statements[0]}` : read.command;
        const [ms, n] = spent.get(key) ?? [0, 0];
        spent.set(key, [ms + read.end - read.start, n + 1]);
      }
      const top = [...spent].sort((a, b) => b[1][0] - a[1][0]).slice(0, 12).map(([key, [ms, n]]) => `${key} ${(ms / 1000).toFixed(1)} s ×${n}`);
      figure(`(${name}: request time by first statement: ${top.join('; ')})`);
    }
    await long(desktop, `go(${JSON.stringify(RESTING)}); await settled(() => true);`);
    await new Promise((done) => setTimeout(done, 5000));
    figure(`memory signed in / after every screen / after backup and restore: ${whole(signedIn)} / ${whole(everyScreen)} / ${whole(pss(desktop))} MB PSS (${whole(left)} MB after leaving the screens)`);
    figure(`(memory signed in: ${signedInShares}; after every screen: ${everyScreenShares}; after backup and restore: ${shares(desktop)} MB)`);
    figure(`(the screens that added most, in MB: ${growth})`);
  } finally {
    await desktop.quit();
  }

  if (ONLY_MEMORY || ONLY_BACKUP) return;
  // Reconciliation on the full shop whose paid sales have their deposits, but for the latest 1,000.
  const reconciling = join(work, 'reconcile.db');
  withDeposits(fullShop(), reconciling, FULL_SIZE.orders, MISSING_DEPOSITS);
  const again = await startOn(reconciling);
  try {
    const count = () => again.executeAsync<number>(`const done = arguments[0]; window.__pelmoraAutomation.storageManager.getAdapter().engine.selectRows('SELECT COUNT(*) AS n FROM treasury_transactions', [], ['n']).then((rows) => done(Number(rows[0].n)), (e) => done(String(e)));`);
    const before = await count();
    const took = await long<Run>(again, `
      window.__benchReads = [];
      const start = performance.now();
      await window.__pelmoraAutomation.storageManager.getAdapter().reconcileOrdersWithTreasury(1);
      const ms = performance.now() - start;
      ${TAKE_READS('start')}
      return { ms, reads: reads.map((read) => ({ ...read, start: read.start - start, end: read.end - start })) };`);
    const booked = (await count()) - before;
    figure(`reconciliation ${whole(booked)} missing deposits: ${whole(took.ms)} ms`);
    if (!(took.ms <= 1000)) figure(costs('reconciliation', took));
  } finally {
    await again.quit();
  }
  figure(`(load average at the end: ${loadavg().map((n) => n.toFixed(1)).join(' ')})`);
});
