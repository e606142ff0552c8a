// The sales of a span of local days and what the reports make of them, over records already at hand (the
// browser's copies, or the few fields the cloud service sent).
import { normalizeId, type StoredRecord } from '../store/records';
import { countsAsSale } from '../sales/order-rules';
import { linePieces, lineUnitCost, saleRevenue } from '../accounting/figures';
import { localDayText } from '../accounting/report-period';
import { latinDigits } from '../i18n/numberEntry';
import { lineAmounts } from '../sales/sale-arithmetic';
import { TOP_PRODUCTS, bucketsOf, byProfit, type SaleRow, type SalesBucket, type SalesDay, type SalesMoney, type SalesReport, type SalesReportQuery, type SalesSeriesQuery, type SalesSummary, type SoldGroup } from './report-records';

const num = (value: unknown) => Number(value) || 0;
const text = (value: unknown) => (typeof value === 'string' ? value : '');
export const orderDate = (o: StoredRecord) => text(o.date_created) || text(o.order_date) || undefined;

export interface DatedSale {
  order: StoredRecord;
  day: string;
}

/** The orders that count as sales on a local day of the span; an undated one lies on today. */
export function salesInSpan(orders: readonly StoredRecord[], query: SalesSeriesQuery): DatedSale[] {
  const today = localDayText(new Date())!;
  const sales: DatedSale[] = [];
  for (const order of orders) {
    if (!countsAsSale(order)) continue;
    const date = orderDate(order);
    const day = (date === undefined ? today : localDayText(date)) ?? date!.slice(0, 10);
    if ((query.from && day < query.from) || (query.to && day > query.to)) continue;
    sales.push({ order, day });
  }
  return sales;
}

/** Revenue and number of sales per day, in day order. */
export function seriesOf(sales: readonly DatedSale[]): SalesDay[] {
  const days = new Map<string, SalesDay>();
  for (const { order, day } of sales) {
    const point = days.get(day) ?? { date: day, revenue: 0, ordersCount: 0 };
    point.revenue += saleRevenue(order);
    point.ordersCount += 1;
    days.set(day, point);
  }
  return [...days.values()].sort((a, b) => a.date.localeCompare(b.date));
}

/**
 * Each sale with its units and cost from its lines (each at its frozen cost); `variantOf` gives a line's
 * variant (with `cost` or `buy_price`) for lines stored without one, or nothing when it is not known.
 */
export function saleRowsOf(sales: DatedSale[], lines: readonly StoredRecord[], variantOf: (line: StoredRecord) => StoredRecord | undefined): SaleRow[] {
  const ids = new Set(sales.map((s) => normalizeId(s.order.id)));
  const costs = new Map<number | undefined, { items: number; cost: number; unknown: number }>();
  for (const line of lines) {
    const key = normalizeId(line.order_id);
    if (!ids.has(key)) continue;
    const entry = costs.get(key) ?? { items: 0, cost: 0, unknown: 0 };
    const qty = linePieces(line);
    const unit = lineUnitCost(line, variantOf(line));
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

/** What a line's variant leads to: its product and category, for the report's groups. */
export interface LineLinks {
  variant?: StoredRecord;
  productId?: number;
  title?: string;
  categoryName?: string;
}

const lower = (value: unknown) => latinDigits(String(value ?? '')).toLowerCase();

/** Whether a sale passes the report's status and payment filters (within the sale rule). */
export const passesFilters = (order: StoredRecord, query: SalesReportQuery): boolean =>
  (!query.status || query.status === 'all' || order.status === query.status) &&
  (!query.payment || query.payment === 'all' || (order.payment_status ?? '') === query.payment);

/** The order-level discount of a sale. */
export const discountOf = (order: StoredRecord): number => num(order.discount) || num(order.discount_amount);

/** Whether a row matches the search text: in its order number or customer name, in either digit set. */
export function matchesSearch(row: Pick<SaleRow, 'order_number' | 'customer_name'>, search: string | undefined): boolean {
  const needle = lower(search).trim();
  return !needle || lower(row.order_number).includes(needle) || lower(row.customer_name).includes(needle);
}

const money = (): SalesMoney => ({ netSales: 0, knownSales: 0, cogs: 0, unknown: 0 });

/**
 * The sales and profit report over sales and lines at hand, the same figures the database sums in the
 * desktop program; `linksOf` gives a line's variant, product and category.
 */
export function salesReportOf(sales: DatedSale[], lines: readonly StoredRecord[], linksOf: (line: StoredRecord) => LineLinks, query: SalesReportQuery): SalesReport {
  const kept = sales.filter((s) => passesFilters(s.order, query));
  const rows = saleRowsOf(kept, lines, (line) => linksOf(line).variant);
  const discounts = new Map(kept.map((s) => [num(normalizeId(s.order.id)), discountOf(s.order)]));
  const summary: SalesSummary = { ...money(), grossSales: 0, discounts: 0, ordersCount: rows.length };
  const days = new Map<string, SalesBucket>();
  for (const row of rows) {
    const discount = discounts.get(row.id) ?? 0;
    const bucket = days.get(row.day) ?? { date: row.day, ordersCount: 0, ...money() };
    bucket.ordersCount += 1;
    for (const target of [summary, bucket]) {
      target.netSales += row.netSales;
      if (row.cost === null) target.unknown += 1;
      else {
        target.knownSales += row.netSales;
        target.cogs += row.cost;
      }
    }
    summary.grossSales += row.netSales + discount;
    summary.discounts += discount;
    days.set(row.day, bucket);
  }
  const ids = new Set(rows.map((r) => r.id));
  const categories = new Map<string, SoldGroup>();
  const products = new Map<string, SoldGroup>();
  for (const line of lines) {
    if (!ids.has(num(normalizeId(line.order_id)))) continue;
    const links = linksOf(line);
    const qty = linePieces(line);
    const revenue = lineAmounts(line).total;
    const unit = lineUnitCost(line, links.variant);
    const category = links.categoryName || '';
    const groups: Array<[Map<string, SoldGroup>, string, () => SoldGroup]> = [[categories, category, () => ({ key: category, name: category, qty: 0, ...money() })]];
    const sku = text(links.variant?.sku);
    if (links.productId !== undefined) {
      const key = String(links.productId).padStart(12, '0');
      groups.push([products, key, () => ({ key, name: links.title ?? '', sku: '', categoryName: category, qty: 0, ...money() })]);
    }
    for (const [map, key, make] of groups) {
      const group = map.get(key) ?? make();
      // A product shows its smallest code, whichever line came first.
      if (group.sku !== undefined && sku && (!group.sku || sku < group.sku)) group.sku = sku;
      group.qty += qty;
      group.netSales += revenue;
      if (unit === undefined) group.unknown += 1;
      else {
        group.knownSales += revenue;
        group.cogs += qty * unit;
      }
      map.set(key, group);
    }
  }
  const found = rows.filter((r) => matchesSearch(r, query.search));
  const offset = Math.max(0, Math.trunc(query.offset ?? 0));
  return {
    summary,
    timeline: bucketsOf([...days.values()], query.grouping, query.calendar),
    categories: [...categories.values()].sort(byProfit),
    products: [...products.values()].sort(byProfit).slice(0, TOP_PRODUCTS).map((p) => ({ ...p, name: p.name || p.sku || '' })),
    rows: query.limit === undefined ? found.slice(offset) : found.slice(offset, offset + Math.max(0, Math.trunc(query.limit))),
    total: found.length,
  };
}
