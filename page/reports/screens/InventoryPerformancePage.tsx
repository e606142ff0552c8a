// Dead stock: variants in stock without a counted sale for longer than the chosen days (a never-sold one
// counts from its creation), with the capital tied up in them where their cost is stored.
import { useEffect, useState } from 'react';
import { Printer } from 'lucide-react';
import { useOrganization } from '../../account/OrganizationProvider';
import { formatCurrency, formatNumber, useTranslation } from '../../i18n';
import { localText } from '../../i18n/localTexts';
import { storageManager } from '../../store/storage';
import { normalizeId } from '../../store/records';
import { Badge, Button, Card, DataTable, PageHeader, Pagination, Select, Spinner, type DataTableColumn } from '../../ui';
import type { DeadStockReport, DeadStockRow } from '../analytics-records';
import { printReport } from './reportPrint';
import { ReportRowCard } from './ReportRowCard';
import { useReportData } from './useReportData';

const THRESHOLDS = [
  [15, 'reports.opt15Days'],
  [30, 'reports.opt30Days'],
  [60, 'reports.opt60Days'],
  [90, 'reports.opt90Days'],
] as const;
const UNKNOWN_COST = {
  fa: '{count} مدل بهای خرید ثبت‌شده ندارد؛ سرمایهٔ آن‌ها نامعلوم است و در جمع حساب نشده است.',
  en: {
    one: '{count} variant has no recorded cost; its capital is unknown and left out of the total.',
    other: '{count} variants have no recorded cost; their capital is unknown and left out of the total.',
  },
};
const UNKNOWN = { fa: 'نامعلوم', en: 'Unknown' };
const NEVER_SOLD = { fa: 'بدون فروش', en: 'Never sold' };
/** Rows drawn at once. */
const DRAWN_ROWS = 50;
const MORE_ROWS = { fa: '{shown} ردیف از {count} ردیف نشان داده شده است.', en: 'Showing {shown} of {count} rows.' };
const PRINTED_ON = { fa: 'تاریخ چاپ', en: 'Printed' };
const DEAD_STOCK = { fa: 'موجودی راکد', en: 'Stagnant stock' };
const PIECES = { fa: 'عدد', en: { one: 'pc', other: 'pcs' } };
const TIED_CAPITAL = { fa: 'سرمایه بلوکه‌شده', en: 'Blocked capital' };

/** Tone and text key of a row's status by its days without a sale. */
export function deadStockStatus(days: number): { tone: 'danger' | 'warning' | 'neutral'; key: string } {
  if (days >= 90) return { tone: 'danger', key: 'reports.statusCritical' };
  if (days >= 60) return { tone: 'warning', key: 'reports.statusWarning' };
  return { tone: 'neutral', key: 'reports.statusAttention' };
}

