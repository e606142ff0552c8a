import type { ReactNode } from 'react';
import { useTranslation } from '../i18n';
import { Spinner } from './Spinner';
import { useMediaQuery } from './useMediaQuery';

export interface DataTableColumn<Row> {
  key: string;
  header: ReactNode;
  className?: string;
  render?: (row: Row) => ReactNode;
}

export interface DataTableProps<Row> {
  columns: readonly DataTableColumn<Row>[];
  data?: readonly Row[] | null;
  keyExtractor?: (row: Row, index: number) => string | number;
  isLoading?: boolean;
  emptyMessage?: ReactNode;
  actions?: (row: Row) => ReactNode;
  /** A screen's own card for a row in narrow windows; without it the card lists the columns. */
  card?: (row: Row) => ReactNode;
  /** The media query from which rows show as a table; a table of many columns can ask for more room. */
  wideQuery?: string;
}

// Wide windows get a table; below 768 px each row becomes a card.
export const TABLE_MEDIA_QUERY = '(min-width: 768px)';

export function DataTable<Row>({ columns, data, keyExtractor, isLoading = false, emptyMessage, actions, card, wideQuery = TABLE_MEDIA_QUERY }: DataTableProps<Row>) {
  const { t } = useTranslation();
  const wide = useMediaQuery(wideQuery);

  if (isLoading) {
    return (
      <div role="status" className="flex items-center justify-center gap-2 py-12 text-sm text-neutral-500">
        <Spinner className="h-5 w-5" />
        {t('common.loadingData', 'در حال دریافت اطلاعات...')}
      </div>
    );
  }
  if (!data || data.length === 0) {
    return (
      <div className="rounded-xl border border-dashed border-neutral-300 py-12 text-center text-sm text-neutral-500 dark:border-neutral-700">
        {emptyMessage ?? t('common.noData', 'داده‌ای یافت نشد')}
      </div>
    );
  }

  const rowKey = (row: Row, index: number) => (keyExtractor ? keyExtractor(row, index) : index);
  const actionsHeader = t('common.actions', 'عملیات');

  if (!wide) {
    return (
      <ul className="flex flex-col gap-3" data-testid="data-cards">
        {data.map((row, index) => (
          <li key={rowKey(row, index)} className="rounded-xl border border-neutral-200 bg-white p-4 text-sm dark:border-neutral-800 dark:bg-neutral-950">
            {card ? (
              card(row)
            ) : (
              <dl className="flex flex-col gap-2">
                {columns.map((column) => (
                  <div key={column.key} className="flex items-start justify-between gap-3">
                    <dt className="shrink-0 text-xs text-neutral-500 dark:text-neutral-400">{column.header}</dt>
                    <dd className={`min-w-0 text-end text-neutral-900 dark:text-neutral-100 ${column.className ?? ''}`}>
                      {cellContent(column, row)}
                    </dd>
                  </div>
                ))}
              </dl>
            )}
            {actions && (
              <div className="mt-3 flex justify-end gap-2 border-t border-neutral-100 pt-3 dark:border-neutral-800">
                {actions(row)}
              </div>
            )}
          </li>
        ))}
      </ul>
    );
  }

  // A row's actions are buttons: a printed table leaves their column out.
  return (
    <div className="overflow-x-auto rounded-xl border border-neutral-200 dark:border-neutral-800">
      <table className="w-full text-sm">
        <thead className="bg-neutral-50 text-xs text-neutral-500 dark:bg-neutral-900 dark:text-neutral-400">
          <tr>
            {columns.map((column) => (
              <th key={column.key} scope="col" className={`px-4 py-3 text-start font-medium ${column.className ?? ''}`}>
                {column.header}
              </th>
            ))}
            {actions && (
              <th scope="col" className="no-print px-4 py-3 text-end font-medium">
                {actionsHeader}
              </th>
            )}
          </tr>
        </thead>
        <tbody className="divide-y divide-neutral-100 dark:divide-neutral-800">
          {data.map((row, index) => (
            <tr key={rowKey(row, index)} className="hover:bg-neutral-50 dark:hover:bg-neutral-900">
              {columns.map((column) => (
                <td key={column.key} className={`px-4 py-3 text-neutral-900 dark:text-neutral-100 ${column.className ?? ''}`}>
                  {cellContent(column, row)}
                </td>
              ))}
              {actions && <td className="no-print whitespace-nowrap px-4 py-3 text-end">{actions(row)}</td>}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

// A column without render shows the row's field; absent or null shows "-", while 0 and "" show as they are.
function cellContent<Row>(column: DataTableColumn<Row>, row: Row): ReactNode {
  if (column.render) return column.render(row);
  const value = (row as Record<string, unknown>)[column.key];
  if (value === undefined || value === null) return '-';
  return typeof value === 'string' || typeof value === 'number' ? value : String(value);
}
