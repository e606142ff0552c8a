// A form field for choosing one product of a catalog that may hold thousands: the list searches the store
// as the user types and shows one page of matches; only the answer to the latest search is shown.
import { useId } from 'react';
import { Check, ChevronDown, PackageSearch, Search, X } from 'lucide-react';
import { useStoreSearchList } from './useStoreSearchList';
import { storageManager } from '../store/storage';
import { normalizeId, type StoredRecord } from '../store/records';
import { useTranslation } from '../i18n';
import { localText } from '../i18n/localTexts';
import { FieldError, FieldLabel } from '../ui/FieldParts';

type R = StoredRecord;
/** Enough to choose from; the search narrows the rest. */
export const PRODUCT_PICKER_PAGE = 50;

const TEXTS = {
  search: { fa: 'جستجوی نام کالا…', en: 'Search product names…' },
  searching: { fa: 'در حال جستجو…', en: 'Searching…' },
  noMatch: { fa: 'کالایی پیدا نشد.', en: 'No product found.' },
  failed: { fa: 'جستجوی کالاها انجام نشد. دوباره تلاش کنید.', en: 'Could not search the products. Try again.' },
  more: { fa: '{count} کالای دیگر هم پیدا شد؛ دقیق‌تر جستجو کنید.', en: { one: '{count} more product matches; narrow the search.', other: '{count} more products match; narrow the search.' } },
  clear: { fa: 'پاک کردن انتخاب', en: 'Clear the choice' },
  variants: { fa: '{count} تنوع', en: { one: '{count} variant', other: '{count} variants' } },
} as const;

export interface StoreProductPickerProps {
  organizationId?: unknown;
  /** The chosen product's id, or none. */
  value?: number | null;
  /** The chosen product's record (or its title), shown while the list is closed. */
  chosen?: R | null;
  /** A product, or null when the choice is cleared. */
  onChange: (product: R | null) => void;
  /** What the closed field says while nothing is chosen ("All products", "Choose a product"). */
  emptyLabel: string;
  /** Whether the choice can be cleared back to none (a filter). */
  clearable?: boolean;
  label?: string;
  required?: boolean;
  error?: string;
  disabled?: boolean;
  className?: string;
  id?: string;
  'aria-label'?: string;
}

