// Small pieces the production pages share: money and digits in the interface language, the order
// status badge, the error line of a dialog, a list's search-and-filter bar and its pages read from the store.
import { useState, type ReactNode } from 'react';
import { Search } from 'lucide-react';
import { useOrganization } from '../../account/OrganizationProvider';
import { formatCurrency, formatNumber, useTranslation } from '../../i18n';
import { Badge, Button, DataTable, Input, Pagination, Select, type DataTableProps, type SelectOption } from '../../ui';
import { ORDER_STATUS_LABELS, useProductionTexts } from './productionTexts';
import type { Page } from '../../store/record-store';
import type { StoredRecord } from '../../store/records';
import { usePagedRows } from '../../inventory/screens/usePagedRows';

/** Amounts in the organization's currency (toman when it names none), digits in the interface language. */
export function useMoney(): { money: (value: unknown) => string; digits: (value: unknown) => string; currency: string; currencyWord: string } {
  const { isPersian } = useTranslation();
  const { activeOrganization } = useOrganization();
  const currency = (activeOrganization?.currency as string | undefined) || 'TOMAN';
  const word = currency === 'TOMAN' || currency === 'IRT' ? (isPersian ? 'تومان' : 'Toman') : currency === 'IRR' ? (isPersian ? 'ریال' : 'Rial') : currency;
  return {
    money: (value) => formatCurrency(Number(value) || 0, currency, isPersian),
    digits: (value) => formatNumber(Number(value) || 0, isPersian),
    currency,
    currencyWord: word,
  };
}

const STATUS_VARIANT: Record<string, string> = {
  draft: 'neutral',
  cutting: 'warning',
  in_progress: 'info',
  qc: 'info',
  completed: 'success',
  cancelled: 'danger',
};

export function OrderStatusBadge({ status }: { status: unknown }) {
  const text = useProductionTexts();
  const key = String(status ?? '');
  const purple = key === 'qc' ? 'border-purple-200 bg-purple-50 text-purple-700 dark:border-purple-900 dark:bg-purple-950 dark:text-purple-300' : '';
  return (
    <Badge variant={STATUS_VARIANT[key] ?? 'neutral'} className={purple}>
      {text.label(ORDER_STATUS_LABELS, key)}
    </Badge>
  );
}

export function WriteError({ message }: { message: string | null }) {
  if (!message) return null;
  return (
    <p role="alert" className="rounded-lg border border-red-200 bg-red-50 px-3 py-2 text-sm text-red-700 dark:border-red-900 dark:bg-red-950 dark:text-red-300">
      {message}
    </p>
  );
}

export function ListFilters({
  search,
  onSearch,
  placeholder,
  filter,
  onFilter,
  filterOptions,
  filterLabel,
}: {
  search: string;
  onSearch: (text: string) => void;
  placeholder: string;
  filter: string;
  onFilter: (value: string) => void;
  filterOptions: SelectOption[];
  filterLabel: string;
}) {
  return (
    <div className="mb-4 grid gap-3 rounded-xl border border-neutral-200 bg-white p-4 sm:grid-cols-[1fr_16rem] dark:border-neutral-800 dark:bg-neutral-950">
      <Input aria-label={placeholder} placeholder={placeholder} value={search} onChange={(e) => onSearch(e.target.value)} icon={<Search className="h-4 w-4" />} />
      <Select aria-label={filterLabel} value={filter} onChange={(e) => onFilter(e.target.value)} options={filterOptions} />
    </div>
  );
}

export function Figure({ label, value, unit, tone = '' , icon }: { label: string; value: ReactNode; unit?: string; tone?: string; icon: ReactNode }) {
  return (
    <div className="rounded-xl border border-neutral-200 bg-white p-5 dark:border-neutral-800 dark:bg-neutral-950">
      <div className="flex items-center gap-2 text-sm text-neutral-500 dark:text-neutral-400">
        {icon}
        <span>{label}</span>
      </div>
      <div className={`mt-3 text-2xl font-bold ${tone || 'text-neutral-900 dark:text-neutral-50'}`}>{value}</div>
      {unit && <div className="mt-1 text-xs text-neutral-500 dark:text-neutral-400">{unit}</div>}
    </div>
  );
}

