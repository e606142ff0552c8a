// Sales and profit of a period: the store sums the figures, the timeline, the categories and the top
// products of the period and answers one page of its sales; unknown cost stays unknown and out of the
// profit. Cost, profit and margin only with the financial flag.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Download, Printer, Search } from 'lucide-react';
import { useOrganization } from '../../account/OrganizationProvider';
import { formatCurrency, formatDate, formatNumber, formatPercent, JalaliDateInput, JALALI_MONTHS, toPersianDigits, useTranslation } from '../../i18n';
import { storageManager } from '../../store/storage';
import { normalizeId } from '../../store/records';
import { Badge, Button, Card, DataTable, Input, Pagination, Select, Spinner, type DataTableColumn } from '../../ui';
import { ReportRowCard } from './ReportRowCard';
import { downloadCsv } from '../../shared/csv';
import { interfaceCalendar, REPORT_PRESETS, reportDateRange, type ReportPreset } from '../../accounting/report-period';
import { localText } from '../../i18n/localTexts';
import { averageOf, profitOf, type SaleRow, type SalesGrouping, type SalesReport, type SalesReportQuery, type SoldGroup } from '../report-records';
import { printReport } from './reportPrint';

const SalesProfitChart = lazy(() => import('./SalesProfitChart').then((m) => ({ default: m.SalesProfitChart })));

const PRESET_LABELS: Record<ReportPreset, string> = {
  today: 'reports.rangeToday',
  yesterday: 'reports.rangeYesterday',
  last7days: 'reports.rangeLast7Days',
  last30days: 'reports.rangeLast30Days',
  thisMonth: 'reports.rangeThisMonth',
  lastMonth: 'reports.rangeLastMonth',
  thisSeason: 'reports.rangeThisSeason',
  thisYear: 'reports.rangeThisYear',
  allTime: 'reports.rangeAllTime',
  custom: 'reports.rangeCustom',
};
// Only sales count in the report; the status list narrows within them.
const STATUSES = [
  ['completed', { fa: 'تکمیل‌شده', en: 'Completed' }],
  ['confirmed', { fa: 'تأییدشده', en: 'Confirmed' }],
  ['processing', { fa: 'در حال پردازش', en: 'Processing' }],
] as const;
const PAYMENTS = [
  ['paid', { fa: 'پرداخت‌شده', en: 'Paid' }],
  ['partially_paid', { fa: 'پرداخت ناقص', en: 'Partially Paid' }],
  ['pending', { fa: 'در انتظار', en: 'Pending' }],
] as const;
const PAGE_SIZES = [25, 50, 100] as const;
// Nine columns need the room of a wide window beside the sidebar; narrower windows get one card per order.
const ORDER_TABLE_QUERY = '(min-width: 1280px)';
const LEGEND = { revenue: '#2563eb', cost: '#f59e0b', profit: '#16a34a' };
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
const SALES_LABEL = { fa: 'فروش:', en: 'Sales:' };
const PROFIT_LABEL = { fa: 'سود:', en: 'Profit:' };
const PIECES = { fa: 'عدد', en: 'pcs' };
const ORDERS_WORD = { fa: 'سفارش', en: 'orders' };
const CATEGORY = { fa: 'دسته‌بندی', en: 'Category' };
const PRINTED_ON = { fa: 'تاریخ چاپ', en: 'Printed on' };
const PAYMENT = {
  paid: { tone: 'success', text: { fa: 'تسویه', en: 'Paid' } },
  partially_paid: { tone: 'warning', text: { fa: 'ناقص', en: 'Partly paid' } },
  unpaid: { tone: 'neutral', text: { fa: 'پرداخت‌نشده', en: 'Unpaid' } },
} as const;
const orderNumber = (row: SaleRow) => row.order_number || `#${row.id}`;
const EMPTY: SalesReport = {
  summary: { grossSales: 0, discounts: 0, netSales: 0, knownSales: 0, cogs: 0, unknown: 0, ordersCount: 0 },
  timeline: [],
  categories: [],
  products: [],
  rows: [],
  total: 0,
};

/** Profit of a row, null while its cost is unknown. */
const rowProfit = (row: SaleRow) => (row.cost === null ? null : row.netSales - row.cost);
const marginOf = (profit: number, sales: number) => (sales > 0 ? Math.round((profit / sales) * 1000) / 10 : 0);

