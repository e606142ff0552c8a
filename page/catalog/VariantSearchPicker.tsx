import { useMemo } from 'react';
import { toPersianDigits, useTranslation } from '../i18n';
import { pluralForm } from '../i18n/translate';
import { ProductThumbnail } from '../ui/ProductThumbnail';
import { normalizeId, type StoredRecord } from '../store/records';
import { PickerPlaceholder, StoreSearchPicker, type PickerFieldProps } from './StoreSearchPicker';
import type { SearchAnswer } from './useStoreSearchList';
import { chosenVariant, filterPicker, pickerIndex, shownName, variantTitle } from './variantPicker';

export interface VariantSearchPickerProps extends PickerFieldProps {
  /** The variants searched here, as the user types; unused when `load` searches the store. */
  variants?: readonly StoredRecord[];
  /** Only for titles of variants that carry none. */
  products?: readonly StoredRecord[];
  value?: string | number | null;
  onChange: (variantId: number, variant: StoredRecord) => void;
  placeholder?: string;
  /** Given, each keystroke's text is searched here (one page of the store) instead of in `variants`. */
  load?: (text: string) => Promise<SearchAnswer>;
  loadKey?: unknown;
  /** The chosen variant when `variants` may not hold it (a page of a search). */
  chosenRecord?: StoredRecord | null;
}

const ROW_HEIGHT = 64;
const NO_VARIANTS: readonly StoredRecord[] = [];

/** A form field for choosing one variant out of many by typing part of its SKU, title, barcode, colour or size. */
export function VariantSearchPicker({ variants = NO_VARIANTS, products = NO_VARIANTS, value, onChange, placeholder, load, loadKey, chosenRecord, ...field }: VariantSearchPickerProps) {
  const { t, isPersian } = useTranslation();
  const fallbackTitle = t('products.product');
  const searchedHere = load === undefined;
  const index = useMemo(() => (searchedHere ? pickerIndex(variants, products, fallbackTitle) : null), [searchedHere, variants, products, fallbackTitle]);
  const searchHere = (text: string) => {
    const items = index ? filterPicker(index, text) : [];
    return { items, totalCount: items.length };
  };
  const chosen = chosenVariant(variants, value) ?? (chosenRecord && chosenVariant([chosenRecord], value)) ?? undefined;
  const digits = (n: unknown) => (isPersian ? toPersianDigits(String(n), true) : String(n));
  const colourAndSize = (variant: StoredRecord) => [shownName(variant.color_name), shownName(variant.size_name)].filter(Boolean);

  const face = (
    <>
      {chosen ? (
        <>
          <ProductThumbnail src={chosen.image} fallbackText={String(chosen.sku ?? '')} className="h-8 w-8 rounded-md border border-neutral-200 bg-neutral-100 dark:border-neutral-800 dark:bg-neutral-900" />
          <span className="min-w-0 flex-1" data-testid="variant-picker-chosen">
            <span className="flex items-center gap-2">
              <span className="shrink-0 rounded bg-neutral-100 px-1.5 py-0.5 font-mono text-xs dark:bg-neutral-800" dir="ltr">{String(chosen.sku ?? '')}</span>
              <span className="truncate text-neutral-900 dark:text-neutral-100">{variantTitle(chosen, products, fallbackTitle)}</span>
            </span>
            {colourAndSize(chosen).length > 0 && <span className="block truncate text-xs text-neutral-500">{colourAndSize(chosen).join(' • ')}</span>}
          </span>
        </>
      ) : (
        <PickerPlaceholder text={placeholder || t('inventory.selectOrSearchVariant')} />
      )}
      <span className="shrink-0 rounded-md bg-neutral-100 px-2 py-0.5 text-xs text-neutral-600 dark:bg-neutral-800 dark:text-neutral-300">
        {chosen ? t('inventory.changeVariant') : t('common.select', isPersian ? 'انتخاب' : 'Select')}
      </span>
    </>
  );

  const option = (variant: StoredRecord) => {
    const names = colourAndSize(variant);
    return (
      <>
        <ProductThumbnail src={variant.image} fallbackText={String(variant.sku ?? '')} />
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-2">
            <span className="shrink-0 rounded bg-neutral-100 px-1.5 py-0.5 font-mono text-xs text-neutral-700 dark:bg-neutral-800 dark:text-neutral-200" dir="ltr">{String(variant.sku ?? '')}</span>
            <span className="truncate text-sm text-neutral-900 dark:text-neutral-100">{variantTitle(variant, products, fallbackTitle)}</span>
          </div>
          <div className="mt-1 flex items-center gap-1.5 overflow-hidden whitespace-nowrap text-xs text-neutral-500 dark:text-neutral-400">
            {names.map((name) => (
              <span key={name} className="rounded-full bg-neutral-100 px-2 dark:bg-neutral-800">{name}</span>
            ))}
            {variant.barcode !== undefined && variant.barcode !== null && variant.barcode !== '' && <span className="font-mono" dir="ltr">{`#${digits(variant.barcode)}`}</span>}
            {variant.stock_quantity !== undefined && variant.stock_quantity !== null && <span>{`${t('inventory.stockCol')}: ${digits(Number(variant.stock_quantity) || 0)}`}</span>}
          </div>
        </div>
      </>
    );
  };

  return (
    <StoreSearchPicker
      {...field}
      testId="variant-picker"
      load={load ?? searchHere}
      loadKey={load ? loadKey : index}
      wait={0}
      rowHeight={ROW_HEIGHT}
      chosenId={chosen ? normalizeId(chosen.id) : undefined}
      onPick={(variant) => variant && onChange(Number(variant.id), variant)}
      texts={{
        search: t('inventory.searchVariantPlaceholder'),
        noMatch: t('inventory.noVariantFound'),
        count: (found) => (isPersian ? `${toPersianDigits(String(found), true)} کالا` : `${found} ${pluralForm({ one: 'item', other: 'items' }, 'en', found)}`),
      }}
      face={face}
      option={option}
    />
  );
}
