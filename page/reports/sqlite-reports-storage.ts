// The dashboard's and reports' figures in the desktop program, summed by SQLite itself.
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { STOCK_BY_VARIANT } from '../store/sqlite-stock-totals';
import { ORDER_FIGURES, VARIANT_SALES, saleOf } from '../sales/sqlite-sale-figures';
import { columnOf, figuresIndex, jsonField as j } from '../store/sqlite-schema';
import { linePiecesSql, lineUnitCostSql } from '../accounting/sqlite-figures';
import { normalizeId, type StoredRecord } from '../store/records';
import type { DashboardSummary } from '../store/adapter/summaries';
import { localDayText } from '../accounting/report-period';
import { DEFAULT_REORDER_POINT, DEFAULT_SAFETY_STOCK } from '../inventory/inventory-records';
import { localDaySql, periodsForDays, storedDaySpan } from './local-day-sql';
import {
  RECENT_COUNT,
  dashboardFigures,
  organizationOf,
  type DashboardCounts,
  type LowStockQuery,
  type ReportsOperations,
  type SalesDay,
  type SaleRow,
  type SalesReport,
  type SalesReportQuery,
  type SalesSeriesQuery,
  type SoldGroup,
  TOP_PRODUCTS,
  bucketsOf,
} from './report-records';
import { latinDigits } from '../i18n/numberEntry';

const num = (value: unknown) => Number(value) || 0;
// The fields the figures read, by their columns (see `columnOf`), so the figures read an index.
const inv = (field: string) => columnOf('inventory_items', field);

/** Placeholders bound by name, counted from the organization's $1. */
class Values {
  readonly list: unknown[];
  constructor(organizationId: number) {
    this.list = [organizationId];
  }
  add = (value: unknown): string => `$${this.list.push(value)}`;
}

/** The low-stock rule of a stock record (in stock, at or below its reorder point or safety stock), as `isLowStock`. */
const LOW_RECORD = (() => {
  const q = `COALESCE(CAST(${inv('quantity')} AS REAL), 0)`;
  const limit = (field: string, fallback: number) => `COALESCE(NULLIF(CAST(${inv(field)} AS REAL), 0), ${fallback})`;
  return `(${q} > 0 AND (${q} <= ${limit('reorder_point', DEFAULT_REORDER_POINT)} OR ${q} <= ${limit('safety_stock', DEFAULT_SAFETY_STOCK)}))`;
})();

/**
 * The organization's variants as `v`, with the columns a line's cost reads, off the figures index: a line
 * looks its variant up here instead of reading the variant's record.
 */
const VARIANT_COSTS =
  `v AS MATERIALIZED (SELECT id, ${columnOf('product_variants', 'product_id')} AS product_id, ${columnOf('product_variants', 'cost')} AS f_cost, ` +
  `${columnOf('product_variants', 'buy_price')} AS f_buy_price FROM product_variants ${figuresIndex('product_variants')} WHERE organization_id = $1)`;

/**
 * The organization's sales as kept per order (`f`: its day's date text, amount, discount and lines' figures),
 * with the status and payment filters; a span's dates bounded first as text.
 */
function keptSales(values: Values, query: SalesSeriesQuery, filters = ''): string {
  const span = storedDaySpan('f.date', query.from, query.to, values.add);
  return `${ORDER_FIGURES} f WHERE f.organization_id = $1 AND ${saleOf('f.status', 'f.payment')}${filters}${span ? ` AND ${span}` : ''}`;
}

const parse = (rows: ReadonlyArray<Record<string, unknown>>): StoredRecord[] =>
  rows.flatMap((row) => {
    try {
      return [JSON.parse(String(row.data)) as StoredRecord];
    } catch {
      return [];
    }
  });

export class SqliteReportsStorage implements ReportsOperations {
  constructor(private readonly sqlite: SqliteCollectionStore) {}

