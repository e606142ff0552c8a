// The dashboard's stock cards, the stock flow and the dead-stock report of one organization, summed by
// the database (SQLite or PostgreSQL) by the rules the program's own engines follow: units on hand per
// variant from its stock records, sales by the sale rule, movements by their signed stock effect.
import { SALE_STATUSES } from './dashboard.mjs';
import { DAY_MS, LINE_REVENUE, ORDER_AMOUNT_FIELDS, isPostgres, localDaySql } from './sales-figures.mjs';

export const HEALTH_BANDS = { adequateAbove: 10, moderateAbove: 5 };
export const TOP_STOCK_PRODUCTS = 5;
export const DEAD_STOCK_ROWS = 500;
/** The creation day assumed for a variant that carries none. */
export const UNDATED_VARIANT_MS = Date.parse('2024-01-01T00:00:00Z');

const num = (value) => Number(value) || 0;
const textOrNull = (value) => (value === null || value === undefined || value === '' ? null : String(value));
const idOrNull = (value) => (value === null || value === undefined ? null : num(value));
const rowsOf = (answer) => (Array.isArray(answer) ? answer : (answer?.rows ?? []));
const ask = async (database, sql, values) => rowsOf(await database.raw(sql, values));

/** SQL for a stored timestamp as epoch milliseconds. */
export const epochMsSql = (database, column) => (isPostgres(database) ? `(EXTRACT(EPOCH FROM ${column}) * 1000)` : `CAST(${column} AS INTEGER)`);

/** Units on hand per variant of the organization (`variant`, `units`). */
const STOCK = `SELECT variant_id AS variant, SUM(COALESCE(quantity, 0)) AS units FROM inventory_items WHERE organization_id = :org GROUP BY variant_id`;
/** The organization's counted sales (the sale rule). */
const saleStatuses = (values) =>
  SALE_STATUSES.map((status, i) => {
    values[`status${i}`] = status;
    return `:status${i}`;
  }).join(', ');
const SALE_CONDITION = (values, alias = 'o') =>
  `${alias}.organization_id = :org AND ${alias}.status IN (${saleStatuses(values)}) AND (${alias}.payment_status IS NULL OR ${alias}.payment_status <> 'refunded')`;
const PIECES = `(CASE WHEN COALESCE(li.quantity, 0) > 0 THEN li.quantity ELSE 0 END)`;

