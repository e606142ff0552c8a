// The accountant's export: the double-entry journal of the chosen period built from the sales the books
// count, the expenses and the purchase invoices (read by the store for that period), shown with its balance test and downloaded as CSV in one
// of four layouts through the shared CSV writer. Nothing is stored.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { AlertTriangle, Building2, CalendarDays, CheckCircle2, Download, FileCheck, FileSpreadsheet, Layers, RefreshCw } from 'lucide-react';
import { useOrganization } from '../../account/OrganizationProvider';
import { formatCurrency, formatDate, toPersianDigits, useTranslation } from '../../i18n';
import { csvFileName, downloadCsv } from '../../shared/csv';
import { storageManager } from '../../store/storage';
import { normalizeId } from '../../store/records';
import { Badge, Button, Card, Select } from '../../ui';
import { VirtualList } from '../../ui/VirtualList';
import { buildJournal, exportFile, journalTotals, type ExportLayout, type JournalAnswer } from '../journal';
import { useFigureTexts, type FigureText } from './figureTexts';

const TAG = '[AccountingExportPage]';
type ExportPeriod = 'month' | 'quarter' | 'year' | 'all';
const PERIOD_KEYS: Record<ExportPeriod, string> = { month: 'month', quarter: 'this_quarter', year: 'year', all: 'all' };

const LAYOUTS: ReadonlyArray<[ExportLayout, FigureText, FigureText, typeof Building2]> = [
  ['moadian', 'layoutMoadian', 'layoutMoadianNote', Building2],
  ['sepidar', 'layoutSepidar', 'layoutSepidarNote', FileSpreadsheet],
  ['holo', 'layoutHolo', 'layoutHoloNote', FileCheck],
  ['journal', 'layoutJournal', 'layoutJournalNote', Layers],
];

const EMPTY: JournalAnswer = { orders: [], purchases: [], expenses: [], customers: [], costs: {}, carried: [] };

