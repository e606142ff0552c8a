// What the sales figures sum, kept in tables of their own so a report reads one row per order or per
// variant instead of joining every order line to its variant: per order its lines' pieces, cost of goods
// and how many lines have no known cost; per variant its sold pieces, revenue, cost and last sale day.
// Triggers keep them inside the very statement that writes an order, a line or a variant's cost, so every
// unit of work that writes those keeps them too. Each trigger sums the orders and variants it touched
// anew from their records (a few lines each), so a figure never drifts from what a sum from scratch gives.
// They are built anew at start and after a restore (a bulk write pauses them), and they are no
// collection: never in a backup or the service.
import { columnOf, figuresIndex } from '../store/sqlite-schema';
import type { KeptFigures } from '../store/adapter/domain-registry';
import { AMOUNT_FIELDS, SALE_STATUSES } from './order-rules';

export const ORDER_FIGURES = 'order_figures';
export const VARIANT_SALES = 'variant_sales';
/** A row here pauses the triggers: a bulk write fills the tables and has them built anew once at its end. */
export const KEPT_PAUSED = 'kept_figures_paused';
/** Pauses the triggers until the tables are built anew (`rebuildSaleFigures`). */
export const PAUSE_SALE_FIGURES = `INSERT INTO ${KEPT_PAUSED} (since) VALUES (CURRENT_TIMESTAMP)`;
// Which sums the tables were built by, so a start builds them anew only when those changed (or a bulk
// write paused them); in between, the triggers keep them.
const STATE = 'kept_figures_state';
// The keys a replaced line had, handed from the trigger before the write to the one after it.
const DIRTY = 'kept_figures_dirty';

const o = (field: string, table = 'o') => columnOf('orders', field, table);
const l = (field: string, table = 'li') => columnOf('order_items', field, table);
const pv = (field: string) => columnOf('product_variants', field, 'pv');
const quoted = (values: Iterable<string>) => [...values].map((v) => `'${v}'`).join(', ');

/** The sale rule on an order row: a sale status and not refunded. */
export const saleOf = (status: string, payment: string): string =>
  `${status} IN (${quoted(SALE_STATUSES)}) AND COALESCE(${payment}, '') <> 'refunded'`;

/** The variant a line names: `variant_id`, else `product_variant_id`. */
export const lineVariantOf = (table = 'li'): string => `CAST(COALESCE(${l('variant_id', table)}, ${l('product_variant_id', table)}) AS INTEGER)`;
const PIECES = `MAX(COALESCE(CAST(${l('quantity')} AS REAL), 0), 0)`;
const GROSS = `${PIECES} * MAX(0, COALESCE(CAST(${l('unit_price')} AS REAL), 0))`;
/** The line rule: pieces × unit price less the per-unit discount, never below 0. */
const LINE_REVENUE = `(${GROSS} - MIN(${GROSS}, ${PIECES} * MAX(0, COALESCE(CAST(${l('discount')} AS REAL), 0))))`;
/**
 * The line's frozen cost, else its variant's (of the order's shop `org`, named by `variant_id`); NULL when
 * none is stored. The variant is looked up only for a line without its own cost.
 */
const unitOf = (org: string, indexed: boolean) =>
  `CAST(COALESCE(NULLIF(${l('unit_cost')}, ''), (SELECT COALESCE(NULLIF(${pv('cost')}, ''), NULLIF(${pv('buy_price')}, '')) ` +
  `FROM product_variants pv ${indexed ? figuresIndex('product_variants', 'by_id') : ''} WHERE pv.id = CAST(${l('variant_id')} AS INTEGER) AND pv.organization_id = ${org})) AS REAL)`;
// A trigger names no index: a bulk write drops and makes the indexes again while the triggers stand.
const UNIT = unitOf('o.organization_id', false);
/** An order's amount by the amount rule, less its stored tax. */
const AMOUNT = `COALESCE(${AMOUNT_FIELDS.map((f) => `NULLIF(CAST(${o(f)} AS REAL), 0)`).join(', ')}, 0)`;
const REVENUE = `${AMOUNT} - COALESCE(CAST(${o('tax')} AS REAL), 0)`;
const DISCOUNT = `COALESCE(NULLIF(CAST(${o('discount')} AS REAL), 0), CAST(${o('discount_amount')} AS REAL), 0)`;
/** The order's date as the sales reports read it (created, else its order date). */
const ORDER_DATE = `COALESCE(NULLIF(${o('date_created')}, ''), NULLIF(${o('order_date')}, ''))`;
/** The sale's day as dead stock reads it (its order date, else created). */
const SALE_DAY = `COALESCE(NULLIF(${o('order_date')}, ''), NULLIF(${o('date_created')}, ''))`;

