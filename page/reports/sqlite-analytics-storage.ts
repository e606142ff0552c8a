// The stock charts, apparel analytics and dead stock in the desktop program, summed by SQLite itself.
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { STOCK_BY_VARIANT } from '../store/sqlite-stock-totals';
import { ORDER_FIGURES, VARIANT_SALES, saleOf, spreadOf } from '../sales/sqlite-sale-figures';
import { columnOf, figuresIndex, jsonField as j } from '../store/sqlite-schema';
import type { CollectionName } from '../store/collections';
import { linePiecesSql } from '../accounting/sqlite-figures';
import { localDaySql, periodsForDays, storedDayBranches } from './local-day-sql';
import { organizationOf, type SalesSeriesQuery } from './report-records';
import {
  DEAD_STOCK_ROWS,
  DAY_MS,
  HEALTH_BANDS,
  TOP_PRODUCTS,
  TOP_SKUS,
  UNDATED_VARIANT_DAY,
  rankApparelRows,
  sellThroughOf,
  type AnalyticsOperations,
  type ApparelFigures,
  type ApparelRow,
  type DeadStockQuery,
  type DeadStockReport,
  type StockFlowDay,
  type StockPicture,
} from './analytics-records';

const num = (value: unknown) => Number(value) || 0;
const textOrNull = (value: unknown) => (value === null || value === undefined || value === '' ? null : String(value));
// The fields the figures read, by their columns (see `columnOf`), so the figures read an index: the
// collection of each table alias of the queries below.
const ALIASES: Record<string, CollectionName> = { li: 'order_items', o: 'orders', v: 'product_variants', p: 'products', i: 'inventory_items' };
const f = (field: string, table?: string, collection?: CollectionName) => {
  const of = collection ?? (table ? ALIASES[table] : undefined);
  return of ? columnOf(of, field, table) : j(field, table);
};
const real = (field: string, table?: string, collection?: CollectionName) => `CAST(${f(field, table, collection)} AS REAL)`;
/** Rows of a list of records by id, the row of what the list does not name last. */
const inIdOrder = (query: string) => `SELECT * FROM (${query}) ORDER BY id IS NULL, id`;
const ref = (field: string, table?: string, collection?: CollectionName) => `CAST(${f(field, table, collection)} AS INTEGER)`;

/** Placeholders bound by number, counted from the organization's $1. */
class Values {
  readonly list: unknown[];
  constructor(organizationId: unknown) {
    this.list = [organizationOf(organizationId) ?? 0];
  }
  add = (value: unknown): string => `$${this.list.push(value)}`;
}

const PIECES = linePiecesSql('li');
/** The line rule on those pieces: pieces × unit price less the per-unit discount, never below 0. */
const LINE_TOTAL =
  `(${PIECES} * MAX(COALESCE(${real('unit_price', 'li')}, 0), 0) - ` +
  `MIN(${PIECES} * MAX(COALESCE(${real('unit_price', 'li')}, 0), 0), ${PIECES} * MAX(COALESCE(${real('discount', 'li')}, 0), 0)))`;
/** The variant a line names: `variant_id`, else `product_variant_id` (cast once, so joins on it can be indexed). */
const LINE_VARIANT = `CAST(COALESCE(${f('variant_id', 'li')}, ${f('product_variant_id', 'li')}) AS INTEGER)`;

/** Each variant's sold pieces as kept per variant, as `variant` and `sold`. */
const SOLD_BY_VARIANT = `SELECT variant, TOTAL(qty) AS sold FROM ${VARIANT_SALES} WHERE organization_id = $1 GROUP BY variant`;

// Dead stock sums the records itself: joined to its other lists, the totals table makes the system's SQLite
// scan a list once per variant.
const GROUPED_STOCK =
  `SELECT ${ref('variant_id', undefined, 'inventory_items')} AS variant, TOTAL(${real('quantity', undefined, 'inventory_items')}) AS units ` +
  `FROM inventory_items ${figuresIndex('inventory_items')} WHERE organization_id = $1 GROUP BY variant`;

export class SqliteAnalyticsStorage implements AnalyticsOperations {
  constructor(private readonly sqlite: SqliteCollectionStore) {}