/** The stock cards: units and products per category, stock and value per warehouse, health bands, top products. */
export async function stockPicture(database, organizationId) {
  const values = { org: organizationId };
  const variants = `SELECT v.id AS id, v.product_id AS product, COALESCE(s.units, 0) AS units FROM product_variants v LEFT JOIN (${STOCK}) s ON s.variant = v.id WHERE v.organization_id = :org`;
  const sold =
    `SELECT li.variant_id AS variant, SUM(${PIECES}) AS sold FROM orders o JOIN order_items li ON li.order_id = o.id ` +
    `WHERE ${SALE_CONDITION(values)} GROUP BY li.variant_id`;
  const [categories, perCategory, warehouses, perWarehouse, health, top] = await Promise.all([
    ask(database, `SELECT id, name FROM categories WHERE organization_id = :org ORDER BY id`, values),
    ask(
      database,
      `SELECT c.id AS category, SUM(k.units) AS units, COUNT(DISTINCT k.product) AS products FROM (${variants}) k ` +
        `LEFT JOIN products p ON p.id = k.product AND p.organization_id = :org LEFT JOIN categories c ON c.id = p.category_id AND c.organization_id = :org GROUP BY c.id`,
      values,
    ),
    ask(database, `SELECT id, name FROM warehouses WHERE organization_id = :org ORDER BY id`, values),
    ask(
      database,
      `SELECT w.id AS warehouse, SUM(COALESCE(i.quantity, 0)) AS units, COUNT(DISTINCT CASE WHEN i.quantity > 0 THEN i.variant_id END) AS variants, ` +
        `SUM(COALESCE(i.quantity, 0) * COALESCE(v.price, 0)) AS value FROM inventory_items i ` +
        `LEFT JOIN warehouses w ON w.id = i.warehouse_id AND w.organization_id = :org ` +
        `LEFT JOIN product_variants v ON v.id = i.variant_id AND v.organization_id = :org WHERE i.organization_id = :org GROUP BY w.id`,
      values,
    ),
    ask(
      database,
      `SELECT SUM(CASE WHEN units > ${HEALTH_BANDS.adequateAbove} THEN 1 ELSE 0 END) AS adequate, ` +
        `SUM(CASE WHEN units > ${HEALTH_BANDS.moderateAbove} AND units <= ${HEALTH_BANDS.adequateAbove} THEN 1 ELSE 0 END) AS moderate, ` +
        `SUM(CASE WHEN units > 0 AND units <= ${HEALTH_BANDS.moderateAbove} THEN 1 ELSE 0 END) AS low, SUM(CASE WHEN units <= 0 THEN 1 ELSE 0 END) AS out_of_stock FROM (${variants}) k`,
      values,
    ),
    // Products ranked by units sold, then stock, then id; a product without variants sells and holds nothing.
    ask(
      database,
      `SELECT p.id AS id, p.title AS title, p.main_image AS main_image, c.name AS category, COALESCE(t.units, 0) AS units, COALESCE(t.variants, 0) AS variants, ` +
        `COALESCE(t.sold, 0) AS sold, (SELECT v2.image FROM product_variants v2 WHERE v2.product_id = p.id AND v2.organization_id = :org AND v2.image IS NOT NULL AND v2.image <> '' ORDER BY v2.id LIMIT 1) AS image ` +
        `FROM products p LEFT JOIN (SELECT k.product AS product, SUM(k.units) AS units, COUNT(*) AS variants, SUM(COALESCE(q.sold, 0)) AS sold FROM (${variants}) k ` +
        `LEFT JOIN (${sold}) q ON q.variant = k.id GROUP BY k.product) t ON t.product = p.id LEFT JOIN categories c ON c.id = p.category_id AND c.organization_id = :org ` +
        `WHERE p.organization_id = :org ORDER BY COALESCE(t.sold, 0) DESC, COALESCE(t.units, 0) DESC, p.id LIMIT ${TOP_STOCK_PRODUCTS}`,
      values,
    ),
  ]);
  const inCategory = new Map(perCategory.map((r) => [idOrNull(r.category), r]));
  const categoryRows = categories.map((c) => {
    const entry = inCategory.get(num(c.id));
    return { id: num(c.id), name: textOrNull(c.name), units: num(entry?.units), productCount: num(entry?.products) };
  });
  const rest = inCategory.get(null);
  if (rest) categoryRows.push({ id: null, name: null, units: num(rest.units), productCount: num(rest.products) });
  const inWarehouse = new Map(perWarehouse.map((r) => [idOrNull(r.warehouse), r]));
  const warehouseRows = warehouses.map((w) => {
    const entry = inWarehouse.get(num(w.id));
    return { id: num(w.id), name: textOrNull(w.name), units: num(entry?.units), variantsCount: num(entry?.variants), value: num(entry?.value) };
  });
  const stray = inWarehouse.get(null);
  if (stray && num(stray.units) !== 0) warehouseRows.push({ id: null, name: null, units: num(stray.units), variantsCount: num(stray.variants), value: num(stray.value) });
  const [bands = {}] = health;
  return {
    categories: categoryRows,
    warehouses: warehouseRows,
    health: { adequate: num(bands.adequate), moderate: num(bands.moderate), low: num(bands.low), out_of_stock: num(bands.out_of_stock) },
    topProducts: top.map((p) => ({
      id: num(p.id),
      title: textOrNull(p.title),
      categoryName: textOrNull(p.category),
      totalStock: num(p.units),
      variantsCount: num(p.variants),
      soldCount: num(p.sold),
      image: textOrNull(p.main_image) ?? textOrNull(p.image),
    })),
  };
}

/** A movement's signed stock effect, as the stock rule tells it from the movement alone. */
const EFFECT =
  `CASE WHEN type IN ('purchase', 'return', 'transfer_in') THEN ABS(COALESCE(quantity, 0)) ` +
  `WHEN type IN ('sale', 'transfer_out', 'damage') THEN -ABS(COALESCE(quantity, 0)) ` +
  `WHEN type = 'adjustment' AND quantity < 0 THEN quantity ELSE 0 END`;

