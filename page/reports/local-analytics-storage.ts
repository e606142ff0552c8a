// The stock charts, apparel analytics and dead stock in the browser, summed over the local copies by
// the same rules the database applies in the desktop program.
import type { LocalCollectionStore } from '../store/local-collection-store';
import type { CollectionName } from '../store/collections';
import { normalizeId, type StoredRecord } from '../store/records';
import { AMOUNT_FIELDS, countsAsSale, orderAmount } from '../sales/order-rules';
import { saleRevenue } from '../accounting/figures';
import { lineAmounts } from '../sales/sale-arithmetic';
import { linePieces, unitCostOf } from '../accounting/figures';
import { localDayText } from '../accounting/report-period';
import { signedStockEffect } from '../inventory/stock-rule';
import { organizationOf, type SalesSeriesQuery } from './report-records';
import { unitsByVariant } from './local-reports-storage';
import {
  DEAD_STOCK_ROWS,
  HEALTH_BANDS,
  TOP_PRODUCTS,
  TOP_SKUS,
  UNDATED_VARIANT_DAY,
  daysBetween,
  rankApparelRows,
  sellThroughOf,
  type AnalyticsOperations,
  type ApparelFigures,
  type ApparelRow,
  type ApparelSkuRow,
  type CategoryStock,
  type DeadStockQuery,
  type DeadStockReport,
  type DeadStockRow,
  type StockFlowDay,
  type StockPicture,
  type WarehouseStock,
} from './analytics-records';

type R = StoredRecord;
const num = (value: unknown) => Number(value) || 0;
const text = (value: unknown): string | null => (value === null || value === undefined || value === '' ? null : String(value));
const idOf = (record: R | undefined) => normalizeId(record?.id);
const lineVariant = (line: R) => normalizeId(line.variant_id) ?? normalizeId(line.product_variant_id);
const piecesOf = linePieces;
const lineValue = (line: R) => lineAmounts({ ...line, quantity: piecesOf(line) }).total;

/**
 * What each line of a sale brought in: the order's revenue (net of its discount and tax) spread over its
 * lines by their value; an order without a stored amount counts its lines' values.
 */
export function lineRevenues(sales: ReadonlyArray<{ line: R; order: R }>): Map<R, number> {
  const values = new Map<number | undefined, number>();
  for (const { line, order } of sales) values.set(idOf(order), (values.get(idOf(order)) ?? 0) + lineValue(line));
  const revenues = new Map<R, number>();
  for (const { line, order } of sales) {
    const value = lineValue(line);
    const whole = values.get(idOf(order)) ?? 0;
    revenues.set(line, orderAmount(order) > 0 && whole > 0 ? (value * saleRevenue(order)) / whole : value);
  }
  return revenues;
}
const byId = (records: readonly R[]) => new Map(records.map((r) => [idOf(r), r]));

/** Where the figures read their records: the local copies here, the service in the cloud. */
export interface AnalyticsReader {
  /** The organization's own records of a collection; `fields` are those the figures read. */
  own(collection: CollectionName, organizationId: number, fields: readonly string[]): Promise<R[]>;
  /** Records looked up by id (catalog names, prices). */
  lookup(collection: CollectionName, organizationId: number, fields: readonly string[]): Promise<R[]>;
  /** The organization's orders in a sale status, and the lines of those orders. */
  saleOrders(organizationId: number): Promise<{ orders: R[]; lines: R[] }>;
}

