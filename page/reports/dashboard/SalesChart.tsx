// The dashboard's sales chart: revenue per local day as an area with a gradient, value labels and
// tooltips drawn by the page in the interface's digits. Loaded on its own, with the chart library.
import { Area, AreaChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { formatCurrency, formatNumber } from '../../i18n/formatting';
import type { SalesDay } from '../report-records';
import { formatChartDate } from './dashboardData';

export interface SalesChartProps {
  points: readonly SalesDay[];
  isPersian: boolean;
  currency: string;
  labels: { revenue: string; orders: string };
}

/** A short axis figure: 1.2M, 350K in English; the same with Persian digits in Persian. */
function compact(value: number, isPersian: boolean): string {
  const abs = Math.abs(value);
  const [n, unit] = abs >= 1e9 ? [value / 1e9, isPersian ? ' میلیارد' : 'B'] : abs >= 1e6 ? [value / 1e6, isPersian ? ' میلیون' : 'M'] : abs >= 1e3 ? [value / 1e3, isPersian ? ' هزار' : 'K'] : [value, ''];
  return `${formatNumber(Math.round(n * 10) / 10, isPersian)}${unit}`;
}

export function SalesChart({ points, isPersian, currency, labels }: SalesChartProps) {
  const data = points.map((p) => ({ ...p, label: formatChartDate(p.date, isPersian) }));
  return (
    <div className="h-64 w-full" dir="ltr" data-testid="sales-chart">
      <ResponsiveContainer width="100%" height="100%">
        <AreaChart data={data} margin={{ top: 8, right: 12, bottom: 0, left: 8 }}>
          <defs>
            <linearGradient id="dashboard-revenue" x1="0" y1="0" x2="0" y2="1">
              <stop offset="5%" stopColor="#2563eb" stopOpacity={0.35} />
              <stop offset="95%" stopColor="#2563eb" stopOpacity={0} />
            </linearGradient>
          </defs>
          <CartesianGrid strokeDasharray="3 3" stroke="currentColor" strokeOpacity={0.12} />
          <XAxis dataKey="label" tick={{ fontSize: 11, fill: 'currentColor' }} reversed={isPersian} minTickGap={16} />
          <YAxis orientation={isPersian ? 'right' : 'left'} tick={{ fontSize: 11, fill: 'currentColor' }} tickFormatter={(v: number) => compact(v, isPersian)} width={72} />
          <Tooltip
            contentStyle={{ direction: isPersian ? 'rtl' : 'ltr', borderRadius: 8, fontSize: 12 }}
            formatter={(value, _name, item) => [
              `${formatCurrency(Number(value) || 0, currency, isPersian)} · ${labels.orders}: ${formatNumber((item?.payload as SalesDay | undefined)?.ordersCount ?? 0, isPersian)}`,
              labels.revenue,
            ]}
          />
          <Area type="monotone" dataKey="revenue" stroke="#2563eb" strokeWidth={2} fill="url(#dashboard-revenue)" isAnimationActive={false} />
        </AreaChart>
      </ResponsiveContainer>
    </div>
  );
}