const ORDER_COLUMNS = 'id, organization_id, status, payment, date, sale_day, amount, revenue, discount, lines, items, line_total, cost, unknown';
const VARIANT_COLUMNS = 'organization_id, variant, by_id, qty, revenue, known, cogs, unknown, last, last_text, spread, first';

const orderFields = `o.id, o.organization_id, ${o('status')}, ${o('payment_status')}, ${ORDER_DATE}, ${SALE_DAY}, ${AMOUNT}, ${REVENUE}, ${DISCOUNT}`;
/** The line's order, looked up by its id (stored as a number or as text). */
const orderOfLine = (table: string) => `${table}.id = CAST(${l('order_id')} AS INTEGER) AND ${l('order_id')} IN (${table}.id, CAST(${table}.id AS TEXT))`;

/** The orders of `ids` with their lines summed, as the rows of the orders table. */
const orderRows = (ids: string) =>
  `SELECT ${orderFields}, COUNT(li.id), TOTAL(${PIECES}), TOTAL(${LINE_REVENUE}), TOTAL(${PIECES} * ${UNIT}), TOTAL(li.id IS NOT NULL AND ${UNIT} IS NULL) ` +
  `FROM orders o LEFT JOIN order_items li ON ${l('order_id')} IN (o.id, CAST(o.id AS TEXT)) ` +
  `WHERE o.organization_id IS NOT NULL AND o.id IN (${ids}) GROUP BY o.id`;

/**
 * Every order's row, off the figures indexes: the lines summed per order in one walk of their index, then
 * met with their orders, so no record is read.
 */
const ALL_ORDER_ROWS = (() => {
  const order = `CAST(${l('order_id')} AS INTEGER)`;
  const unit = unitOf(`(SELECT x.organization_id FROM orders x WHERE x.id = ${order})`, true);
  return (
    `SELECT ${orderFields}, COALESCE(a.n, 0), COALESCE(a.items, 0), COALESCE(a.line_total, 0), COALESCE(a.cost, 0), COALESCE(a.unknown, 0) FROM orders o ${figuresIndex('orders')} ` +
    `LEFT JOIN (SELECT ${order} AS id, COUNT(*) AS n, TOTAL(${PIECES}) AS items, TOTAL(${LINE_REVENUE}) AS line_total, TOTAL(${PIECES} * ${unit}) AS cost, TOTAL(${unit} IS NULL) AS unknown ` +
    `FROM order_items li ${figuresIndex('order_items')} WHERE ${l('order_id')} IN (${order}, CAST(${order} AS TEXT)) GROUP BY 1) a ` +
    `ON a.id = o.id WHERE o.organization_id IS NOT NULL`
  );
})();

/**
 * A line's share of its order's amount less tax (`order`, a row of the orders table), by its value among the
 * order's lines; an order without a stored amount counts its lines' values.
 */
export const spreadOf = (order: string, line = LINE_REVENUE): string =>
  `CASE WHEN ${order}.amount > 0 AND ${order}.line_total > 0 THEN ${line} * ${order}.revenue / ${order}.line_total ELSE ${line} END`;

/**
 * The sale lines of `where` (on `li`) summed per shop and variant, as the rows of the variants table; their
 * orders' figures are read from the orders table, which each trigger sums first.
 */
