// The quarterly value-added-tax declaration: tiles and invoice lists from the same invoices of the report
// (stored tax only), for the active organization, with the declaration printed through the print service.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { CalendarDays, Printer, RefreshCw } from 'lucide-react';
import { useOrganization } from '../../account/OrganizationProvider';
import { formatCurrency, formatDate, toPersianDigits, useTranslation } from '../../i18n';
import { localDayOf } from '../../i18n/calendarDay';
import { gregorianToJalali } from '../../i18n/jalali';
import { storageManager } from '../../store/storage';
import { normalizeId, type StoredRecord } from '../../store/records';
import { Button, Card, Pagination, Select } from '../../ui';
import { useMediaQuery } from '../../ui/useMediaQuery';
import { printElementOnly } from '../print-ledger';
import { useFigureTexts } from './figureTexts';

type R = StoredRecord;
const TAG = '[VatReportPage]';
export const TAX_PRINT_ID = 'tax-report-printable-area';

/** The tax years offered: this year of the interface's calendar and the two before it. */
export function taxYears(persian: boolean, now: Date = new Date()): number[] {
  const { year } = currentTaxQuarter(persian, now);
  return [year, year - 1, year - 2];
}

/** The quarter an owner means on opening the report: the one today's local day falls in, in the interface's calendar. */
export function currentTaxQuarter(persian: boolean, now: Date = new Date()): { year: number; quarter: number } {
  const today = localDayOf(now);
  if (!persian) return { year: today.year, quarter: Math.ceil(today.month / 3) };
  const { jy, jm } = gregorianToJalali(today.year, today.month, today.day);
  return { year: jy, quarter: Math.ceil(jm / 3) };
}

const QUARTER_KEYS = ['accounting.spring', 'accounting.summer', 'accounting.autumn', 'accounting.winter'] as const;
const num = (value: unknown) => Number(value) || 0;

