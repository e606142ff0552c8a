// The sales of a span of local days and what the reports make of them, over records already at hand (the
// browser's copies, or the few fields the cloud service sent).
import { normalizeId, type StoredRecord } from '../store/records';
import { countsAsSale } from '../sales/order-rules';
import { linePieces, lineUnitCost, saleRevenue } from '../accounting/figures';
import { localDayText } from '../accounting/report-period';
import type { SaleRow, SalesDay, SalesSeriesQuery } from './report-records';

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
