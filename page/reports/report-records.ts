// What the dashboard and the reports ask the stores for: figures summed where the records are, never
// whole lists carried to the page.
import type { DashboardSummary } from '../store/adapter/summaries';
import type { StoredRecord } from '../store/records';
import { formatIsoDateParts, gregorianToJalali } from '../i18n/jalali';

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
  /** Most stock records answered, lowest stock first. */
  limit?: number;
}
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

export type SalesGrouping = 'day' | 'month';

export interface SalesReportQuery extends SalesSeriesQuery {
  /** One sale status, or "all"; it narrows within the sale rule, never past it. */
  status?: string;
  /** One payment status, or "all". */
  payment?: string;
  /** Part of an order number or customer name; narrows the rows only, never a figure. */
  search?: string;
  grouping?: SalesGrouping;
  /** Calendar of the month buckets. */
  calendar?: 'jalali' | 'gregorian';
  offset?: number;
  limit?: number;
}

/**
 * Money of a set of sales. `knownSales` is the net sales whose every line has a stored cost, `cogs` their
 * cost: profit is `knownSales − cogs`, and sales of unknown cost (`unknown` of them) stay out of it.
 */
export interface SalesMoney {
  netSales: number;
  knownSales: number;
  cogs: number;
  unknown: number;
}

export interface SalesSummary extends SalesMoney {
  grossSales: number;
  discounts: number;
  ordersCount: number;
}

/** A day ("YYYY-MM-DD") or month ("YYYY-MM", in the query's calendar) of the timeline. */
export interface SalesBucket extends SalesMoney {
  date: string;
  ordersCount: number;
}

/** Sold lines of a category or product: revenue by the line rule, units, and cost where stored. */
export interface SoldGroup extends SalesMoney {
  key: string;
  name: string;
  qty: number;
  sku?: string;
  categoryName?: string;
}

export interface SalesReport {
  summary: SalesSummary;
  timeline: SalesBucket[];
  /** Every category, most profitable first. */
  categories: SoldGroup[];
  /** The five most profitable products. */
  products: SoldGroup[];
  /** The asked page of the sales matching the search, by day then id, and how many match. */
  rows: SaleRow[];
  total: number;
}

/** How many products the report ranks. */
export const TOP_PRODUCTS = 5;

/** Profit of known-cost sales. */
export const profitOf = (m: SalesMoney): number => m.knownSales - m.cogs;

/** Most profitable first; ties by key, as the database sorts them. */
export const byProfit = (a: SoldGroup, b: SoldGroup): number => profitOf(b) - profitOf(a) || (a.key < b.key ? -1 : a.key > b.key ? 1 : 0);

/** The month ("YYYY-MM") of a day in the calendar. */
export function monthOf(day: string, calendar: SalesReportQuery['calendar']): string {
  if (calendar !== 'jalali') return day.slice(0, 7);
  const [y, m, d] = day.split('-').map(Number) as [number, number, number];
  const { jy, jm } = gregorianToJalali(y, m, d);
  return formatIsoDateParts(jy, jm, 1).slice(0, 7);
}

/** Days as the timeline shows them: each day, or folded into the months of the calendar; in order. */
export function bucketsOf(days: readonly SalesBucket[], grouping: SalesGrouping = 'day', calendar: SalesReportQuery['calendar'] = 'gregorian'): SalesBucket[] {
  const buckets = new Map<string, SalesBucket>();
  for (const day of days) {
    const key = grouping === 'month' ? monthOf(day.date, calendar) : day.date;
    const bucket = buckets.get(key) ?? { date: key, ordersCount: 0, netSales: 0, knownSales: 0, cogs: 0, unknown: 0 };
    bucket.ordersCount += day.ordersCount;
    bucket.netSales += day.netSales;
    bucket.knownSales += day.knownSales;
    bucket.cogs += day.cogs;
    bucket.unknown += day.unknown;
    buckets.set(key, bucket);
  }
  return [...buckets.values()].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

export interface ReportsOperations {
  /** The dashboard's key figures, counted by the sale rule, with the few recent records it shows first. */
  getDashboardFigures(organizationId: unknown): Promise<DashboardSummary>;
  /** Sales per local day, days without sales left out, in day order. */
  getSalesSeries(query: SalesSeriesQuery): Promise<SalesDay[]>;
  /**
   * The stock records the low-stock rule counts (in stock, at or below the reorder point or safety stock),
   * lowest first: each as its variant with the record's `stock_quantity` and `warehouse_id`, and `product_title`.
   */
  getLowStockVariants(query: LowStockQuery): Promise<StoredRecord[]>;
  /** The period's sales by local day then id, each with its net revenue, units and known cost. */
  getSaleRows(query: SalesSeriesQuery): Promise<SaleRow[]>;
  /** The sales and profit report of a period: figures, timeline, categories, top products and a page of rows. */
  getSalesReport(query: SalesReportQuery): Promise<SalesReport>;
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
