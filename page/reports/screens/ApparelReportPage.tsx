// What customers buy in apparel terms: pieces per size and colour, the best sellers, turnover and
// sell-through, over every counted sale of the organization. The store sums it all; the page shows it.
import { Printer } from 'lucide-react';
import { useOrganization } from '../../account/OrganizationProvider';
import { formatCurrency, formatNumber, formatPercent, useTranslation } from '../../i18n';
import { localText } from '../../i18n/localTexts';
import { hexColorOr } from '../../shared/markup';
import { storageManager } from '../../store/storage';
import { normalizeId } from '../../store/records';
import { Badge, Button, Card, DataTable, PageHeader, Spinner, type DataTableColumn } from '../../ui';
import type { ApparelFigures, ApparelRow, ApparelSkuRow } from '../analytics-records';
import { printReport } from './reportPrint';
import { ReportRowCard } from './ReportRowCard';
import { useReportData } from './useReportData';

const SHOWN_ROWS = 8;
const SELL_THROUGH = { fa: 'نرخ فروش موجودی', en: 'Sell-through' };
const SELL_THROUGH_NOTE = {
  fa: '{sold} از {stocked} مدل موجود دست‌کم یک بار فروش رفته است',
  en: { one: '{sold} of {stocked} variant in stock sold at least once', other: '{sold} of {stocked} variants in stock sold at least once' },
};
const PRINTED_ON = { fa: 'تاریخ چاپ', en: 'Printed' };

const shareOf = (qty: number, total: number) => (total > 0 ? (qty / total) * 100 : 0);

