// The dashboard's stock cards from the store's sums: the days of a range filled, category slices with
// their colours, the health bands with their shares and the warehouse names.
import { localDayText } from '../../accounting/report-period';
import type { CategoryStock, StockFlowDay, StockHealthCounts, WarehouseStock } from '../analytics-records';
import { rangeDays, type TimeRange } from './dashboardData';

export const CHART_PALETTE = ['#0f172a', '#2563eb', '#0d9488', '#d97706', '#7c3aed', '#e11d48', '#059669', '#64748b'] as const;

/** Every day of the range, a day without movements at 0; "all" keeps only the days with movements. */
export function filledFlow(points: readonly StockFlowDay[], range: TimeRange, now: Date = new Date()): StockFlowDay[] {
  const { from, to } = rangeDays(range, now);
  if (!from || !to) return [...points];
  const byDay = new Map(points.map((p) => [p.date, p]));
  const [y, m, d] = from.split('-').map(Number) as [number, number, number];
  const days: StockFlowDay[] = [];
  for (let i = 0; ; i += 1) {
    const day = localDayText(new Date(y, m - 1, d + i, 12))!;
    if (day > to) break;
    days.push(byDay.get(day) ?? { date: day, inflow: 0, outflow: 0 });
  }
  return days;
}

export interface CategorySlice {
  name: string;
  value: number;
  productCount: number;
  color: string;
}

/** Categories holding units or products, most units first; the rest as one slice; "No Inventory" when none. */
export function categorySlices(rows: readonly CategoryStock[], isPersian: boolean): CategorySlice[] {
  const slices: CategorySlice[] = [];
  for (const row of rows) {
    if (row.id === null || (row.units <= 0 && row.productCount === 0)) continue;
    slices.push({ name: row.name ?? `#${row.id}`, value: row.units, productCount: row.productCount, color: CHART_PALETTE[slices.length % CHART_PALETTE.length]! });
  }
  const rest = rows.find((r) => r.id === null);
  if (rest && (rest.units > 0 || rest.productCount > 0)) {
    slices.push({ name: isPersian ? 'سایر / بدون دسته‌بندی' : 'Other / Uncategorized', value: rest.units, productCount: rest.productCount, color: '#94a3b8' });
  }
  if (slices.length === 0) return [{ name: isPersian ? 'بدون موجودی' : 'No Inventory', value: 0, productCount: 0, color: '#e2e8f0' }];
  return slices.sort((a, b) => b.value - a.value);
}

export interface HealthBand {
  key: keyof StockHealthCounts;
  name: string;
  value: number;
  percentage: number;
  color: string;
}

const BANDS: ReadonlyArray<[keyof StockHealthCounts, string, string, string]> = [
  ['adequate', 'موجودی مطلوب (>۱۰)', 'Optimal Stock (>10)', '#059669'],
  ['moderate', 'موجودی متوسط (۶ تا ۱۰)', 'Moderate Stock (6-10)', '#0284c7'],
  ['low', 'هشدار کسری (۱ تا ۵)', 'Low Stock Alert (1-5)', '#d97706'],
  ['out_of_stock', 'اتمام موجودی (۰)', 'Out of Stock (0)', '#e11d48'],
];

/** The four bands, each with its share of the variants, rounded separately. */
export function healthBands(counts: StockHealthCounts, isPersian: boolean): HealthBand[] {
  const total = counts.adequate + counts.moderate + counts.low + counts.out_of_stock || 1;
  return BANDS.map(([key, fa, en, color]) => ({ key, name: isPersian ? fa : en, value: counts[key], percentage: Math.round((counts[key] / total) * 100), color }));
}

/** A warehouse's name; the stock filed under no listed warehouse is the default one when none is listed. */
export function warehouseName(row: WarehouseStock, listed: number, isPersian: boolean): string {
  if (row.id !== null) return row.name ?? (isPersian ? `انبار ${row.id}` : `Warehouse ${row.id}`);
  if (listed === 0) return isPersian ? 'انبار پیش‌فرض' : 'Default Warehouse';
  return isPersian ? 'سایر / بدون انبار' : 'Other / No warehouse';
}