const variantRows = (where: string, indexed = false) =>
  `SELECT o.organization_id, ${lineVariantOf()}, ${l('variant_id')} IS NOT NULL, TOTAL(${PIECES}), TOTAL(${LINE_REVENUE}), ` +
  `TOTAL(CASE WHEN ${UNIT} IS NOT NULL THEN ${LINE_REVENUE} END), TOTAL(${PIECES} * ${UNIT}), TOTAL(${UNIT} IS NULL), MAX(julianday(o.sale_day)), MAX(o.sale_day), ` +
  `TOTAL(${spreadOf('o')}), MIN(o.id * 1e9 + li.id) ` +
  `FROM order_items li ${indexed ? figuresIndex('order_items') : ''} JOIN ${ORDER_FIGURES} o ON ${orderOfLine('o')} ` +
  `WHERE ${saleOf('o.status', 'o.payment')}${where ? ` AND ${where}` : ''} GROUP BY 1, 2, 3`;

/** Sums the orders whose ids `ids` (a list of SQL values or a subquery) names anew. */
const refreshOrders = (ids: string) =>
  `DELETE FROM ${ORDER_FIGURES} WHERE id IN (${ids}); INSERT INTO ${ORDER_FIGURES} (${ORDER_COLUMNS}) ${orderRows(ids)};`;

/**
 * Sums the variants `keys` (a subquery answering `k`; NULL for lines naming none) names anew. A NULL key
 * is its own statement so the lookups by key keep their index.
 */
const refreshVariants = (keys: string) => {
  const named = `SELECT k FROM (${keys}) WHERE k IS NOT NULL`;
  const none = `EXISTS (SELECT 1 FROM (${keys}) WHERE k IS NULL)`;
  return (
    `DELETE FROM ${VARIANT_SALES} WHERE variant IN (${named}); DELETE FROM ${VARIANT_SALES} WHERE variant IS NULL AND ${none}; ` +
    `INSERT INTO ${VARIANT_SALES} (${VARIANT_COLUMNS}) ${variantRows(`${lineVariantOf()} IN (${named})`)}; ` +
    `INSERT INTO ${VARIANT_SALES} (${VARIANT_COLUMNS}) ${variantRows(`${lineVariantOf()} IS NULL AND ${none}`)};`
  );
};

/** The variants an order's lines name, as `k`. */
const variantsOfOrder = (id: string) => `SELECT ${lineVariantOf('x')} AS k FROM order_items x WHERE ${l('order_id', 'x')} IN (${id}, CAST(${id} AS TEXT))`;
/** The variants the lines of the orders `ids` (a subquery answering `i`) name, as `k`. */
const variantsOfOrders = (ids: string) =>
  `SELECT ${lineVariantOf('x')} AS k FROM order_items x WHERE ${l('order_id', 'x')} IN (SELECT i FROM (${ids}) UNION ALL SELECT CAST(i AS TEXT) FROM (${ids}))`;
/** The orders whose lines name the variant by `variant_id`. */
const ordersOfVariant = (id: string) =>
  `SELECT CAST(${l('order_id', 'x')} AS INTEGER) FROM order_items x WHERE ${lineVariantOf('x')} = ${id} AND ${l('variant_id', 'x')} IS NOT NULL`;

const TRIGGERS: string[] = [];
const ACTIVE = `NOT EXISTS (SELECT 1 FROM ${KEPT_PAUSED})`;
function trigger(name: string, when: string, body: string, condition = ''): string {
  if (!TRIGGERS.includes(name)) TRIGGERS.push(name);
  return `CREATE TRIGGER IF NOT EXISTS kept_${name} ${when} WHEN ${ACTIVE}${condition ? ` AND (${condition})` : ''} BEGIN ${body} END`;
}

/** The tables that say whether the others are current, made at every start. */
export const SALE_FIGURES_BASE = [`CREATE TABLE IF NOT EXISTS ${KEPT_PAUSED} (since TEXT)`, `CREATE TABLE IF NOT EXISTS ${STATE} (version TEXT NOT NULL)`];