  async getDashboardFigures(organizationId: unknown): Promise<DashboardSummary> {
    const org = organizationOf(organizationId) ?? 0;
    const values = new Values(org);
    const available = `CASE WHEN COALESCE(CAST(${inv('available_quantity')} AS REAL), 0) <> 0 THEN CAST(${inv('available_quantity')} AS REAL) ELSE COALESCE(CAST(${inv('quantity')} AS REAL), 0) END`;
    // Each table is read once: stock per variant, the stock totals and the sales, then combined.
    const figures =
      `WITH stock AS (SELECT COALESCE(s.units, 0) AS units FROM product_variants v ${figuresIndex('product_variants')} LEFT JOIN (${STOCK_BY_VARIANT}) s ON s.variant = v.id WHERE v.organization_id = $1), ` +
      `items AS (SELECT TOTAL(CAST(${inv('quantity')} AS REAL)) AS units, TOTAL(${available}) AS available, TOTAL(CAST(${inv('reserved_quantity')} AS REAL)) AS reserved, ` +
      `TOTAL(CAST(${inv('damaged_quantity')} AS REAL)) AS damaged, TOTAL(${LOW_RECORD}) AS low FROM inventory_items ${figuresIndex('inventory_items')} WHERE organization_id = $1), ` +
      `sold AS (SELECT COUNT(*) AS sales, TOTAL(f.revenue) AS revenue FROM ${keptSales(values, { organizationId: org })}), ` +
      `kept AS (SELECT COUNT(*) AS variants, TOTAL(units <= 0) AS empty FROM stock) ` +
      `SELECT (SELECT COUNT(*) FROM products WHERE organization_id = $1) AS products, kept.variants AS variants, items.units AS units, items.available AS available, ` +
      `items.reserved AS reserved, items.damaged AS damaged, items.low AS low, kept.empty AS empty, sold.sales AS sales, sold.revenue AS revenue FROM kept, items, sold`;
    const columns: (keyof DashboardCounts)[] = ['products', 'variants', 'units', 'available', 'reserved', 'damaged', 'low', 'empty', 'sales', 'revenue'];
    // The newest dated orders come off the index; undated ones (dated by `order_date`) are few and read whole.
    const dated = j('date_created');
    const recentOrders =
      `SELECT data FROM (SELECT * FROM (SELECT id, data FROM orders WHERE organization_id = $1 AND COALESCE(${dated}, '') <> '' ORDER BY ${dated} DESC, id DESC LIMIT ${RECENT_COUNT}) ` +
      `UNION ALL SELECT id, data FROM orders WHERE organization_id = $1 AND ${dated} IS NULL UNION ALL SELECT id, data FROM orders WHERE organization_id = $1 AND ${dated} = '') ` +
      `ORDER BY COALESCE(NULLIF(${dated}, ''), NULLIF(${j('order_date')}, '')) DESC, id DESC LIMIT ${RECENT_COUNT}`;
    const recentMovements = `SELECT data FROM inventory_movements WHERE organization_id = $1 ORDER BY ${j('created_at')} DESC, id DESC LIMIT ${RECENT_COUNT}`;
    const [[row = {}], orders, movements, categories, warehouses] = await Promise.all([
      this.sqlite.selectRows(figures, values.list, columns, true),
      this.sqlite.selectRows(recentOrders, [org], ['data']),
      this.sqlite.selectRows(recentMovements, [org], ['data']),
      this.sqlite.getItems('categories', org),
      this.sqlite.getItems('warehouses', org),
    ]);
    const counts = {} as DashboardCounts;
    for (const column of columns) counts[column] = num(row[column]);
    return dashboardFigures(counts, { recentOrders: parse(orders), recentMovements: parse(movements), categories, warehouses });
  }

  async getSalesSeries(query: SalesSeriesQuery): Promise<SalesDay[]> {
    const values = new Values(organizationOf(query.organizationId) ?? 0);
    // An order without a date lies on today.
    const day = `COALESCE(${localDaySql('f.date', periodsForDays(query.from, query.to), values.add)}, ${values.add(localDayText(new Date()))})`;
    const bounds = [query.from ? `day >= ${values.add(query.from)}` : '', query.to ? `day <= ${values.add(query.to)}` : ''].filter(Boolean);
    const text =
      `SELECT day, TOTAL(revenue) AS revenue, COUNT(*) AS n FROM (SELECT ${day} AS day, f.revenue AS revenue FROM ${keptSales(values, query)}) ` +
      `${bounds.length ? `WHERE ${bounds.join(' AND ')} ` : ''}GROUP BY day ORDER BY day`;
    const rows = await this.sqlite.selectRows(text, values.list, ['day', 'revenue', 'n'], true);
    return rows.map((r) => ({ date: String(r.day), revenue: num(r.revenue), ordersCount: num(r.n) }));
  }

