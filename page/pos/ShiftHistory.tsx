// The shift history of the shift dialog: filtered by status, warehouse and cashier and searched (a shift
// number or words of the notes) in the store, one page at a time, each row with its Z-report.
import { useEffect, useState } from 'react';
import { Printer, Search } from 'lucide-react';
import { Badge, Button, Select } from '../ui';
import { Pagination } from '../ui/Pagination';
import { useTranslation } from '../i18n';
import { formatCurrency, formatDate } from '../i18n/formatting';
import { localText, type TwoLanguageText } from '../i18n/localTexts';
import { useOrganization } from '../account/OrganizationProvider';
import type { Page } from '../store/record-store';
import { type StoredRecord } from '../store/records';
import { storageManager } from '../store/storage';
import { usePaused } from './PosProductGrid';
import { shiftFigures } from './shift-report';
import { SHIFT_TEXTS as T } from './posTexts';

type R = StoredRecord;

const H = {
  allStatuses: { fa: 'همه وضعیت‌ها', en: 'All statuses' },
  allWarehouses: { fa: 'همه انبارها', en: 'All warehouses' },
  allCashiers: { fa: 'همه صندوقدارها', en: 'All cashiers' },
  search: { fa: 'شماره شیفت یا یادداشت…', en: 'Shift number or notes…' },
  pageTotals: { fa: 'جمع این صفحه', en: 'This page' },
  none: { fa: 'شیفتی با این شرایط پیدا نشد.', en: 'No shift matches these filters.' },
} satisfies Record<string, TwoLanguageText>;

const EMPTY: Page = { items: [], totalCount: 0, page: 1, pageSize: 20, totalPages: 1 };

export interface ShiftHistoryProps {
  organizationId: number | undefined;
  warehouses: readonly R[];
  currency: string;
  /** Changes whenever a shift was opened or closed, so the list reads again. */
  version: number;
  onPrint: (shift: R) => void;
}