export function InventoryPerformancePage() {
  const { t, isPersian, locale } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const orgId = normalizeId(activeOrganization?.id);
  const currency = (activeOrganization?.currency as string | undefined) || 'TOMAN';
  const financial = permissions.canViewFinancials === true;
  const [threshold, setThreshold] = useState(30);
  // The answered rows are drawn a page at a time: drawing hundreds of rows at once is what the screen waits on.
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(DRAWN_ROWS);
  const { data, loading } = useReportData<DeadStockReport>(
    'InventoryPerformancePage',
    orgId === undefined ? null : () => storageManager.getAdapter().getDeadStock({ organizationId: orgId, thresholdDays: threshold }),
    [orgId, threshold],
  );
  useEffect(() => setPage(1), [orgId, threshold]);
  const report = data ?? { rows: [], count: 0, totalDeadUnits: 0, totalTiedCapital: 0, unknownCostCount: 0 };
  const count = (n: number) => formatNumber(n, isPersian);
  const money = (n: number | null) => (n === null ? localText(UNKNOWN, locale) : formatCurrency(n, currency, isPersian));
  const unknown = t('reports.unknownLabel');
  const title = (r: DeadStockRow) => r.productTitle ?? t('reports.defaultProductTitle');

  const header = [
    t('reports.colSku'),
    t('reports.colProduct'),
    t('reports.colColor'),
    t('reports.colSize'),
    t('reports.colStockDead'),
    ...(financial ? [t('reports.colUnitCost'), t('reports.colBlockedCapital')] : []),
    t('reports.colInactiveDays'),
    t('reports.colStatus'),
  ];
  const daysText = (r: DeadStockRow) => `${count(r.daysInactive)} ${t('reports.daysUnit', { count: r.daysInactive })}${r.soldQty === 0 ? ` (${localText(NEVER_SOLD, locale)})` : ''}`;
  const cells = (r: DeadStockRow) => [
    r.sku,
    title(r),
    r.colorName ?? unknown,
    r.sizeName ?? unknown,
    count(r.stockQty),
    ...(financial ? [money(r.unitCost), money(r.tiedCapital)] : []),
    daysText(r),
    t(deadStockStatus(r.daysInactive).key),
  ];
  const wideOnly = 'hidden xl:table-cell';
  const columns: DataTableColumn<DeadStockRow>[] = [
    { key: 'sku', header: header[0], className: 'whitespace-nowrap font-mono text-xs', render: (r) => <span dir="ltr">{r.sku}</span> },
    {
      key: 'product',
      header: header[1],
      className: '[overflow-wrap:anywhere]',
      render: (r) => (
        <>
          {title(r)}
          <div className="mt-1 flex gap-1 xl:hidden">
            <Badge size="sm">{r.colorName ?? unknown}</Badge>
            <Badge size="sm">{r.sizeName ?? unknown}</Badge>
          </div>
        </>
      ),
    },
    { key: 'color', header: header[2], className: wideOnly, render: (r) => <Badge>{r.colorName ?? unknown}</Badge> },
    { key: 'size', header: header[3], className: wideOnly, render: (r) => <Badge>{r.sizeName ?? unknown}</Badge> },
    { key: 'stock', header: header[4], render: (r) => count(r.stockQty) },
    ...(financial
      ? [
          { key: 'unitCost', header: header[5], className: wideOnly, render: (r: DeadStockRow) => <span className={r.unitCost === null ? 'text-amber-700 dark:text-amber-400' : ''}>{money(r.unitCost)}</span> },
          {
            key: 'capital',
            header: header[6],
            render: (r: DeadStockRow) => (
              <>
                <span className="whitespace-nowrap font-semibold">{money(r.tiedCapital)}</span>
                <div className="text-xs text-neutral-500 xl:hidden dark:text-neutral-400">{`${header[5]}: ${money(r.unitCost)}`}</div>
              </>
            ),
          },
        ]
      : []),
    {
      key: 'days',
      header: header[financial ? 7 : 5],
      render: (r) => (
        <>
          <span className="whitespace-nowrap">{`${count(r.daysInactive)} ${t('reports.daysUnit', { count: r.daysInactive })}`}</span>
          {r.soldQty === 0 && <div className="text-xs text-neutral-500 dark:text-neutral-400">{localText(NEVER_SOLD, locale)}</div>}
          <div className="mt-1 xl:hidden"><Badge size="sm" variant={deadStockStatus(r.daysInactive).tone}>{t(deadStockStatus(r.daysInactive).key)}</Badge></div>
        </>
      ),
    },
    {
      key: 'status',
      header: header[financial ? 8 : 6],
      className: wideOnly,
      render: (r) => {
        const status = deadStockStatus(r.daysInactive);
        return <Badge variant={status.tone}>{t(status.key)}</Badge>;
      },
    },
  ];
  const figures = [
    ...(financial ? [{ label: t('reports.tiedCapitalTitle'), value: money(report.totalTiedCapital), note: t('reports.tiedCapitalDesc'), testId: 'tied-capital' }] : []),
    { label: t('reports.totalDeadUnitsTitle'), value: `${count(report.totalDeadUnits)} ${t('reports.unitsUnit', { count: report.totalDeadUnits })}`, note: t('reports.totalDeadUnitsDesc'), testId: 'dead-units' },
    { label: t('reports.inactiveVariantsTitle'), value: `${count(report.count)} ${t('reports.variantsUnit')}`, note: t('reports.inactiveVariantsDesc'), testId: 'dead-variants' },
  ];

  const print = () =>
    void printReport(
      {
        title: t('reports.tabInventoryPerformance'),
        subtitle: t(THRESHOLDS.find(([days]) => days === threshold)?.[1] ?? 'reports.opt30Days'),
        meta: `${String(activeOrganization?.name ?? '')} · ${localText(PRINTED_ON, locale)}: ${new Date().toLocaleDateString(isPersian ? 'fa-IR' : 'en-GB')}`,
        dir: isPersian ? 'rtl' : 'ltr',
        figures,
        tables: [{ title: t('reports.deadStockTableTitle'), header, rows: report.rows.map(cells), empty: t('reports.noDeadStockFound') }],
      },
      isPersian ? 'گزارش_کالاهای_راکد_پلمورا' : 'Pelmora_Dead_Stock_Report',
    ).catch((error: unknown) => console.error('[InventoryPerformancePage] Print failed:', error));

  return (
    <div className="p-4 lg:p-6" data-testid="dead-stock-report">
      <PageHeader
        title={t('reports.tabInventoryPerformance')}
        subtitle={t('reports.deadStockSectionSubtitle')}
        action={
          <div className="flex flex-wrap items-end gap-2">
            <div className="w-64">
              <Select
                label={t('reports.inactiveThreshold')}
                value={String(threshold)}
                onChange={(event) => setThreshold(Number(event.target.value))}
                options={THRESHOLDS.map(([days, key]) => ({ value: String(days), label: t(key) }))}
                data-testid="threshold"
              />
            </div>
            <Button size="sm" variant="outline" icon={<Printer className="h-4 w-4" />} onClick={print} disabled={loading} data-testid="print-report">{t('reports.printReportBtn')}</Button>
          </div>
        }
      />
      {loading && !data ? (
        <div className="flex justify-center py-16"><Spinner /></div>
      ) : (
        <div className="space-y-5" id="dead-stock-report-container">
          <div className={`grid grid-cols-1 gap-4 ${financial ? 'sm:grid-cols-3' : 'sm:grid-cols-2'}`}>
            {figures.map((f) => (
              <Card key={f.testId}>
                <div className="text-xs font-medium text-neutral-500 dark:text-neutral-400">{f.label}</div>
                <div className="mt-2 text-lg font-bold text-neutral-900 dark:text-neutral-50" data-testid={f.testId}>{f.value}</div>
                <div className="mt-1 text-xs text-neutral-500 dark:text-neutral-400">{f.note}</div>
              </Card>
            ))}
          </div>
          {financial && report.unknownCostCount > 0 && (
            <p className="text-xs text-amber-700 dark:text-amber-400" data-testid="unknown-cost">{localText(UNKNOWN_COST, locale, { count: report.unknownCostCount })}</p>
          )}
          <Card title={t('reports.deadStockTableTitle')} subtitle={t('reports.deadStockTableSubtitle')} action={<Badge>{`${count(report.count)} ${t('reports.itemsBadge', { count: report.count })}`}</Badge>}>
            {report.rows.length === 0 ? (
              <p className="py-8 text-center text-sm text-neutral-500 dark:text-neutral-400">{t('reports.noDeadStockFound')}</p>
            ) : (
              <div data-testid="dead-rows">
                <DataTable
                  columns={columns}
                  data={report.rows.slice((page - 1) * pageSize, page * pageSize)}
                  keyExtractor={(r) => r.variantId}
                  card={(r) => {
                    const status = deadStockStatus(r.daysInactive);
                    return (
                      <ReportRowCard
                        title={title(r)}
                        badge={<Badge size="sm" variant={status.tone}>{t(status.key)}</Badge>}
                        caption={<span className="font-mono" dir="ltr">{r.sku}</span>}
                        tags={<><Badge size="sm">{r.colorName ?? unknown}</Badge><Badge size="sm">{r.sizeName ?? unknown}</Badge></>}
                        figures={[
                          [t('reports.colInactiveDays'), daysText(r)],
                          [localText(DEAD_STOCK, locale), `${count(r.stockQty)} ${localText(PIECES, locale, { count: r.stockQty })}`],
                          ...(financial ? [[localText(TIED_CAPITAL, locale), money(r.tiedCapital)] as const] : []),
                        ]}
                      />
                    );
                  }}
                />
                <Pagination
                  currentPage={page}
                  totalPages={Math.max(1, Math.ceil(report.rows.length / pageSize))}
                  totalItems={report.rows.length}
                  pageSize={pageSize}
                  onPageChange={setPage}
                  onPageSizeChange={(size) => {
                    setPageSize(size);
                    setPage(1);
                  }}
                />
                {report.count > report.rows.length && (
                  <p className="mt-2 text-xs text-neutral-500 dark:text-neutral-400">{localText(MORE_ROWS, locale, { shown: report.rows.length, count: report.count })}</p>
                )}
              </div>
            )}
          </Card>
        </div>
      )}
    </div>
  );
}