export function SalesProfitPage() {
  const { t, isPersian, locale } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const orgId = normalizeId(activeOrganization?.id);
  const currency = (activeOrganization?.currency as string | undefined) || 'TOMAN';
  const financial = permissions.canViewFinancials === true;
  const calendar = interfaceCalendar();
  const [preset, setPreset] = useState<ReportPreset>('thisMonth');
  const [range, setRange] = useState(() => reportDateRange('thisMonth', calendar));
  const [status, setStatus] = useState('all');
  const [payment, setPayment] = useState('all');
  const [grouping, setGrouping] = useState<SalesGrouping>('day');
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState<number>(PAGE_SIZES[1]);
  const [report, setReport] = useState<SalesReport>(EMPTY);
  const [loading, setLoading] = useState(true);
  const latest = useRef(0);

  // A change of language starts this month again in the new calendar.
  useEffect(() => {
    setPreset('thisMonth');
    setRange(reportDateRange('thisMonth', calendar));
  }, [calendar]);

  const query = useMemo<SalesReportQuery>(
    () => ({ organizationId: orgId, ...(range.from ? { from: range.from } : {}), ...(range.to ? { to: range.to } : {}), status, payment, grouping, calendar, search }),
    [orgId, range, status, payment, grouping, calendar, search],
  );
  // Any change but the page starts the rows on the first page.
  useEffect(() => setPage(1), [query, pageSize]);

  const load = useCallback(async () => {
    const request = ++latest.current;
    setLoading(true);
    try {
      const answer = await storageManager.getAdapter().getSalesReport({ ...query, offset: (page - 1) * pageSize, limit: pageSize });
      if (request === latest.current) setReport(answer);
    } catch (error) {
      console.error('[SalesProfitPage] Error loading data:', error);
    } finally {
      if (request === latest.current) setLoading(false);
    }
  }, [query, page, pageSize]);

  useEffect(() => {
    void load();
  }, [load]);

  const choosePreset = (key: ReportPreset) => {
    setPreset(key);
    if (key !== 'custom') setRange(reportDateRange(key, calendar));
  };
  const setBound = (side: 'from' | 'to', value: string) => {
    setPreset('custom');
    setRange((current) => ({ ...current, [side]: value }));
  };

  const { summary } = report;
  const grossProfit = profitOf(summary);
  const margin = marginOf(grossProfit, summary.knownSales);
  const money = (value: number) => formatCurrency(value, currency, isPersian);
  const count = (value: number) => formatNumber(value, isPersian);
  const percent = (value: number) => formatPercent(value, isPersian);
  const monthLabel = (key: string) => {
    const [y, m] = key.split('-').map(Number) as [number, number];
    if (calendar === 'jalali') return `${JALALI_MONTHS[m - 1] ?? key} ${toPersianDigits(String(y), true)}`;
    return new Date(y, m - 1, 1).toLocaleDateString('en-GB', { month: 'short', year: 'numeric' });
  };
  const groupName = (g: SoldGroup) => g.name || t('reports.unknownLabel');
  const header = [t('reports.colOrderNumber'), t('reports.colDate'), t('reports.colCustomer'), t('reports.colItems'), t('reports.colNetSales'), t('reports.colCogs'), t('reports.colProfit'), t('reports.colMargin'), t('reports.colPaymentStatus')];
  const paymentState = (r: SaleRow) => (r.payment_status === 'paid' || r.payment_status === 'partially_paid' ? PAYMENT[r.payment_status] : PAYMENT.unpaid);
  const paymentBadge = (r: SaleRow) => <Badge size="sm" variant={paymentState(r).tone}>{localText(paymentState(r).text, locale)}</Badge>;
  const unknownOr = (value: number | null, show: (n: number) => string) => (value === null ? localText(UNKNOWN, locale) : show(value));
  const marginText = (r: SaleRow) => {
    const p = rowProfit(r);
    return p === null ? '—' : percent(marginOf(p, r.netSales));
  };
  const marginBadge = (r: SaleRow) => {
    const p = rowProfit(r);
    if (p === null) return '—';
    const m = marginOf(p, r.netSales);
    return <Badge size="sm" variant={m >= 30 ? 'success' : m >= 15 ? 'warning' : 'danger'}>{percent(m)}</Badge>;
  };
  const columns: DataTableColumn<SaleRow>[] = [
    { key: 'number', header: header[0], className: 'whitespace-nowrap', render: (r) => <span dir="ltr">{orderNumber(r)}</span> },
    { key: 'date', header: header[1], className: 'whitespace-nowrap', render: (r) => formatDate(r.day, isPersian) },
    { key: 'customer', header: header[2], render: (r) => r.customer_name || '---' },
    { key: 'items', header: header[3], render: (r) => count(r.items || 1) },
    { key: 'net', header: header[4], className: 'whitespace-nowrap', render: (r) => money(r.netSales) },
    ...(financial
      ? [
          { key: 'cost', header: header[5], className: 'whitespace-nowrap', render: (r: SaleRow) => unknownOr(r.cost, money) },
          { key: 'profit', header: header[6], className: 'whitespace-nowrap', render: (r: SaleRow) => unknownOr(rowProfit(r), money) },
          { key: 'margin', header: header[7], render: marginBadge },
        ]
      : []),
    { key: 'payment', header: header[8], render: paymentBadge },
  ];

  /** Every sale of the period that matches the search, for the file and the printout. */
  const allRows = async () => (await storageManager.getAdapter().getSalesReport(query)).rows;

  const exportCsv = async () => {
    const rows = await allRows();
    downloadCsv(
      `pelmora_sales_profit_${range.from}_${range.to}.csv`,
      financial ? header : header.filter((_, i) => i < 5 || i === 8),
      rows.map((r) => {
        const profit = rowProfit(r);
        const base = [orderNumber(r), r.day, r.customer_name || '---', r.items || 1, r.netSales];
        const figures = financial ? [r.cost ?? '', profit ?? '', profit === null ? '' : marginOf(profit, r.netSales)] : [];
        return [...base, ...figures, r.payment_status || 'unpaid'];
      }),
      { finalLineEnd: false },
    );
  };

  const figures = [
    { label: t('reports.netSales'), note: t('reports.netSalesDesc'), value: money(summary.netSales), testId: 'net-sales', main: true },
    ...(financial
      ? [
          { label: t('reports.cogs'), note: t('reports.cogsDesc'), value: money(summary.cogs), testId: 'cogs', main: true },
          { label: t('reports.grossProfit'), note: t('reports.grossProfitDesc'), value: money(grossProfit), testId: 'gross-profit', main: true },
          { label: t('reports.profitMargin'), note: t('reports.profitMarginDesc'), value: percent(margin), testId: 'profit-margin', main: true },
        ]
      : []),
    { label: t('reports.grossSales'), value: money(summary.grossSales), testId: 'gross-sales', main: false },
    { label: t('reports.discounts'), value: money(summary.discounts), testId: 'discounts', main: false },
    { label: t('reports.totalOrdersCount'), value: `${count(summary.ordersCount)} ${localText(ORDERS_WORD, locale)}`, testId: 'orders-count', main: false },
    { label: t('reports.averageOrderValue'), value: money(averageOf(summary.netSales, summary.ordersCount)), testId: 'average-order', main: false },
  ];

  /** Whether none of a group's lines has a stored cost. */
  const costUnknown = (g: SoldGroup) => g.knownSales === 0 && g.unknown > 0;
  const groupMargin = (g: SoldGroup) => percent(marginOf(profitOf(g), g.knownSales));
  const groupProfit = (g: SoldGroup, sign = '') => (costUnknown(g) ? localText(UNKNOWN, locale) : `${sign}${money(profitOf(g))}`);
  const groupLine = (g: SoldGroup) =>
    financial
      ? `${localText(SALES_LABEL, locale)} ${money(g.netSales)} · ${localText(PROFIT_LABEL, locale)} ${groupProfit(g)}${costUnknown(g) ? '' : ` (${groupMargin(g)})`}`
      : `${localText(SALES_LABEL, locale)} ${money(g.netSales)}`;

  const print = async () => {
    const rows = await allRows();
    await printReport(
      {
        title: t('reports.tabSalesProfit'),
        subtitle: `${range.from ? formatDate(range.from, isPersian) : '…'} – ${range.to ? formatDate(range.to, isPersian) : '…'}`,
        meta: `${String(activeOrganization?.name ?? '')} · ${localText(PRINTED_ON, locale)}: ${formatDate(new Date().toISOString(), isPersian)}`,
        dir: isPersian ? 'rtl' : 'ltr',
        figures: figures.map((f) => ({ label: f.label, value: f.value })),
        tables: [
          {
            title: t('reports.categoryProfitTitle'),
            header: [localText(CATEGORY, locale), ...(financial ? [t('reports.chartRevenue'), t('reports.chartProfit')] : [t('reports.chartRevenue')])],
            rows: report.categories.map((g) => [groupName(g), money(g.netSales), ...(financial ? [money(profitOf(g))] : [])]),
            empty: t('reports.noOrdersInPeriod'),
          },
          {
            title: t('reports.topProfitableProductsTitle'),
            header: [t('reports.colProduct'), t('reports.colSku'), t('reports.colUnitsSold'), ...(financial ? [t('reports.chartProfit')] : [t('reports.chartRevenue')])],
            rows: report.products.map((g) => [g.name || t('reports.defaultProductTitle'), g.sku ?? '', count(g.qty), financial ? money(profitOf(g)) : money(g.netSales)]),
            empty: t('reports.noOrdersInPeriod'),
          },
          {
            title: t('reports.detailedOrdersTitle'),
            header: financial ? header : header.filter((_, i) => i < 5 || i === 8),
            rows: rows.map((r) => [
              orderNumber(r),
              formatDate(r.day, isPersian),
              r.customer_name || '---',
              count(r.items || 1),
              money(r.netSales),
              ...(financial ? [unknownOr(r.cost, money), unknownOr(rowProfit(r), money), marginText(r)] : []),
              localText(paymentState(r).text, locale),
            ]),
            empty: t('reports.noOrdersInPeriod'),
          },
        ],
      },
      isPersian ? 'گزارش_فروش_و_سودآوری_پلمورا' : 'Pelmora_Sales_Profit_Report',
    );
  };
  const act = (work: () => Promise<void>, what: string) => () => void work().catch((error: unknown) => console.error(`[SalesProfitPage] ${what} failed:`, error));

  const empty = <p className="py-10 text-center text-sm text-neutral-500 dark:text-neutral-400">{loading ? <Spinner /> : t('reports.noOrdersInPeriod')}</p>;
  const cardTitle = (title: string, subtitle: string) => (
    <div className="mb-4">
      <h2 className="text-base font-semibold text-neutral-900 dark:text-neutral-50">{title}</h2>
      <p className="text-xs text-neutral-500 dark:text-neutral-400">{subtitle}</p>
    </div>
  );

  return (
    <div className="space-y-5" data-testid="sales-profit">
      <Card>
        <div className="space-y-4">
          <div className="flex flex-wrap items-center gap-1" role="group" aria-label={t('reports.rangePreset')}>
            <span className="me-2 text-xs font-medium text-neutral-500 dark:text-neutral-400">{t('reports.rangePreset')}</span>
            {[...REPORT_PRESETS, 'custom' as const].map((key) => (
              <button
                key={key}
                type="button"
                aria-pressed={preset === key}
                data-testid={`preset-${key}`}
                onClick={() => choosePreset(key)}
                className={`rounded-full px-3 py-1 text-xs font-medium ${preset === key ? 'bg-neutral-900 text-white dark:bg-neutral-100 dark:text-neutral-900' : 'text-neutral-600 hover:bg-neutral-100 dark:text-neutral-300 dark:hover:bg-neutral-800'}`}
              >
                {t(PRESET_LABELS[key])}
              </button>
            ))}
          </div>
          <div className="flex flex-wrap items-end gap-3 [&>*]:min-w-[11rem] [&>*]:flex-1">
            <JalaliDateInput id="sales-from" label={t('reports.fromDate')} value={range.from} onChange={(value) => setBound('from', value)} />
            <JalaliDateInput id="sales-to" label={t('reports.toDate')} value={range.to} onChange={(value) => setBound('to', value)} />
            <Select
              label={t('reports.filterStatus')}
              value={status}
              onChange={(e) => setStatus(e.target.value)}
              data-testid="status-filter"
              options={[{ value: 'all', label: t('reports.allStatuses') }, ...STATUSES.map(([value, text]) => ({ value, label: localText(text, locale) }))]}
            />
            <Select
              label={t('reports.filterPayment')}
              value={payment}
              onChange={(e) => setPayment(e.target.value)}
              data-testid="payment-filter"
              options={[{ value: 'all', label: t('reports.allPayments') }, ...PAYMENTS.map(([value, text]) => ({ value, label: localText(text, locale) }))]}
            />
            <div className="flex !min-w-0 !flex-none gap-2">
              <Button size="sm" variant="outline" icon={<Download className="h-4 w-4" />} onClick={act(exportCsv, 'Export')} disabled={loading} data-testid="export-csv">{t('reports.exportCsv')}</Button>
              <Button size="sm" variant="outline" icon={<Printer className="h-4 w-4" />} onClick={act(print, 'Print')} disabled={loading} data-testid="print-report" title={t('reports.printReportBtn')} aria-label={t('reports.printReportBtn')} />
            </div>
          </div>
        </div>
      </Card>

      <div className="grid grid-cols-2 gap-4 xl:grid-cols-4">
        {figures.filter((f) => f.main).map((f) => (
          <Card key={f.testId}>
            <div className="text-xs font-medium text-neutral-500 dark:text-neutral-400">{f.label}</div>
            <div className="mt-2 text-lg font-bold text-neutral-900 dark:text-neutral-50" data-testid={f.testId}>{f.value}</div>
            <div className="mt-1 text-xs text-neutral-500 dark:text-neutral-400">{f.note}</div>
          </Card>
        ))}
      </div>
      <div className="grid grid-cols-2 gap-3 xl:grid-cols-4">
        {figures.filter((f) => !f.main).map((f) => (
          <div key={f.testId} className="rounded-lg border border-neutral-200 px-3 py-2 dark:border-neutral-800">
            <div className="text-xs text-neutral-500 dark:text-neutral-400">{f.label}</div>
            <div className="text-sm font-semibold text-neutral-900 dark:text-neutral-50" data-testid={f.testId}>{f.value}</div>
          </div>
        ))}
      </div>
      {financial && summary.unknown > 0 && (
        <p className="text-xs text-amber-700 dark:text-amber-400" data-testid="unknown-cost">{localText(UNKNOWN_COST, locale, { count: count(summary.unknown) })}</p>
      )}

      <Card>
        <div className="flex flex-wrap items-start justify-between gap-3">
          {cardTitle(t('reports.salesTrendsTitle'), t('reports.salesTrendsSubtitle'))}
          <div className="flex rounded-lg border border-neutral-200 p-0.5 text-xs dark:border-neutral-700" role="group">
            {(['day', 'month'] as const).map((key) => (
              <button
                key={key}
                type="button"
                aria-pressed={grouping === key}
                data-testid={`group-${key}`}
                onClick={() => setGrouping(key)}
                className={`rounded-md px-3 py-1 ${grouping === key ? 'bg-neutral-900 text-white dark:bg-neutral-100 dark:text-neutral-900' : 'text-neutral-600 dark:text-neutral-300'}`}
              >
                {t(key === 'day' ? 'reports.groupByDay' : 'reports.groupByMonth')}
              </button>
            ))}
          </div>
        </div>
        <div className="mb-2 flex flex-wrap gap-4 text-xs text-neutral-600 dark:text-neutral-300">
          {(financial ? (['revenue', 'cost', 'profit'] as const) : (['revenue'] as const)).map((key) => (
            <span key={key} className="flex items-center gap-1.5">
              <span className="h-2.5 w-2.5 rounded-sm" style={{ backgroundColor: LEGEND[key] }} />
              {t(key === 'revenue' ? 'reports.chartRevenue' : key === 'cost' ? 'reports.chartCost' : 'reports.chartProfit')}
            </span>
          ))}
        </div>
        {report.timeline.length === 0 ? (
          empty
        ) : (
          <Suspense fallback={<div className="flex h-72 items-center justify-center"><Spinner /></div>}>
            <div className="text-neutral-500 dark:text-neutral-400">
              <SalesProfitChart
                buckets={report.timeline}
                isPersian={isPersian}
                currency={currency}
                monthLabel={monthLabel}
                financial={financial}
                labels={{ revenue: t('reports.chartRevenue'), cost: t('reports.chartCost'), profit: t('reports.chartProfit') }}
              />
            </div>
          </Suspense>
        )}
      </Card>

      <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
        <Card>
          {cardTitle(t('reports.categoryProfitTitle'), t('reports.categoryProfitSubtitle'))}
          {report.categories.length === 0 ? (
            empty
          ) : (
            <ul className="space-y-3" data-testid="category-profit">
              {report.categories.map((g) => {
                const share = grossProfit > 0 ? (profitOf(g) / grossProfit) * 100 : 0;
                const width = financial ? share : summary.netSales > 0 ? (g.netSales / summary.netSales) * 100 : 0;
                return (
                  <li key={g.key} data-testid="category-row">
                    <div className="flex flex-wrap items-baseline justify-between gap-x-3 text-sm">
                      <span className="font-medium text-neutral-800 dark:text-neutral-100">{groupName(g)}</span>
                      <span className="text-xs text-neutral-500 dark:text-neutral-400">{groupLine(g)}</span>
                    </div>
                    <div className="mt-1 h-1.5 rounded-full bg-neutral-100 dark:bg-neutral-800">
                      <div className="h-1.5 rounded-full bg-emerald-600 dark:bg-emerald-500" style={{ width: `${Math.min(100, Math.max(4, width))}%` }} />
                    </div>
                  </li>
                );
              })}
            </ul>
          )}
        </Card>
        <Card>
          {cardTitle(t('reports.topProfitableProductsTitle'), t('reports.topProfitableSubtitle'))}
          {report.products.length === 0 ? (
            empty
          ) : (
            <ol className="space-y-3" data-testid="top-products">
              {report.products.map((g, index) => (
                <li key={g.key} className="flex items-center gap-3 text-sm" data-testid="top-product">
                  <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full bg-neutral-100 text-xs font-semibold dark:bg-neutral-800 dark:text-neutral-200">{count(index + 1)}</span>
                  <div className="min-w-0 flex-1">
                    <div className="truncate font-medium text-neutral-800 dark:text-neutral-100">{g.name || t('reports.defaultProductTitle')}</div>
                    <div className="truncate text-xs text-neutral-500 dark:text-neutral-400">
                      <span dir="ltr">{g.sku}</span> • {g.categoryName || t('reports.unknownLabel')}
                    </div>
                  </div>
                  <div className="text-end">
                    <div className="font-semibold text-emerald-700 dark:text-emerald-400">{financial ? groupProfit(g, '+') : money(g.netSales)}</div>
                    <div className="text-xs text-neutral-500 dark:text-neutral-400">
                      {count(g.qty)} {localText(PIECES, locale)}
                      {financial && !costUnknown(g) && ` (${groupMargin(g)})`}
                    </div>
                  </div>
                </li>
              ))}
            </ol>
          )}
        </Card>
      </div>

      <Card>
        <div className="flex flex-wrap items-start justify-between gap-3">
          {cardTitle(t('reports.detailedOrdersTitle'), t('reports.detailedOrdersSubtitle'))}
          <div className="w-full sm:w-72">
            <Input
              type="search"
              value={search}
              onChange={(e) => setSearch(e.target.value)}
              placeholder={t('reports.searchOrdersPlaceholder')}
              aria-label={t('reports.searchOrdersPlaceholder')}
              icon={<Search className="h-4 w-4" />}
              data-testid="sales-search"
            />
          </div>
        </div>
        {report.rows.length === 0 ? (
          empty
        ) : (
          <div data-testid="sale-rows">
            <DataTable
              columns={columns}
              data={report.rows}
              keyExtractor={(r) => r.id}
              wideQuery={ORDER_TABLE_QUERY}
              card={(r) => {
                const profit = rowProfit(r);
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
        )}
        {report.total > PAGE_SIZES[0] && (
          <Pagination
            className="mt-4"
            currentPage={page}
            totalPages={Math.max(1, Math.ceil(report.total / pageSize))}
            totalItems={report.total}
            pageSize={pageSize}
            pageSizeOptions={PAGE_SIZES}
            onPageChange={setPage}
            onPageSizeChange={setPageSize}
          />
        )}
      </Card>
    </div>
  );
}
