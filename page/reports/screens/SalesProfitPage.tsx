// Sales and profit of a period: net sales by the sale rule, the cost of what was sold where it is stored,
// the daily timeline, the sales table and its CSV file. Cost, profit and margin only with the financial flag.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Download } from 'lucide-react';
import { useOrganization } from '../../account/OrganizationProvider';
import { formatCurrency, formatDate, formatNumber, toPersianDigits, useTranslation } from '../../i18n';
import { storageManager } from '../../store/storage';
import { normalizeId } from '../../store/records';
import { Badge, Button, Card, DataTable, Spinner, type DataTableColumn } from '../../ui';
import { ReportRowCard } from './ReportRowCard';
import { downloadCsv } from '../../shared/csv';
import { interfaceCalendar, periodRange } from '../../accounting/report-period';
import { localText } from '../../i18n/localTexts';
import type { SaleRow, SalesDay } from '../report-records';

const SalesChart = lazy(() => import('../dashboard/SalesChart').then((m) => ({ default: m.SalesChart })));
const PRESETS = [
  ['today', 'reports.rangeToday'],
  ['this_week', 'reports.rangeLast7Days'],
  ['this_month', 'reports.rangeThisMonth'],
  ['this_quarter', 'reports.rangeThisSeason'],
  ['this_year', 'reports.rangeThisYear'],
  ['all', 'reports.rangeAllTime'],
] as const;
type Preset = (typeof PRESETS)[number][0];
const SHOWN_ROWS = 100;
// Nine columns need the room of a wide window beside the sidebar; narrower windows get one card per order.
const ORDER_TABLE_QUERY = '(min-width: 1280px)';
const UNKNOWN_COST = {
  fa: '{count} فروش بهای خرید ثبت‌شده ندارد؛ سود آن‌ها نامعلوم است و در سود ناخالص حساب نشده است.',
  en: {
    one: '{count} sale has no recorded cost; its profit is unknown and left out of the gross profit.',
    other: '{count} sales have no recorded cost; their profit is unknown and left out of the gross profit.',
  },
};
const UNKNOWN = { fa: 'نامعلوم', en: 'Unknown' };
const SALE = { fa: 'فروش', en: 'Sales' };
const COST = { fa: 'بهای خرید', en: 'Cost' };
const PROFIT = { fa: 'سود خالص', en: 'Profit' };
const PAYMENT = {
  paid: { tone: 'success', text: { fa: 'تسویه', en: 'Paid' } },
  partially_paid: { tone: 'warning', text: { fa: 'ناقص', en: 'Partly paid' } },
  unpaid: { tone: 'neutral', text: { fa: 'پرداخت‌نشده', en: 'Unpaid' } },
} as const;
const orderNumber = (row: SaleRow) => row.order_number || `#${row.id}`;

/** Profit of a row, null while its cost is unknown. */
const profitOf = (row: SaleRow) => (row.cost === null ? null : row.netSales - row.cost);
const marginOf = (profit: number, sales: number) => (sales > 0 ? Math.round((profit / sales) * 1000) / 10 : 0);