/** The fields each read needs, so a reader can ask for no more. */
export const ANALYTICS_FIELDS = {
  inventory_items: ['variant_id', 'warehouse_id', 'quantity'],
  inventory_movements: ['type', 'quantity', 'created_at', 'date_created'],
  products: ['id', 'title', 'category_id', 'main_image'],
  product_variants: ['id', 'product_id', 'sku', 'color_id', 'size_id', 'color_name', 'size_name', 'product_title', 'price', 'cost', 'buy_price', 'image', 'date_created', 'created_at'],
  categories: ['id', 'name'],
  warehouses: ['id', 'name'],
  colors: ['id', 'name', 'hex_code', 'hex'],
  sizes: ['id', 'name'],
  orders: ['id', 'status', 'payment_status', 'order_date', 'date_created', 'tax', ...AMOUNT_FIELDS],
  order_items: ['id', 'order_id', 'variant_id', 'product_variant_id', 'quantity', 'unit_price', 'discount', 'color_id', 'size_id', 'color', 'size', 'sku', 'product_title'],
} as const satisfies Partial<Record<CollectionName, readonly string[]>>;

/** The local copies as the figures' records: lookups reach every copy, as the database's joins do. */
export function localAnalyticsReader(store: LocalCollectionStore): AnalyticsReader {
  return {
    own: async (collection, organizationId) => (await store.getItems(collection, organizationId)).filter((r) => normalizeId(r.organization_id) === organizationId),
    lookup: (collection) => store.getItems(collection),
    saleOrders: async (organizationId) => {
      const orders = (await store.getItems('orders', organizationId)).filter((o) => normalizeId(o.organization_id) === organizationId);
      return { orders, lines: await store.getItems('order_items') };
    },
  };
}

export class LocalAnalyticsStorage implements AnalyticsOperations {
  private readonly reader: AnalyticsReader;

  constructor(source: LocalCollectionStore | AnalyticsReader) {
    this.reader = 'saleOrders' in source ? source : localAnalyticsReader(source);
  }

  private own(collection: keyof typeof ANALYTICS_FIELDS, organizationId: number): Promise<R[]> {
    return this.reader.own(collection, organizationId, ANALYTICS_FIELDS[collection]);
  }

  private lookup(collection: keyof typeof ANALYTICS_FIELDS, organizationId: number): Promise<R[]> {
    return this.reader.lookup(collection, organizationId, ANALYTICS_FIELDS[collection]);
  }

  private async stockByVariant(organizationId: number): Promise<Map<number | undefined, number>> {
    return unitsByVariant(await this.own('inventory_items', organizationId));
  }

  /** The lines of the organization's counted sales, with their orders. */
  private async saleLines(organizationId: number): Promise<Array<{ line: R; order: R }>> {
    const sold = await this.reader.saleOrders(organizationId);
    const orders = new Map(sold.orders.filter(countsAsSale).map((o) => [idOf(o), o]));
    const lines: Array<{ line: R; order: R }> = [];
    for (const line of sold.lines) {
      const order = orders.get(normalizeId(line.order_id));
      if (order) lines.push({ line, order });
    }
    return lines;
  }

  async getStockFlowSeries(query: SalesSeriesQuery): Promise<StockFlowDay[]> {
    const org = organizationOf(query.organizationId) ?? 0;
    const days = new Map<string, StockFlowDay>();
    for (const movement of await this.own('inventory_movements', org)) {
      const effect = signedStockEffect(movement);
      const created = text(movement.created_at) ?? text(movement.date_created);
      if (effect === 0 || created === null) continue;
      const day = localDayText(created) ?? created.slice(0, 10);
      if ((query.from && day < query.from) || (query.to && day > query.to)) continue;
      const point = days.get(day) ?? { date: day, inflow: 0, outflow: 0 };
      if (effect > 0) point.inflow += effect;
      else point.outflow -= effect;
      days.set(day, point);
    }
    return [...days.values()].sort((a, b) => a.date.localeCompare(b.date));
  }

