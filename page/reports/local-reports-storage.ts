// The dashboard's and reports' figures in the browser, summed over the local copies by the same rules
// the database applies in the desktop program.
import type { LocalCollectionStore } from '../store/local-collection-store';
import type { CollectionName } from '../store/collections';
import { normalizeId, type StoredRecord } from '../store/records';
import type { DashboardSummary } from '../store/adapter/summaries';
import { availableOf } from '../store/adapter/summaries';
import { countsAsSale } from '../sales/order-rules';
import { saleRevenue, unitCostOf } from '../accounting/figures';
import { localDayText } from '../accounting/report-period';
import {
  LOW_STOCK_LIMIT,
  RECENT_COUNT,
  averageOf,
  organizationOf,
  type LowStockQuery,
  type ReportsOperations,
  type SalesDay,
  type SaleRow,
  type SalesSeriesQuery,
} from './report-records';

const num = (value: unknown) => Number(value) || 0;
const text = (value: unknown) => (typeof value === 'string' ? value : '');
const orderDate = (o: StoredRecord) => text(o.date_created) || text(o.order_date) || undefined;
/** Newest first by the date text, then by id, as the database orders them. */
const newestFirst = (date: (r: StoredRecord) => string) => (a: StoredRecord, b: StoredRecord) =>
  date(b).localeCompare(date(a)) || num(normalizeId(b.id)) - num(normalizeId(a.id));

export class LocalReportsStorage implements ReportsOperations {
  constructor(private readonly store: LocalCollectionStore) {}

  /** The organization's own records (records without one belong to no shop's figures). */
  private async own(collection: CollectionName, organizationId: number): Promise<StoredRecord[]> {
    return (await this.store.getItems(collection, organizationId)).filter((r) => normalizeId(r.organization_id) === organizationId);
  }

  private async stockByVariant(organizationId: number): Promise<Map<number | undefined, number>> {
    const units = new Map<number | undefined, number>();
    for (const item of await this.own('inventory_items', organizationId)) {
      const variant = normalizeId(item.variant_id);
      units.set(variant, (units.get(variant) ?? 0) + num(item.quantity));
    }
    return units;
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
    return {
      totalProducts: products.length,
      totalVariants: variants.length,
      totalStockCount: items.reduce((s, i) => s + num(i.quantity), 0),
      totalAvailableStock: items.reduce((s, i) => s + availableOf(i), 0),
      totalReservedStock: items.reduce((s, i) => s + num(i.reserved_quantity), 0),
      totalDamagedStock: items.reduce((s, i) => s + num(i.damaged_quantity), 0),
      lowStockCount: variants.filter((v) => unitsOf(v) > 0 && unitsOf(v) <= LOW_STOCK_LIMIT).length,
      outOfStockCount: variants.filter((v) => unitsOf(v) <= 0).length,
      totalOrdersCount: sales.length,
      totalSalesRevenue: revenue,
      averageOrderValue: averageOf(revenue, sales.length),
      recentOrders: [...orders].sort(newestFirst((o) => orderDate(o) ?? '')).slice(0, RECENT_COUNT),
      recentMovements: [...movements].sort(newestFirst((m) => text(m.created_at))).slice(0, RECENT_COUNT),
      categories,
      warehouses,
    };
  }

  async getSalesSeries(query: SalesSeriesQuery): Promise<SalesDay[]> {
    const org = organizationOf(query.organizationId) ?? 0;
    const today = localDayText(new Date())!;
    const days = new Map<string, SalesDay>();
    for (const order of await this.own('orders', org)) {
      if (!countsAsSale(order)) continue;
      const date = orderDate(order);
      const day = (date === undefined ? today : localDayText(date)) ?? date!.slice(0, 10);
      if ((query.from && day < query.from) || (query.to && day > query.to)) continue;
      const point = days.get(day) ?? { date: day, revenue: 0, ordersCount: 0 };
      point.revenue += saleRevenue(order);
      point.ordersCount += 1;
      days.set(day, point);
    }
    return [...days.values()].sort((a, b) => a.date.localeCompare(b.date));
  }

  async getLowStockVariants(query: LowStockQuery): Promise<StoredRecord[]> {
    const org = organizationOf(query.organizationId) ?? 0;
    const [variants, products, stock] = await Promise.all([this.own('product_variants', org), this.own('products', org), this.stockByVariant(org)]);
    const titles = new Map(products.map((p) => [normalizeId(p.id), p.title]));
    return variants
      .map((v) => ({ variant: v, units: stock.get(normalizeId(v.id)) ?? 0 }))
      .filter((x) => x.units <= LOW_STOCK_LIMIT)
      .sort((a, b) => a.units - b.units || num(normalizeId(a.variant.id)) - num(normalizeId(b.variant.id)))
      .slice(0, Math.max(1, Math.trunc(query.limit ?? 50)))
      .map(({ variant, units }) => {
        const title = titles.get(normalizeId(variant.product_id));
        return { ...variant, stock_quantity: units, ...(title != null ? { product_title: title } : {}) };
      });
  }

  async getSaleRows(query: SalesSeriesQuery): Promise<SaleRow[]> {
    const org = organizationOf(query.organizationId) ?? 0;
    const today = localDayText(new Date())!;
    const sales: Array<{ order: StoredRecord; day: string }> = [];
    for (const order of await this.own('orders', org)) {
      if (!countsAsSale(order)) continue;
      const date = orderDate(order);
      const day = (date === undefined ? today : localDayText(date)) ?? date!.slice(0, 10);
      if ((query.from && day < query.from) || (query.to && day > query.to)) continue;
      sales.push({ order, day });
    }
    const ids = new Set(sales.map((s) => normalizeId(s.order.id)));
    // Only this organization's lines and variants: a line naming another shop's variant has no known cost.
    const [orgLines, orgVariants] = await Promise.all([this.store.getItems('order_items', org), this.own('product_variants', org)]);
    const lines = orgLines.filter((l) => ids.has(normalizeId(l.order_id)));
    const variants = new Map(orgVariants.map((v) => [normalizeId(v.id), v]));
    const costs = new Map<number | undefined, { items: number; cost: number; unknown: number }>();
    for (const line of lines) {
      const key = normalizeId(line.order_id);
      const entry = costs.get(key) ?? { items: 0, cost: 0, unknown: 0 };
      const qty = num(line.quantity) || 1;
      const unit = unitCostOf(variants.get(normalizeId(line.variant_id)));
      entry.items += qty;
      if (unit === undefined) entry.unknown += 1;
      else entry.cost += qty * unit;
      costs.set(key, entry);
    }
    return sales
      .sort((a, b) => a.day.localeCompare(b.day) || num(normalizeId(a.order.id)) - num(normalizeId(b.order.id)))
      .map(({ order, day }) => {
        const c = costs.get(normalizeId(order.id));
        return {
          id: num(normalizeId(order.id)),
          order_number: order.order_number == null ? '' : String(order.order_number),
          day,
          customer_name: order.customer_name == null ? '' : String(order.customer_name),
          payment_status: text(order.payment_status),
          items: c?.items ?? 0,
          netSales: saleRevenue(order),
          cost: !c || c.unknown > 0 ? null : c.cost,
        };
      });
  }
}