export function ApparelReportPage() {
  const { t, isPersian, locale } = useTranslation();
  const { activeOrganization } = useOrganization();
  const orgId = normalizeId(activeOrganization?.id);
  const currency = (activeOrganization?.currency as string | undefined) || 'TOMAN';
  const { data, loading } = useReportData<ApparelFigures>(
    'ApparelReportPage',
    orgId === undefined ? null : () => storageManager.getAdapter().getApparelFigures(orgId),
    [orgId],
  );
  const unknown = t('reports.unknownLabel');
  const nameOf = (name: string | null) => name ?? unknown;
  const count = (n: number) => formatNumber(n, isPersian);
  const money = (n: number) => formatCurrency(n, currency, isPersian);
  const percent = (n: number) => formatPercent(n, isPersian);
  const pieces = (n: number) => `${count(n)} ${t('reports.unitsUnit', { count: n })}`;

  const figures = data ?? { totalSoldQty: 0, totalSalesRev: 0, sizes: [], colors: [], skus: [], stockedVariants: 0, soldVariants: 0, sellThrough: 0 };
  const topSize = figures.sizes[0];
  const topColor = figures.colors[0];
  const skuHeader = [t('reports.colSku'), t('reports.colProduct'), t('reports.colColor'), t('reports.colSize'), t('reports.colUnitsSold'), t('reports.colTotalRevenue')];
  const skuColumns: DataTableColumn<ApparelSkuRow>[] = [
    { key: 'sku', header: skuHeader[0], className: 'font-mono text-xs', render: (r) => <span dir="ltr">{r.sku}</span> },
    { key: 'title', header: skuHeader[1], render: (r) => r.title ?? t('reports.defaultProductTitle') },
    { key: 'color', header: skuHeader[2], render: (r) => <Badge>{nameOf(r.color)}</Badge> },
    { key: 'size', header: skuHeader[3], render: (r) => <Badge>{nameOf(r.size)}</Badge> },
    { key: 'qty', header: skuHeader[4], render: (r) => count(r.qty) },
    { key: 'revenue', header: skuHeader[5], className: 'whitespace-nowrap', render: (r) => money(r.revenue) },
  ];
  const sellThroughNote = localText(SELL_THROUGH_NOTE, locale, { sold: count(figures.soldVariants), stocked: count(figures.stockedVariants), count: figures.stockedVariants });

  const print = () =>
    void printReport(
      {
        title: t('reports.tabApparel'),
        subtitle: t('reports.bestSellersSubtitle'),
        meta: `${String(activeOrganization?.name ?? '')} · ${localText(PRINTED_ON, locale)}: ${new Date().toLocaleDateString(isPersian ? 'fa-IR' : 'en-GB')}`,
        dir: isPersian ? 'rtl' : 'ltr',
        figures: [
          { label: t('reports.totalUnitsSold'), value: pieces(figures.totalSoldQty) },
          { label: t('reports.bestSellingSize'), value: topSize ? nameOf(topSize.name) : '---' },
          { label: t('reports.mostPopularColor'), value: topColor ? nameOf(topColor.name) : '---' },
          { label: t('reports.catalogRevenueTurnover'), value: money(figures.totalSalesRev) },
          { label: localText(SELL_THROUGH, locale), value: percent(figures.sellThrough), note: sellThroughNote },
        ],
        tables: [
          { title: t('reports.sizesBreakdownTitle'), header: [t('reports.colSize'), t('reports.colUnitsSold'), isPersian ? '٪' : '%', t('reports.colTotalRevenue')], rows: figures.sizes.map((r) => [nameOf(r.name), count(r.qty), percent(shareOf(r.qty, figures.totalSoldQty)), money(r.revenue)]), empty: t('reports.noSizeOrdersYet') },
          { title: t('reports.colorsBreakdownTitle'), header: [t('reports.colColor'), t('reports.colUnitsSold'), isPersian ? '٪' : '%', t('reports.colTotalRevenue')], rows: figures.colors.map((r) => [nameOf(r.name), count(r.qty), percent(shareOf(r.qty, figures.totalSoldQty)), money(r.revenue)]), swatches: figures.colors.map((r) => r.hex), empty: t('reports.noColorOrdersYet') },
          { title: t('reports.topSkusTitle'), header: skuHeader, rows: figures.skus.map((r) => [r.sku, r.title ?? t('reports.defaultProductTitle'), nameOf(r.color), nameOf(r.size), count(r.qty), money(r.revenue)]), empty: t('reports.noDataRecorded') },
        ],
      },
      isPersian ? 'گزارش_تحلیل_اقلام_و_مد' : 'Pelmora_Fashion_Analytics_Report',
    ).catch((error: unknown) => console.error('[ApparelReportPage] Print failed:', error));

  const shareRows = (rows: readonly ApparelRow[], testId: string, swatches: boolean) => (
    <ol className="space-y-3" data-testid={testId}>
      {rows.slice(0, SHOWN_ROWS).map((row, index) => {
        const share = shareOf(row.qty, figures.totalSoldQty);
        return (
          <li key={`${row.name ?? ''}-${index}`}>
            <div className="flex items-center justify-between gap-2 text-sm">
              <span className="flex items-center gap-2 text-neutral-800 dark:text-neutral-200">
                <span className="w-5 text-xs text-neutral-400">{count(index + 1)}</span>
                {swatches && row.hex && <span className="h-3 w-3 rounded-full border border-neutral-300 dark:border-neutral-600" style={{ backgroundColor: hexColorOr(row.hex, 'transparent') }} />}
                <span className="font-medium">{nameOf(row.name)}</span>
              </span>
              <span className="text-xs text-neutral-500 dark:text-neutral-400">
                {pieces(row.qty)} ({percent(share)})
              </span>
            </div>
            <div className="mt-1 h-1.5 rounded-full bg-neutral-100 dark:bg-neutral-800">
              <div className="h-1.5 rounded-full bg-blue-600 dark:bg-blue-500" style={{ width: `${Math.min(100, Math.max(3, share))}%` }} />
            </div>
          </li>
        );
      })}
    </ol>
  );

  const card = (label: string, value: React.ReactNode, note: string, testId: string) => (
    <Card>
      <div className="text-xs font-medium text-neutral-500 dark:text-neutral-400">{label}</div>
      <div className="mt-2 flex items-center gap-2 text-lg font-bold text-neutral-900 dark:text-neutral-50" data-testid={testId}>{value}</div>
      <div className="mt-1 text-xs text-neutral-500 dark:text-neutral-400">{note}</div>
    </Card>
  );

  return (
    <div className="p-4 lg:p-6" data-testid="apparel-report">
      <PageHeader
        title={t('reports.tabApparel')}
        subtitle={t('reports.bestSellersSubtitle')}
        action={<Button size="sm" variant="outline" icon={<Printer className="h-4 w-4" />} onClick={print} disabled={loading} data-testid="print-report">{t('reports.printReportBtn')}</Button>}
      />
      {loading && !data ? (
        <div className="flex justify-center py-16"><Spinner /></div>
      ) : (
        <div className="space-y-5" id="apparel-report-container">
          <div className="grid grid-cols-2 gap-4 lg:grid-cols-3 xl:grid-cols-5">
            {card(t('reports.totalUnitsSold'), pieces(figures.totalSoldQty), t('reports.totalGarmentsDispatched'), 'total-units')}
            {card(t('reports.bestSellingSize'), topSize ? nameOf(topSize.name) : '---', topSize ? `${count(topSize.qty)} ${t('reports.unitsSold')}` : t('reports.noSalesRecorded'), 'best-size')}
            {card(
              t('reports.mostPopularColor'),
              <>
                {topColor?.hex && <span className="h-4 w-4 rounded-full border border-neutral-300 dark:border-neutral-600" style={{ backgroundColor: hexColorOr(topColor.hex, 'transparent') }} />}
                {topColor ? nameOf(topColor.name) : '---'}
              </>,
              topColor ? `${count(topColor.qty)} ${t('reports.unitsSold')}` : t('reports.noSalesRecorded'),
              'best-color',
            )}
            {card(t('reports.catalogRevenueTurnover'), money(figures.totalSalesRev), t('reports.basedOnOrders'), 'turnover')}
            {card(localText(SELL_THROUGH, locale), percent(figures.sellThrough), sellThroughNote, 'sell-through')}
          </div>

          <div className="grid gap-4 lg:grid-cols-2">
            <Card title={t('reports.sizesBreakdownTitle')} action={<Badge>{`${count(figures.sizes.length)} ${t('reports.sizeRankingBadge')}`}</Badge>}>
              {figures.sizes.length === 0 ? <p className="text-sm text-neutral-500 dark:text-neutral-400">{t('reports.noSizeOrdersYet')}</p> : shareRows(figures.sizes, 'size-rows', false)}
            </Card>
            <Card title={t('reports.colorsBreakdownTitle')} action={<Badge>{`${count(figures.colors.length)} ${t('reports.colorPopularityBadge')}`}</Badge>}>
              {figures.colors.length === 0 ? <p className="text-sm text-neutral-500 dark:text-neutral-400">{t('reports.noColorOrdersYet')}</p> : shareRows(figures.colors, 'color-rows', true)}
            </Card>
          </div>

          <Card title={t('reports.topSkusTitle')} subtitle={t('reports.topSkusSubtitle')} action={<Badge variant="info">{t('reports.top10Badge')}</Badge>}>
            <div data-testid="sku-rows">
            <DataTable
              columns={skuColumns}
              data={figures.skus}
              keyExtractor={(r) => r.variantId}
              emptyMessage={t('reports.noDataRecorded')}
              card={(r) => (
                <ReportRowCard
                  title={r.title ?? t('reports.defaultProductTitle')}
                  caption={<span className="font-mono" dir="ltr">{r.sku}</span>}
                  tags={<><Badge size="sm">{nameOf(r.color)}</Badge><Badge size="sm">{nameOf(r.size)}</Badge></>}
                  figures={[[t('reports.colUnitsSold'), pieces(r.qty)], [t('reports.colTotalRevenue'), money(r.revenue)]]}
                />
              )}
            />
            </div>
          </Card>
        </div>
      )}
    </div>
  );
}
