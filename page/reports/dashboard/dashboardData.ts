// The dashboard's pure helpers: the local days a time range covers, the series with its empty days
// filled, its labels, and the per-organization copy of the figures kept for the browser session.
import { formatIsoDateParts, gregorianToJalali } from '../../i18n/jalali';
import { localDayOf } from '../../i18n/calendarDay';
import { toPersianDigits } from '../../i18n/formatting';
import type { DashboardSummary } from '../../store/adapter/summaries';
import type { SalesDay } from '../report-records';

export type TimeRange = '7d' | '30d' | '90d' | 'all';
export const TIME_RANGES: readonly TimeRange[] = ['7d', '30d', '90d', 'all'];
const SPAN: Record<Exclude<TimeRange, 'all'>, number> = { '7d': 7, '30d': 30, '90d': 90 };

const dayText = (date: Date) => {
  const d = localDayOf(date);
  return formatIsoDateParts(d.year, d.month, d.day);
};

/** The local days of a range ending today (both inclusive); open for "all". */
export function rangeDays(range: TimeRange, now: Date = new Date()): { from?: string; to?: string } {
  if (range === 'all') return {};
  const first = new Date(now.getFullYear(), now.getMonth(), now.getDate() - (SPAN[range] - 1), 12);
  return { from: dayText(first), to: dayText(now) };
}

/** Every day of the range, a day without sales at 0; "all" keeps only the days with sales. */
export function filledSeries(points: readonly SalesDay[], range: TimeRange, now: Date = new Date()): SalesDay[] {
  const { from, to } = rangeDays(range, now);
  if (!from || !to) return [...points];
  const byDay = new Map(points.map((p) => [p.date, p]));
  const days: SalesDay[] = [];
  const [y, m, d] = from.split('-').map(Number) as [number, number, number];
  for (let i = 0; ; i += 1) {
    const day = dayText(new Date(y, m - 1, d + i, 12));
    if (day > to) break;
    days.push(byDay.get(day) ?? { date: day, revenue: 0, ordersCount: 0 });
  }
  return days;
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

/** A day's label on the chart: Jalali month/day in Persian digits, or "Mar 5"; an unreadable key as it is. */
export function formatChartDate(day: string, isPersian: boolean): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  if (!match) return day;
  const [, y, m, d] = match.map(Number) as [number, number, number, number];
  if (m < 1 || m > 12 || d < 1 || d > 31) return day;
  if (isPersian) {
    const j = gregorianToJalali(y, m, d);
    return toPersianDigits(`${j.jm}/${j.jd}`, true);
  }
  return `${MONTHS[m - 1]} ${d}`;
}

const CACHE_PREFIX = 'pelmora_dash_summary_';

export function readCachedSummary(organizationId: number): DashboardSummary | null {
  try {
    const text = sessionStorage.getItem(CACHE_PREFIX + organizationId);
    const value: unknown = text ? JSON.parse(text) : null;
    return value && typeof value === 'object' && !Array.isArray(value) ? (value as DashboardSummary) : null;
  } catch {
    return null;
  }
}

export function writeCachedSummary(organizationId: number, summary: DashboardSummary): void {
  try {
    sessionStorage.setItem(CACHE_PREFIX + organizationId, JSON.stringify(summary));
  } catch {
    // A full or closed session storage only costs the instant figures next time.
  }
}

/** Drops every organization's copy, so the next person at this window sees none of them. */
export function clearCachedSummaries(): void {
  try {
    for (let i = sessionStorage.length - 1; i >= 0; i -= 1) {
      const key = sessionStorage.key(i);
      if (key?.startsWith(CACHE_PREFIX)) sessionStorage.removeItem(key);
    }
  } catch {
    // Nothing kept, nothing to drop.
  }
}

/**
 * Whether the shop is offered the demo data: only when the latest answer says it has no products. Kept
 * figures (offline, or while the answer is on its way) may predate the shop's first records.
 */
export function offersDemoData(summary: DashboardSummary | null, state: { loading: boolean; fresh: boolean }): boolean {
  return !state.loading && state.fresh && summary !== null && summary.totalProducts === 0;
}