export function VatReportPage() {
  const { t, isPersian } = useTranslation();
  const ft = useFigureTexts();
  const { activeOrganization } = useOrganization();
  const orgId = normalizeId(activeOrganization?.id);
  const currency = (activeOrganization?.currency as string | undefined) || 'TOMAN';
  const money = (value: unknown) => formatCurrency(num(value), currency, isPersian);
  const wide = useMediaQuery('(min-width: 768px)');

  const years = useMemo(() => taxYears(isPersian), [isPersian]);
  const [year, setYear] = useState(years[0]!);
  const [quarter, setQuarter] = useState(() => currentTaxQuarter(isPersian).quarter);
  const [tab, setTab] = useState<'sales' | 'purchases'>('sales');
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const [report, setReport] = useState<R | null>(null);
  // A quarter of a busy shop holds tens of thousands of invoices: the list draws one page of them.
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(25);
  const latest = useRef(0);

  // The calendar follows the interface: Persian works in Solar Hijri years, English in Gregorian ones.
  useEffect(() => {
    setYear((current) => (years.includes(current) ? current : years[0]!));
  }, [years]);

  const load = useCallback(async () => {
    const request = ++latest.current;
    setLoading(true);
    try {
      const answer = await storageManager.getAdapter().getVatReport({ organizationId: orgId, year, quarter });
      if (request !== latest.current) return;
      setReport(answer ?? null);
      setPage(1);
      setFailed(false);
    } catch (error) {
      console.error(`${TAG} Failed to load VAT report`, error);
      if (request === latest.current) setFailed(true);
    } finally {
      if (request === latest.current) setLoading(false);
    }
  }, [orgId, year, quarter]);

  useEffect(() => {
    if (years.includes(year)) void load();
  }, [load, years, year]);

  const sales = (report?.salesInvoices as R[] | undefined) ?? [];
  const purchases = (report?.purchaseInvoices as R[] | undefined) ?? [];
  const netVat = num(report?.netVatPayable);
  const digits = (value: unknown) => (isPersian ? toPersianDigits(value, true) : String(value));
  const quarterLabel = t(QUARTER_KEYS[quarter - 1]!);
  const print = () => void printElementOnly(TAX_PRINT_ID, `${ft('vatReport')}_${year}_Q${quarter}`, ft('printFailed'));

  const tile = (title: string, amount: unknown, caption: string, tone: string, testId: string) => (
    <div className={`rounded-xl border p-4 ${tone}`}>
      <div className="text-xs text-neutral-500 dark:text-neutral-400">{title}</div>
      <div className="mt-1 text-lg font-bold" data-testid={testId}>
        {money(amount)}
      </div>
      <div className="mt-1 text-xs text-neutral-500 dark:text-neutral-400">{caption}</div>
    </div>
  );

  const listed = tab === 'sales' ? sales : purchases;
  const pages = Math.max(1, Math.ceil(listed.length / pageSize));
  const shownPage = Math.min(page, pages);
  const rows = listed.slice((shownPage - 1) * pageSize, shownPage * pageSize);
  const columns =
    tab === 'sales'
      ? [ft('colInvoice'), ft('colDate'), ft('colCustomer'), ft('colNet'), ft('colVat'), ft('colTotal')]
      : [ft('colPurchaseInvoice'), ft('colDate'), ft('colSupplier'), ft('colNetPurchase'), ft('colVatCredit'), ft('colTotalPurchase')];
  const cells = (r: R) =>
    tab === 'sales'
      ? [String(r.orderNumber || `ORD-${r.id}`), formatDate(r.date, isPersian), String(r.customerName ?? ''), money(r.subtotal), money(r.vatAmount), money(r.total)]
      : [String(r.purchaseNumber || `PO-${r.id}`), formatDate(r.date, isPersian), String(r.supplierName ?? ''), money(r.subtotal), money(r.vatAmount), money(r.total)];

  return (
    <div className="space-y-5" data-testid="vat-report">
      <div className="flex flex-wrap items-end gap-3">
        <CalendarDays className="mb-2.5 h-4 w-4 text-neutral-500" />
        <Select
          label={`${t('accounting.selectYear')}:`}
          value={String(year)}
          onChange={(e) => setYear(Number(e.target.value))}
          options={years.map((y) => ({ value: String(y), label: digits(y) }))}
          data-testid="tax-year"
          className="sm:w-32"
        />
        <Select
          label={`${t('accounting.selectQuarter')}:`}
          value={String(quarter)}
          onChange={(e) => setQuarter(Number(e.target.value))}
          options={QUARTER_KEYS.map((key, i) => ({ value: String(i + 1), label: t(key) }))}
          data-testid="tax-quarter"
          className="sm:w-64"
        />
        <Button variant="outline" onClick={() => void load()} disabled={loading} icon={<RefreshCw className={`h-4 w-4 ${loading ? 'animate-spin' : ''}`} />}>
          <span className="hidden sm:inline">{ft('refresh')}</span>
        </Button>
        <Button onClick={print} icon={<Printer className="h-4 w-4" />} data-testid="tax-print">
          {t('accounting.printTaxReport')}
        </Button>
      </div>
      {failed && (
        <div role="alert" className="rounded-lg border border-red-200 bg-red-50 px-4 py-2 text-sm text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-300">
          {ft('loadFailed')}
        </div>
      )}

      {report?.local_fallback === true && (
        <div role="status" className="rounded-lg border border-amber-200 bg-amber-50 px-4 py-2 text-sm text-amber-800 dark:border-amber-900 dark:bg-amber-950 dark:text-amber-300">
          {ft('localFallback')}
        </div>
      )}

      <Card id={TAX_PRINT_ID}>
        <div className="flex flex-wrap items-start justify-between gap-3">
          <div>
            <h2 className="text-lg font-bold" data-testid="tax-heading">
              {t('accounting.quarterlyDeclaration')} ({quarterLabel}
              {ft('yearWord')}
              {digits(year)})
            </h2>
            <p className="mt-1 text-xs text-neutral-500 dark:text-neutral-400">{t('accounting.vatDeclarationNote')}</p>
          </div>
          <span className="rounded-full border border-blue-200 bg-blue-50 px-2.5 py-0.5 text-xs text-blue-700 dark:border-blue-900 dark:bg-blue-950 dark:text-blue-300">{ft('storedTaxNote')}</span>
        </div>
        <div className="mt-4 grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-4">
          {tile(t('accounting.salesTaxable'), report?.salesTaxableAmount, ft('countSales', { count: num(report?.ordersCount) }), 'border-neutral-200 dark:border-neutral-800', 'tile-sales-taxable')}
          {tile(t('accounting.salesVat'), report?.salesVatAmount, ft('salesVatCaption'), 'border-blue-200 bg-blue-50/50 dark:border-blue-900 dark:bg-blue-950/40', 'tile-sales-vat')}
          {tile(t('accounting.purchasesTaxable'), report?.purchasesTaxableAmount, ft('countPurchases', { count: num(report?.purchasesCount) }), 'border-neutral-200 dark:border-neutral-800', 'tile-purchases-taxable')}
          {tile(t('accounting.purchasesVat'), report?.purchasesVatAmount, ft('purchasesVatCaption'), 'border-emerald-200 bg-emerald-50/50 dark:border-emerald-900 dark:bg-emerald-950/40', 'tile-purchases-vat')}
        </div>
        <div
          data-testid="tax-net"
          className={`mt-4 flex flex-wrap items-center justify-between gap-2 rounded-xl border p-4 ${netVat > 0 ? 'border-amber-300 bg-amber-50 text-amber-900 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-200' : 'border-emerald-300 bg-emerald-50 text-emerald-900 dark:border-emerald-800 dark:bg-emerald-950 dark:text-emerald-200'}`}
        >
          <div>
            <div className="font-bold">{netVat > 0 ? t('accounting.netVatPayable') : t('accounting.netVatRefundable')}</div>
            <div className="text-xs opacity-80">{netVat > 0 ? ft('payableCaption') : ft('refundableCaption')}</div>
          </div>
          <div className="text-xl font-bold" data-testid="tax-net-amount">
            {money(Math.abs(netVat))}
          </div>
        </div>
      </Card>

      <div className="flex gap-4 border-b border-neutral-200 dark:border-neutral-800">
        {(
          [
            ['sales', t('accounting.salesInvoicesList'), sales.length],
            ['purchases', t('accounting.purchaseInvoicesList'), purchases.length],
          ] as const
        ).map(([key, label, count]) => (
          <button
            key={key}
            type="button"
            data-testid={`tax-tab-${key}`}
            aria-pressed={tab === key}
            onClick={() => {
              setTab(key);
              setPage(1);
            }}
            className={`-mb-px border-b-2 px-1 pb-2 text-sm font-medium ${tab === key ? 'border-neutral-900 text-neutral-900 dark:border-neutral-100 dark:text-neutral-100' : 'border-transparent text-neutral-500'}`}
          >
            {label} ({digits(count)})
          </button>
        ))}
      </div>

      {wide ? (
        <div className="overflow-x-auto rounded-xl border border-neutral-200 dark:border-neutral-800">
          <table className="w-full text-sm" data-testid="tax-list">
            <thead className="bg-neutral-50 text-xs text-neutral-500 dark:bg-neutral-900 dark:text-neutral-400">
              <tr>
                {columns.map((c, i) => (
                  <th key={c} className={`px-3 py-2 font-medium ${i >= 3 ? 'text-end' : 'text-start'}`}>
                    {c}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody className="divide-y divide-neutral-100 dark:divide-neutral-800">
              {rows.length === 0 ? (
                <tr>
                  <td colSpan={6} className="px-3 py-8 text-center text-neutral-500">
                    {tab === 'sales' ? ft('noSales') : ft('noPurchases')}
                  </td>
                </tr>
              ) : (
                rows.map((r) => (
                  <tr key={String(r.id)}>
                    {cells(r).map((value, i) => (
                      <td key={i} className={`whitespace-nowrap px-3 py-2 ${i >= 3 ? 'text-end' : ''}`}>
                        {value}
                      </td>
                    ))}
                  </tr>
                ))
              )}
            </tbody>
          </table>
        </div>
      ) : (
        <div className="space-y-2" data-testid="tax-list">
          {rows.length === 0 ? (
            <p className="py-8 text-center text-sm text-neutral-500">{tab === 'sales' ? ft('noSales') : ft('noPurchases')}</p>
          ) : (
            rows.map((r) => {
              const [number, date, party, , vat, total] = cells(r);
              return (
                <Card key={String(r.id)}>
                  <div className="flex justify-between text-sm font-medium">
                    <span>{party}</span>
                    <span>{number}</span>
                  </div>
                  <div className="text-xs text-neutral-500">{date}</div>
                  <div className="mt-2 flex justify-between text-xs">
                    <span>
                      {columns[4]}: {vat}
                    </span>
                    <span>
                      {columns[5]}: {total}
                    </span>
                  </div>
                </Card>
              );
            })
          )}
        </div>
      )}
      <Pagination currentPage={shownPage} totalPages={pages} totalItems={listed.length} pageSize={pageSize} onPageChange={setPage} onPageSizeChange={(size) => { setPageSize(size); setPage(1); }} />
    </div>
  );
}
