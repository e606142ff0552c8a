// The peer's figures on PostgreSQL right after a large write, before the statistics catch up with it (as
// after an import or a restore): every figure statement is timed on a shop of BENCH_ORDERS orders (10,000
// unless told) written in one go into tables whose automatic analysis is off, then on a second shop as
// large written after the first was analysed, each again once analysed; each figure read as the peer answers
// it, its statistics checked first (BENCH_UNCHECKED=1: without the check).
// A statement whose plan walks the sales once per variant shows here as minutes instead of milliseconds.
//   taskset -c 2-14 node scripts/bench/unanalyzed-figures.mjs
// By hand only (never in CI): the figures depend on the machine and what else runs on it.
import { createRequire } from 'node:module';
import { loadavg } from 'node:os';
import { COLLECTIONS } from '../../cloud-peer/lib/schema.mjs';
import { dashboardFigures, ensureFigureIndexes, figureIndexFailures, freshStatistics, lowStockIds } from '../../cloud-peer/lib/dashboard.mjs';
import { prepareFigures } from '../../cloud-peer/lib/figures.mjs';
import { salesFigures, salesQuery } from '../../cloud-peer/lib/sales-figures.mjs';
import { apparelFigures, deadStock, deadStockQuery, stockFlow, stockPicture } from '../../cloud-peer/lib/stock-figures.mjs';
import { startPostgresCluster } from '../../tests/support/pgCluster.mjs';

const knex = createRequire(new URL('../../cloud-peer/package.json', import.meta.url))('knex');
const ORDERS = Number(process.env.BENCH_ORDERS ?? '10000');
/** BENCH_UNCHECKED=1: each figure read without the peer's check of the statistics first. */
const CHECKED = process.env.BENCH_UNCHECKED !== '1';
const LIMIT = '60s';
const COLUMN = { text: 'text', float: 'real', timestamp: 'timestamptz', date: 'date', boolean: 'boolean', json: 'json' };
const load = () => loadavg().map((l) => l.toFixed(1)).join(' ');

