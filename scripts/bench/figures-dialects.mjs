#!/usr/bin/env node
// By hand: the service's figures on SQLite and on PostgreSQL from the same small shop must agree.
//   PELMORA_PG_URL=postgres://user@127.0.0.1:5432/postgres node scripts/bench/figures-dialects.mjs
// Makes the figures' tables in a scratch schema of that database (dropped after) and in an in-memory SQLite.
import { createRequire } from 'node:module';
import { COLLECTIONS } from '../../cloud-peer/lib/schema.mjs';
import { salesFigures, salesQuery } from '../../cloud-peer/lib/sales-figures.mjs';
import { apparelFigures, deadStock, stockFlow, stockPicture } from '../../cloud-peer/lib/stock-figures.mjs';

const require = createRequire(new URL('../../cloud-peer/package.json', import.meta.url));
const knex = require('knex');
const TABLES = ['orders', 'order_items', 'product_variants', 'products', 'categories', 'customers', 'inventory_items', 'inventory_movements', 'warehouses', 'colors', 'sizes'];
const DAY = 86_400_000;
const at = (text) => Date.parse(text);

function shop() {
  const org = 3;
  const rows = {
    categories: [{ id: 1, name: 'Jackets' }, { id: 2, name: 'Empty' }],
    colors: [{ id: 1, name: 'Black', hex: '#000' }, { id: 2, name: 'Red', hex: '#f00' }],
    sizes: [{ id: 1, name: '40' }, { id: 2, name: 'M' }],
    warehouses: [{ id: 1, name: 'Main' }, { id: 2, name: 'Shop' }],
    customers: [{ id: 1, name: 'Sara' }],
    products: [{ id: 1, title: 'Jacket', category_id: 1 }, { id: 2, title: 'Scarf', main_image: 'scarf.png' }],
    product_variants: [
      { id: 1, product_id: 1, sku: 'J-40', color_id: 1, size_id: 1, price: 1000, cost: 400, image: 'j.png', date_created: at('2025-01-01T00:00:00Z') },
      { id: 2, product_id: 1, sku: 'J-M', color_id: 2, size_id: 2, price: 1000, buy_price: 300, date_created: at('2025-01-01T00:00:00Z') },
      { id: 3, product_id: 2, sku: 'S-1', price: 200, date_created: at('2024-06-01T00:00:00Z') },
    ],
    inventory_items: [
      { id: 1, variant_id: 1, warehouse_id: 1, quantity: 8 }, { id: 2, variant_id: 2, warehouse_id: 2, quantity: 3 },
      { id: 3, variant_id: 3, warehouse_id: null, quantity: 4 },
    ],
    orders: [
      { id: 1, order_number: 'S-1', status: 'completed', payment_status: 'paid', subtotal: 2000, discount: 100, total: 1900, tax: 0, customer_id: 1, date_created: at('2025-05-31T21:30:00Z') },
      { id: 2, order_number: 'S-2', status: 'draft', payment_status: 'paid', total: 999, date_created: at('2025-05-30T10:00:00Z') },
      { id: 3, order_number: 'S-3', status: 'confirmed', payment_status: 'pending', total: 300, tax: 30, date_created: at('2025-03-01T09:00:00Z') },
      { id: 4, order_number: 'S-4', status: 'completed', payment_status: null, subtotal: 200, date_created: null },
    ],
    order_items: [
      { id: 1, order_id: 1, variant_id: 1, quantity: 1, unit_price: 1000, unit_cost: 350 },
      { id: 2, order_id: 1, variant_id: 2, quantity: 1, unit_price: 1000, discount: 100 },
      { id: 3, order_id: 2, variant_id: 1, quantity: 5, unit_price: 200 },
      { id: 4, order_id: 3, variant_id: 3, quantity: 1, unit_price: 300 },
      { id: 5, order_id: 4, variant_id: 2, quantity: 2, unit_price: 100 },
    ],
    inventory_movements: [
      { id: 1, type: 'purchase', quantity: 10, variant_id: 1, created_at: at('2025-05-31T22:00:00Z') },
      { id: 2, type: 'sale', quantity: -2, variant_id: 1, created_at: at('2025-05-31T10:00:00Z') },
      { id: 3, type: 'adjustment', quantity: -3, variant_id: 2, created_at: at('2025-05-30T10:00:00Z') },
    ],
  };
  return { org, rows };
}