  async getStockFlowSeries(query: SalesSeriesQuery): Promise<StockFlowDay[]> {
    const values = new Values(query.organizationId);
    const m = (field: string) => f(field, undefined, 'inventory_movements');
    const created = `COALESCE(NULLIF(${m('created_at')}, ''), NULLIF(${m('date_created')}, ''))`;
    const day = localDaySql(created, periodsForDays(query.from, query.to), values.add);
    const q = `COALESCE(${real('quantity', undefined, 'inventory_movements')}, 0)`;
    const effect =
      `CASE WHEN ${m('type')} IN ('purchase', 'return', 'transfer_in') THEN ABS(${q}) ` +
      `WHEN ${m('type')} IN ('sale', 'transfer_out', 'damage') THEN -ABS(${q}) WHEN ${m('type')} = 'adjustment' AND ${q} < 0 THEN ${q} ELSE 0 END`;
    const bounds = ['day IS NOT NULL', query.from ? `day >= ${values.add(query.from)}` : '', query.to ? `day <= ${values.add(query.to)}` : ''].filter(Boolean);
    // A span reads only the movements whose stored date can fall in it, as a range of the index; those without
    // a usable `created_at` (dated by `date_created`) are read in a branch of their own and always let through.
    const span = storedDayBranches(m('created_at'), query.from, query.to, values.add);
    const moved = (condition: string) => `SELECT ${day} AS day, ${effect} AS effect FROM inventory_movements ${figuresIndex('inventory_movements')} WHERE organization_id = $1${condition ? ` AND ${condition}` : ''}`;
    const text =
      `SELECT day, TOTAL(MAX(effect, 0)) AS inflow, TOTAL(MAX(-effect, 0)) AS outflow FROM ` +
      `(${span ? `${moved(span.dated)} UNION ALL ${moved(span.undated)}` : moved('')}) ` +
      `WHERE ${bounds.join(' AND ')} GROUP BY day HAVING inflow > 0 OR outflow > 0 ORDER BY day`;
    const rows = await this.sqlite.selectRows(text, values.list, ['day', 'inflow', 'outflow'], true);
    return rows.map((r) => ({ date: String(r.day), inflow: num(r.inflow), outflow: num(r.outflow) }));
  }

