// The dashboard's and reports' figures in the cloud, summed by the service: the key figures, the variants
// running out, and the sales of a span on this device's local days (its clock travels with the question).
// Any failure answers from the local copy.
import type { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import type { DashboardSummary } from '../store/adapter/summaries';
import { normalizeId, type StoredRecord } from '../store/records';
import { localDayText } from '../accounting/report-period';
import { latinDigits } from '../i18n/numberEntry';
import { periodsForDays } from './local-day-sql';
import { bucketsOf, byProfit, type LowStockQuery, type ReportsOperations, type SaleRow, type SalesBucket, type SalesDay, type SalesReport, type SalesReportQuery, type SalesSeriesQuery, type SoldGroup } from './report-records';

/** The service's figures of a span: what the report draws, summed where the sales are. */
interface ServiceSales {
  summary?: SalesReport['summary'];
  days?: SalesBucket[];
  categories?: SoldGroup[];
  products?: SoldGroup[];
  rows?: SaleRow[];
  total?: number;
}

const isDay = (value: string | undefined): value is string => /^\d{4}-\d{2}-\d{2}$/.test(value ?? '');
/** The instant a local day of this device starts, `extra` days on. */
const localMidnight = (day: string, extra = 0): number => {
  const [y, m, d] = day.split('-').map(Number) as [number, number, number];
  return new Date(y, m - 1, d + extra).getTime();
};

/**
 * The query of the service's sales figures for a span of this device's local days: the days with their
 * bounds as instants, this device's clock as offset periods, and today (where an undated sale lies).
 */
export function salesParams(query: SalesReportQuery, parts: readonly string[], rows?: { offset: number; limit: number | 'all' }): URLSearchParams {
  const params = new URLSearchParams({ parts: parts.join(','), today: localDayText(new Date())! });
  const from = isDay(query.from) ? query.from : undefined;
  const to = isDay(query.to) ? query.to : undefined;
  if (from) params.set('from', from);
  if (to) params.set('to', to);
  if (from) params.set('start', String(localMidnight(from)));
  if (to) params.set('end', String(localMidnight(to, 1)));
  const zone = periodsForDays(from, to).map((p) => `${p.until === null ? '' : Date.parse(p.until)}:${p.shiftMinutes}`);
  params.set('zone', zone.join(','));
  if (query.status && query.status !== 'all') params.set('status', query.status);
  if (query.payment && query.payment !== 'all') params.set('payment', query.payment);
  const search = latinDigits(query.search ?? '').trim();
  if (search) params.set('find', search);
  if (rows) {
    params.set('skip', String(rows.offset));
    params.set('rows', String(rows.limit));
  }
  return params;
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

  /** The service's sales figures of the query; any failure reaches the caller. */
  private async salesFigures(query: SalesReportQuery, parts: readonly string[], rows?: { offset: number; limit: number | 'all' }): Promise<ServiceSales> {
    const id = normalizeId(query.organizationId) ?? this.base.organizationFor();
    if (!id) throw new Error('No organization to ask for');
    const params = salesParams(query, parts, rows);
    params.set('organization_id', String(id));
    const answer = await this.base.client.request<ServiceSales>(`/dashboard/sales?${params.toString()}`);
    if (!answer || typeof answer !== 'object') throw new Error('The service answered no figures');
    return answer;
  }

  async getSalesSeries(query: SalesSeriesQuery): Promise<SalesDay[]> {
    try {
      const { days = [] } = await this.salesFigures(query, ['days']);
      return days.map((d) => ({ date: d.date, revenue: d.netSales, ordersCount: d.ordersCount }));
    } catch {
      return this.local.getSalesSeries(query);
    }
  }

  async getSaleRows(query: SalesSeriesQuery): Promise<SaleRow[]> {
    try {
      return (await this.salesFigures(query, ['rows'], { offset: 0, limit: 'all' })).rows ?? [];
    } catch {
      return this.local.getSaleRows(query);
    }
  }

  async getSalesReport(query: SalesReportQuery): Promise<SalesReport> {
    try {
      const offset = Math.max(0, Math.trunc(query.offset ?? 0));
      const limit = query.limit === undefined ? 'all' : Math.max(0, Math.trunc(query.limit));
      const answer = await this.salesFigures(query, ['summary', 'days', 'groups', 'rows'], { offset, limit });
      const none = { netSales: 0, knownSales: 0, cogs: 0, unknown: 0 };
      return {
        summary: answer.summary ?? { ...none, grossSales: 0, discounts: 0, ordersCount: 0 },
        timeline: bucketsOf(answer.days ?? [], query.grouping, query.calendar),
        categories: [...(answer.categories ?? [])].sort(byProfit),
        products: answer.products ?? [],
        rows: answer.rows ?? [],
        total: answer.total ?? 0,
      };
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