export function ShiftHistory({ organizationId, warehouses, currency, version, onPrint }: ShiftHistoryProps) {
  const { locale } = useTranslation();
  const persian = locale !== 'en';
  const text = (key: keyof typeof T, params?: Record<string, string | number>) => localText(T[key], locale, params);
  const own = (key: keyof typeof H) => localText(H[key], locale);
  const money = (n: number) => formatCurrency(n, currency, persian);
  const { organizationUsers } = useOrganization();
  const [status, setStatus] = useState('');
  const [warehouse, setWarehouse] = useState('');
  const [cashier, setCashier] = useState('');
  const [typed, setTyped] = useState('');
  const search = usePaused(typed.trim());
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(20);
  const [result, setResult] = useState<Page>(EMPTY);
  const [loading, setLoading] = useState(true);

  useEffect(() => setPage(1), [status, warehouse, cashier, search, pageSize]);

  useEffect(() => {
    let current = true;
    setLoading(true);
    storageManager
      .getPosShiftPage({ organization_id: organizationId, page, limit: pageSize, status: status || undefined, warehouse_id: warehouse || undefined, user_id: cashier || undefined, search })
      .then((answer) => current && setResult(answer))
      .catch((e) => console.error('[ShiftHistory] load failed', e))
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, [organizationId, page, pageSize, status, warehouse, cashier, search, version]);

  const cashiers = (organizationUsers ?? [])
    .map((m) => ({ value: String(m.user_id ?? m.email ?? ''), label: [m.first_name, m.last_name].filter(Boolean).join(' ') || String(m.email ?? m.user_id ?? '') }))
    .filter((c) => c.value);
  const totals = { cash: 0, total: 0 };
  for (const s of result.items) {
    const f = shiftFigures(s);
    totals.cash += f.cash;
    totals.total += f.total;
  }

  return (
    <div className="space-y-2" data-testid="shift-history">
      <div className="grid grid-cols-2 gap-2 md:grid-cols-4">
        <Select aria-label={text('status')} value={status} onChange={(e) => setStatus(e.target.value)} data-testid="shift-filter-status" options={[{ value: '', label: own('allStatuses') }, { value: 'open', label: text('statusOpen') }, { value: 'closed', label: text('statusClosed') }]} />
        <Select aria-label={text('warehouse')} value={warehouse} onChange={(e) => setWarehouse(e.target.value)} data-testid="shift-filter-warehouse" options={[{ value: '', label: own('allWarehouses') }, ...warehouses.map((w) => ({ value: String(w.id), label: String(w.name ?? `#${String(w.id)}`) }))]} />
        <Select aria-label={text('cashier')} value={cashier} onChange={(e) => setCashier(e.target.value)} data-testid="shift-filter-cashier" options={[{ value: '', label: own('allCashiers') }, ...cashiers]} />
        <label className="relative">
          <Search className="pointer-events-none absolute start-2.5 top-1/2 h-4 w-4 -translate-y-1/2 text-slate-400" aria-hidden />
          <input
            value={typed}
            onChange={(e) => setTyped(e.target.value)}
            placeholder={own('search')}
            aria-label={own('search')}
            data-testid="shift-filter-search"
            className="h-full w-full rounded-lg border border-neutral-300 bg-white py-2 ps-8 pe-2 text-sm outline-none dark:border-neutral-700 dark:bg-neutral-950 dark:text-neutral-100"
          />
        </label>
      </div>
      <div className="flex flex-wrap gap-4 text-xs text-slate-600 dark:text-slate-300">
        <span data-testid="shift-history-count">{text('historyCount', { count: result.totalCount })}</span>
        <span>{own('pageTotals')}:</span>
        <span>
          {text('cashSales')} {money(totals.cash)}
        </span>
        <span>
          {text('totalSales')} {money(totals.total)}
        </span>
      </div>
      <div className={`max-h-80 overflow-auto rounded-xl border border-slate-200 dark:border-slate-700 ${loading ? 'opacity-60' : ''}`}>
        <table className="w-full text-sm">
          <thead className="bg-slate-50 text-xs text-slate-500 dark:bg-slate-800 dark:text-slate-400">
            <tr>
              {(['id', 'cashier', 'warehouse', 'openedAt', 'totalSales', 'difference', 'status', ''] as const).map((key) => (
                <th key={key} className="px-2 py-2 text-start font-semibold">
                  {key ? text(key) : ''}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {result.items.map((s) => {
              const f = shiftFigures(s);
              return (
                <tr key={String(s.id)} data-testid="shift-history-row" className="border-t border-slate-100 text-slate-700 dark:border-slate-800 dark:text-slate-200">
                  <td className="px-2 py-1.5">#{localText({ fa: '{n}', en: '{n}' }, locale, { n: String(s.id) })}</td>
                  <td className="px-2 py-1.5">{String(s.user_name || s.user_email || text('cashier'))}</td>
                  <td className="px-2 py-1.5">{String(s.warehouse_name ?? '')}</td>
                  <td className="whitespace-nowrap px-2 py-1.5">{formatDate(s.opened_at, persian)}</td>
                  <td className="px-2 py-1.5">{money(f.total)}</td>
                  <td className={`px-2 py-1.5 ${s.status !== 'closed' ? '' : f.difference < 0 ? 'text-red-600' : f.difference > 0 ? 'text-sky-600' : 'text-emerald-600'}`}>{s.status === 'closed' ? money(f.difference) : '—'}</td>
                  <td className="px-2 py-1.5">
                    <Badge variant={s.status === 'open' ? 'success' : 'default'}>{text(s.status === 'open' ? 'statusOpen' : 'statusClosed')}</Badge>
                  </td>
                  <td className="px-2 py-1.5">
                    <Button type="button" size="sm" variant="outline" onClick={() => onPrint(s)} title={text('print')}>
                      <Printer className="h-4 w-4" aria-hidden />
                    </Button>
                  </td>
                </tr>
              );
            })}
            {!loading && result.items.length === 0 && (
              <tr>
                <td colSpan={8} className="px-2 py-6 text-center text-sm text-slate-500">
                  {own('none')}
                </td>
              </tr>
            )}
          </tbody>
        </table>
      </div>
      {result.totalCount > pageSize && <Pagination currentPage={result.page} totalPages={result.totalPages} totalItems={result.totalCount} pageSize={pageSize} onPageChange={setPage} onPageSizeChange={setPageSize} pageSizeOptions={[20, 50, 100]} />}
    </div>
  );
}
