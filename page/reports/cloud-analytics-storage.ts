// The stock charts, apparel analytics and dead stock in a cloud session, summed by the service by the
// same rules as on the device; the page only orders for display. When the service cannot be read the
// figures come from the local copy.
import type { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { normalizeId } from '../store/records';
import type { SalesSeriesQuery } from './report-records';
import {
  DEAD_STOCK_ROWS,
  rankApparelRows,
  sellThroughOf,
  type AnalyticsOperations,
  type ApparelFigures,
  type ApparelRow,
  type ApparelSkuRow,
  type DeadStockQuery,
  type DeadStockReport,
  type StockFlowDay,
  type StockPicture,
} from './analytics-records';
import { salesParams } from './cloud-reports-storage';
import { LocalAnalyticsStorage } from './local-analytics-storage';

/** The apparel figures as the service sums them: sizes and colours carry the place of their first sold line. */
interface ServiceApparel {
  sizes: Array<ApparelRow & { first: number }>;
  colors: Array<ApparelRow & { first: number }>;
  skus: ApparelSkuRow[];
  stockedVariants: number;
  soldVariants: number;
  unitsOnHand: number;
}
const TAG = '[CloudAnalyticsStorage]';

/** Size or colour rows in display order, ties in the order they were first sold. */
const ranked = (rows: ReadonlyArray<ApparelRow & { first: number }>): ApparelRow[] =>
  rankApparelRows([...rows].sort((a, b) => a.first - b.first)).map(({ name, hex, qty, revenue }) => ({ name, hex, qty, revenue }));

export class CloudAnalyticsStorage implements AnalyticsOperations {
  private readonly local: LocalAnalyticsStorage;

  constructor(private readonly base: CloudStorageBase) {
    this.local = new LocalAnalyticsStorage(base.copies);
  }

  /** The service's figure at the path for the organization; on any failure the local copy's. */
  private async summed<T>(operation: string, path: string, organizationId: unknown, params: URLSearchParams, fallback: (store: LocalAnalyticsStorage) => Promise<T>): Promise<T> {
    try {
      const id = normalizeId(organizationId) ?? this.base.organizationFor();
      if (!id) throw new Error('No organization to ask for');
      params.set('organization_id', String(id));
      const answer = await this.base.client.request<T>(`${path}?${params.toString()}`);
      if (!answer || typeof answer !== 'object') throw new Error('The service answered no figures');
      return answer;
    } catch (error) {
      console.warn(`${TAG} ${operation}: the service could not be read, the local copy answers.`, error);
      return fallback(this.local);
    }
  }

  getStockFlowSeries(query: SalesSeriesQuery): Promise<StockFlowDay[]> {
    return this.summed('getStockFlowSeries', '/dashboard/stock-flow', query.organizationId, salesParams(query, []), (s) => s.getStockFlowSeries(query));
  }

  getStockPicture(organizationId: unknown): Promise<StockPicture> {
    return this.summed('getStockPicture', '/dashboard/stock-picture', organizationId, new URLSearchParams(), (s) => s.getStockPicture(organizationId));
  }

  async getApparelFigures(organizationId: unknown): Promise<ApparelFigures> {
    const summed = await this.summed<ServiceApparel | ApparelFigures>('getApparelFigures', '/dashboard/apparel', organizationId, new URLSearchParams(), (s) => s.getApparelFigures(organizationId));
    if (!('unitsOnHand' in summed)) return summed;
    const sizes = ranked(summed.sizes);
    const totalSoldQty = sizes.reduce((n, r) => n + r.qty, 0);
    return {
      totalSoldQty,
      totalSalesRev: sizes.reduce((n, r) => n + r.revenue, 0),
      sizes,
      colors: ranked(summed.colors),
      skus: summed.skus,
      stockedVariants: summed.stockedVariants,
      soldVariants: summed.soldVariants,
      sellThrough: sellThroughOf(totalSoldQty, summed.unitsOnHand),
    };
  }

  getDeadStock(query: DeadStockQuery): Promise<DeadStockReport> {
    const now = query.now ? Date.parse(query.now) : Date.now();
    const params = new URLSearchParams({ threshold: String(Math.max(0, Math.trunc(query.thresholdDays))), now: String(now), rows: String(Math.max(1, Math.trunc(query.limit ?? DEAD_STOCK_ROWS))) });
    return this.summed('getDeadStock', '/dashboard/dead-stock', query.organizationId, params, (s) => s.getDeadStock(query));
  }
}
