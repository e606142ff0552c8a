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

export interface ReportsOperations {
  /** The dashboard's key figures, counted by the sale rule, with the few recent records it shows first. */
  getDashboardFigures(organizationId: unknown): Promise<DashboardSummary>;
  /** Sales per local day, days without sales left out, in day order. */
  getSalesSeries(query: SalesSeriesQuery): Promise<SalesDay[]>;
  /** Variants with at most the low-stock units on hand, with `stock_quantity`, `sku` and `product_title`. */
  getLowStockVariants(query: LowStockQuery): Promise<StoredRecord[]>;
}

/** The organization id a query names, or undefined when it names none. */
export function organizationOf(value: unknown): number | undefined {
  const id = Number(value);
  return Number.isInteger(id) && id > 0 ? id : undefined;
}

/** The average sale, whole number, halves up; 0 without sales. */
export const averageOf = (revenue: number, count: number): number => (count > 0 ? Math.round(revenue / count) : 0);