/** The tables, their indexes and triggers. */
export function saleFiguresStatements(): string[] {
  const lineKeys = (row: string) => `SELECT ${lineVariantOf(row)} AS k`;
  return [
    `CREATE TABLE IF NOT EXISTS ${ORDER_FIGURES} (id INTEGER PRIMARY KEY, organization_id INTEGER NOT NULL, status, payment, date, sale_day, amount REAL NOT NULL, ` +
      'revenue REAL NOT NULL, discount REAL NOT NULL, lines INTEGER NOT NULL, items REAL NOT NULL, line_total REAL NOT NULL, cost REAL NOT NULL, unknown INTEGER NOT NULL)',
    `CREATE INDEX IF NOT EXISTS idx_${ORDER_FIGURES}_organization ON ${ORDER_FIGURES} (organization_id)`,
    `CREATE TABLE IF NOT EXISTS ${VARIANT_SALES} (organization_id INTEGER NOT NULL, variant INTEGER, by_id INTEGER NOT NULL, qty REAL NOT NULL, ` +
      'revenue REAL NOT NULL, known REAL NOT NULL, cogs REAL NOT NULL, unknown INTEGER NOT NULL, last REAL, last_text, spread REAL NOT NULL, first REAL)',
    `CREATE INDEX IF NOT EXISTS idx_${VARIANT_SALES}_variant ON ${VARIANT_SALES} (variant)`,
    `CREATE INDEX IF NOT EXISTS idx_${VARIANT_SALES}_organization ON ${VARIANT_SALES} (organization_id, variant)`,
    `CREATE TABLE IF NOT EXISTS ${DIRTY} (order_key INTEGER, variant_key INTEGER)`,
    // The lines of a variant, found without reading every line.
    `CREATE INDEX IF NOT EXISTS idx_order_items_line_variant ON order_items (${lineVariantOf('order_items').replaceAll('order_items.', '')})`,
    // Orders: the order itself and the variants its lines name.
    trigger('order_insert', 'AFTER INSERT ON orders', `${refreshOrders('new.id')} ${refreshVariants(variantsOfOrder('new.id'))}`),
    trigger('order_update', 'AFTER UPDATE ON orders', `${refreshOrders('old.id, new.id')} ${refreshVariants(`${variantsOfOrder('old.id')} UNION ${variantsOfOrder('new.id')}`)}`),
    trigger('order_delete', 'AFTER DELETE ON orders', `DELETE FROM ${ORDER_FIGURES} WHERE id = old.id; ${refreshVariants(variantsOfOrder('old.id'))}`),
    // Lines: a line written over another of the same id (INSERT OR REPLACE deletes the old row without a
    // delete trigger) hands the old row's order and variant on to the trigger after the write.
    trigger(
      'line_replace',
      'BEFORE INSERT ON order_items',
      `INSERT INTO ${DIRTY} (order_key, variant_key) SELECT CAST(${l('order_id', 'x')} AS INTEGER), ${lineVariantOf('x')} FROM order_items x WHERE x.id = new.id;`,
    ),
    trigger(
      'line_insert',
      'AFTER INSERT ON order_items',
      `${refreshOrders(`SELECT CAST(${l('order_id', 'new')} AS INTEGER) AS i UNION SELECT order_key FROM ${DIRTY}`)} ` +
        `${refreshVariants(`${lineKeys('new')} UNION SELECT variant_key FROM ${DIRTY} UNION ${variantsOfOrders(`SELECT CAST(${l('order_id', 'new')} AS INTEGER) AS i UNION SELECT order_key FROM ${DIRTY}`)}`)} DELETE FROM ${DIRTY};`,
    ),
    trigger(
      'line_update',
      'AFTER UPDATE ON order_items',
      `${refreshOrders(`CAST(${l('order_id', 'old')} AS INTEGER), CAST(${l('order_id', 'new')} AS INTEGER)`)} ` +
        `${refreshVariants(`${lineKeys('old')} UNION ${lineKeys('new')} UNION ${variantsOfOrders(`SELECT CAST(${l('order_id', 'old')} AS INTEGER) AS i UNION SELECT CAST(${l('order_id', 'new')} AS INTEGER)`)}`)}`,
    ),
    trigger(
      'line_delete',
      'AFTER DELETE ON order_items',
      `${refreshOrders(`CAST(${l('order_id', 'old')} AS INTEGER)`)} ${refreshVariants(`${lineKeys('old')} UNION ${variantsOfOrders(`SELECT CAST(${l('order_id', 'old')} AS INTEGER) AS i`)}`)}`,
    ),
    // Variants: a line without its own cost counts its variant's.
    trigger('variant_insert', 'AFTER INSERT ON product_variants', `${refreshOrders(ordersOfVariant('new.id'))} ${refreshVariants('SELECT new.id AS k')}`),
    trigger(
      'variant_update',
      'AFTER UPDATE ON product_variants',
      `${refreshOrders(`${ordersOfVariant('old.id')} UNION ${ordersOfVariant('new.id')}`)} ${refreshVariants('SELECT old.id AS k UNION SELECT new.id')}`,
      `old.id IS NOT new.id OR old.organization_id IS NOT new.organization_id OR ${columnOf('product_variants', 'cost', 'old')} IS NOT ${columnOf('product_variants', 'cost', 'new')} ` +
        `OR ${columnOf('product_variants', 'buy_price', 'old')} IS NOT ${columnOf('product_variants', 'buy_price', 'new')}`,
    ),
    trigger('variant_delete', 'AFTER DELETE ON product_variants', `${refreshOrders(ordersOfVariant('old.id'))} ${refreshVariants('SELECT old.id AS k')}`),
  ];
}

