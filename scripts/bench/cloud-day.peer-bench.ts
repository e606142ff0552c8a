// An owner's day in cloud mode inside the real program (the host window under Xvfb) signed into a shop on the
// real Directus peer, at each shop size of BENCH_ORDERS (1,000 and 10,000 orders unless told): the dashboard,
// each report, the orders list, route to drawn; a scan at the till to its drawn cart line and a sale to its
// drawn number; each with its first opening, the requests it waited for and the growth between sizes.
// The shop is written straight into the peer's database through SQL (SQLite or PostgreSQL alike: a tenth of
// a product per order, ten variants a product, two lines an order, a year of days), which takes seconds
// where the service's API would take minutes. See cloud-day.sh.
import { writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { inject, it } from 'vitest';
import { COLLECTIONS } from '../../cloud-peer/lib/schema.mjs';
import { startDesktop } from '../../tests/support/desktop';
import { newDevice, uniqueEmail } from '../../tests/support/peer';
import { signInWithCloud } from '../../tests/support/desktopSteps';
import type { CloudRecord } from '../../page/store/cloud/directusClient';
import { costs, DASHBOARD, long, medianRun, routeToDrawn, SCREENS, slowest, TAKE_READS, watch, whole, type Read, type Run, type Screen } from './screen-steps';
import { codesToLines, openTill, tillScripts } from './till-steps';

const SIZES = (process.env.BENCH_ORDERS ?? '1000,10000').split(',').map(Number).filter((n) => n > 0);
const RUNS = Math.max(1, Number(process.env.BENCH_RUNS ?? '3'));
const DAY = 86_400_000;
const DAYS = 365;
const PASSWORD = 'bench-pass-12345';
/** BENCH_ONLY=till: only the scan and the sale (a quicker pass). */
const ONLY_TILL = process.env.BENCH_ONLY === 'till';

type Knex = ((table: string) => { insert(rows: unknown[]): Promise<unknown> }) & {
  raw(sql: string, bindings?: unknown[]): Promise<unknown>;
  transaction<T>(work: (trx: Knex) => Promise<T>): Promise<T>;
  batchInsert(table: string, rows: unknown[], chunk: number): { transacting(trx: Knex): Promise<unknown> };
  destroy(): Promise<void>;
};
const knex = createRequire(new URL('../../cloud-peer/package.json', import.meta.url))('knex') as (config: object) => Knex;
const kinds = COLLECTIONS as Record<string, Record<string, string>>;

/** The peer's database: its SQLite file, or the PostgreSQL database it runs on. */
function peerDatabase(): { db: Knex; postgres: boolean } {
  const url = inject('peerDatabase');
  if (url) return { db: knex({ client: 'pg', connection: url }), postgres: true };
  return { db: knex({ client: 'sqlite3', connection: { filename: join(inject('peerData'), 'data.db') }, useNullAsDefault: true, pool: { afterCreate: (c: { run(sql: string, done: () => void): void }, done: () => void) => c.run('PRAGMA busy_timeout = 10000', done) } }), postgres: false };
}

/** Ids come from `first` on in each table; timestamps are written as each database keeps them. */
async function insertAll(db: Knex, trx: Knex, postgres: boolean, table: string, rows: Record<string, unknown>[]): Promise<void> {
  if (rows.length === 0) return;
  const fields = kinds[table]!;
  const written = rows.map((row) => Object.fromEntries(Object.entries(row).map(([k, v]) => [k, fields[k] === 'timestamp' && postgres && typeof v === 'number' ? new Date(v) : v])));
  // Both databases bound the values of one statement.
  await db.batchInsert(table, written, Math.max(1, Math.floor(900 / Object.keys(rows[0]!).length))).transacting(trx);
}

interface Shop {
  /** [SKU, barcode] of variants the shop's first warehouse holds, to scan. */
  codes: Array<[string, string]>;
}

/** Writes a shop of `orders` sales into the peer's database for the organization. */
async function writeShop(org: number, orders: number): Promise<Shop> {
  const { db, postgres } = peerDatabase();
  try {
    const first = async (table: string) => {
      const [row] = (await db.raw(`SELECT COALESCE(MAX(id), 0) AS n FROM ${table}`).then((answer) => (postgres ? (answer as { rows: unknown[] }).rows : answer))) as Array<{ n: number | string }>;
      return Number(row!.n) + 1;
    };
    const tables = ['categories', 'brands', 'colors', 'sizes', 'products', 'product_variants', 'inventory_items', 'customers', 'orders', 'order_items', 'inventory_movements', 'suppliers'];
    const ids: Record<string, number> = {};
    for (const table of tables) ids[table] = await first(table);
    // The shop's own warehouse, made at sign-up, and a second one.
    const warehouseRows = (await db.raw(`SELECT id FROM warehouses WHERE organization_id = ? ORDER BY id`, [org]).then((a) => (postgres ? (a as { rows: unknown[] }).rows : a))) as Array<{ id: number }>;
    const main = Number(warehouseRows[0]!.id);
    const now = Date.now();
    const products = Math.max(10, Math.round(orders / 10));
    const variantsPer = 10;
    const variants = products * variantsPer;
    const customers = Math.max(10, Math.round(orders / 20));
    let seed = 7;
    const random = () => (seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648;
    const pick = (n: number) => Math.floor(random() * n);
    const sku = (i: number) => `SKU-${org}-${i}`;
    const barcode = (i: number) => `20${String(org).padStart(4, '0')}${String(i).padStart(7, '0')}`;
    await db.transaction(async (trx) => {
      const put = (table: string, rows: Record<string, unknown>[]) => insertAll(db, trx, postgres, table, rows);
      const second = Number(((await trx.raw(`SELECT COALESCE(MAX(id), 0) + 1 AS n FROM warehouses`).then((a) => (postgres ? (a as { rows: unknown[] }).rows : a))) as Array<{ n: number }>)[0]!.n);
      await put('warehouses', [{ id: second, organization_id: org, name: 'انبار ۲', code: 'W2', type: 'warehouse', status: 'active' }]);
      const warehouse = (i: number) => (i % 2 === 0 ? main : second);
      await put('categories', Array.from({ length: 12 }, (_, i) => ({ id: ids.categories! + i, organization_id: org, name: `دسته ${i + 1}`, status: 'active' })));
      await put('brands', Array.from({ length: 8 }, (_, i) => ({ id: ids.brands! + i, organization_id: org, name: `برند ${i + 1}`, status: 'active' })));
      await put('colors', Array.from({ length: 8 }, (_, i) => ({ id: ids.colors! + i, organization_id: org, name: `رنگ ${i + 1}`, hex: `#${String(i).repeat(6)}` })));
      await put('sizes', Array.from({ length: 6 }, (_, i) => ({ id: ids.sizes! + i, organization_id: org, name: ['S', 'M', 'L', 'XL', '38', '40'][i] })));
      await put('suppliers', Array.from({ length: 20 }, (_, i) => ({ id: ids.suppliers! + i, organization_id: org, name: `تامین ${i + 1}`, status: 'active' })));
      await put('customers', Array.from({ length: customers }, (_, i) => ({ id: ids.customers! + i, organization_id: org, name: `مشتری ${i + 1}`, phone: `0912${String(i).padStart(7, '0')}` })));
      await put('products', Array.from({ length: products }, (_, i) => ({
        id: ids.products! + i, organization_id: org, title: `محصول ${i + 1}`, status: 'active', category_id: ids.categories! + (i % 12), brand_id: ids.brands! + (i % 8), date_created: now - pick(DAYS) * DAY,
      })));
      await put('product_variants', Array.from({ length: variants }, (_, i) => {
        const price = 100_000 + pick(40) * 25_000;
        return {
          id: ids.product_variants! + i, organization_id: org, product_id: ids.products! + Math.floor(i / variantsPer), color_id: ids.colors! + (i % 8), size_id: ids.sizes! + (i % 6),
          sku: sku(i), barcode: barcode(i), price, cost: Math.round(price * 0.55), status: 'active', date_created: now - (DAYS + pick(60)) * DAY,
        };
      }));
      await put('inventory_items', Array.from({ length: variants }, (_, i) => ({
        id: ids.inventory_items! + i, organization_id: org, variant_id: ids.product_variants! + i, warehouse_id: warehouse(i), quantity: 50 + pick(31), reserved_quantity: 0, damaged_quantity: 0, reorder_point: 5, safety_stock: 2,
      })));
      const lines: Record<string, unknown>[] = [];
      const movements: Record<string, unknown>[] = [];
      const orderRows = Array.from({ length: orders }, (_, i) => {
        const id = ids.orders! + i;
        const at = now - pick(DAYS) * DAY - pick(DAY);
        let subtotal = 0;
        for (let l = 0; l < 2; l++) {
          const v = pick(variants);
          const quantity = 1 + pick(3);
          const price = 100_000 + pick(40) * 25_000;
          subtotal += quantity * price;
          lines.push({ id: ids.order_items! + lines.length, organization_id: org, order_id: id, variant_id: ids.product_variants! + v, quantity, unit_price: price, unit_cost: Math.round(price * 0.55), discount: 0, total: quantity * price, created_at: at });
          movements.push({ id: ids.inventory_movements! + movements.length, organization_id: org, variant_id: ids.product_variants! + v, warehouse_id: warehouse(v), type: 'sale', quantity, reference_type: 'order', reference_id: String(id), created_at: at });
        }
        const status = i % 25 === 0 ? 'cancelled' : i % 40 === 0 ? 'draft' : 'completed';
        return {
          id, organization_id: org, order_number: `ORD-${String(i + 1).padStart(6, '0')}`, customer_id: i % 3 === 0 ? ids.customers! + pick(customers) : null, warehouse_id: main, status,
          payment_status: 'paid', payment_method: 'cash', subtotal, discount: 0, tax: 0, total: subtotal, date_created: at,
        };
      });
      await put('orders', orderRows);
      await put('order_items', lines);
      await put('inventory_movements', movements);
    });
    // PostgreSQL hands out ids from each table's sequence: past the rows written here.
    if (postgres) for (const table of [...tables, 'warehouses']) await db.raw(`SELECT setval(pg_get_serial_sequence('${table}', 'id'), (SELECT MAX(id) FROM ${table}))`);
    // Variants of the shop's own warehouse (even ones), spread over the catalog.
    const held = Array.from({ length: 40 }, (_, k) => 2 * Math.floor((k * variants) / 80));
    return { codes: held.map((i) => [sku(i), barcode(i)]) };
  } finally {
    await db.destroy();
  }
}

const PROFIT_AND_LOSS: Screen = {
  route: 'accounting/dashboard',
  ready: `present('[data-testid=accounting-dashboard]') && present('[data-testid=period-all][aria-pressed=true]') && !/[.][.][.]/.test(document.querySelector('[data-testid=accounting-dashboard]').textContent)`,
};
const TIMED: Array<[string, Screen]> = [
  ['dashboard', DASHBOARD],
  ['report: sales all time', SCREENS['sales all time']!],
  ['report: sales this year', SCREENS['this year']!],
  ['report: apparel', SCREENS.apparel!],
  ['report: dead stock', SCREENS['dead stock']!],
  ['report: profit and loss', PROFIT_AND_LOSS],
  ['orders list', SCREENS['orders first page']!],
];
/** Goals at the largest size, for the lines naming what a figure over its goal waited for. */
const GOALS: Record<string, number> = { dashboard: 1000, 'orders list': 1000, scan: 150, sale: 300 };
const goal = (name: string) => GOALS[name] ?? 2000;

const load = () => loadavg().map((l) => l.toFixed(1)).join(' ');

it("times an owner's day in cloud mode inside the program at each shop size", async () => {
  const peer = inject('peerUrl');
  const results = new Map<string, number[]>();
  /** Each figure's median run at the latest size, to name what a figure that grew waited for. */
  const lastRuns = new Map<string, Run>();
  const lines: string[] = [];
  const say = (line: string) => {
    lines.push(line);
    console.log(line);
  };
  say(`cloud day in the program: peer ${peer} on ${inject('peerDatabase') ? 'PostgreSQL' : 'SQLite'}, sizes ${SIZES.join(', ')} orders, median of ${RUNS}; load ${load()}`);
  for (const orders of SIZES) {
    const device = newDevice();
    const email = uniqueEmail('day');
    const answer = await device.client.register({ first_name: 'bench', last_name: 'day', user_phone: '09120000000', email, password: PASSWORD, org_name: 'bench day', currency: 'TOMAN' });
    const org = Number((answer.organization as CloudRecord).id);
    const started = performance.now();
    const shop = await writeShop(org, orders);
    say(`  ${orders} orders: shop written in ${((performance.now() - started) / 1000).toFixed(1)} s`);
    const desktop = await startDesktop();
    try {
      await signInWithCloud(desktop, peer, email, PASSWORD);
      await desktop.waitFor(`return !!window.__pelmoraShell && !!window.__pelmoraAutomation`, 30_000);
      await tillScripts(desktop)(watch(['pelmora-ipc:', peer]));
      // What sign-in starts (the device copy's first filling) is let finish before the first figure.
      await long(desktop, `await settled(() => present('[data-testid=app-layout]'));`);
      const record = (name: string, runs: Run[]) => {
        const middle = medianRun(runs);
        results.set(name, [...(results.get(name) ?? []), middle.ms]);
        lastRuns.set(name, middle);
        say(`  ${orders} orders  ${name.padEnd(26)} ${whole(middle.ms).padStart(6)} ms  first ${whole(runs[0]!.ms).padStart(6)} ms  ${String(middle.reads.length).padStart(3)} requests  (load ${load()})`);
        if (orders === SIZES.at(-1) && !(middle.ms <= goal(name))) say(`    ${costs(name, middle)}`);
        // A first opening far slower than the others: what it waited for.
        if (runs[0]!.ms > Math.max(2 * middle.ms, goal(name))) say(`    ${costs(`first ${name}`, runs[0]!)}`);
      };
      if (!ONLY_TILL) for (const [name, screen] of TIMED) record(name, await routeToDrawn(desktop, screen, RUNS));

      // The till: Enter of a scanned code (SKU and barcode in Persian digits by turns) to its cart line,
      // then a sale of that cart from the button to its number drawn.
      const inPage = tillScripts(desktop);
      await openTill(inPage);
      await inPage(`window.__benchReads = [];`);
      const scans = await codesToLines(inPage, shop.codes.slice(0, RUNS * 2));
      const scanReads = await inPage<Read[]>(`${TAKE_READS('0')} return reads;`);
      record('scan', scans.map(([line]): Run => ({ ms: line, reads: [] })));
      say(`    (scans: ${(scanReads.length / scans.length).toFixed(1)} requests each, slowest ${slowest(scanReads)})`);
      const sales: Run[] = [];
      for (let run = 0; run < RUNS; run++) {
        await codesToLines(inPage, [shop.codes[RUNS * 2 + run]!]);
        sales.push(
          await long<Run>(desktop, `
            await settled(() => present('[data-testid=pos-submit]:not([disabled])'), 60000).catch(() => {
              throw new Error('the till cannot sell: ' + window.__benchPending.n + ' requests in flight, button ' + (document.querySelector('[data-testid=pos-submit]')?.outerHTML ?? 'missing').slice(0, 300) + ' ' + JSON.stringify(window.__benchReads.filter((r) => r.end === r.start).map((r) => r.command)));
            });
            window.__benchReads = [];
            const start = performance.now();
            document.querySelector('[data-testid=pos-submit]').click();
            // To its number drawn; the till's refresh of its grid that follows is not the sale's.
            const ms = (await until(() => present('[data-testid=pos-success-number]'), 60000).catch(() => Infinity)) - start;
            if (ms === Infinity) throw new Error('no sale: ' + (document.querySelector('[role=alert], [data-sonner-toast], .toast')?.textContent ?? 'nothing said'));
            await settled(() => true);
            const reads = window.__benchReads.filter((read) => read.start >= start).map((read) => ({ ...read, start: read.start - start, end: read.end - start }));
            document.querySelector('[data-testid=pos-next-order]').click();
            await settled(() => !present('[data-testid=pos-success]'));
            return { ms, reads };`),
        );
      }
      record('sale', sales);
    } catch (error) {
      writeFileSync('build/bench/cloud-day-failed.png', await desktop.screenshot());
      throw error;
    } finally {
      await desktop.quit();
    }
  }
  if (SIZES.length > 1) {
    say(`growth ${SIZES[0]} → ${SIZES.at(-1)} orders (load ${load()}):`);
    for (const [name, medians] of results) say(`  ${name.padEnd(26)} ${(medians.at(-1)! / Math.max(medians[0]!, 1)).toFixed(2)}×   (${medians.map((m) => whole(m)).join(' → ')} ms)`);
    for (const [name, medians] of results) {
      const run = lastRuns.get(name)!;
      if (medians.at(-1)! / Math.max(medians[0]!, 1) >= 1.5 && run.reads.length > 0) say(`    ${costs(`${name} at ${SIZES.at(-1)} orders`, run)}`);
    }
  }
});
