// What the dashboard and the reports ask the stores for: figures summed where the records are, never
// whole lists carried to the page.
import type { DashboardSummary } from '../store/adapter/summaries';
import type { StoredRecord } from '../store/records';

/** One local day of sales: revenue net of tax and discounts, and the number of sales. */
export interface SalesDay {
  date: string;
  revenue: number;
  ordersCount: number;
}

export interface SalesSeriesQuery {
  organizationId: unknown;
  /** First and last local day ("YYYY-MM-DD"), inclusive; either may be left open. */
  from?: string;
  to?: string;
}

export interface LowStockQuery {
  organizationId: unknown;
  /** Most variants answered, lowest stock first. */
  limit?: number;
}

/** Units at or under which a variant counts as low. */
export const LOW_STOCK_LIMIT = 5;
/** Orders and movements shown before the full lists arrive. */
export const RECENT_COUNT = 10;

/** One counted sale of a period with its profit; `cost` is null when a line's cost is not stored. */
export interface SaleRow {
  id: number;
  order_number: string;
  day: string;
  customer_name: string;
  payment_status: string;
  items: number;
  netSales: number;
  cost: number | null;
}

export interface ReportsOperations {
  /** The dashboard's key figures, counted by the sale rule, with the few recent records it shows first. */
  getDashboardFigures(organizationId: unknown): Promise<DashboardSummary>;
  /** Sales per local day, days without sales left out, in day order. */
  getSalesSeries(query: SalesSeriesQuery): Promise<SalesDay[]>;
  /** Variants with at most the low-stock units on hand, with `stock_quantity`, `sku` and `product_title`. */
  getLowStockVariants(query: LowStockQuery): Promise<StoredRecord[]>;
  /** The period's sales by local day then id, each with its net revenue, units and known cost. */
  getSaleRows(query: SalesSeriesQuery): Promise<SaleRow[]>;
}

/** The organization id a query names, or undefined when it names none. */
export function organizationOf(value: unknown): number | undefined {
  const id = Number(value);
  return Number.isInteger(id) && id > 0 ? id : undefined;
}

/** The average sale, whole number, halves up; 0 without sales. */
export const averageOf = (revenue: number, count: number): number => (count > 0 ? Math.round(revenue / count) : 0);

/** The dashboard's counts as an engine sums them: stock units, variants low and out of stock, sales and their revenue. */
export interface DashboardCounts {
  products: number;
  variants: number;
  units: number;
  available: number;
  reserved: number;
  damaged: number;
  low: number;
  empty: number;
  sales: number;
  revenue: number;
}

/** The dashboard's figures from an engine's counts and the recent records and lists it shows. */
export function dashboardFigures(counts: DashboardCounts, lists: Pick<DashboardSummary, 'recentOrders' | 'recentMovements' | 'categories' | 'warehouses'>): DashboardSummary {
  return {
    totalProducts: counts.products,
    totalVariants: counts.variants,
    totalStockCount: counts.units,
    totalAvailableStock: counts.available,
    totalReservedStock: counts.reserved,
    totalDamagedStock: counts.damaged,
    lowStockCount: counts.low,
    outOfStockCount: counts.empty,
    totalOrdersCount: counts.sales,
    totalSalesRevenue: counts.revenue,
    averageOrderValue: averageOf(counts.revenue, counts.sales),
    recentOrders: lists.recentOrders,
    recentMovements: lists.recentMovements,
    categories: lists.categories,
    warehouses: lists.warehouses,
  };
}