/** Units in and out per local day of the span (`query` as the sales figures read it), days without movements left out. */
export async function stockFlow(database, organizationId, query) {
  const values = { org: organizationId };
  const span = ['created_at IS NOT NULL'];
  if (query.start !== null) {
    values.start = isPostgres(database) ? new Date(query.start) : query.start;
    span.push('created_at >= :start');
  }
  if (query.end !== null) {
    values.end = isPostgres(database) ? new Date(query.end) : query.end;
    span.push('created_at < :end');
  }
  const day = localDaySql(database, 'created_at', query.zone, values);
  const rows = await ask(
    database,
    `SELECT day, SUM(CASE WHEN effect > 0 THEN effect ELSE 0 END) AS inflow, SUM(CASE WHEN effect < 0 THEN -effect ELSE 0 END) AS outflow ` +
      `FROM (SELECT ${day} AS day, ${EFFECT} AS effect FROM inventory_movements WHERE organization_id = :org AND ${span.join(' AND ')}) m ` +
      `WHERE effect <> 0 GROUP BY day ORDER BY day`,
    values,
  );
  return rows.map((r) => ({ date: new Date(num(r.day) * DAY_MS).toISOString().slice(0, 10), inflow: num(r.inflow), outflow: num(r.outflow) }));
}

/**
 * The variants in stock without a counted sale for `thresholdDays` up to `nowMs` (a never-sold one counts
 * from its creation), most capital first (unknown cost last): a page of rows and the totals of them all.
 */
export async function deadStock(database, organizationId, { thresholdDays, nowMs, limit }) {
  const values = { org: organizationId, cutoff: nowMs - Math.max(0, Math.trunc(thresholdDays)) * DAY_MS, undated: UNDATED_VARIANT_MS };
  // The stock records and the sale lines in one pass grouped by variant: a joined per-variant summary of
  // the sales may be made again for each variant under a plan made before the statistics catch up with a
  // large import.
  const perVariant =
    `SELECT x.variant AS variant, SUM(x.units) AS units, SUM(x.sold) AS sold, MAX(x.last) AS last FROM (` +
    `SELECT variant_id AS variant, COALESCE(quantity, 0) AS units, 0 AS sold, NULL AS last FROM inventory_items WHERE organization_id = :org UNION ALL ` +
    `SELECT li.variant_id, 0, ${PIECES}, ${epochMsSql(database, 'o.date_created')} FROM orders o JOIN order_items li ON li.order_id = o.id WHERE ${SALE_CONDITION(values)}) x ` +
    `GROUP BY x.variant`;
  const listed =
    `SELECT v.id AS id, v.sku AS sku, v.product_id AS product_id, v.color_id AS color_id, v.size_id AS size_id, v.color_name AS color_name, v.size_name AS size_name, ` +
    `v.product_title AS product_title, s.units AS units, COALESCE(v.cost, v.buy_price) AS unit_cost, COALESCE(s.sold, 0) AS sold, s.last AS last, ` +
    `COALESCE(s.last, ${epochMsSql(database, 'v.date_created')}, :undated) AS since ` +
    `FROM product_variants v JOIN (${perVariant}) s ON s.variant = v.id ` +
    `WHERE v.organization_id = :org AND s.units > 0`;
  const dead = `SELECT *, CASE WHEN unit_cost IS NULL THEN NULL ELSE unit_cost * units END AS capital FROM (${listed}) l WHERE since <= :cutoff`;
  const rowLimit = Math.min(DEAD_STOCK_ROWS, Math.max(1, Math.trunc(num(limit) || DEAD_STOCK_ROWS)));
  const [rows, totals] = await Promise.all([
    ask(
      database,
      `SELECT d.*, p.title AS title, co.name AS color, si.name AS size FROM (SELECT * FROM (${dead}) x ORDER BY CASE WHEN capital IS NULL THEN 1 ELSE 0 END, capital DESC, id LIMIT ${rowLimit}) d ` +
        `LEFT JOIN products p ON p.id = d.product_id AND p.organization_id = :org LEFT JOIN colors co ON co.id = d.color_id AND co.organization_id = :org ` +
        `LEFT JOIN sizes si ON si.id = d.size_id AND si.organization_id = :org ORDER BY CASE WHEN d.capital IS NULL THEN 1 ELSE 0 END, d.capital DESC, d.id`,
      values,
    ),
    ask(
      database,
      `SELECT COUNT(*) AS n, SUM(units) AS units, SUM(COALESCE(capital, 0)) AS capital, SUM(CASE WHEN capital IS NULL THEN 1 ELSE 0 END) AS unknown FROM (${dead}) x`,
      values,
    ),
  ]);
  const [t = {}] = totals;
  return {
    rows: rows.map((r) => ({
      variantId: num(r.id),
      sku: textOrNull(r.sku) ?? '',
      productTitle: textOrNull(r.title) ?? textOrNull(r.product_title),
      colorName: textOrNull(r.color) ?? textOrNull(r.color_name),
      sizeName: textOrNull(r.size) ?? textOrNull(r.size_name),
      stockQty: num(r.units),
      unitCost: r.unit_cost == null ? null : num(r.unit_cost),
      tiedCapital: r.capital == null ? null : num(r.capital),
      daysInactive: Math.floor((nowMs - num(r.since)) / DAY_MS),
      soldQty: num(r.sold),
      lastSaleDate: r.last == null ? null : new Date(num(r.last)).toISOString().slice(0, 10),
    })),
    count: num(t.n),
    totalDeadUnits: num(t.units),
    totalTiedCapital: num(t.capital),
    unknownCostCount: num(t.unknown),
  };
}