  async getStockPicture(organizationId: unknown): Promise<StockPicture> {
    const org = organizationOf(organizationId) ?? 0;
    const [products, variants, categories, warehouses, items, stock, sales] = await Promise.all([
      this.own('products', org),
      this.own('product_variants', org),
      this.own('categories', org),
      this.own('warehouses', org),
      this.own('inventory_items', org),
      this.stockByVariant(org),
      this.saleLines(org),
    ]);
    const unitsOf = (v: R) => stock.get(idOf(v)) ?? 0;
    const productById = byId(products);
    const categoryById = byId(categories);
    const categoryOf = (productId: number | undefined) => {
      const category = normalizeId(productById.get(productId)?.category_id);
      return category !== undefined && categoryById.has(category) ? category : null;
    };

    const perCategory = new Map<number | null, { units: number; products: Set<number | undefined> }>();
    for (const v of variants) {
      const product = normalizeId(v.product_id);
      const key = categoryOf(product);
      const entry = perCategory.get(key) ?? { units: 0, products: new Set() };
      entry.units += unitsOf(v);
      if (product !== undefined) entry.products.add(product);
      perCategory.set(key, entry);
    }
    const inIdOrder = (a: R, b: R) => num(idOf(a)) - num(idOf(b));
    const categoryRows: CategoryStock[] = [...categories].sort(inIdOrder).map((c) => {
      const entry = perCategory.get(idOf(c) ?? null);
      return { id: idOf(c) ?? null, name: text(c.name), units: entry?.units ?? 0, productCount: entry?.products.size ?? 0 };
    });
    const rest = perCategory.get(null);
    if (rest) categoryRows.push({ id: null, name: null, units: rest.units, productCount: rest.products.size });

    const health = { adequate: 0, moderate: 0, low: 0, out_of_stock: 0 };
    for (const v of variants) {
      const units = unitsOf(v);
      if (units > HEALTH_BANDS.adequateAbove) health.adequate += 1;
      else if (units > HEALTH_BANDS.moderateAbove) health.moderate += 1;
      else if (units > 0) health.low += 1;
      else health.out_of_stock += 1;
    }

    const variantById = byId(await this.lookup('product_variants', org));
    const listed = new Set(warehouses.map(idOf));
    const perWarehouse = new Map<number | null, { units: number; variants: Set<number | undefined>; value: number }>();
    for (const item of items) {
      const warehouse = normalizeId(item.warehouse_id);
      const key = warehouse !== undefined && listed.has(warehouse) ? warehouse : null;
      const entry = perWarehouse.get(key) ?? { units: 0, variants: new Set(), value: 0 };
      const qty = num(item.quantity);
      entry.units += qty;
      if (qty > 0) entry.variants.add(normalizeId(item.variant_id));
      entry.value += qty * num(variantById.get(normalizeId(item.variant_id))?.price);
      perWarehouse.set(key, entry);
    }
    const warehouseRows: WarehouseStock[] = [...warehouses].sort(inIdOrder).map((w) => {
      const entry = perWarehouse.get(idOf(w) ?? null);
      return { id: idOf(w) ?? null, name: text(w.name), units: entry?.units ?? 0, variantsCount: entry?.variants.size ?? 0, value: entry?.value ?? 0 };
    });
    const stray = perWarehouse.get(null);
    if (stray && stray.units !== 0) warehouseRows.push({ id: null, name: null, units: stray.units, variantsCount: stray.variants.size, value: stray.value });

    const soldByVariant = new Map<number | undefined, number>();
    for (const { line } of sales) soldByVariant.set(lineVariant(line), (soldByVariant.get(lineVariant(line)) ?? 0) + piecesOf(line));
    const perProduct = new Map<number | undefined, { units: number; variants: number; sold: number; image: string | null }>();
    for (const v of [...variants].sort((a, b) => num(idOf(a)) - num(idOf(b)))) {
      const key = normalizeId(v.product_id);
      const entry = perProduct.get(key) ?? { units: 0, variants: 0, sold: 0, image: null };
      entry.units += unitsOf(v);
      entry.variants += 1;
      entry.sold += soldByVariant.get(idOf(v)) ?? 0;
      entry.image ??= text(v.image);
      perProduct.set(key, entry);
    }
    const topProducts = products
      .map((p) => {
        const entry = perProduct.get(idOf(p));
        return {
          id: num(idOf(p)),
          title: text(p.title),
          categoryName: text(categoryById.get(normalizeId(p.category_id))?.name),
          totalStock: entry?.units ?? 0,
          variantsCount: entry?.variants ?? 0,
          soldCount: entry?.sold ?? 0,
          image: text(p.main_image) ?? entry?.image ?? null,
        };
      })
      .sort((a, b) => b.soldCount - a.soldCount || b.totalStock - a.totalStock || a.id - b.id)
      .slice(0, TOP_PRODUCTS);

    return { categories: categoryRows, warehouses: warehouseRows, health, topProducts };
  }

