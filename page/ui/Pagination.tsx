import { useId } from 'react';
import { toPersianDigits, useTranslation } from '../i18n';
import { pluralForm } from '../i18n/translate';
import { pageList } from './pageList';

export interface PaginationProps {
  currentPage: number;
  totalPages: number;
  totalItems: number;
  pageSize: number;
  onPageChange: (page: number) => void;
  onPageSizeChange: (pageSize: number) => void;
  pageSizeOptions?: readonly number[];
  className?: string;
}

const DEFAULT_PAGE_SIZES = [10, 25, 50, 100] as const;

// The pager keeps no page of its own: the screen holds page and page size.
export function Pagination({
  currentPage,
  totalPages,
  totalItems,
  pageSize,
  onPageChange,
  onPageSizeChange,
  pageSizeOptions = DEFAULT_PAGE_SIZES,
  className = '',
}: PaginationProps) {
  const { t, isPersian } = useTranslation();
  const sizeBoxId = useId();
  if (totalItems <= 0) return null;

  const digits = (value: number) => (isPersian ? toPersianDigits(value, true) : String(value));
  const first = (currentPage - 1) * pageSize + 1;
  const last = Math.min(currentPage * pageSize, totalItems);
  const number = (value: number) => <strong className="font-semibold">{digits(value)}</strong>;

  const changePageSize = (size: number) => {
    onPageSizeChange(size);
    onPageChange(1);
  };

  return (
    <div
      className={`flex flex-col gap-3 border-t border-neutral-200 px-1 py-3 text-sm text-neutral-600 sm:flex-row sm:items-center sm:justify-between dark:border-neutral-800 dark:text-neutral-400 ${className}`}
    >
      <p data-testid="pagination-range">
        {isPersian ? (
          <>نمایش {number(first)} تا {number(last)} از {number(totalItems)} مورد</>
        ) : (
          <>Showing {number(first)} to {number(last)} of {number(totalItems)} {pluralForm({ one: 'entry', other: 'entries' }, 'en', totalItems)}</>
        )}
      </p>
      <div className="flex flex-wrap items-center gap-3">
        <label htmlFor={sizeBoxId} className="flex items-center gap-2">
          {t('common.rowsPerPage', 'تعداد ردیف در صفحه')}:
        </label>
        <select
          id={sizeBoxId}
          value={pageSize}
          onChange={(event) => changePageSize(Number(event.target.value))}
          className="rounded-lg border border-neutral-300 bg-white px-2 py-1 text-sm dark:border-neutral-700 dark:bg-neutral-950"
        >
          {pageSizeOptions.map((size) => (
            <option key={size} value={size}>
              {digits(size)}
            </option>
          ))}
        </select>
        {totalPages > 1 && (
          <PageButtons currentPage={currentPage} totalPages={totalPages} onPageChange={onPageChange} digits={digits} />
        )}
      </div>
    </div>
  );
}

interface PageButtonsProps {
  currentPage: number;
  totalPages: number;
  onPageChange: (page: number) => void;
  digits: (value: number) => string;
}

const STEP = 'min-w-8 rounded-lg px-2 py-1 hover:bg-neutral-100 disabled:pointer-events-none disabled:opacity-40 dark:hover:bg-neutral-800';

function PageButtons({ currentPage, totalPages, onPageChange, digits }: PageButtonsProps) {
  const { t, isPersian } = useTranslation();
  const previous = t('common.previous', 'قبلی');
  const next = t('common.next', 'بعدی');
  return (
    <nav aria-label={isPersian ? 'صفحه‌ها' : 'Pages'} className="flex items-center gap-1">
      <button type="button" className={STEP} title={previous} aria-label={previous} disabled={currentPage <= 1} onClick={() => onPageChange(currentPage - 1)}>
        «
      </button>
      {pageList(totalPages, currentPage).map((entry, index) =>
        entry === 'gap' ? (
          <span key={`gap-${index}`} className="px-1" aria-hidden>
            ...
          </span>
        ) : (
          <button
            key={entry}
            type="button"
            aria-current={entry === currentPage ? 'page' : undefined}
            onClick={() => onPageChange(entry)}
            className={
              entry === currentPage
                ? 'min-w-8 rounded-lg bg-neutral-900 px-2 py-1 font-semibold text-white dark:bg-neutral-100 dark:text-neutral-900'
                : STEP
            }
          >
            {digits(entry)}
          </button>
        ),
      )}
      <button type="button" className={STEP} title={next} aria-label={next} disabled={currentPage >= totalPages} onClick={() => onPageChange(currentPage + 1)}>
        »
      </button>
    </nav>
  );
}
