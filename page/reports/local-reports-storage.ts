// The dashboard's and reports' figures in the browser, summed over the local copies by the same rules
// the database applies in the desktop program.
import type { LocalCollectionStore } from '../store/local-collection-store';
import type { CollectionName } from '../store/collections';
import { normalizeId, type StoredRecord } from '../store/records';
import type { DashboardSummary } from '../store/adapter/summaries';
import { availableOf } from '../store/adapter/summaries';
import { countsAsSale } from '../sales/order-rules';
import { saleRevenue } from '../accounting/figures';
import { isLowStock, isOutOfStock } from '../inventory/stock-rule';
import { orderDate, saleRowsOf, salesInSpan, salesReportOf, seriesOf } from './sale-days';
import {
  RECENT_COUNT,
  dashboardFigures,
  organizationOf,
  type LowStockQuery,
  type ReportsOperations,
  type SalesDay,
  type SaleRow,
  type SalesReport,
  type SalesReportQuery,
  type SalesSeriesQuery,
} from './report-records';

const num = (value: unknown) => Number(value) || 0;
const text = (value: unknown) => (typeof value === 'string' ? value : '');
/** Newest first by the date text, then by id, as the database orders them. */
const newestFirst = (date: (r: StoredRecord) => string) => (a: StoredRecord, b: StoredRecord) =>
  date(b).localeCompare(date(a)) || num(normalizeId(b.id)) - num(normalizeId(a.id));

/** Units on hand per variant, summed over every warehouse and location. */
export function unitsByVariant(items: readonly StoredRecord[]): Map<number | undefined, number> {
  const units = new Map<number | undefined, number>();
  for (const item of items) {
    const variant = normalizeId(item.variant_id);
    units.set(variant, (units.get(variant) ?? 0) + num(item.quantity));
  }
  return units;
}

export class LocalReportsStorage implements ReportsOperations {
  constructor(private readonly store: LocalCollectionStore) {}

  /** The organization's own records (records without one belong to no shop's figures). */
  private async own(collection: CollectionName, organizationId: number): Promise<StoredRecord[]> {
    return (await this.store.getItems(collection, organizationId)).filter((r) => normalizeId(r.organization_id) === organizationId);
  }

  private async stockByVariant(organizationId: number): Promise<Map<number | undefined, number>> {
    return unitsByVariant(await this.own('inventory_items', organizationId));
  }

  async getDashboardFigures(organizationId: unknown): Promise<DashboardSummary> {
    const org = organizationOf(organizationId) ?? 0;
    const [products, variants, items, orders, movements, categories, warehouses, stock] = await Promise.all([
      this.own('products', org),
      this.own('product_variants', org),
      this.own('inventory_items', org),
      this.own('orders', org),
      this.own('inventory_movements', org),
      this.store.getItems('categories', org),
      this.store.getItems('warehouses', org),
      this.stockByVariant(org),
    ]);
    const sales = orders.filter(countsAsSale);
    const revenue = sales.reduce((sum, o) => sum + saleRevenue(o), 0);
    const unitsOf = (v: StoredRecord) => stock.get(normalizeId(v.id)) ?? 0;
    const counts = {
      products: products.length,
      variants: variants.length,
      units: items.reduce((s, i) => s + num(i.quantity), 0),
      available: items.reduce((s, i) => s + availableOf(i), 0),
      reserved: items.reduce((s, i) => s + num(i.reserved_quantity), 0),
      damaged: items.reduce((s, i) => s + num(i.damaged_quantity), 0),
      low: items.filter((i) => !isOutOfStock(num(i.quantity)) && isLowStock(num(i.quantity), i)).length,
      empty: variants.filter((v) => unitsOf(v) <= 0).length,
      sales: sales.length,
      revenue,
    };
    return dashboardFigures(counts, {
      recentOrders: [...orders].sort(newestFirst((o) => orderDate(o) ?? '')).slice(0, RECENT_COUNT),
      recentMovements: [...movements].sort(newestFirst((m) => text(m.created_at))).slice(0, RECENT_COUNT),
      categories,
      warehouses,
    });
  }

  async getSalesSeries(query: SalesSeriesQuery): Promise<SalesDay[]> {
    return seriesOf(salesInSpan(await this.own('orders', organizationOf(query.organizationId) ?? 0), query));
  }

  async getLowStockVariants(query: LowStockQuery): Promise<StoredRecord[]> {
    const org = organizationOf(query.organizationId) ?? 0;
    const [variants, products, items] = await Promise.all([this.own('product_variants', org), this.own('products', org), this.own('inventory_items', org)]);
    const byId = new Map(variants.map((v) => [normalizeId(v.id), v]));
    const titles = new Map(products.map((p) => [normalizeId(p.id), p.title]));
    return items
      .filter((i) => byId.has(normalizeId(i.variant_id)) && !isOutOfStock(num(i.quantity)) && isLowStock(num(i.quantity), i))
      .sort((a, b) => num(a.quantity) - num(b.quantity) || num(normalizeId(a.variant_id)) - num(normalizeId(b.variant_id)) || num(normalizeId(a.id)) - num(normalizeId(b.id)))
      .slice(0, Math.max(1, Math.trunc(query.limit ?? 50)))
      .map((item) => {
        const variant = byId.get(normalizeId(item.variant_id))!;
        const title = titles.get(normalizeId(variant.product_id));
        return { ...variant, stock_quantity: num(item.quantity), warehouse_id: normalizeId(item.warehouse_id) ?? null, ...(title != null ? { product_title: title } : {}) };
      });
  }

  async getSaleRows(query: SalesSeriesQuery): Promise<SaleRow[]> {
    const org = organizationOf(query.organizationId) ?? 0;
    // Only this organization's lines and variants: a line naming another shop's variant has no known cost.
    const [orders, lines, variants] = await Promise.all([this.own('orders', org), this.store.getItems('order_items', org), this.own('product_variants', org)]);
    const byId = new Map(variants.map((v) => [normalizeId(v.id), v]));
    return saleRowsOf(salesInSpan(orders, query), lines, (line) => byId.get(normalizeId(line.variant_id)));
  }

  async getSalesReport(query: SalesReportQuery): Promise<SalesReport> {
    const org = organizationOf(query.organizationId) ?? 0;
    const [orders, lines, variants, products, categories] = await Promise.all([
      this.own('orders', org),
      this.store.getItems('order_items', org),
      this.own('product_variants', org),
      this.own('products', org),
      this.own('categories', org),
    ]);
    const variantById = new Map(variants.map((v) => [normalizeId(v.id), v]));
    const productById = new Map(products.map((p) => [normalizeId(p.id), p]));
    const categoryById = new Map(categories.map((c) => [normalizeId(c.id), c]));
    return salesReportOf(salesInSpan(orders, query), lines, (line) => {
      const variant = variantById.get(normalizeId(line.variant_id));
      const productId = normalizeId(variant?.product_id);
      const product = productById.get(productId);
      const category = categoryById.get(normalizeId(product?.category_id));
      return { variant, productId: product ? productId : undefined, title: text(product?.title), categoryName: text(category?.name) };
    }, query);
  }
}