  async getApparelFigures(organizationId: unknown): Promise<ApparelFigures> {
    const org = organizationOf(organizationId) ?? 0;
    const [sales, variants, products, colors, sizes, stock] = await Promise.all([
      this.saleLines(org),
      this.lookup('product_variants', org),
      this.lookup('products', org),
      this.lookup('colors', org),
      this.lookup('sizes', org),
      this.stockByVariant(org),
    ]);
    const variantById = byId(variants);
    const productById = byId(products);
    const colorById = byId(colors);
    const sizeById = byId(sizes);
    // Lines in the order they were sold: by order, then by line.
    sales.sort((a, b) => num(idOf(a.order)) - num(idOf(b.order)) || num(idOf(a.line)) - num(idOf(b.line)));

    const named = (line: R, variant: R | undefined, kind: 'color' | 'size', records: Map<number | undefined, R>) => {
      const id = variant ? normalizeId(variant[`${kind}_id`]) : normalizeId(line[`${kind}_id`]);
      const own = line[kind];
      const record = id !== undefined ? records.get(id) : own && typeof own === 'object' ? (own as R) : undefined;
      const name = text(record?.name) ?? text(variant?.[`${kind}_name`]) ?? (typeof own === 'string' ? text(own) : null);
      return { name, hex: text(record?.hex_code) ?? text(record?.hex) };
    };
    const colorRows = new Map<string | null, ApparelRow>();
    const sizeRows = new Map<string | null, ApparelRow>();
    const skuRows = new Map<number, ApparelSkuRow>();
    const add = (rows: Map<string | null, ApparelRow>, name: string | null, hex: string | null, qty: number, revenue: number) => {
      const row = rows.get(name) ?? { name, hex: null, qty: 0, revenue: 0 };
      row.hex = row.hex ?? hex;
      row.qty += qty;
      row.revenue += revenue;
      rows.set(name, row);
    };
    const revenues = lineRevenues(sales);
    for (const { line } of sales) {
      const qty = piecesOf(line);
      const revenue = revenues.get(line) ?? 0;
      const variantId = lineVariant(line);
      const variant = variantId === undefined ? undefined : variantById.get(variantId);
      const color = named(line, variant, 'color', colorById);
      const size = named(line, variant, 'size', sizeById);
      add(colorRows, color.name, color.hex, qty, revenue);
      add(sizeRows, size.name, null, qty, revenue);
      if (variantId === undefined) continue;
      const row = skuRows.get(variantId) ?? {
        variantId,
        sku: text(variant?.sku) ?? text(line.sku) ?? `VAR-${variantId}`,
        title: text(productById.get(normalizeId(variant?.product_id))?.title) ?? text(variant?.product_title) ?? text(line.product_title),
        color: color.name,
        size: size.name,
        qty: 0,
        revenue: 0,
      };
      row.qty += qty;
      row.revenue += revenue;
      skuRows.set(variantId, row);
    }
    const sizesRanked = rankApparelRows([...sizeRows.values()]);
    const totalSoldQty = sizesRanked.reduce((s, r) => s + r.qty, 0);
    const soldVariants = new Set(sales.map(({ line }) => lineVariant(line)));
    const own = variants.filter((v) => normalizeId(v.organization_id) === org);
    const stocked = own.filter((v) => (stock.get(idOf(v)) ?? 0) > 0);
    return {
      totalSoldQty,
      totalSalesRev: sizesRanked.reduce((s, r) => s + r.revenue, 0),
      sizes: sizesRanked,
      colors: rankApparelRows([...colorRows.values()]),
      skus: [...skuRows.values()].sort((a, b) => b.qty - a.qty || a.variantId - b.variantId).slice(0, TOP_SKUS),
      stockedVariants: stocked.length,
      soldVariants: stocked.filter((v) => soldVariants.has(idOf(v))).length,
      sellThrough: sellThroughOf(totalSoldQty, stocked.reduce((s, v) => s + (stock.get(idOf(v)) ?? 0), 0)),
    };
  }

