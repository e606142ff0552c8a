// The dashboard's stock charts: units in and out per day as grouped bars, and each category's share of the
// stock as a ring; axis labels and tooltips drawn by the page in the interface's digits. Loaded on its
// own, with the chart library.
import { Bar, BarChart, CartesianGrid, Cell, Legend, Pie, PieChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { formatNumber } from '../../i18n/formatting';
import type { StockFlowDay } from '../analytics-records';
import { formatChartDate } from './dashboardData';
import type { CategorySlice } from './stockFigures';

export interface StockFlowChartProps {
  points: readonly StockFlowDay[];
  isPersian: boolean;
  labels: { inflow: string; outflow: string; date: string; units: (count: number) => string };
}

const tooltipBox = (isPersian: boolean) => ({ direction: isPersian ? ('rtl' as const) : ('ltr' as const), borderRadius: 8, fontSize: 12 });

export function StockFlowChart({ points, isPersian, labels }: StockFlowChartProps) {
  const data = points.map((p) => ({ ...p, label: formatChartDate(p.date, isPersian) }));
  return (
    <div className="h-64 w-full" dir="ltr" data-testid="stock-flow-chart">
      <ResponsiveContainer width="100%" height="100%">
        <BarChart data={data} margin={{ top: 8, right: 12, bottom: 0, left: 8 }}>
          <CartesianGrid strokeDasharray="3 3" vertical={false} stroke="currentColor" strokeOpacity={0.12} />
          <XAxis dataKey="label" tick={{ fontSize: 11, fill: 'currentColor' }} reversed={isPersian} minTickGap={16} />
          <YAxis orientation={isPersian ? 'right' : 'left'} tick={{ fontSize: 11, fill: 'currentColor' }} tickFormatter={(v: number) => formatNumber(v, isPersian)} width={56} allowDecimals={false} />
          <Legend verticalAlign="top" align={isPersian ? 'left' : 'right'} wrapperStyle={{ fontSize: 12 }} />
          <Tooltip
            contentStyle={tooltipBox(isPersian)}
            labelFormatter={(label) => `${labels.date} ${String(label)}`}
            formatter={(value, name, item) => [`${item?.dataKey === 'inflow' ? '+' : '-'}${formatNumber(Number(value) || 0, isPersian)} ${labels.units(Number(value) || 0)}`, String(name)]}
          />
          <Bar dataKey="inflow" name={labels.inflow} fill="#059669" maxBarSize={28} radius={[4, 4, 0, 0]} isAnimationActive={false} legendType="circle" />
          <Bar dataKey="outflow" name={labels.outflow} fill="#e11d48" maxBarSize={28} radius={[4, 4, 0, 0]} isAnimationActive={false} legendType="circle" />
        </BarChart>
      </ResponsiveContainer>
    </div>
  );
}

export interface CategoryRingProps {
  slices: readonly CategorySlice[];
  isPersian: boolean;
  labels: { totalStock: string; models: (count: number) => string; modelsLabel: string; units: (count: number) => string };
}

export function CategoryRing({ slices, isPersian, labels }: CategoryRingProps) {
  return (
    <div className="h-48 w-full" dir="ltr" data-testid="category-chart">
      <ResponsiveContainer width="100%" height="100%">
        <PieChart>
          <Pie data={[...slices]} dataKey="value" nameKey="name" innerRadius={55} outerRadius={80} paddingAngle={3} isAnimationActive={false}>
            {slices.map((s) => <Cell key={s.name} fill={s.color} className="stroke-white dark:stroke-neutral-500" />)}
          </Pie>
          <Tooltip
            contentStyle={tooltipBox(isPersian)}
            formatter={(value, name, item) => {
              const slice = item?.payload as CategorySlice | undefined;
              return [
                `${labels.totalStock} ${formatNumber(Number(value) || 0, isPersian)} ${labels.units(Number(value) || 0)} · ${labels.modelsLabel} ${formatNumber(slice?.productCount ?? 0, isPersian)} ${labels.models(slice?.productCount ?? 0)}`,
                String(name),
              ];
            }}
          />
        </PieChart>
      </ResponsiveContainer>
    </div>
  );
}