export function AccountingExportPage() {
  const { t, isPersian } = useTranslation();
  const ft = useFigureTexts();
  const { activeOrganization } = useOrganization();
  const orgId = normalizeId(activeOrganization?.id);
  const currency = (activeOrganization?.currency as string | undefined) || 'TOMAN';
  const money = (value: number) => formatCurrency(value, currency, isPersian);

  const [layout, setLayout] = useState<ExportLayout>('moadian');
  const [period, setPeriod] = useState<ExportPeriod>('month');
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [lists, setLists] = useState<JournalAnswer>(EMPTY);
  const latest = useRef(0);

  const load = useCallback(async () => {
    const request = ++latest.current;
    setLoading(true);
    try {
      const answer = await storageManager.getAdapter().getJournalSources({ organizationId: orgId, period: PERIOD_KEYS[period], calendar: isPersian ? 'jalali' : 'gregorian' });
      if (request !== latest.current) return;
      setLists({ ...EMPTY, ...answer });
      setError(null);
    } catch (failure) {
      console.error(`${TAG} Failed to load accounting data for export`, failure);
      if (request === latest.current) setError(ft('exportLoadFailed'));
    } finally {
      if (request === latest.current) setLoading(false);
    }
    // The failure text is read when a load fails; the language change reloads anyway.
  }, [orgId, period, isPersian]);

  useEffect(() => {
    void load();
  }, [load]);

  const sources = useMemo(() => ({ orders: lists.orders, expenses: lists.expenses, purchases: lists.purchases, costs: lists.costs, carried: lists.carried }), [lists]);
  const lines = useMemo(() => buildJournal(sources), [sources]);
  const totals = useMemo(() => journalTotals(lines), [lines]);

  const download = () => {
    try {
      const file = exportFile(layout, sources, lines, lists.customers, isPersian);
      downloadCsv(csvFileName(file.prefix), file.header, file.rows);
    } catch (failure) {
      console.error(`${TAG} Export failed`, failure);
      setError(ft('exportFailed', { reason: failure instanceof Error ? failure.message : String(failure) }));
    }
  };

  const count = isPersian ? toPersianDigits(lines.length, true) : String(lines.length);
  const columns = 'grid grid-cols-[7.5rem_4.5rem_minmax(6rem,1fr)_minmax(6rem,1fr)_7.5rem_7.5rem] items-center gap-2 px-3';

  return (
    <div className="space-y-5" data-testid="accounting-export">
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        {LAYOUTS.map(([key, title, note, Icon]) => (
          <button
            key={key}
            type="button"
            aria-pressed={layout === key}
            data-testid={`layout-${key}`}
            onClick={() => setLayout(key)}
            className={`rounded-xl border bg-white p-4 text-start dark:bg-neutral-900 ${layout === key ? 'border-neutral-900 ring-1 ring-neutral-900 dark:border-neutral-100 dark:ring-neutral-100' : 'border-neutral-200 hover:border-neutral-400 dark:border-neutral-800'}`}
          >
            <Icon className="h-5 w-5 text-neutral-500" />
            <div className="mt-2 text-sm font-medium">{ft(title)}</div>
            <div className="mt-1 line-clamp-2 text-xs text-neutral-500 dark:text-neutral-400">{ft(note)}</div>
          </button>
        ))}
      </div>

      <div className="flex flex-wrap items-end gap-3">
        <CalendarDays className="mb-2.5 h-4 w-4 text-neutral-500" />
        <Select
          label={`${t('accounting.exportDateRange')}:`}
          value={period}
          onChange={(e) => setPeriod(e.target.value as ExportPeriod)}
          data-testid="export-period"
          className="sm:w-56"
          options={[
            { value: 'month', label: t('accounting.periodThisMonth') },
            { value: 'quarter', label: ft('periodQuarter') },
            { value: 'year', label: t('accounting.periodThisYear') },
            { value: 'all', label: t('accounting.allAccountingRecords') },
          ]}
        />
        <Button variant="outline" onClick={() => void load()} disabled={loading} icon={<RefreshCw className={`h-4 w-4 ${loading ? 'animate-spin' : ''}`} />}>
          <span className="hidden sm:inline">{ft('refresh')}</span>
        </Button>
        <Button onClick={download} disabled={loading} icon={<Download className="h-4 w-4" />} data-testid="export-download">
          {t('accounting.downloadCsvBtn')}
        </Button>
      </div>
      {error && (
        <div role="alert" className="rounded-lg border border-red-200 bg-red-50 px-4 py-2 text-sm text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-300">
          {error}
        </div>
      )}

      <div
        data-testid="journal-banner"
        data-balanced={totals.balanced}
        className={`flex flex-wrap items-center justify-between gap-2 rounded-xl border px-4 py-3 text-sm ${totals.balanced ? 'border-emerald-200 bg-emerald-50 text-emerald-900 dark:border-emerald-900 dark:bg-emerald-950 dark:text-emerald-200' : 'border-red-200 bg-red-50 text-red-900 dark:border-red-900 dark:bg-red-950 dark:text-red-200'}`}
      >
        <span className="flex items-center gap-2 font-medium">
          {totals.balanced ? <CheckCircle2 className="h-4 w-4" /> : <AlertTriangle className="h-4 w-4" />}
          {totals.balanced ? t('accounting.balancedJournal') : t('accounting.unbalancedJournal')}
          <span className="font-normal" data-testid="journal-count">
            {ft('lineCount', { count })}
          </span>
        </span>
        <span className="flex flex-wrap gap-4">
          <span>
            {t('accounting.totalDebit')}: <b data-testid="journal-debit">{money(totals.debit)}</b>
          </span>
          <span>
            {t('accounting.totalCredit')}: <b data-testid="journal-credit">{money(totals.credit)}</b>
          </span>
        </span>
      </div>

      <Card title={t('accounting.previewJournalEntries')} subtitle={t('accounting.excelUtf8Notice')} noPadding>
        {lines.length === 0 ? (
          <p className="px-4 py-10 text-center text-sm text-neutral-500" data-testid="journal-empty">
            {ft('noJournal')}
          </p>
        ) : (
          <div className="overflow-x-auto">
            <div className="min-w-[42rem]">
              <div className={`${columns} border-b border-neutral-200 bg-neutral-50 py-2 text-xs font-medium text-neutral-500 dark:border-neutral-800 dark:bg-neutral-900 dark:text-neutral-400`}>
                <span>{ft('colEntry')}</span>
                <span>{t('accounting.accountCode')}</span>
                <span>{t('accounting.accountName')}</span>
                <span>{ft('colDescription')}</span>
                <span className="text-end">{t('accounting.debit')}</span>
                <span className="text-end">{t('accounting.credit')}</span>
              </div>
              <VirtualList
                count={lines.length}
                rowHeight={48}
                maxHeight={500}
                aria-label={t('accounting.previewJournalEntries')}
                renderRow={(index) => {
                  const line = lines[index]!;
                  return (
                    <div className={`${columns} h-12 border-b border-neutral-100 text-sm dark:border-neutral-800`} data-testid="journal-line">
                      <span className="min-w-0">
                        <span className="block truncate font-mono text-xs">{line.entry_number}</span>
                        <span className="block text-xs text-neutral-500">{formatDate(line.entry_date, isPersian)}</span>
                      </span>
                      <span>
                        <Badge size="sm">{line.account_code}</Badge>
                      </span>
                      <span className="truncate" dir="auto">{line.account_name}</span>
                      <span className="truncate text-neutral-600 dark:text-neutral-300" dir="auto">{line.description}</span>
                      <span className="text-end text-xs">{line.debit > 0 ? money(line.debit) : '-'}</span>
                      <span className="text-end text-xs">{line.credit > 0 ? money(line.credit) : '-'}</span>
                    </div>
                  );
                }}
              />
            </div>
          </div>
        )}
      </Card>
    </div>
  );
}