/** The dead-stock query from request parameters (`threshold` days, `now` in epoch ms, `rows`), or a reason it is refused. */
export function deadStockQuery(params) {
  const threshold = Number(params.threshold ?? 90);
  const now = params.now === undefined || params.now === '' ? Date.now() : Number(params.now);
  if (!Number.isFinite(threshold) || threshold < 0) return { refused: 'threshold is a number of days' };
  if (!Number.isSafeInteger(now)) return { refused: 'now is an instant in milliseconds' };
  return { thresholdDays: threshold, nowMs: now, limit: params.rows === undefined ? DEAD_STOCK_ROWS : Number(params.rows) };
}

export const TOP_SKUS = 10;
const ORDER_AMOUNT = `COALESCE(${ORDER_AMOUNT_FIELDS.map((field) => `NULLIF(o.${field}, 0)`).join(', ')}, 0)`;

/**
 * What the counted sales sold in apparel terms: per size, colour and variant, each line's revenue its
 * share (by value) of its sale's revenue. Sizes and colours come with `first`, the place of their first
 * sold line, by which the caller orders ties; variants are the best-selling few.
 */
export async function apparelFigures(database, organizationId) {
  const values = { org: organizationId };
  const value = LINE_REVENUE;
  const sold =
    `SELECT o.id AS order_id, li.variant_id AS variant, ${PIECES} AS qty, ${value} AS value, ${ORDER_AMOUNT} AS amount, ${ORDER_AMOUNT} - COALESCE(o.tax, 0) AS revenue, ` +
    `ROW_NUMBER() OVER (ORDER BY o.id, li.id) AS seq FROM orders o JOIN order_items li ON li.order_id = o.id WHERE ${SALE_CONDITION(values)}`;
  // Each sold variant's units and revenue summed first, then named once: sizes and colours are the
  // variants' own, so grouping the named variants gives the same sums as naming every line.
  const perVariant =
    `SELECT s.variant AS variant, SUM(s.qty) AS qty, SUM(CASE WHEN s.amount > 0 AND w.whole > 0 THEN s.value * s.revenue / w.whole ELSE s.value END) AS earned, MIN(s.seq) AS first ` +
    `FROM sold s JOIN (SELECT order_id, SUM(value) AS whole FROM sold GROUP BY order_id) w ON w.order_id = s.order_id GROUP BY s.variant`;
  const named =
    `SELECT k.variant AS variant, k.qty AS qty, k.earned AS earned, k.first AS first, v.sku AS sku, COALESCE(NULLIF(p.title, ''), NULLIF(v.product_title, '')) AS title, ` +
    `COALESCE(NULLIF(co.name, ''), NULLIF(v.color_name, '')) AS color, NULLIF(co.hex, '') AS hex, COALESCE(NULLIF(si.name, ''), NULLIF(v.size_name, '')) AS size FROM per k ` +
    `LEFT JOIN product_variants v ON v.id = k.variant AND v.organization_id = :org LEFT JOIN products p ON p.id = v.product_id AND p.organization_id = :org ` +
    `LEFT JOIN colors co ON co.id = v.color_id AND co.organization_id = :org LEFT JOIN sizes si ON si.id = v.size_id AND si.organization_id = :org`;
  // One statement, so the sales are read once for the three groupings; `kind` tells them apart.
  const grouped =
    `WITH sold AS MATERIALIZED (${sold}), per AS MATERIALIZED (${perVariant}), named AS MATERIALIZED (${named}) ` +
    `SELECT 'size' AS kind, size AS name, CAST(NULL AS TEXT) AS hex, SUM(qty) AS qty, SUM(earned) AS revenue, MIN(first) AS first, CAST(NULL AS INTEGER) AS variant, ` +
    `CAST(NULL AS TEXT) AS sku, CAST(NULL AS TEXT) AS title, CAST(NULL AS TEXT) AS color, CAST(NULL AS TEXT) AS size_name FROM named GROUP BY size ` +
    `UNION ALL SELECT 'color', color, MIN(hex), SUM(qty), SUM(earned), MIN(first), NULL, NULL, NULL, NULL, NULL FROM named GROUP BY color ` +
    `UNION ALL SELECT * FROM (SELECT 'sku' AS kind, NULL AS name, NULL AS hex, qty, earned, first, variant, sku, title, color, size FROM named WHERE variant IS NOT NULL ` +
    `ORDER BY qty DESC, variant LIMIT ${TOP_SKUS}) top`;
  const [groups, stocked] = await Promise.all([
    ask(database, grouped, values),
    // One pass over the stock records and the sale lines, grouped by variant: a per-variant look-up of
    // its sales would walk every order for each variant under a plan made before the statistics catch up
    // with a large import.
    ask(
      database,
      `SELECT COUNT(*) AS stocked, SUM(k.units) AS units, SUM(k.sold) AS sold FROM (SELECT x.variant AS variant, SUM(x.units) AS units, MAX(x.sold) AS sold FROM (` +
        `SELECT variant_id AS variant, COALESCE(quantity, 0) AS units, 0 AS sold FROM inventory_items WHERE organization_id = :org UNION ALL ` +
        `SELECT li.variant_id, 0, 1 FROM order_items li JOIN orders o ON o.id = li.order_id WHERE ${SALE_CONDITION(values)}) x GROUP BY x.variant) k ` +
        `JOIN product_variants v ON v.id = k.variant WHERE v.organization_id = :org AND k.units > 0`,
      values,
    ),
  ]);
  const [stock = {}] = stocked;
  const row = (r) => ({ name: textOrNull(r.name), hex: textOrNull(r.hex), qty: num(r.qty), revenue: num(r.revenue), first: num(r.first) });
  const of = (kind) => groups.filter((r) => r.kind === kind);
  const byFirst = (a, b) => a.first - b.first;
  const skus = of('sku').sort((a, b) => num(b.qty) - num(a.qty) || num(a.variant) - num(b.variant));
  return {
    sizes: of('size').map((r) => ({ ...row(r), hex: null })).sort(byFirst),
    colors: of('color').map(row).sort(byFirst),
    skus: skus.map((r) => ({
      variantId: num(r.variant),
      sku: textOrNull(r.sku) ?? `VAR-${num(r.variant)}`,
      title: textOrNull(r.title),
      color: textOrNull(r.color),
      size: textOrNull(r.size_name),
      qty: num(r.qty),
      revenue: num(r.revenue),
    })),
    stockedVariants: num(stock.stocked),
    soldVariants: num(stock.sold),
    unitsOnHand: num(stock.units),
  };
}
