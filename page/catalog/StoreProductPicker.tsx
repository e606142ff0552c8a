// A form field for choosing one product of a catalog that may hold thousands: the list searches the store
// as the user types and shows one page of matches; only the answer to the latest search is shown.
import { storageManager } from '../store/storage';
import { normalizeId, type StoredRecord } from '../store/records';
import { useTranslation } from '../i18n';
import { localText } from '../i18n/localTexts';
import { PickerPlaceholder, StoreSearchPicker, type PickerFieldProps } from './StoreSearchPicker';

type R = StoredRecord;
/** Enough to choose from; the search narrows the rest. */
export const PRODUCT_PICKER_PAGE = 50;

const TEXTS = {
  search: { fa: 'جستجوی نام کالا…', en: 'Search product names…' },
  searching: { fa: 'در حال جستجو…', en: 'Searching…' },
  noMatch: { fa: 'کالایی پیدا نشد.', en: 'No product found.' },
  failed: { fa: 'جستجوی کالاها انجام نشد. دوباره تلاش کنید.', en: 'Could not search the products. Try again.' },
  more: { fa: '{count} کالای دیگر هم پیدا شد؛ دقیق‌تر جستجو کنید.', en: { one: '{count} more product matches; narrow the search.', other: '{count} more products match; narrow the search.' } },
  variants: { fa: '{count} تنوع', en: { one: '{count} variant', other: '{count} variants' } },
} as const;

export interface StoreProductPickerProps extends PickerFieldProps {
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
  'aria-label'?: string;
}

export function StoreProductPicker({ organizationId, value, chosen, onChange, emptyLabel, clearable = false, ...field }: StoreProductPickerProps) {
  const { locale } = useTranslation();
  const say = (key: keyof typeof TEXTS, params?: Record<string, string | number>) => localText(TEXTS[key], locale, params);
  const chosenId = normalizeId(value);
  const shownTitle = chosenId !== undefined && chosen && normalizeId(chosen.id) === chosenId ? String(chosen.title ?? '') : '';

  return (
    <StoreSearchPicker
      {...field}
      testId="product-picker"
      load={(typed) => {
        const search = typed.trim();
        return storageManager.getAdapter().getPaginatedProducts({ ...(organizationId !== undefined ? { organization_id: organizationId } : {}), page: 1, limit: PRODUCT_PICKER_PAGE, ...(search ? { search } : {}) });
      }}
      loadKey={organizationId}
      chosenId={chosenId}
      clearable={clearable && shownTitle !== ''}
      onPick={onChange}
      texts={{ search: say('search'), searching: say('searching'), noMatch: say('noMatch'), failed: say('failed'), more: (count) => say('more', { count }) }}
      face={shownTitle ? <span className="min-w-0 flex-1 truncate font-medium text-neutral-900 dark:text-neutral-100" data-testid="product-picker-chosen">{shownTitle}</span> : <PickerPlaceholder text={emptyLabel} />}
      option={(p) => (
        <>
          <span className="min-w-0 flex-1 truncate text-sm text-neutral-900 dark:text-neutral-100">{String(p.title ?? '')}</span>
          {p.variants_count !== undefined && <span className="shrink-0 text-xs text-neutral-500">{say('variants', { count: Number(p.variants_count) || 0 })}</span>}
        </>
      )}
    />
  );
}