export function StoreProductPicker({ organizationId, value, chosen, onChange, emptyLabel, clearable = false, label, required, error, disabled, className = '', id, 'aria-label': ariaLabel }: StoreProductPickerProps) {
  const { locale } = useTranslation();
  const say = (key: keyof typeof TEXTS, params?: Record<string, string | number>) => localText(TEXTS[key], locale, params);
  const fallbackId = useId();
  const controlId = id ?? fallbackId;
  const listId = `${controlId}-list`;
  const chosenId = normalizeId(value);
  const { box, field, isOpen, toggle, typed, setTyped, found, rows, active, setActive, pick, onKey } = useStoreSearchList({
    load: (search) =>
      storageManager.getAdapter().getPaginatedProducts({ ...(organizationId !== undefined ? { organization_id: organizationId } : {}), page: 1, limit: PRODUCT_PICKER_PAGE, ...(search ? { search } : {}) }),
    loadKey: organizationId,
    trim: true,
    chosenId,
    onPick: onChange,
    name: 'StoreProductPicker',
  });

  const shownTitle = chosenId !== undefined && chosen && normalizeId(chosen.id) === chosenId ? String(chosen.title ?? '') : '';
  const border = error ? 'border-[#ee0000]' : isOpen ? 'border-neutral-900 ring-2 ring-neutral-900/10 dark:border-neutral-300 dark:ring-neutral-100/10' : 'border-neutral-300 dark:border-neutral-700';

  return (
    <div ref={box} className={`relative w-full ${className}`} onKeyDown={isOpen ? onKey : undefined}>
      {label && (
        <FieldLabel htmlFor={controlId}>
          {label}
          {required && <span className="ms-0.5 text-[#ee0000]">*</span>}
        </FieldLabel>
      )}
      <div className="relative">
        <button
          type="button"
          id={controlId}
          disabled={disabled}
          aria-haspopup="listbox"
          aria-expanded={isOpen}
          aria-label={ariaLabel}
          aria-invalid={error ? true : undefined}
          onClick={toggle}
          data-testid="product-picker"
          className={`flex min-h-[42px] w-full items-center gap-3 rounded-lg border bg-white px-3 py-1.5 text-start text-sm transition disabled:cursor-not-allowed disabled:opacity-50 dark:bg-neutral-950 ${border}`}
        >
          {shownTitle ? (
            <span className="min-w-0 flex-1 truncate font-medium text-neutral-900 dark:text-neutral-100" data-testid="product-picker-chosen">{shownTitle}</span>
          ) : (
            <>
              <Search className="h-4 w-4 shrink-0 text-neutral-400" aria-hidden />
              <span className="flex-1 truncate text-neutral-500">{emptyLabel}</span>
            </>
          )}
          <ChevronDown className={`h-4 w-4 shrink-0 text-neutral-400 transition-transform ${isOpen ? 'rotate-180' : ''} ${clearable && shownTitle ? 'me-6' : ''}`} aria-hidden />
        </button>
        {clearable && shownTitle && !disabled && (
          <button type="button" className="absolute end-3 top-1/2 -translate-y-1/2 p-0.5 text-neutral-400 hover:text-neutral-700 dark:hover:text-neutral-200" title={say('clear')} aria-label={say('clear')} onClick={() => onChange(null)} data-testid="product-picker-clear">
            <X className="h-4 w-4" />
          </button>
        )}
      </div>
      {isOpen && (
        <div className="absolute inset-x-0 z-50 mt-1 overflow-hidden rounded-lg border border-neutral-200 bg-white shadow-lg dark:border-neutral-700 dark:bg-neutral-900" data-testid="product-picker-panel">
          <div className="relative border-b border-neutral-100 p-2 dark:border-neutral-800">
            <Search className="pointer-events-none absolute start-4 top-1/2 h-4 w-4 -translate-y-1/2 text-neutral-400" aria-hidden />
            <input
              ref={field}
              type="text"
              role="combobox"
              aria-expanded
              aria-controls={listId}
              aria-label={say('search')}
              aria-activedescendant={rows.length > 0 ? `${listId}-${active}` : undefined}
              value={typed}
              onChange={(e) => setTyped(e.target.value)}
              placeholder={say('search')}
              data-testid="product-picker-search"
              className="w-full rounded-md border border-neutral-200 bg-neutral-50 py-2 pe-3 ps-9 text-sm text-neutral-900 outline-none focus:border-neutral-400 dark:border-neutral-700 dark:bg-neutral-950 dark:text-neutral-100"
            />
          </div>
          {rows.length > 0 ? (
            <ul id={listId} role="listbox" className="max-h-64 overflow-y-auto">
              {rows.map((p, i) => {
                const isChosen = normalizeId(p.id) === chosenId;
                return (
                  <li
                    key={String(p.id)}
                    id={`${listId}-${i}`}
                    role="option"
                    aria-selected={isChosen}
                    data-testid="product-picker-option"
                    onMouseDown={(e) => e.preventDefault()}
                    onMouseEnter={() => setActive(i)}
                    onClick={() => pick(p)}
                    className={`flex cursor-pointer items-center gap-3 border-b border-neutral-100 px-3 py-2 dark:border-neutral-800 ${i === active ? 'bg-blue-50 dark:bg-blue-950/50' : ''} ${isChosen ? 'font-semibold' : ''}`}
                  >
                    <span className="min-w-0 flex-1 truncate text-sm text-neutral-900 dark:text-neutral-100">{String(p.title ?? '')}</span>
                    {p.variants_count !== undefined && <span className="shrink-0 text-xs text-neutral-500">{say('variants', { count: Number(p.variants_count) || 0 })}</span>}
                    {isChosen && <Check className="h-4 w-4 shrink-0 text-green-600 dark:text-green-400" aria-hidden />}
                  </li>
                );
              })}
            </ul>
          ) : found ? (
            <div className="flex flex-col items-center gap-2 px-4 py-6 text-sm text-neutral-500" data-testid="product-picker-empty" role={found.failed ? 'alert' : undefined}>
              <PackageSearch className="h-8 w-8 text-neutral-300 dark:text-neutral-600" aria-hidden />
              {found.failed ? say('failed') : say('noMatch')}
            </div>
          ) : (
            <p className="px-4 py-6 text-center text-sm text-neutral-500">{say('searching')}</p>
          )}
          {found && found.total > rows.length && <p className="border-t border-neutral-100 px-3 py-2 text-xs text-neutral-500 dark:border-neutral-800" data-testid="product-picker-more">{say('more', { count: found.total - rows.length })}</p>}
        </div>
      )}
      <FieldError error={error} />
    </div>
  );
}
