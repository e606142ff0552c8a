// The dashboard's figures for one organization, summed by the database: sales by the sale rule (a sale
// status, not refunded; the first non-zero amount less the stored tax), stock per variant for the low and
// empty counts. The page and the test service follow the same rules.
import { COLLECTIONS } from './schema.mjs';

export const SALE_STATUSES = ['confirmed', 'processing', 'completed'];
export const AMOUNT_FIELDS = ['total', 'grand_total', 'final_amount', 'total_amount', 'subtotal'];
/** Thresholds a stock record without its own counts with (as the program stores new records). */
export const DEFAULT_REORDER_POINT = 5;
export const DEFAULT_SAFETY_STOCK = 2;

/**
 * The one low-stock rule, per stock record: in stock, and at or below its reorder point or its safety
 * stock (0 or none counting as the defaults). Out of stock is counted apart.
 */
export function isLowStockRecord(item) {
  const quantity = Number(item.quantity) || 0;
  const reorder = Number(item.reorder_point) || DEFAULT_REORDER_POINT;
  const safety = Number(item.safety_stock) || DEFAULT_SAFETY_STOCK;
  return quantity > 0 && (quantity <= reorder || quantity <= safety);
}

/** The same rule in SQL over a stock record's columns (of the table or alias given, if any). */
export function lowStockRecordSql(table = '') {
  const c = (column) => `COALESCE(${table ? `${table}.` : ''}${column}, 0)`;
  return (
    `(${c('quantity')} > 0 AND (${c('quantity')} <= COALESCE(NULLIF(${c('reorder_point')}, 0), ${DEFAULT_REORDER_POINT}) ` +
    `OR ${c('quantity')} <= COALESCE(NULLIF(${c('safety_stock')}, 0), ${DEFAULT_SAFETY_STOCK})))`
  );
}
export const LOW_STOCK_RECORD_SQL = lowStockRecordSql();

export const RECENT_COUNT = 10;

const ORDER_AMOUNTS = AMOUNT_FIELDS.filter((field) => field in COLLECTIONS.orders);
const REVENUE = `COALESCE(${ORDER_AMOUNTS.map((field) => `NULLIF(${field}, 0)`).join(', ')}, 0) - COALESCE(tax, 0)`;
const AVAILABLE = 'CASE WHEN COALESCE(available_quantity, 0) <> 0 THEN available_quantity ELSE COALESCE(quantity, 0) END';

const num = (value) => Number(value) || 0;

/** The orders that count as sales, for the database's query builder. */
export function saleOrders(database, organizationId) {
  return database('orders')
    .where({ organization_id: organizationId })
    .whereIn('status', SALE_STATUSES)
    .where((q) => q.whereNull('payment_status').orWhereNot('payment_status', 'refunded'));
}

/** Each variant of the organization with its units on hand (0 without stock records). */
function variantStock(database, organizationId) {
  const stock = database('inventory_items')
    .where({ organization_id: organizationId })
    .groupBy('variant_id')
    .select('variant_id', database.raw('SUM(COALESCE(quantity, 0)) AS units'));
  return database('product_variants as v')
    .leftJoin(stock.as('s'), 's.variant_id', 'v.id')
    .where('v.organization_id', organizationId)
    .select('v.id as id', 'v.product_id as product_id', database.raw('COALESCE(s.units, 0) AS units'));
}

/** The summed figures of the dashboard (the lists it shows are read by the caller). */
export async function dashboardFigures(database, organizationId) {
  const stock = variantStock(database, organizationId);
  const [products, variants, items, sales] = await Promise.all([
    database('products').where({ organization_id: organizationId }).count({ n: '*' }).first(),
    database
      .from(stock.as('k'))
      .select(
        database.raw('COUNT(*) AS variants'),
        database.raw('SUM(CASE WHEN units <= 0 THEN 1 ELSE 0 END) AS empty'),
      )
      .first(),
    database('inventory_items')
      .where({ organization_id: organizationId })
      .select(
        database.raw('SUM(COALESCE(quantity, 0)) AS units'),
        database.raw(`SUM(${AVAILABLE}) AS available`),
        database.raw('SUM(COALESCE(reserved_quantity, 0)) AS reserved'),
        database.raw('SUM(COALESCE(damaged_quantity, 0)) AS damaged'),
        database.raw(`SUM(CASE WHEN ${LOW_STOCK_RECORD_SQL} THEN 1 ELSE 0 END) AS low`),
      )
      .first(),
    saleOrders(database, organizationId).select(database.raw('COUNT(*) AS sales'), database.raw(`SUM(${REVENUE}) AS revenue`)).first(),
  ]);
  const revenue = num(sales?.revenue);
  const count = num(sales?.sales);
  return {
    totalProducts: num(products?.n),
    totalVariants: num(variants?.variants),
    totalStockCount: num(items?.units),
    totalAvailableStock: num(items?.available),
    totalReservedStock: num(items?.reserved),
    totalDamagedStock: num(items?.damaged),
    lowStockCount: num(items?.low),
    outOfStockCount: num(variants?.empty),
    totalOrdersCount: count,
    totalSalesRevenue: revenue,
    averageOrderValue: count > 0 ? Math.round(revenue / count) : 0,
  };
}