async function make(db, postgres) {
  for (const table of TABLES) {
    await db.schema.dropTableIfExists(table);
    await db.schema.createTable(table, (t) => {
      t.integer('id').primary();
      for (const [field, kind] of Object.entries(COLLECTIONS[table])) {
        if (field === 'id') continue;
        if (kind === 'timestamp') postgres ? t.timestamp(field, { useTz: true }) : t.bigInteger(field);
        else if (kind === 'float') t.double(field);
        else if (kind === 'integer' || kind.startsWith('ref:')) t.integer(field);
        else t.text(field);
      }
    });
  }
  const { org, rows } = shop();
  for (const [table, list] of Object.entries(rows)) {
    const kinds = COLLECTIONS[table];
    await db(table).insert(
      list.map((row) => Object.fromEntries(Object.entries({ organization_id: org, ...row }).map(([k, v]) => [k, kinds[k] === 'timestamp' && v !== null && postgres ? new Date(v) : v]))),
    );
  }
  return org;
}

async function figures(db, org) {
  const zone = ':210';
  // A clock that changed twice, as summer time does.
  const changing = `${at('2025-03-21T00:00:00Z')}:210,${at('2025-09-21T00:00:00Z')}:270,:210`;
  const all = salesQuery({ zone: changing, today: '2025-06-02', rows: 'all' });
  const span = salesQuery({ zone, today: '2025-06-02', from: '2025-05-01', to: '2025-06-01', start: String(at('2025-04-30T20:30:00Z')), end: String(at('2025-06-01T20:30:00Z')), rows: '10', find: 's-' });
  return {
    sales: await salesFigures(db, org, all),
    span: await salesFigures(db, org, span),
    picture: await stockPicture(db, org),
    flow: await stockFlow(db, org, all),
    flowSpan: await stockFlow(db, org, span),
    dead: await deadStock(db, org, { thresholdDays: 10, nowMs: at('2025-06-01T12:00:00Z'), limit: 10 }),
    apparel: await apparelFigures(db, org),
  };
}

const url = process.env.PELMORA_PG_URL;
if (!url) {
  console.error('PELMORA_PG_URL names the PostgreSQL database to use');
  process.exit(2);
}
const schema = `figures_check_${process.pid}`;
const pg = knex({ client: 'pg', connection: url, searchPath: [schema] });
const lite = knex({ client: 'sqlite3', connection: { filename: ':memory:' }, useNullAsDefault: true });
try {
  await pg.raw(`CREATE SCHEMA ${schema}`);
  const [a, b] = [await figures(lite, await make(lite, false)), await figures(pg, await make(pg, true))];
  let same = true;
  for (const key of Object.keys(a)) {
    const equal = JSON.stringify(a[key]) === JSON.stringify(b[key]);
    same &&= equal;
    console.log(`${equal ? 'same' : 'DIFFERENT'}  ${key}`);
    if (!equal) console.log(`  sqlite:   ${JSON.stringify(a[key])}\n  postgres: ${JSON.stringify(b[key])}`);
  }
  console.log(same ? 'SQLite and PostgreSQL agree' : 'SQLite and PostgreSQL differ');
  process.exitCode = same ? 0 : 1;
} finally {
  await pg.raw(`DROP SCHEMA IF EXISTS ${schema} CASCADE`).catch(() => undefined);
  await pg.destroy();
  await lite.destroy();
}