  async getDeadStock(query: DeadStockQuery): Promise<DeadStockReport> {
    const org = organizationOf(query.organizationId) ?? 0;
    const nowMs = query.now ? Date.parse(query.now) : Date.now();
    const threshold = Math.max(0, Math.trunc(query.thresholdDays));
    const [variants, products, colors, sizes, stock, sales] = await Promise.all([
      this.own('product_variants', org),
      this.lookup('products', org),
      this.lookup('colors', org),
      this.lookup('sizes', org),
      this.stockByVariant(org),
      this.saleLines(org),
    ]);
    const productById = byId(products);
    const colorById = byId(colors);
    const sizeById = byId(sizes);
    // Only counted sales reset a variant's days; a never-sold one counts from its creation.
    const sold = new Map<number | undefined, { qty: number; last: string; lastMs: number }>();
    for (const { line, order } of sales) {
      const date = text(order.order_date) ?? text(order.date_created);
      const ms = date === null ? NaN : Date.parse(date.length === 10 ? `${date}T00:00:00Z` : date);
      const key = lineVariant(line);
      const entry = sold.get(key) ?? { qty: 0, last: '', lastMs: -Infinity };
      entry.qty += piecesOf(line);
      if (Number.isFinite(ms) && ms > entry.lastMs) Object.assign(entry, { last: date, lastMs: ms });
      sold.set(key, entry);
    }
    const listed: DeadStockRow[] = [];
    for (const v of variants) {
      const units = stock.get(idOf(v)) ?? 0;
      if (units <= 0) continue;
      const sale = sold.get(idOf(v));
      const since = sale?.last || (text(v.date_created) ?? text(v.created_at) ?? UNDATED_VARIANT_DAY);
      const days = daysBetween(since, nowMs);
      if (days === null || days < threshold) continue;
      const cost = unitCostOf(v) ?? null;
      listed.push({
        variantId: num(idOf(v)),
        sku: text(v.sku) ?? '',
        productTitle: text(productById.get(normalizeId(v.product_id))?.title) ?? text(v.product_title),
        colorName: text(colorById.get(normalizeId(v.color_id))?.name) ?? text(v.color_name),
        sizeName: text(sizeById.get(normalizeId(v.size_id))?.name) ?? text(v.size_name),
        stockQty: units,
        unitCost: cost,
        tiedCapital: cost === null ? null : cost * units,
        daysInactive: days,
        soldQty: sale?.qty ?? 0,
        lastSaleDate: sale?.last ? sale.last.slice(0, 10) : null,
      });
    }
    listed.sort((a, b) => Number(a.tiedCapital === null) - Number(b.tiedCapital === null) || (b.tiedCapital ?? 0) - (a.tiedCapital ?? 0) || a.variantId - b.variantId);
    return {
      rows: listed.slice(0, Math.max(1, Math.trunc(query.limit ?? DEAD_STOCK_ROWS))),
      count: listed.length,
      totalDeadUnits: listed.reduce((s, r) => s + r.stockQty, 0),
      totalTiedCapital: listed.reduce((s, r) => s + (r.tiedCapital ?? 0), 0),
      unknownCostCount: listed.filter((r) => r.tiedCapital === null).length,
    };
  }
}