  async getStockPicture(organizationId: unknown): Promise<StockPicture> {
    const values = new Values(organizationId);
    const variantStock =
      `SELECT v.id AS id, ${ref('product_id', 'v')} AS product, COALESCE(s.units, 0) AS units FROM product_variants v ${figuresIndex('product_variants')} ` +
      `LEFT JOIN (${STOCK_BY_VARIANT}) s ON s.variant = v.id WHERE v.organization_id = $1`;
    // Joined by primary keys from each variant to its product and category, then summed per category.
    // Summed per product first off the indexes, so only each product's record is read for its category.
    const sums =
      `WITH per AS (SELECT ${ref('product_id', 'v')} AS product, TOTAL(COALESCE(s.units, 0)) AS units FROM product_variants v ${figuresIndex('product_variants')} ` +
      `LEFT JOIN (${STOCK_BY_VARIANT}) s ON s.variant = v.id WHERE v.organization_id = $1 GROUP BY product) ` +
      `SELECT c.id AS category, TOTAL(per.units) AS units, COUNT(DISTINCT per.product) AS products FROM per ` +
      `LEFT JOIN products p ON p.id = per.product AND p.organization_id = $1 ` +
      `LEFT JOIN categories c ON c.id = ${ref('category_id', 'p')} AND c.organization_id = $1 GROUP BY c.id`;
    const categories =
      `WITH sums AS (${sums}) SELECT c.id AS id, ${j('name', 'c')} AS name, COALESCE(sums.units, 0) AS units, COALESCE(sums.products, 0) AS products FROM categories c ` +
      `LEFT JOIN sums ON sums.category = c.id WHERE c.organization_id = $1 ` +
      `UNION ALL SELECT NULL, NULL, units, products FROM sums WHERE category IS NULL`;
    const health =
      `SELECT TOTAL(units > ${HEALTH_BANDS.adequateAbove}) AS adequate, TOTAL(units > ${HEALTH_BANDS.moderateAbove} AND units <= ${HEALTH_BANDS.adequateAbove}) AS moderate, ` +
      `TOTAL(units > 0 AND units <= ${HEALTH_BANDS.moderateAbove}) AS low, TOTAL(units <= 0) AS empty FROM (${variantStock})`;
    const byWarehouse =
      `SELECT CAST(${f('warehouse_id', 'i')} AS INTEGER) AS warehouse, TOTAL(CAST(${f('quantity', 'i')} AS REAL)) AS units, ` +
      `COUNT(DISTINCT CASE WHEN CAST(${f('quantity', 'i')} AS REAL) > 0 THEN CAST(${f('variant_id', 'i')} AS INTEGER) END) AS variants, ` +
      `TOTAL(CAST(${f('quantity', 'i')} AS REAL) * COALESCE(${real('price', 'v')}, 0)) AS value FROM inventory_items i ${figuresIndex('inventory_items')} ` +
      `LEFT JOIN product_variants v ${figuresIndex('product_variants', 'by_id')} ON v.id = CAST(${f('variant_id', 'i')} AS INTEGER) WHERE i.organization_id = $1 GROUP BY warehouse`;
    const warehouses =
      `WITH w AS (${byWarehouse}) SELECT h.id AS id, ${j('name', 'h')} AS name, COALESCE(w.units, 0) AS units, COALESCE(w.variants, 0) AS variants, COALESCE(w.value, 0) AS value ` +
      `FROM warehouses h LEFT JOIN w ON w.warehouse = h.id WHERE h.organization_id = $1 ` +
      `UNION ALL SELECT NULL, NULL, TOTAL(units), TOTAL(variants), TOTAL(value) FROM w WHERE warehouse IS NULL OR warehouse NOT IN (SELECT id FROM warehouses WHERE organization_id = $1) HAVING TOTAL(units) <> 0`;
    const topValues = new Values(organizationId);
    const sold = SOLD_BY_VARIANT;
    const top =
      `WITH vs AS (${variantStock}), sold AS MATERIALIZED (${sold}), ` +
      `per AS (SELECT vs.product AS product, TOTAL(vs.units) AS units, COUNT(*) AS variants, TOTAL(COALESCE(sold.sold, 0)) AS sold ` +
      `FROM vs LEFT JOIN sold ON sold.variant = vs.id GROUP BY vs.product), ` +
      `ranked AS MATERIALIZED (SELECT p.id AS id, COALESCE(per.units, 0) AS units, COALESCE(per.variants, 0) AS variants, COALESCE(per.sold, 0) AS sold ` +
      `FROM products p ${figuresIndex('products')} LEFT JOIN per ON per.product = p.id WHERE p.organization_id = $1 ORDER BY sold DESC, units DESC, p.id LIMIT ${TOP_PRODUCTS}), ` +
      // A product's first variant image in id order; only the variants of the products shown are read.
      `images AS (SELECT vs.product AS product, MIN(CASE WHEN COALESCE(${f('image', 'v')}, '') <> '' THEN printf('%020d', v.id) || ${f('image', 'v')} END) AS image ` +
      `FROM vs JOIN product_variants v ON v.id = vs.id WHERE vs.product IN (SELECT id FROM ranked) GROUP BY vs.product) ` +
      `SELECT r.id AS id, ${f('title', 'p')} AS title, ${j('name', 'c')} AS category, r.units AS units, r.variants AS variants, r.sold AS sold, ` +
      `COALESCE(NULLIF(${f('main_image', 'p')}, ''), substr(images.image, 21)) AS image FROM ranked r JOIN products p ON p.id = r.id ` +
      `LEFT JOIN images ON images.product = r.id LEFT JOIN categories c ON c.id = ${ref('category_id', 'p')} AND c.organization_id = $1 ` +
      `ORDER BY r.sold DESC, r.units DESC, r.id`;
    const [categoryRows, [healthRow = {}], warehouseRows, topRows] = await Promise.all([
      this.sqlite.selectRows(inIdOrder(categories), values.list, ['id', 'name', 'units', 'products'], true),
      this.sqlite.selectRows(health, values.list, ['adequate', 'moderate', 'low', 'empty'], true),
      this.sqlite.selectRows(inIdOrder(warehouses), values.list, ['id', 'name', 'units', 'variants', 'value'], true),
      this.sqlite.selectRows(top, topValues.list, ['id', 'title', 'category', 'units', 'variants', 'sold', 'image'], true),
    ]);
    return {
      categories: categoryRows.map((r) => ({ id: r.id == null ? null : num(r.id), name: textOrNull(r.name), units: num(r.units), productCount: num(r.products) })),
      health: { adequate: num(healthRow.adequate), moderate: num(healthRow.moderate), low: num(healthRow.low), out_of_stock: num(healthRow.empty) },
      warehouses: warehouseRows.map((r) => ({ id: r.id == null ? null : num(r.id), name: textOrNull(r.name), units: num(r.units), variantsCount: num(r.variants), value: num(r.value) })),
      topProducts: topRows.map((r) => ({
        id: num(r.id),
        title: textOrNull(r.title),
        categoryName: textOrNull(r.category),
        totalStock: num(r.units),
        variantsCount: num(r.variants),
        soldCount: num(r.sold),
        image: textOrNull(r.image),
      })),
    };
  }