const cluster = await startPostgresCluster();
await cluster.createDatabase('figures');
const reader = knex({ client: 'pg', connection: cluster.url('figures'), pool: { min: 1, max: 4, afterCreate: (c, done) => c.query(`SET statement_timeout = '${LIMIT}'`, (e) => done(e, c)) } });
try {
  for (const [table, fields] of Object.entries(COLLECTIONS)) {
    const columns = Object.entries(fields).map(([name, kind]) => `"${name}" ${COLUMN[kind] ?? (kind.startsWith('ref:') ? 'integer' : 'text')}`);
    await reader.raw(`CREATE TABLE ${table} (id serial PRIMARY KEY${columns.map((c) => `, ${c}`).join('')}) WITH (autovacuum_enabled = false)`);
  }
  await reader.raw(`INSERT INTO organizations (name, timezone) VALUES ('small shop', 'Asia/Tehran'), ('large shop', 'Asia/Tehran')`);
  /** A shop of `orders` sales, ten variants a product, two lines an order, over a year of days. */
  // Written through a connection of its own, closed at the end as an import's would be: a closed connection
  // hands its counts of changed rows to the statistics at once, an open one only when next idle for a while.
  const writeShop = async (org, orders) => {
    const days = 365;
    const db = knex({ client: 'pg', connection: cluster.url('figures'), pool: { min: 1, max: 1 } });
    const row = (table) => db.raw(`SELECT COALESCE(MAX(id), 0) AS n FROM ${table}`).then((a) => Number(a.rows[0].n));
    const [product, variant, order] = [await row('products'), await row('product_variants'), await row('orders')];
    const variants = orders;
    await db.raw(`INSERT INTO warehouses (organization_id, name, status) VALUES (${org}, 'main', 'active'), (${org}, 'second', 'active')`);
    await db.raw(`INSERT INTO products (organization_id, title, status, date_created) SELECT ${org}, 'product ' || g, 'active', now() - (g % ${days}) * interval '1 day' FROM generate_series(1, ${variants / 10}) g`);
    await db.raw(`INSERT INTO product_variants (organization_id, product_id, sku, barcode, price, cost, status, date_created) SELECT ${org}, ${product} + 1 + (g - 1) / 10, 'SKU-${org}-' || g, '2${org}' || g, 100000, 55000, 'active', now() - interval '400 days' FROM generate_series(1, ${variants}) g`);
    await db.raw(`INSERT INTO inventory_items (organization_id, variant_id, warehouse_id, quantity, reserved_quantity, damaged_quantity, reorder_point, safety_stock) SELECT ${org}, ${variant} + g, 1 + g % 2, 50 + g % 31, 0, 0, 5, 2 FROM generate_series(1, ${variants}) g`);
    await db.raw(`INSERT INTO orders (organization_id, order_number, warehouse_id, status, payment_status, subtotal, discount, tax, total, date_created) SELECT ${org}, 'ORD-' || g, 1, CASE WHEN g % 25 = 0 THEN 'cancelled' ELSE 'completed' END, 'paid', 400000, 0, 0, 400000, now() - (g % ${days}) * interval '1 day' FROM generate_series(1, ${orders}) g`);
    await db.raw(`INSERT INTO order_items (organization_id, order_id, variant_id, quantity, unit_price, unit_cost, discount, total, created_at) SELECT ${org}, ${order} + (g + 1) / 2, ${variant} + 1 + (g * 7919) % ${variants}, 2, 100000, 55000, 0, 200000, now() - (g % ${days}) * interval '1 day' FROM generate_series(1, ${2 * orders}) g`);
    await db.raw(`INSERT INTO inventory_movements (organization_id, variant_id, warehouse_id, type, quantity, reference_type, created_at) SELECT ${org}, ${variant} + 1 + (g * 7919) % ${variants}, 1, 'sale', 2, 'order', now() - (g % ${days}) * interval '1 day' FROM generate_series(1, ${2 * orders}) g`);
    await db.destroy();
    const counted = async () => Number((await reader.raw(`SELECT COALESCE(SUM(n_mod_since_analyze), 0) AS n FROM pg_stat_user_tables WHERE relname = 'order_items'`)).rows[0].n) >= 2 * orders;
    while (!(await counted())) await new Promise((resolve) => setTimeout(resolve, 50));
  };
  await writeShop(1, ORDERS);
  await prepareFigures(reader);
  const unmade = await ensureFigureIndexes(reader);
  if (unmade.length) throw new Error(figureIndexFailures(unmade));

  const span = salesQuery({ zone: ':210', parts: 'summary,days,groups,rows', start: String(Date.now() - 365 * 86_400_000), end: String(Date.now()) });
  const figures = [
    ['dashboard', (org) => dashboardFigures(reader, org)],
    ['low stock', (org) => lowStockIds(reader, org, 50)],
    ['sales', (org) => salesFigures(reader, org, span)],
    ['stock picture', (org) => stockPicture(reader, org)],
    ['stock flow', (org) => stockFlow(reader, org, span)],
    ['dead stock', (org) => deadStock(reader, org, deadStockQuery({}))],
    ['apparel', (org) => apparelFigures(reader, org)],
  ];
  const pass = async (title, org) => {
    console.log(`${title} (load ${load()})`);
    for (const [name, figure] of figures) {
      const started = performance.now();
      const outcome = await (CHECKED ? freshStatistics(reader) : Promise.resolve()).then(() => figure(org)).then(() => '', (error) => `  failed: ${error.message.split(' - ').at(-1)}`);
      console.log(`  ${name.padEnd(14)} ${Math.round(performance.now() - started).toLocaleString('en').padStart(7)} ms${outcome}`);
    }
  };
  console.log(`figures of ${ORDERS.toLocaleString('en')} orders on PostgreSQL${CHECKED ? '' : ', statistics unchecked'}; each statement stopped at ${LIMIT}`);
  await pass('a shop written into tables not analysed yet', 1);
  await reader.raw('ANALYZE');
  await pass('the same once analysed', 1);
  // The statistics know only the first shop: a second one written since is a shop they have never seen.
  await writeShop(2, ORDERS);
  await pass('a second shop written after the analysis', 2);
  await reader.raw('ANALYZE');
  await pass('the second shop once analysed', 2);
} finally {
  await reader.destroy();
  cluster.stop();
}
