// The stock charts, apparel analytics and dead stock in a cloud session: the records are read from the
// service for the active organization only, with only the fields the figures need, sale orders and
// their lines filtered by the service, page by page; the figures follow the same rules as on the device.
// When the service cannot be read the figures come from the local copy.
import type { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import type { CollectionName } from '../store/collections';
import { normalizeId, type StoredRecord } from '../store/records';
import { SALE_STATUSES } from '../sales/order-rules';
import type { SalesSeriesQuery } from './report-records';
import type { AnalyticsOperations, ApparelFigures, DeadStockQuery, DeadStockReport, StockFlowDay, StockPicture } from './analytics-records';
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

  getStockFlowSeries(query: SalesSeriesQuery): Promise<StockFlowDay[]> {
    return this.either('getStockFlowSeries', (s) => s.getStockFlowSeries(query));
  }

  getStockPicture(organizationId: unknown): Promise<StockPicture> {
    return this.either('getStockPicture', (s) => s.getStockPicture(organizationId));
  }

  getApparelFigures(organizationId: unknown): Promise<ApparelFigures> {
    return this.either('getApparelFigures', (s) => s.getApparelFigures(organizationId));
  }

  getDeadStock(query: DeadStockQuery): Promise<DeadStockReport> {
    return this.either('getDeadStock', (s) => s.getDeadStock(query));
  }
}
