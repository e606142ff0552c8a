// What the stock charts, the apparel analytics and the dead-stock report ask the stores for. Every figure
// is summed where the records are; the page only names, orders for display and draws.
import type { SalesSeriesQuery } from './report-records';

/** Units that came in and went out on one local day, by each movement's signed stock effect. */
export interface StockFlowDay {
  date: string;
  inflow: number;
  outflow: number;
}

/** Units of one category (null: products without a known category) and how many products hold them. */
export interface CategoryStock {
  id: number | null;
  name: string | null;
  units: number;
  productCount: number;
}

/** Real stock of one warehouse (null: stock filed under a warehouse that is not on the list). */
export interface WarehouseStock {
  id: number | null;
  name: string | null;
  units: number;
  /** Variants with units on hand there. */
  variantsCount: number;
  /** Units × the variant's sale price. */
  value: number;
}

/** Variants by units on hand: above 10, 6 to 10, 1 to 5, none. */
export interface StockHealthCounts {
  adequate: number;
  moderate: number;
  low: number;
  out_of_stock: number;
}

export interface TopProduct {
  id: number;
  title: string | null;
  categoryName: string | null;
  totalStock: number;
  variantsCount: number;
  /** Units sold in counted sales. */
  soldCount: number;
  image: string | null;
}

/** The dashboard's stock cards, which do not depend on the time range. */
export interface StockPicture {
  categories: CategoryStock[];
  warehouses: WarehouseStock[];
  health: StockHealthCounts;
  topProducts: TopProduct[];
}

/** One size or colour as sold: the name as the catalog gives it (null when nothing names it). */
export interface ApparelRow {
  name: string | null;
  hex: string | null;
  qty: number;
  revenue: number;
}

export interface ApparelSkuRow {
  variantId: number;
  sku: string;
  title: string | null;
  color: string | null;
  size: string | null;
  qty: number;
  revenue: number;
}

/** What the counted sales sold in apparel terms; revenue by the line rule (net of line discounts). */
export interface ApparelFigures {
  totalSoldQty: number;
  totalSalesRev: number;
  sizes: ApparelRow[];
  colors: ApparelRow[];
  /** The best-selling variants, at most ten. */
  skus: ApparelSkuRow[];
  /** Variants in stock, and those of them sold at least once in a counted sale. */
  stockedVariants: number;
  soldVariants: number;
  /** Units sold ÷ (units sold + units on hand), in per cent with one decimal; 0 with neither. */
  sellThrough: number;
}

export interface DeadStockQuery {
  organizationId: unknown;
  /** Days without a real sale from which a variant in stock is listed. */
  thresholdDays: number;
  /** The instant the days are counted to (ISO text); now when left out. */
  now?: string;
  /** Most rows answered (the totals cover all of them). */
  limit?: number;
}

export interface DeadStockRow {
  variantId: number;
  sku: string;
  productTitle: string | null;
  colorName: string | null;
  sizeName: string | null;
  stockQty: number;
  /** Null when the variant has no stored cost. */
  unitCost: number | null;
  tiedCapital: number | null;
  daysInactive: number;
  soldQty: number;
  /** Day of the last counted sale ("YYYY-MM-DD" as stored), null when never sold. */
  lastSaleDate: string | null;
}

export interface DeadStockReport {
  rows: DeadStockRow[];
  /** Over every listed variant, not only the rows answered. */
  count: number;
  totalDeadUnits: number;
  /** Capital of the rows with a known cost. */
  totalTiedCapital: number;
  unknownCostCount: number;
}

export interface AnalyticsOperations {
  /** Stock in and out per local day of the movements, days without movements left out, in day order. */
  getStockFlowSeries(query: SalesSeriesQuery): Promise<StockFlowDay[]>;
  getStockPicture(organizationId: unknown): Promise<StockPicture>;
  getApparelFigures(organizationId: unknown): Promise<ApparelFigures>;
  getDeadStock(query: DeadStockQuery): Promise<DeadStockReport>;
}

/** Units at or above which a variant's stock is adequate, and above which it is moderate. */
export const HEALTH_BANDS = { adequateAbove: 10, moderateAbove: 5 } as const;
export const TOP_PRODUCTS = 5;
export const TOP_SKUS = 10;
export const DEAD_STOCK_ROWS = 500;
/** The creation day assumed for a variant that carries none. */
export const UNDATED_VARIANT_DAY = '2024-01-01';
export const DAY_MS = 86_400_000;

/** Whole days from a date text to an instant; null when the text is no date. */
export function daysBetween(dateText: string, nowMs: number): number | null {
  const ms = Date.parse(dateText.length === 10 ? `${dateText}T00:00:00Z` : dateText);
  return Number.isFinite(ms) ? Math.floor((nowMs - ms) / DAY_MS) : null;
}

/** The display order of size and colour rows: most units first; then plain numbers ascending, then first sold. */
export function rankApparelRows<T extends { name: string | null; qty: number }>(rows: readonly T[]): T[] {
  const numeric = (name: string | null) => (name !== null && /^(0|[1-9]\d*)$/.test(name) ? Number(name) : null);
  return rows
    .map((row, index) => ({ row, index, n: numeric(row.name) }))
    .sort((a, b) => b.row.qty - a.row.qty || (a.n !== null && b.n !== null ? a.n - b.n : a.n !== null ? -1 : b.n !== null ? 1 : a.index - b.index))
    .map((x) => x.row);
}

/** Sell-through in per cent, one decimal. */
export const sellThroughOf = (sold: number, onHand: number): number =>
  sold + onHand > 0 ? Math.round((sold / (sold + Math.max(0, onHand))) * 1000) / 10 : 0;