  async getLowStockVariants(query: LowStockQuery): Promise<StoredRecord[]> {
    const values = new Values(organizationOf(query.organizationId) ?? 0);
    const limit = values.add(Math.max(1, Math.trunc(query.limit ?? 50)));
    const variant = `CAST(${inv('variant_id')} AS INTEGER)`;
    // The records are chosen by the low-stock rule off the index first; only the variants shown are read whole.
    const text =
      `WITH low AS (SELECT id, ${variant} AS variant, CAST(${inv('quantity')} AS REAL) AS units, ${inv('warehouse_id')} AS warehouse FROM inventory_items ${figuresIndex('inventory_items')} ` +
      `WHERE organization_id = $1 AND ${LOW_RECORD} AND ${variant} IN (SELECT id FROM product_variants WHERE organization_id = $1) ORDER BY units, variant, id LIMIT ${limit}) ` +
      `SELECT v.data AS data, low.units AS units, low.warehouse AS warehouse, ${j('title', 'p')} AS title FROM low JOIN product_variants v ON v.id = low.variant ` +
      `LEFT JOIN products p ON p.id = CAST(${columnOf('product_variants', 'product_id', 'v')} AS INTEGER) ORDER BY low.units, low.variant, low.id`;
    const rows = await this.sqlite.selectRows(text, values.list, ['data', 'units', 'warehouse', 'title'], true);
    return rows.flatMap((row) =>
      parse([row]).map((v) => ({ ...v, stock_quantity: num(row.units), warehouse_id: normalizeId(row.warehouse) ?? null, ...(row.title != null ? { product_title: row.title } : {}) })),
    );
  }

  async getSaleRows(query: SalesSeriesQuery): Promise<SaleRow[]> {
    const values = new Values(organizationOf(query.organizationId) ?? 0);
    const day = `COALESCE(${localDaySql('f.date', periodsForDays(query.from, query.to), values.add)}, ${values.add(localDayText(new Date()))})`;
    const bounds = [query.from ? `day >= ${values.add(query.from)}` : '', query.to ? `day <= ${values.add(query.to)}` : ''].filter(Boolean);
    // Each sale's lines come summed with it; only the rows' own texts are read from their records.
    const text =
      `WITH sales AS (SELECT * FROM (SELECT f.id AS id, ${day} AS day, f.revenue AS revenue, CASE WHEN f.lines > 0 THEN f.items END AS items, f.cost AS cost, f.unknown AS unknown ` +
      `FROM ${keptSales(values, query)})${bounds.length ? ` WHERE ${bounds.join(' AND ')}` : ''}) ` +
      `SELECT s.id AS id, ${j('order_number', 'r')} AS number, s.day AS day, ${j('customer_name', 'r')} AS customer, ${j('payment_status', 'r')} AS payment, ` +
      `s.revenue AS revenue, s.items AS items, s.cost AS cost, s.unknown AS unknown FROM sales s JOIN orders r ON r.id = s.id ORDER BY s.day, s.id`;
    const rows = await this.sqlite.selectRows(text, values.list, ['id', 'number', 'day', 'customer', 'payment', 'revenue', 'items', 'cost', 'unknown'], true);
    return rows.map((r) => ({
      id: num(r.id),
      order_number: r.number == null ? '' : String(r.number),
      day: String(r.day),
      customer_name: r.customer == null ? '' : String(r.customer),
      payment_status: r.payment == null ? '' : String(r.payment),
      items: num(r.items),
      netSales: num(r.revenue),
      cost: r.items == null || num(r.unknown) > 0 ? null : num(r.cost),
    }));
  }