export function SalesProfitPage() {
  const { t, isPersian, locale } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const orgId = normalizeId(activeOrganization?.id);
  const currency = (activeOrganization?.currency as string | undefined) || 'TOMAN';
  const financial = permissions.canViewFinancials === true;
  const [preset, setPreset] = useState<Preset>('this_month');
  const [rows, setRows] = useState<SaleRow[]>([]);
  const [loading, setLoading] = useState(true);
  const latest = useRef(0);
  const range = useMemo(() => periodRange(preset, interfaceCalendar()) ?? {}, [preset, locale]);

  const load = useCallback(async () => {
    const request = ++latest.current;
    setLoading(true);
    try {
      const answer = await storageManager.getAdapter().getSaleRows({ organizationId: orgId, ...range });
      if (request === latest.current) setRows(answer);
    } catch (error) {
      console.error('[SalesProfitPage] Error loading data:', error);
    } finally {
      if (request === latest.current) setLoading(false);
    }
  }, [orgId, range]);

  useEffect(() => {
    void load();
  }, [load]);

  const totals = useMemo(() => {
    let netSales = 0;
    let knownSales = 0;
    let cogs = 0;
    let unknown = 0;
    const days = new Map<string, SalesDay>();
    for (const row of rows) {
      netSales += row.netSales;
      if (row.cost === null) unknown += 1;
      else {
        knownSales += row.netSales;
        cogs += row.cost;
      }
      const day = days.get(row.day) ?? { date: row.day, revenue: 0, ordersCount: 0 };
      day.revenue += row.netSales;
      day.ordersCount += 1;
      days.set(row.day, day);
    }
    const grossProfit = knownSales - cogs;
    return { netSales, cogs, grossProfit, margin: marginOf(grossProfit, knownSales), unknown, series: [...days.values()] };
  }, [rows]);

  const money = (value: number) => formatCurrency(value, currency, isPersian);
  const header = [t('reports.colOrderNumber'), t('reports.colDate'), t('reports.colCustomer'), t('reports.colItems'), t('reports.colNetSales'), t('reports.colCogs'), t('reports.colProfit'), t('reports.colMargin'), t('reports.colPaymentStatus')];
  const paymentBadge = (r: SaleRow) => {
    const state = r.payment_status === 'paid' || r.payment_status === 'partially_paid' ? PAYMENT[r.payment_status] : PAYMENT.unpaid;
    return <Badge size="sm" variant={state.tone}>{localText(state.text, locale)}</Badge>;
  };
  const unknownOr = (value: number | null, show: (n: number) => string) => (value === null ? localText(UNKNOWN, locale) : show(value));
  const columns: DataTableColumn<SaleRow>[] = [
    { key: 'number', header: header[0], render: (r) => <span dir="ltr">{orderNumber(r)}</span> },
    { key: 'date', header: header[1], className: 'whitespace-nowrap', render: (r) => formatDate(r.day, isPersian) },
    { key: 'customer', header: header[2], render: (r) => r.customer_name || '---' },
    { key: 'items', header: header[3], className: 'hidden 2xl:table-cell', render: (r) => formatNumber(r.items || 1, isPersian) },
    { key: 'net', header: header[4], className: 'whitespace-nowrap', render: (r) => money(r.netSales) },
    ...(financial
      ? [
          { key: 'cost', header: header[5], className: 'whitespace-nowrap', render: (r: SaleRow) => unknownOr(r.cost, money) },
          { key: 'profit', header: header[6], className: 'whitespace-nowrap', render: (r: SaleRow) => unknownOr(profitOf(r), money) },
          { key: 'margin', header: header[7], render: (r: SaleRow) => { const p = profitOf(r); return p === null ? '—' : `${toPersianDigits(marginOf(p, r.netSales).toFixed(1))}%`; } },
        ]
      : []),
    { key: 'payment', header: header[8], render: paymentBadge },
  ];
  const exportCsv = () => {
    const from = 'from' in range ? range.from : '';
    const to = 'to' in range ? range.to : '';
    downloadCsv(
      `pelmora_sales_profit_${from ?? ''}_${to ?? ''}.csv`,
      financial ? header : header.filter((_, i) => i < 5 || i === 8),
      rows.map((r) => {
        const profit = profitOf(r);
        const base = [orderNumber(r), r.day, r.customer_name || '---', r.items || 1, r.netSales];
        const money = financial ? [r.cost ?? '', profit ?? '', profit === null ? '' : `${marginOf(profit, r.netSales)}%`] : [];
        return [...base, ...money, r.payment_status || 'unpaid'];
      }),
      { finalLineEnd: false },
    );
  };

  const card = (label: string, value: string, testId: string) => (
    <Card>
      <div className="text-xs font-medium text-neutral-500 dark:text-neutral-400">{label}</div>
      <div className="mt-2 text-lg font-bold text-neutral-900 dark:text-neutral-50" data-testid={testId}>{value}</div>
    </Card>
  );

  return (
    <div className="space-y-5" data-testid="sales-profit">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="flex flex-wrap items-center gap-1" role="group" aria-label={t('reports.rangePreset')}>
          {PRESETS.map(([key, label]) => (
            <button
              key={key}
              type="button"
              aria-pressed={preset === key}
              data-testid={`preset-${key}`}
              onClick={() => setPreset(key)}
              className={`rounded-full px-3 py-1 text-xs font-medium ${preset === key ? 'bg-neutral-900 text-white dark:bg-neutral-100 dark:text-neutral-900' : 'text-neutral-600 hover:bg-neutral-100 dark:text-neutral-300 dark:hover:bg-neutral-800'}`}
            >
              {t(label)}
            </button>
          ))}
        </div>
        <Button size="sm" variant="outline" icon={<Download className="h-4 w-4" />} onClick={exportCsv} disabled={loading} data-testid="export-csv">{t('reports.exportCsv')}</Button>
      </div>

      <div className="grid grid-cols-2 gap-4 xl:grid-cols-4">
        {card(t('reports.netSales'), money(totals.netSales), 'net-sales')}
        {card(t('reports.totalOrdersCount'), formatNumber(rows.length, isPersian), 'orders-count')}
        {financial && card(t('reports.cogs'), money(totals.cogs), 'cogs')}
        {financial && card(t('reports.grossProfit'), `${money(totals.grossProfit)} (${toPersianDigits(totals.margin.toFixed(1))}%)`, 'gross-profit')}
      </div>
      {financial && totals.unknown > 0 && (
        <p className="text-xs text-amber-700 dark:text-amber-400" data-testid="unknown-cost">{localText(UNKNOWN_COST, locale, { count: formatNumber(totals.unknown, isPersian) })}</p>
      )}

      <Card>
        {totals.series.length === 0 ? (
          <p className="py-12 text-center text-sm text-neutral-500 dark:text-neutral-400">{loading ? <Spinner /> : t('reports.noOrdersInPeriod')}</p>
        ) : (
          <Suspense fallback={<div className="flex h-64 items-center justify-center"><Spinner /></div>}>
            <div className="text-neutral-500 dark:text-neutral-400">
              <SalesChart points={totals.series} isPersian={isPersian} currency={currency} labels={{ revenue: t('reports.netSales'), orders: t('reports.totalOrdersCount') }} />
            </div>
          </Suspense>
        )}
      </Card>

      {rows.length > 0 && (
        <Card>
          <div data-testid="sale-rows">
            <DataTable
              columns={columns}
              data={rows.slice(0, SHOWN_ROWS)}
              keyExtractor={(r) => r.id}
              wideQuery={ORDER_TABLE_QUERY}
              card={(r) => {
                const profit = profitOf(r);
                return (
                  <ReportRowCard
                    title={<span dir="ltr">{orderNumber(r)}</span>}
                    badge={paymentBadge(r)}
                    caption={`${r.customer_name || '---'} · ${formatDate(r.day, isPersian)}`}
                    figures={[
                      [localText(SALE, locale), money(r.netSales)],
                      ...(financial
                        ? [
                            [localText(COST, locale), r.cost === null ? localText(UNKNOWN, locale) : money(r.cost)] as const,
                            [localText(PROFIT, locale), profit === null ? localText(UNKNOWN, locale) : money(profit)] as const,
                          ]
                        : []),
                    ]}
                  />
                );
              }}
            />
          </div>
        </Card>
      )}
    </div>
  );
}