/** The tables summed anew from the records, after a restore (and at start, see `saleFiguresAtStart`); the pause lifted. */
export function rebuildSaleFigures(): string[] {
  return [
    `DELETE FROM ${STATE}`,
    `INSERT INTO ${STATE} (version) VALUES ('${version()}')`,
    `DELETE FROM ${KEPT_PAUSED}`,
    `DELETE FROM ${DIRTY}`,
    `DELETE FROM ${ORDER_FIGURES}`,
    `INSERT INTO ${ORDER_FIGURES} (${ORDER_COLUMNS}) ${ALL_ORDER_ROWS}`,
    `DELETE FROM ${VARIANT_SALES}`,
    `INSERT INTO ${VARIANT_SALES} (${VARIANT_COLUMNS}) ${variantRows('', true)}`,
  ];
}

/** The rows both tables hold, summed from scratch, in a fixed order: what the kept rows must equal. */
export const SALE_FIGURES_FROM_SCRATCH = {
  orders: `SELECT * FROM (${orderRows('SELECT id FROM orders')}) ORDER BY 1`,
  variants: `SELECT * FROM (${variantRows('')}) ORDER BY 1, 2, 3`,
};
/** The kept rows, in the same order and columns as `SALE_FIGURES_FROM_SCRATCH`. */
export const SALE_FIGURES_KEPT = {
  orders: `SELECT ${ORDER_COLUMNS} FROM ${ORDER_FIGURES} ORDER BY 1`,
  variants: `SELECT ${VARIANT_COLUMNS} FROM ${VARIANT_SALES} ORDER BY 1, 2, 3`,
};

/** A short mark of every statement above: it changes whenever what the tables sum or how they are kept does. */
function version(): string {
  let hash = 5381;
  for (const char of [...saleFiguresStatements(), ...Object.values(SALE_FIGURES_FROM_SCRATCH)].join('\n')) hash = (Math.imul(hash, 33) ^ char.charCodeAt(0)) >>> 0;
  return hash.toString(36);
}

/** Whether the tables were built by these statements and no bulk write left them paused, as `current` (0 or 1). */
export const READ_SALE_FIGURES_STATE = () =>
  `SELECT EXISTS (SELECT 1 FROM ${STATE} WHERE version = '${version()}') AND NOT EXISTS (SELECT 1 FROM ${KEPT_PAUSED}) AS current`;

/**
 * At start: the triggers made anew and the tables summed anew when they were built by other statements
 * (an earlier version) or a bulk write stopped before its rebuild; otherwise the triggers have kept them.
 */
export function saleFiguresAtStart(): string[] {
  saleFiguresStatements();
  return [
    ...TRIGGERS.map((name) => `DROP TRIGGER IF EXISTS kept_${name}`),
    ...[ORDER_FIGURES, VARIANT_SALES, DIRTY].map((table) => `DROP TABLE IF EXISTS ${table}`),
    ...saleFiguresStatements(),
    ...rebuildSaleFigures(),
  ];
}

/** The kept sale figures as the store asks for them at start and after a restore. */
export const SALE_FIGURES: KeptFigures = {
  base: SALE_FIGURES_BASE,
  readCurrent: READ_SALE_FIGURES_STATE,
  atStart: saleFiguresAtStart,
  rebuild: rebuildSaleFigures,
};