  async getApparelFigures(organizationId: unknown): Promise<ApparelFigures> {
    const values = new Values(organizationId);
    // A line's own field, read from its record only when the variant does not name it.
    const lineField = (path: string, as: 'json_extract' | 'json_type' = 'json_extract') => `(SELECT ${as}(x.data, '$.${path}') FROM order_items x WHERE x.id = li.line)`;
    // Each line with the names the catalog gives its colour and size: the record of the variant's
    // reference (else the line's), else the variant's display name, else the line's own text. The
    // variants' own names are read once per variant sold; a line's record only where they name nothing.
    const reference = (kind: 'color' | 'size') => `(CASE WHEN li.vn_id IS NOT NULL THEN li.vn_${kind}_id ELSE CAST(${lineField(`${kind}_id`)} AS INTEGER) END)`;
    const named = (kind: 'color' | 'size', table: 'colors' | 'sizes') => {
      // A found variant's record was looked up with its names; a line without one looks its own up.
      const record = (field: string) =>
        `(CASE WHEN li.vn_id IS NOT NULL THEN li.vn_${kind}_${field === 'name' ? 'name_record' : 'hex'} ELSE (SELECT x.${field} FROM ${table}_named x WHERE x.id = CAST(${lineField(`${kind}_id`)} AS INTEGER)) END)`;
      const lineText = `CASE WHEN ${lineField(kind, 'json_type')} = 'text' THEN ${lineField(kind)} END`;
      const lineRecordName = `CASE WHEN ${reference(kind)} IS NULL AND ${lineField(kind, 'json_type')} = 'object' THEN ${lineField(`${kind}.name`)} END`;
      return {
        name: `COALESCE(${record('name')}, NULLIF(${lineRecordName}, ''), li.vn_${kind}_name, NULLIF(${lineText}, ''))`,
        hex: record('hex'),
      };
    };
    const color = named('color', 'colors');
    const size = named('size', 'sizes');
    const catalogNames = (table: 'colors' | 'sizes') =>
      `${table}_named AS MATERIALIZED (SELECT id, NULLIF(${j('name')}, '') AS name, COALESCE(NULLIF(${j('hex_code')}, ''), NULLIF(${j('hex')}, '')) AS hex FROM ${table})`;
    const variantFields = ['id', 'color_id', 'size_id', 'color_name', 'size_name', 'sku', 'title', 'color_name_record', 'color_hex', 'size_name_record', 'size_hex'];
    const recordOf = (kind: 'color' | 'size', field: string) => `(SELECT x.${field} FROM ${kind === 'color' ? 'colors' : 'sizes'}_named x WHERE x.id = ${ref(`${kind}_id`, 'v')})`;
    const variantNames =
      `variant_names AS MATERIALIZED (SELECT v.id AS id, g.qty AS qty, g.revenue AS revenue, g.first AS first, ${ref('color_id', 'v')} AS color_id, ${ref('size_id', 'v')} AS size_id, NULLIF(${j('color_name', 'v')}, '') AS color_name, ` +
      `${recordOf('color', 'name')} AS color_name_record, ${recordOf('color', 'hex')} AS color_hex, ${recordOf('size', 'name')} AS size_name_record, ${recordOf('size', 'hex')} AS size_hex, ` +
      `NULLIF(${j('size_name', 'v')}, '') AS size_name, NULLIF(${j('sku', 'v')}, '') AS sku, COALESCE(NULLIF(${j('title', 'p')}, ''), NULLIF(${j('product_title', 'v')}, '')) AS title ` +
      // Driven from the variants sold: the system's SQLite joins two kept lists without an index row by row.
      `FROM sold g CROSS JOIN product_variants v ON v.id = g.variant LEFT JOIN products p ON p.id = ${ref('product_id', 'v')})`;
    // A variant whose own records name its colour, size, SKU and title names every line of it alike: its
    // lines are summed per variant first and named once. The lines of any other variant (or of none) take
    // the names their own fields give, line by line.
    const nameOfKind = (kind: 'color' | 'size') => `(${kind}_name_record IS NOT NULL OR (${kind}_id IS NOT NULL AND ${kind}_name IS NOT NULL))`;
    const selfNamed =
      `self_named AS MATERIALIZED (SELECT id AS variant, COALESCE(color_name_record, color_name) AS color, color_hex AS hex, COALESCE(size_name_record, size_name) AS size, sku, title, qty, revenue, first ` +
      `FROM variant_names WHERE ${nameOfKind('color')} AND ${nameOfKind('size')} AND sku IS NOT NULL AND title IS NOT NULL)`;
    // Each variant's pieces and share of its orders' revenue as kept per variant (a variant naming none
    // comes from its lines).
    const sold =
      `sold AS MATERIALIZED (SELECT variant, TOTAL(qty) AS qty, TOTAL(spread) AS revenue, MIN(first) AS first FROM ${VARIANT_SALES} ` +
      `WHERE organization_id = $1 AND variant IS NOT NULL GROUP BY variant)`;
    // The lines of every other variant and of none, found through the lines' variant index, each with its
    // share of its order's revenue (as kept per order) by its value.
    const restLines = (from: string, condition: string) =>
      `SELECT s.id AS order_id, li.id AS line, ${LINE_VARIANT} AS variant, ${PIECES} AS qty, ${spreadOf('s', LINE_TOTAL)} AS revenue ` +
      `FROM ${from} CROSS JOIN ${ORDER_FIGURES} s ON s.id = CAST(${f('order_id', 'li')} AS INTEGER) AND ${f('order_id', 'li')} IN (s.id, CAST(s.id AS TEXT)) ` +
      `WHERE ${condition}s.organization_id = $1 AND ${saleOf('s.status', 's.payment')}`;
    const rest =
      `rest AS MATERIALIZED (${restLines(`(SELECT variant FROM sold WHERE variant NOT IN (SELECT variant FROM self_named)) k CROSS JOIN order_items li ON ${LINE_VARIANT} = k.variant`, '')} ` +
      `UNION ALL ${restLines('order_items li', `${LINE_VARIANT} IS NULL AND `)})`;
    // The variants' names brought to their lines by one sort on the variant, not a lookup per line.
    const namedLines =
      `SELECT * FROM (SELECT order_id, line, variant, qty, revenue, ${variantFields.map((v) => `MAX(vn_${v}) OVER (PARTITION BY variant) AS vn_${v}`).join(', ')} FROM (` +
      `SELECT order_id, line, variant, qty, revenue, ${variantFields.map((v) => `NULL AS vn_${v}`).join(', ')} FROM rest UNION ALL ` +
      `SELECT NULL, NULL, id, NULL, NULL, ${variantFields.join(', ')} FROM variant_names WHERE id IN (SELECT variant FROM rest))) WHERE line IS NOT NULL`;
    const lines =
      `WITH ${sold}, ${catalogNames('colors')}, ${catalogNames('sizes')}, ${variantNames}, ${selfNamed}, ${rest}, ` +
      `lines AS MATERIALIZED (SELECT li.order_id AS order_id, li.line AS line, li.variant AS variant, li.vn_id AS found, li.qty AS qty, li.revenue AS revenue, ` +
      `${color.name} AS color, ${color.hex} AS hex, ${size.name} AS size, COALESCE(li.vn_sku, NULLIF(${lineField('sku')}, '')) AS sku, ` +
      `COALESCE(li.vn_title, NULLIF(${lineField('product_title')}, '')) AS title FROM (${namedLines}) li), ` +
      // Every sale as a row to group: a named variant's lines as one, any other line as itself.
      `grouped AS (SELECT color, hex, size, qty, revenue, first FROM self_named UNION ALL SELECT color, hex, size, qty, revenue, order_id * 1e9 + line FROM lines)`;
    // The sale lines are read once (a CTE used more than once is kept) and summed by colour, size and variant.
    const text =
      `${lines}, firsts AS (SELECT variant, color, size, title, sku, ROW_NUMBER() OVER (PARTITION BY variant ORDER BY order_id, line) AS n FROM lines WHERE variant IS NOT NULL) ` +
      `SELECT 'color' AS kind, color AS name, MAX(hex) AS hex, NULL AS variant, NULL AS sku, NULL AS title, NULL AS color, NULL AS size, TOTAL(qty) AS qty, TOTAL(revenue) AS revenue, MIN(first) AS first FROM grouped GROUP BY color ` +
      `UNION ALL SELECT 'size', size, NULL, NULL, NULL, NULL, NULL, NULL, TOTAL(qty), TOTAL(revenue), MIN(first) FROM grouped GROUP BY size ` +
      `UNION ALL SELECT * FROM (SELECT 'sku', NULL, NULL, variant, sku, title, color, size, qty, revenue, 0 FROM (` +
      `SELECT variant, sku, title, color, size, qty, revenue FROM self_named UNION ALL ` +
      `SELECT l.variant, f.sku, f.title, f.color, f.size, TOTAL(l.qty) AS qty, TOTAL(l.revenue) FROM lines l JOIN firsts f ON f.variant = l.variant AND f.n = 1 WHERE l.variant IS NOT NULL GROUP BY l.variant) ` +
      `ORDER BY qty DESC, variant LIMIT ${TOP_SKUS})`;
    const stockValues = new Values(organizationId);
    const turnover =
      `WITH s AS (${STOCK_BY_VARIANT}) SELECT TOTAL(MAX(s.units, 0)) AS onhand, COUNT(*) AS stocked, ` +
      `TOTAL(EXISTS (SELECT 1 FROM ${VARIANT_SALES} w WHERE w.organization_id = $1 AND w.variant = s.variant)) AS sold ` +
      `FROM s JOIN product_variants v ON v.id = s.variant AND v.organization_id = $1 WHERE s.units > 0`;
    const [grouped, [stock = {}]] = await Promise.all([
      this.sqlite.selectRows(text, values.list, ['kind', 'name', 'hex', 'variant', 'sku', 'title', 'color', 'size', 'qty', 'revenue', 'first'], true),
      this.sqlite.selectRows(turnover, stockValues.list, ['onhand', 'stocked', 'sold'], true),
    ]);
    const ofKind = (kind: string) => grouped.filter((r) => r.kind === kind);
    const inSaleOrder = (kind: string) => ofKind(kind).sort((a, b) => num(a.first) - num(b.first));
    const colorRows = inSaleOrder('color');
    const sizeRows = inSaleOrder('size');
    const skuRows = ofKind('sku').sort((a, b) => num(b.qty) - num(a.qty) || num(a.variant) - num(b.variant));
    const rows = (list: ReadonlyArray<Record<string, unknown>>): ApparelRow[] =>
      rankApparelRows(list.map((r) => ({ name: textOrNull(r.name), hex: textOrNull(r.hex), qty: num(r.qty), revenue: num(r.revenue) })));
    const sizes = rows(sizeRows);
    const totalSoldQty = sizes.reduce((s, r) => s + r.qty, 0);
    return {
      totalSoldQty,
      totalSalesRev: sizes.reduce((s, r) => s + r.revenue, 0),
      sizes,
      colors: rows(colorRows),
      skus: skuRows.map((r) => ({
        variantId: num(r.variant),
        sku: textOrNull(r.sku) ?? `VAR-${num(r.variant)}`,
        title: textOrNull(r.title),
        color: textOrNull(r.color),
        size: textOrNull(r.size),
        qty: num(r.qty),
        revenue: num(r.revenue),
      })),
      stockedVariants: num(stock.stocked),
      soldVariants: num(stock.sold),
      sellThrough: sellThroughOf(totalSoldQty, num(stock.onhand)),
    };
  }

