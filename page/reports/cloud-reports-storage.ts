// The dashboard's and reports' figures in the cloud: the key figures and the variants running out are
// summed by the service; the sales of a span are read with only the fields the reports need and put on
// the device's local days here. Any failure answers from the local copy.
import type { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import type { DashboardSummary } from '../store/adapter/summaries';
import { normalizeId, type StoredRecord } from '../store/records';
import { SALE_STATUSES } from '../sales/order-rules';
import { saleRowsOf, salesInSpan, salesReportOf, seriesOf } from './sale-days';
import type { LowStockQuery, ReportsOperations, SaleRow, SalesDay, SalesReport, SalesReportQuery, SalesSeriesQuery } from './report-records';

/** What the report reads of a line: its amounts, its variant's cost and code, the product and its category. */
const REPORT_LINE_FIELDS = [
  ...['order_id', 'quantity', 'unit_price', 'discount', 'unit_cost'],
  ...['variant_id.id', 'variant_id.organization_id', 'variant_id.cost', 'variant_id.buy_price', 'variant_id.sku'],
  ...['variant_id.product_id.id', 'variant_id.product_id.organization_id', 'variant_id.product_id.title', 'variant_id.product_id.category_id.name'],
];
const recordOf = (value: unknown): StoredRecord | undefined => (value && typeof value === 'object' ? (value as StoredRecord) : undefined);
/** A related record of the organization; another shop's is none of this report's business. */
const ownRecord = (value: unknown, organizationId: number | undefined): StoredRecord | undefined => {
  const record = recordOf(value);
  return record && normalizeId(record.organization_id) === organizationId ? record : undefined;
};

/** What the reports read of an order in the service. */
const ORDER_FIELDS = ['id', 'order_number', 'date_created', 'status', 'payment_status', 'subtotal', 'tax', 'total', 'discount', 'customer_id.name'];
const LINE_FIELDS = ['order_id', 'quantity', 'unit_cost', 'variant_id.id', 'variant_id.cost', 'variant_id.buy_price'];
const DAY_MS = 86_400_000;
const shiftDay = (day: string, days: number) => new Date(Date.parse(`${day}T00:00:00Z`) + days * DAY_MS).toISOString().slice(0, 10);
const isDay = (value: string | undefined): value is string => /^\d{4}-\d{2}-\d{2}$/.test(value ?? '');

/**
 * The service's filter for the sales of a span: a sale status, not refunded, and a creation time wide
 * enough for any clock (the exact local day is checked on the page). With `through`, the same filter on
 * the order a record points at.
 */
export function saleFilter(query: SalesSeriesQuery, through?: string): Record<string, unknown> {
  const on = (field: string, condition: unknown) => (through ? { [through]: { [field]: condition } } : { [field]: condition });
  const parts: Record<string, unknown>[] = [
    on('status', { _in: [...SALE_STATUSES] }),
    { _or: [on('payment_status', { _null: true }), on('payment_status', { _neq: 'refunded' })] },
  ];
  const span = { ...(isDay(query.from) ? { _gte: shiftDay(query.from, -1) } : {}), ...(isDay(query.to) ? { _lt: shiftDay(query.to, 2) } : {}) };
  if (Object.keys(span).length) parts.push({ _or: [on('date_created', span), on('date_created', { _null: true })] });
  return { _and: parts };
}

/** An order as the reports read it: the customer's name from the related customer. */
function saleOf(row: StoredRecord): StoredRecord {
  const customer = row.customer_id;
  const name = customer && typeof customer === 'object' ? (customer as { name?: unknown }).name : undefined;
  return { ...row, customer_name: typeof name === 'string' ? name : '' };
}

export class CloudReportsStorage implements ReportsOperations {
  constructor(private readonly base: CloudStorageBase) {}

  /** The same operations over the local copy, for when the service does not answer. */
  private get local(): ReportsOperations {
    return this.base.localAdapter as unknown as ReportsOperations;
  }

  /** The service's answer to the path for the organization, made fit by `keep`; on any failure the fallback's. */
  private async ask<T>(path: string, organizationId: unknown, keep: (answer: unknown, id: number) => T, fallback: () => Promise<T>): Promise<T> {
    const id = normalizeId(organizationId) ?? this.base.organizationFor();
    if (!id) return fallback();
    try {
      const answer = await this.base.client.request<unknown>(`${path}${path.includes('?') ? '&' : '?'}organization_id=${id}`);
      return answer && typeof answer === 'object' ? keep(answer, id) : await fallback();
    } catch {
      return fallback();
    }
  }

  getDashboardFigures(organizationId: unknown): Promise<DashboardSummary> {
    const keep = (answer: unknown, id: number) => {
      const figures = answer as DashboardSummary;
      const own = ownedBy(id);
      return { ...figures, recentOrders: own(figures.recentOrders), recentMovements: own(figures.recentMovements), categories: own(figures.categories), warehouses: own(figures.warehouses) };
    };
    return this.ask('/dashboard/summary', organizationId, keep, () => this.local.getDashboardFigures(organizationId));
  }

  getLowStockVariants(query: LowStockQuery): Promise<StoredRecord[]> {
    const limit = Math.max(1, Math.trunc(query.limit ?? 50));
    return this.ask(`/dashboard/low-stock?limit=${limit}`, query.organizationId, (answer, id) => ownedBy(id)(answer), () => this.local.getLowStockVariants(query));
  }

  private async sales(query: SalesSeriesQuery, fallback: () => Promise<never>): Promise<StoredRecord[]> {
    const options = { organization_id: normalizeId(query.organizationId) };
    const rows = await this.base.readList('orders', options, { filter: saleFilter(query), fields: ORDER_FIELDS, sort: 'id' }, fallback);
    return rows.map(saleOf);
  }

  async getSalesSeries(query: SalesSeriesQuery): Promise<SalesDay[]> {
    try {
      return seriesOf(salesInSpan(await this.sales(query, unreachable), query));
    } catch {
      return this.local.getSalesSeries(query);
    }
  }

  async getSaleRows(query: SalesSeriesQuery): Promise<SaleRow[]> {
    try {
      const options = { organization_id: normalizeId(query.organizationId) };
      const [orders, lines] = await Promise.all([
        this.sales(query, unreachable),
        // The lines of the same orders, each with its variant's cost (none for a variant the member may not see).
        this.base.readList('order_items', options, { filter: saleFilter(query, 'order_id'), fields: LINE_FIELDS }, unreachable),
      ]);
      return saleRowsOf(salesInSpan(orders, query), lines, (line) => {
        const variant = line.variant_id;
        return variant && typeof variant === 'object' ? (variant as StoredRecord) : undefined;
      });
    } catch {
      return this.local.getSaleRows(query);
    }
  }

  async getSalesReport(query: SalesReportQuery): Promise<SalesReport> {
    try {
      const options = { organization_id: normalizeId(query.organizationId) };
      const org = options.organization_id ?? this.base.organizationFor();
      const [orders, lines] = await Promise.all([
        this.sales(query, unreachable),
        this.base.readList('order_items', options, { filter: saleFilter(query, 'order_id'), fields: REPORT_LINE_FIELDS }, unreachable),
      ]);
      return salesReportOf(salesInSpan(orders, query), lines, (line) => {
        const variant = ownRecord(line.variant_id, org);
        const product = ownRecord(variant?.product_id, org);
        const title = product?.title;
        const category = recordOf(product?.category_id)?.name;
        return { variant, productId: normalizeId(product?.id), title: typeof title === 'string' ? title : '', categoryName: typeof category === 'string' ? category : '' };
      }, query);
    } catch {
      return this.local.getSalesReport(query);
    }
  }
}

/** Keeps only the organization's records of a list the service answered (none for a list that is not one). */
const ownedBy =
  (id: number) =>
  (list: unknown): StoredRecord[] =>
    Array.isArray(list) ? (list as StoredRecord[]).filter((r) => normalizeId(r.organization_id) === id) : [];

/** Lets a failed read fail the whole operation, which then answers from the local copy. */
const unreachable = (): Promise<never> => Promise.reject(new Error('The service did not answer'));
