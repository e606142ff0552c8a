// The stock charts, apparel analytics and dead stock in a cloud session: the stock cards, the stock flow
// and dead stock are summed by the service; the apparel figures are made here from the records the service
// sends, page by page. The figures follow the same rules as on the device. When the service cannot be
// read the figures come from the local copy.
import type { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import type { CollectionName } from '../store/collections';
import { normalizeId, type StoredRecord } from '../store/records';
import { SALE_STATUSES } from '../sales/order-rules';
import type { SalesSeriesQuery } from './report-records';
import { DEAD_STOCK_ROWS, type AnalyticsOperations, type ApparelFigures, type DeadStockQuery, type DeadStockReport, type StockFlowDay, type StockPicture } from './analytics-records';
import { salesParams } from './cloud-reports-storage';
import { ANALYTICS_FIELDS, LocalAnalyticsStorage, type AnalyticsReader } from './local-analytics-storage';

type R = StoredRecord;
/** Rows asked for per request. */
export const CLOUD_PAGE_ROWS = 2000;
const TAG = '[CloudAnalyticsStorage]';

export class CloudAnalyticsStorage implements AnalyticsOperations {
  private readonly service: LocalAnalyticsStorage;
  private readonly local: LocalAnalyticsStorage;

  constructor(private readonly base: CloudStorageBase) {
    this.service = new LocalAnalyticsStorage(this.serviceReader());
    this.local = new LocalAnalyticsStorage(base.copies);
  }

  /** Every row of a filtered read, one page after another. */
  private async readAll(collection: CollectionName, filter: Record<string, unknown>, fields: readonly string[]): Promise<R[]> {
    const rows: R[] = [];
    for (let page = 1; ; page += 1) {
      const answer = await this.base.client.getItems<R>(collection as never, { filter, fields: [...fields], limit: CLOUD_PAGE_ROWS, page, sort: 'id' });
      rows.push(...answer);
      if (answer.length < CLOUD_PAGE_ROWS) return rows;
    }
  }

  private serviceReader(): AnalyticsReader {
    const own = async (collection: CollectionName, organizationId: number, fields: readonly string[]) =>
      (await this.readAll(collection, this.base.scopeFilter({ organizationId }), [...fields, 'organization_id'])).filter(
        (r) => normalizeId(r.organization_id) === organizationId,
      );
    return {
      own,
      lookup: own,
      saleOrders: async (organizationId) => {
        const statuses = { _in: [...SALE_STATUSES] };
        const [orders, lines] = await Promise.all([
          own('orders', organizationId, ANALYTICS_FIELDS.orders).then((rows) => rows.filter((o) => SALE_STATUSES.has(String(o.status)))),
          // Lines carry no organization: the service keeps them to it through their order.
          this.readAll(
            'order_items',
            this.base.scopeFilter({ organizationId, through: 'order_id' }, { order_id: { status: statuses } }),
            ANALYTICS_FIELDS.order_items,
          ),
        ]);
        return { orders, lines };
      },
    };
  }

  private async either<T>(operation: string, run: (store: LocalAnalyticsStorage) => Promise<T>): Promise<T> {
    try {
      return await run(this.service);
    } catch (error) {
      console.warn(`${TAG} ${operation}: the service could not be read, the local copy answers.`, error);
      return run(this.local);
    }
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

  getApparelFigures(organizationId: unknown): Promise<ApparelFigures> {
    return this.either('getApparelFigures', (s) => s.getApparelFigures(organizationId));
  }

  getDeadStock(query: DeadStockQuery): Promise<DeadStockReport> {
    const now = query.now ? Date.parse(query.now) : Date.now();
    const params = new URLSearchParams({ threshold: String(Math.max(0, Math.trunc(query.thresholdDays))), now: String(now), rows: String(Math.max(1, Math.trunc(query.limit ?? DEAD_STOCK_ROWS))) });
    return this.summed('getDeadStock', '/dashboard/dead-stock', query.organizationId, params, (s) => s.getDeadStock(query));
  }
}
