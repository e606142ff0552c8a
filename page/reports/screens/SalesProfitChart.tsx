// The sales report's timeline: revenue, cost of goods and gross profit per day or month as bars side by
// side, tooltips in the interface's digits. Loaded on its own, with the chart library.
import { Bar, BarChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { formatCurrency, formatNumber } from '../../i18n/formatting';
import { formatChartDate } from '../dashboard/dashboardData';
import { profitOf, type SalesBucket } from '../report-records';

export interface SalesProfitChartProps {
  buckets: readonly SalesBucket[];
  isPersian: boolean;
  currency: string;
  /** Month names by "YYYY-MM" key, in the interface's calendar. */
  monthLabel: (key: string) => string;
  labels: { revenue: string; cost: string; profit: string };
  /** Cost and profit are shown only to members who may see them. */
  financial: boolean;
}

const COLORS = { revenue: '#2563eb', cost: '#f59e0b', profit: '#16a34a' };

function compact(value: number, isPersian: boolean): string {
  const abs = Math.abs(value);
  const [n, unit] = abs >= 1e9 ? [value / 1e9, isPersian ? ' میلیارد' : 'B'] : abs >= 1e6 ? [value / 1e6, isPersian ? ' میلیون' : 'M'] : abs >= 1e3 ? [value / 1e3, isPersian ? ' هزار' : 'K'] : [value, ''];
  return `${formatNumber(Math.round(n * 10) / 10, isPersian)}${unit}`;
}

export function SalesProfitChart({ buckets, isPersian, currency, monthLabel, labels, financial }: SalesProfitChartProps) {
  const data = buckets.map((b) => ({
    label: b.date.length === 7 ? monthLabel(b.date) : formatChartDate(b.date, isPersian),
    revenue: b.netSales,
    cost: b.cogs,
    profit: profitOf(b),
  }));
  const money = (value: unknown) => formatCurrency(Number(value) || 0, currency, isPersian);
  return (
    <div className="h-72 w-full" dir="ltr" data-testid="sales-profit-chart">
      <ResponsiveContainer width="100%" height="100%">
        <BarChart data={data} margin={{ top: 8, right: 12, bottom: 0, left: 8 }} barGap={2}>
          <CartesianGrid strokeDasharray="3 3" stroke="currentColor" strokeOpacity={0.12} vertical={false} />
          <XAxis dataKey="label" tick={{ fontSize: 11, fill: 'currentColor' }} reversed={isPersian} minTickGap={8} />
          <YAxis orientation={isPersian ? 'right' : 'left'} tick={{ fontSize: 11, fill: 'currentColor' }} tickFormatter={(v: number) => compact(v, isPersian)} width={72} />
          <Tooltip
            cursor={{ fill: 'currentColor', fillOpacity: 0.06 }}
            contentStyle={{ direction: isPersian ? 'rtl' : 'ltr', borderRadius: 8, fontSize: 12, color: '#111' }}
            formatter={(value, name) => [money(value), labels[name as keyof typeof labels] ?? String(name)]}
          />
          <Bar dataKey="revenue" fill={COLORS.revenue} radius={[3, 3, 0, 0]} isAnimationActive={false} />
          {financial && <Bar dataKey="cost" fill={COLORS.cost} radius={[3, 3, 0, 0]} isAnimationActive={false} />}
          {financial && <Bar dataKey="profit" fill={COLORS.profit} radius={[3, 3, 0, 0]} isAnimationActive={false} />}
        </BarChart>
      </ResponsiveContainer>
    </div>
  );
}