  async getSalesReport(query: SalesReportQuery): Promise<SalesReport> {
    const values = new Values(organizationOf(query.organizationId) ?? 0);
    const day = `COALESCE(${localDaySql('f.date', periodsForDays(query.from, query.to), values.add)}, ${values.add(localDayText(new Date()))})`;
    const bounds = [query.from ? `day >= ${values.add(query.from)}` : '', query.to ? `day <= ${values.add(query.to)}` : ''].filter(Boolean);
    const filters = [
      query.status && query.status !== 'all' ? ` AND f.status = ${values.add(query.status)}` : '',
      query.payment && query.payment !== 'all' ? ` AND COALESCE(f.payment, '') = ${values.add(query.payment)}` : '',
    ].join('');
    const l = (field: string) => columnOf('order_items', field, 'li');
    const price = `MAX(0, COALESCE(CAST(${l('unit_price')} AS REAL), 0))`;
    const lineDiscount = `MAX(0, COALESCE(CAST(${l('discount')} AS REAL), 0))`;
    const qty = linePiecesSql('li');
    const gross = `${qty} * ${price}`;
    // The sales and each one's lines come summed as kept per order; the products' figures as kept per variant
    // over all sales, or summed from the lines of a period's (or a filter's) sales. The records themselves
    // are read only for the rows of the page, the top products and a search.
    const sales =
      `sales AS MATERIALIZED (SELECT * FROM (SELECT f.id AS id, ${day} AS day, f.revenue AS revenue, f.discount AS discount, ` +
      `f.lines AS lines, f.items AS items, f.cost AS cost, f.unknown AS unknown FROM ${keptSales(values, query, filters)})${bounds.length ? ` WHERE ${bounds.join(' AND ')}` : ''})`;
    // The organization's variants and products by id, so each line finds its cost and category without
    // reading a record.
    const catalog =
      `${VARIANT_COSTS}, p AS MATERIALIZED (SELECT id, ${columnOf('products', 'category_id')} AS category_id FROM products ${figuresIndex('products')} WHERE organization_id = $1)`;
    const groupMoney = `TOTAL(qty) AS qty, TOTAL(revenue) AS net, TOTAL(CASE WHEN unit IS NOT NULL THEN revenue END) AS known, TOTAL(qty * unit) AS cogs, SUM(unit IS NULL) AS unknown`;
    const allSales = !query.from && !query.to && !filters;
    const perVariant = allSales
      ? `per_variant AS MATERIALIZED (SELECT v.id AS variant, p.id AS product, CAST(p.category_id AS INTEGER) AS category_id, w.qty AS qty, w.revenue AS net, w.known AS known, ` +
        `w.cogs AS cogs, w.unknown AS unknown FROM ${VARIANT_SALES} w LEFT JOIN v ON v.id = w.variant AND w.by_id = 1 LEFT JOIN p ON p.id = CAST(v.product_id AS INTEGER) ` +
        `WHERE w.organization_id = $1)`
      : `lines AS MATERIALIZED (SELECT s.id AS order_id, ${qty} AS qty, ${gross} - MIN(${gross}, ${qty} * ${lineDiscount}) AS revenue, ${lineUnitCostSql('li', 'v')} AS unit, ` +
        `v.id AS variant, p.id AS product, CAST(p.category_id AS INTEGER) AS category_id ` +
        // Driven from the sales through the lines' index, so a short period reads only its own lines.
        `FROM sales s JOIN order_items li ${figuresIndex('order_items')} ON ${l('order_id')} IN (s.id, CAST(s.id AS TEXT)) ` +
        `LEFT JOIN v ON v.id = CAST(${l('variant_id')} AS INTEGER) LEFT JOIN p ON p.id = CAST(v.product_id AS INTEGER)), ` +
        `per_variant AS MATERIALIZED (SELECT variant, product, MIN(category_id) AS category_id, ${groupMoney} FROM lines GROUP BY variant, product)`;
    // An order's cost is known when it has lines and each has a stored cost.
    const sold =
      `sold AS MATERIALIZED (SELECT id, day, revenue, discount, CASE WHEN lines > 0 THEN items END AS items, CASE WHEN lines > 0 AND unknown = 0 THEN cost END AS cost FROM sales), ` +
      `per_product AS MATERIALIZED (SELECT product, MIN(category_id) AS category_id, TOTAL(qty) AS qty, TOTAL(net) AS net, TOTAL(known) AS known, TOTAL(cogs) AS cogs, ` +
      `SUM(unknown) AS unknown FROM per_variant GROUP BY product)`;
    const money = `COUNT(*) AS n, TOTAL(revenue) AS net, TOTAL(CASE WHEN cost IS NOT NULL THEN revenue END) AS known, TOTAL(cost) AS cogs, SUM(cost IS NULL) AS unknown`;
    const needle = latinDigits(query.search ?? '').trim().toLowerCase();
    const found = needle
      ? ` JOIN orders o ON o.id = sold.id WHERE instr(lower(COALESCE(${j('order_number', 'o')}, '')), ${values.add(needle)}) > 0 ` +
        `OR instr(lower(COALESCE(${j('customer_name', 'o')}, '')), $${values.list.length}) > 0`
      : '';
    const offset = Math.max(0, Math.trunc(query.offset ?? 0));
    const limit = query.limit === undefined ? -1 : Math.max(0, Math.trunc(query.limit));
    // Every part answers the same columns; `kind` tells them apart.
    const columns = ['kind', 'k', 'title', 'sku', 'category', 'n', 'qty', 'net', 'known', 'cogs', 'unknown', 'gross', 'discounts', 'id', 'number', 'customer', 'payment', 'items', 'cost'];
    const part = (kind: string, fields: Record<string, string>, rest: string) =>
      `SELECT '${kind}' AS kind, ${columns.slice(1).map((c) => `${fields[c] ?? 'NULL'} AS ${c}`).join(', ')} ${rest}`;
    const moneyFields = { n: 'n', net: 'net', known: 'known', cogs: 'cogs', unknown: 'unknown' };
    const categoryName = (id: string) => `COALESCE((SELECT ${j('name', 'c')} FROM categories c WHERE c.id = ${id} AND c.organization_id = $1), '')`;
    const categoryMoney = `TOTAL(qty) AS qty, TOTAL(net) AS net, TOTAL(known) AS known, TOTAL(cogs) AS cogs, SUM(unknown) AS unknown`;
    const text =
      `WITH ${sales}, ${catalog}, ${perVariant}, ${sold} ` +
      [
        part('summary', { ...moneyFields, gross: 'gross', discounts: 'discounts' }, `FROM (SELECT ${money}, TOTAL(revenue + discount) AS gross, TOTAL(discount) AS discounts FROM sold)`),
        part('day', { k: 'day', ...moneyFields }, `FROM (SELECT day, ${money} FROM sold GROUP BY day)`),
        part(
          'category',
          { k: 'category', qty: 'qty', ...moneyFields },
          `FROM (SELECT category, 0 AS n, ${categoryMoney} FROM (SELECT ${categoryName('per_product.category_id')} AS category, * FROM per_product) GROUP BY category)`,
        ),
        part(
          'product',
          { k: 'product', title: 'title', sku: 'sku', category: 'category', qty: 'qty', ...moneyFields },
          `FROM (SELECT top.*, ${j('title', 'pr')} AS title, ${categoryName('top.category_id')} AS category, ` +
            `(SELECT MIN(NULLIF(${j('sku', 'pv')}, '')) FROM product_variants pv WHERE pv.id IN (SELECT variant FROM per_variant WHERE per_variant.product = top.product)) AS sku, 0 AS n ` +
            `FROM (SELECT * FROM per_product WHERE product IS NOT NULL ORDER BY known - cogs DESC, product LIMIT ${TOP_PRODUCTS}) top JOIN products pr ON pr.id = top.product)`,
        ),
        part(
          'row',
          { k: 'day', id: 'id', number: 'number', customer: 'customer', payment: 'payment', net: 'revenue', items: 'items', cost: 'cost' },
          `FROM (SELECT page.*, ${j('order_number', 'r')} AS number, ${j('customer_name', 'r')} AS customer, ${j('payment_status', 'r')} AS payment ` +
            `FROM (SELECT sold.* FROM sold${found} ORDER BY sold.day, sold.id LIMIT ${limit} OFFSET ${offset}) page JOIN orders r ON r.id = page.id)`,
        ),
        part('count', { n: 'n' }, `FROM (SELECT COUNT(*) AS n FROM sold${found})`),
      ].join(' UNION ALL ');
    const answer = await this.sqlite.selectRows(text, values.list, columns, true);
    const of = (kind: string) => answer.filter((r) => r.kind === kind);
    const [summary = {}] = of('summary');
    const [count = {}] = of('count');
    const days = of('day');
    const profit = (r: Record<string, unknown>) => num(r.known) - num(r.cogs);
    const categories = of('category').sort((a, b) => profit(b) - profit(a) || (String(a.k ?? '') < String(b.k ?? '') ? -1 : String(a.k ?? '') > String(b.k ?? '') ? 1 : 0));
    const products = of('product').sort((a, b) => profit(b) - profit(a) || num(a.k) - num(b.k));
    const rows = of('row').sort((a, b) => (String(a.k) < String(b.k) ? -1 : String(a.k) > String(b.k) ? 1 : num(a.id) - num(b.id)));
    const moneyOf = (r: Record<string, unknown>) => ({ netSales: num(r.net), knownSales: num(r.known), cogs: num(r.cogs), unknown: num(r.unknown) });
    const textOf = (value: unknown) => (value == null ? '' : String(value));
    const group = (r: Record<string, unknown>, key: string, name: string): SoldGroup => ({ key, name, qty: num(r.qty), ...moneyOf(r) });
    return {
      summary: { ...moneyOf(summary), grossSales: num(summary.gross), discounts: num(summary.discounts), ordersCount: num(summary.n) },
      timeline: bucketsOf(days.map((r) => ({ date: String(r.k), ordersCount: num(r.n), ...moneyOf(r) })), query.grouping, query.calendar),
      categories: categories.map((r) => group(r, textOf(r.k), textOf(r.k))),
      products: products.map((r) => ({
        ...group(r, String(num(r.k)).padStart(12, '0'), textOf(r.title) || textOf(r.sku)),
        sku: textOf(r.sku),
        categoryName: textOf(r.category),
      })),
      rows: rows.map((r) => ({
        id: num(r.id),
        order_number: textOf(r.number),
        day: String(r.k),
        customer_name: textOf(r.customer),
        payment_status: textOf(r.payment),
        items: num(r.items),
        netSales: num(r.net),
        cost: r.cost == null ? null : num(r.cost),
      })),
      total: num(count.n),
    };
  }
}