/**
 * The stock records the low-stock rule counts, lowest first, as the variant's id and product with the
 * record's units and warehouse: the list the dashboard shows beside the count.
 */
export async function lowStockIds(database, organizationId, limit) {
  const rows = await database('inventory_items as i')
    .join('product_variants as v', 'v.id', 'i.variant_id')
    .where('i.organization_id', organizationId)
    .where('v.organization_id', organizationId)
    .whereRaw(lowStockRecordSql('i'))
    .orderBy([{ column: 'i.quantity' }, { column: 'v.id' }, { column: 'i.id' }])
    .limit(limit)
    .select('v.id as id', 'v.product_id as product_id', 'i.quantity as units', 'i.warehouse_id as warehouse_id');
  return rows.map((row) => ({
    id: num(row.id),
    productId: row.product_id == null ? null : num(row.product_id),
    units: num(row.units),
    warehouseId: row.warehouse_id == null ? null : num(row.warehouse_id),
  }));
}

/** A positive whole number from a query parameter, else null. */
export function positiveInt(value) {
  const n = Number(value);
  return Number.isInteger(n) && n > 0 ? n : null;
}

/** The indexes the figures read through: each by organization, the dated ones by date within it. */
export const FIGURE_INDEXES = [
  ['pelmora_orders_by_date', 'orders', ['organization_id', 'date_created']],
  ['pelmora_order_items_by_order', 'order_items', ['order_id']],
  ['pelmora_order_items_by_variant', 'order_items', ['variant_id']],
  ['pelmora_variants_by_organization', 'product_variants', ['organization_id', 'product_id']],
  ['pelmora_products_by_organization', 'products', ['organization_id']],
  ['pelmora_stock_by_variant', 'inventory_items', ['organization_id', 'variant_id']],
  // A scanned code is looked for among the SKUs and the barcodes: each is found through its own index.
  ['pelmora_variants_by_sku', 'product_variants', ['sku']],
  ['pelmora_variants_by_barcode', 'product_variants', ['barcode']],
  ['pelmora_movements_by_date', 'inventory_movements', ['organization_id', 'created_at']],
];

/**
 * Makes the figures' indexes where missing (the same statement in SQLite and PostgreSQL), each on its own:
 * one that fails (its table not made yet, a database that refuses it) leaves the others made. Answers the
 * ones that failed with the database's reason, none when all are there; a later call tries them again.
 */
export async function ensureFigureIndexes(database) {
  const failed = [];
  for (const [name, table, columns] of FIGURE_INDEXES) {
    try {
      await database.raw(`CREATE INDEX IF NOT EXISTS ${name} ON ${table} (${columns.join(', ')})`);
    } catch (error) {
      failed.push({ name, table, reason: error instanceof Error ? error.message : String(error) });
    }
  }
  return failed;
}

/** The failed indexes in one line for the service's log (names and the database's reasons, nothing secret). */
export const figureIndexFailures = (failed) => `figure indexes not made, tried again with the next figure: ${failed.map((f) => `${f.name} on ${f.table} (${f.reason})`).join('; ')}`;

/** The tables the figures read: their statistics are kept in step with large writes. */
const FIGURE_TABLES = [...new Set(FIGURE_INDEXES.map(([, table]) => table)), 'inventory_items'];
/** Changed rows since the last analysis, over which a table is analysed before its figures are read. */
const STALE_ROWS = 1000;
const STALE_SHARE = 0.2;
let analysing = null;

/**
 * On PostgreSQL, analyses the figure tables that changed much since their last analysis (a shop imported
 * or restored in one go, or a large new shop the statistics have never seen) before a figure is read:
 * planned on such statistics, a figure can take minutes instead of milliseconds, and the automatic
 * analysis comes too late for the first opening. One check at a time for all requests of the process;
 * SQLite keeps no such statistics.
 */
export async function freshStatistics(database) {
  if (!isPostgresClient(database)) return;
  analysing ??= (async () => {
    const answer = await database.raw(
      `SELECT relname AS name FROM pg_stat_user_tables WHERE relname IN (${FIGURE_TABLES.map(() => '?').join(', ')}) AND n_mod_since_analyze > ? AND n_mod_since_analyze > CAST(? AS REAL) * GREATEST(n_live_tup, 1)`,
      [...FIGURE_TABLES, STALE_ROWS, STALE_SHARE],
    );
    const stale = answer.rows.map((r) => r.name).filter((name) => FIGURE_TABLES.includes(name));
    if (stale.length) await database.raw(`ANALYZE ${stale.join(', ')}`);
  })().finally(() => {
    analysing = null;
  });
  // A figure is still answered when the check fails: it only risks a slower plan.
  await analysing.catch(() => {});
}

const isPostgresClient = (database) => {
  const client = String(database.client?.config?.client ?? '');
  return client === 'pg' || client.includes('postgres');
};