  async getDeadStock(query: DeadStockQuery): Promise<DeadStockReport> {
    const values = new Values(query.organizationId);
    const nowMs = query.now ? Date.parse(query.now) : Date.now();
    const now = values.add(nowMs / DAY_MS + 2440587.5);
    const threshold = values.add(Math.max(0, Math.trunc(query.thresholdDays)));
    const limit = values.add(Math.max(1, Math.trunc(query.limit ?? DEAD_STOCK_ROWS)));
    // Only counted sales reset a variant's days (their pieces and last day as kept per variant); a never-sold
    // one counts from its creation. The stock and the costs come off the figures indexes; records are read
    // only for a never-sold variant's creation day and for the names of the rows shown.
    const sold = `sold AS MATERIALIZED (SELECT variant, TOTAL(qty) AS qty, MAX(last) AS last, MAX(last_text) AS last_text FROM ${VARIANT_SALES} WHERE organization_id = $1 GROUP BY variant)`;
    const costs =
      `costs AS MATERIALIZED (SELECT id, CAST(COALESCE(NULLIF(${f('cost', undefined, 'product_variants')}, ''), NULLIF(${f('buy_price', undefined, 'product_variants')}, '')) AS REAL) AS cost ` +
      `FROM product_variants ${figuresIndex('product_variants')} WHERE organization_id = $1)`;
    const created = (id: string) =>
      `(SELECT julianday(COALESCE(NULLIF(${j('date_created', 'x')}, ''), NULLIF(${j('created_at', 'x')}, ''), '${UNDATED_VARIANT_DAY}')) FROM product_variants x WHERE x.id = ${id})`;
    const name = (table: string, field: string, display: string) =>
      `COALESCE(NULLIF((SELECT ${j('name', 'x')} FROM ${table} x WHERE x.id = ${ref(field, 'v')}), ''), NULLIF(${j(display, 'v')}, ''))`;
    const listed =
      `listed AS MATERIALIZED (SELECT c.id AS id, st.units AS units, c.cost AS cost, ` +
      `CAST(floor(${now} - COALESCE(sold.last, ${created('c.id')})) AS INTEGER) AS days, COALESCE(sold.qty, 0) AS qty, substr(sold.last_text, 1, 10) AS last ` +
      `FROM stock st JOIN costs c ON c.id = st.variant LEFT JOIN sold ON sold.variant = c.id WHERE st.units > 0)`;
    const text =
      `WITH stock AS MATERIALIZED (${GROUPED_STOCK}), ${sold}, ${costs}, ${listed} ` +
      `SELECT d.*, ${f('sku', 'v')} AS sku, COALESCE(NULLIF(${f('title', 'p')}, ''), NULLIF(${f('product_title', 'v')}, '')) AS title, ` +
      `${name('colors', 'color_id', 'color_name')} AS color, ${name('sizes', 'size_id', 'size_name')} AS size ` +
      `FROM (SELECT id, units, cost, days, qty, last, COUNT(*) OVER () AS n, TOTAL(units) OVER () AS dead_units, ` +
      `TOTAL(units * cost) OVER () AS capital, TOTAL(cost IS NULL) OVER () AS unknown FROM listed WHERE days >= ${threshold} ` +
      `ORDER BY cost IS NULL, units * cost DESC, id LIMIT ${limit}) d JOIN product_variants v ON v.id = d.id LEFT JOIN products p ON p.id = ${ref('product_id', 'v')} ` +
      `ORDER BY d.cost IS NULL, d.units * d.cost DESC, d.id`;
    const rows = await this.sqlite.selectRows(text, values.list, ['id', 'sku', 'title', 'color', 'size', 'units', 'cost', 'days', 'qty', 'last', 'n', 'dead_units', 'capital', 'unknown'], true);
    const first = rows[0] ?? {};
    return {
      rows: rows.map((r) => {
        const cost = r.cost == null ? null : num(r.cost);
        return {
          variantId: num(r.id),
          sku: textOrNull(r.sku) ?? '',
          productTitle: textOrNull(r.title),
          colorName: textOrNull(r.color),
          sizeName: textOrNull(r.size),
          stockQty: num(r.units),
          unitCost: cost,
          tiedCapital: cost === null ? null : cost * num(r.units),
          daysInactive: num(r.days),
          soldQty: num(r.qty),
          lastSaleDate: textOrNull(r.last),
        };
      }),
      count: num(first.n),
      totalDeadUnits: num(first.dead_units),
      totalTiedCapital: num(first.capital),
      unknownCostCount: num(first.unknown),
    };
  }
}