/** Rows of a page of a list filtered in memory, and the figures the pager needs. */
export function pageOf<T>(rows: readonly T[], page: number, size: number): { items: T[]; totalPages: number; page: number } {
  const totalPages = Math.max(1, Math.ceil(rows.length / size));
  const current = Math.min(Math.max(1, page), totalPages);
  return { items: rows.slice((current - 1) * size, current * size), totalPages, page: current };
}

/** A dialog's two buttons: cancel, and the write (disabled and busy while it runs). */
export function DialogFooter({ onCancel, onSubmit, busy, disabled = false, submitLabel }: { onCancel: () => void; onSubmit: () => void; busy: boolean; disabled?: boolean; submitLabel: string }) {
  const text = useProductionTexts();
  return (
    <div className="flex justify-end gap-2">
      <Button variant="outline" onClick={onCancel}>{text('cancel')}</Button>
      <Button onClick={onSubmit} isLoading={busy} disabled={busy || disabled}>{submitLabel}</Button>
    </div>
  );
}

export interface PagedTableProps<Row> extends DataTableProps<Row> {
  loading: boolean;
  loadingText: string;
  page: number;
  totalPages: number;
  totalItems: number;
  pageSize: number;
  onPage: (page: number) => void;
  onPageSize: (size: number) => void;
}

/** The list of a page: its loading line, then the rows as a table or cards, and the pager under them. */
export function PagedTable<Row>({ loading, loadingText, page, totalPages, totalItems, pageSize, onPage, onPageSize, ...table }: PagedTableProps<Row>) {
  if (loading) return <p className="py-12 text-center text-sm text-neutral-500">{loadingText}</p>;
  return (
    <>
      <DataTable {...table} />
      {(table.data?.length ?? 0) > 0 && (
        <Pagination className="mt-4" currentPage={page} totalPages={totalPages} totalItems={totalItems} pageSize={pageSize} onPageChange={onPage} onPageSizeChange={(size) => { onPageSize(size); onPage(1); }} />
      )}
    </>
  );
}

/**
 * A list paged in the store (see `usePagedRows`), with whether its last read failed and the pager's inputs
 * for `PagedTable`; `filters` are what the read depends on besides the page.
 */
export function useStorePaging(filters: readonly unknown[], read: (page: number, limit: number) => Promise<Page>, failure: string) {
  const [loadFailed, setLoadFailed] = useState(false);
  const list = usePagedRows(
    filters,
    async (page, limit) => {
      try {
        const answer = await read(page, limit);
        setLoadFailed(false);
        return answer;
      } catch (error) {
        setLoadFailed(true);
        throw error;
      }
    },
    failure,
  );
  return {
    ...list,
    loadFailed,
    pager: { page: list.page, totalPages: Math.max(1, Math.ceil(list.total / list.pageSize)), totalItems: list.total, pageSize: list.pageSize, onPage: list.setPage, onPageSize: list.setPageSize },
  };
}

export type StorePaging = ReturnType<typeof useStorePaging>;

/** A list paged in the store (`useStorePaging`) drawn as `PagedTable`. */
export function StorePagedTable({ list, loadingText, ...table }: { list: StorePaging; loadingText: string } & Omit<DataTableProps<StoredRecord>, 'data'>) {
  return <PagedTable loading={list.isLoading} loadingText={loadingText} {...list.pager} data={list.rows} {...table} />;
}

/** Paging of a list filtered in memory: the page's rows, the pager's inputs, and a return to page 1. */
export function useListPaging<T>(rows: readonly T[]) {
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(25);
  const shown = pageOf(rows, page, pageSize);
  return {
    items: shown.items,
    toFirstPage: () => setPage(1),
    pager: { page: shown.page, totalPages: shown.totalPages, totalItems: rows.length, pageSize, onPage: setPage, onPageSize: setPageSize },
  };
}
