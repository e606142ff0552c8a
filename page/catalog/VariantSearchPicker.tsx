import { useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type KeyboardEvent, type RefObject } from 'react';
import { Check, ChevronDown, PackageSearch, Search, X } from 'lucide-react';
import { toPersianDigits, useTranslation } from '../i18n';
import { pluralForm } from '../i18n/translate';
import { FieldError, FieldLabel } from '../ui/FieldParts';
import { ProductThumbnail } from '../ui/ProductThumbnail';
import { onListKey } from '../ui/listKeys';
import { pushModal } from '../ui/modalStack';
import { VirtualList } from '../ui/VirtualList';
import type { StoredRecord } from '../store/records';
import { chosenVariant, filterPicker, pickerIndex, shownName, variantTitle } from './variantPicker';

export interface VariantSearchPickerProps {
  variants: readonly StoredRecord[];
  /** Only for titles of variants that carry none. */
  products?: readonly StoredRecord[];
  value?: string | number | null;
  onChange: (variantId: number) => void;
  label?: string;
  placeholder?: string;
  required?: boolean;
  error?: string;
  disabled?: boolean;
  className?: string;
  id?: string;
  /**
   * Given, the picker leaves the search to its caller: each keystroke's text comes here and `variants` is
   * shown as answered, unfiltered; `total` is how many the search found in all.
   */
  onSearch?: (text: string) => void;
  total?: number;
  /** The chosen variant when `variants` (one page of a search) may not hold it. */
  chosenRecord?: StoredRecord | null;
}

const ROW_HEIGHT = 64;
/** 15rem of the list, at the usual 16-pixel rem. */
const LIST_HEIGHT = 240;
const NO_PRODUCTS: readonly StoredRecord[] = [];
/** The search line and borders above and below the list. */
const PANEL_EXTRA = 72;

/**
 * Where the open list stands: fixed to the window under its field (above it when the window has more room
 * there), so that no scrolling box cuts it and a dialog's footer never covers it.
 */
function usePanelPlace(open: boolean, anchor: RefObject<HTMLElement | null>): CSSProperties | undefined {
  const [place, setPlace] = useState<CSSProperties | undefined>(undefined);
  useLayoutEffect(() => {
    if (!open) return;
    const measure = () => {
      const field = anchor.current?.getBoundingClientRect();
      if (!field) return;
      const below = window.innerHeight - field.bottom;
      const above = field.top;
      const upward = below < LIST_HEIGHT + PANEL_EXTRA && above > below;
      setPlace({
        position: 'fixed',
        left: field.left,
        right: 'auto',
        width: field.width,
        // The panel's own top margin makes the gap below the field.
        ...(upward ? { top: 'auto', bottom: window.innerHeight - field.top + 4 } : { top: field.bottom }),
      });
    };
    measure();
    window.addEventListener('resize', measure);
    window.addEventListener('scroll', measure, true);
    return () => {
      window.removeEventListener('resize', measure);
      window.removeEventListener('scroll', measure, true);
    };
  }, [open, anchor]);
  return open ? place : undefined;
}

/** A form field for choosing one variant out of many by typing part of its SKU, title, barcode, colour or size. */
export function VariantSearchPicker({ variants, products = NO_PRODUCTS, value, onChange, label, placeholder, required, error, disabled, className = '', id, onSearch, total, chosenRecord }: VariantSearchPickerProps) {
  const { t, isPersian } = useTranslation();
  const fallbackId = useId();
  const controlId = id ?? fallbackId;
  const listId = `${controlId}-list`;
  const box = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const [isOpen, setOpen] = useState(false);
  const panelPlace = usePanelPlace(isOpen, trigger);
  const [search, setSearchText] = useState('');
  const [active, setActive] = useState(0);
  const setSearch = (text: string) => {
    setSearchText(text);
    onSearch?.(text);
  };

  const fallbackTitle = t('products.product');
  const searchedHere = onSearch === undefined;
  const index = useMemo(() => (searchedHere ? pickerIndex(variants, products, fallbackTitle) : null), [searchedHere, variants, products, fallbackTitle]);
  const results = useMemo(() => (index ? filterPicker(index, search) : [...variants]), [index, variants, search]);
  const listed = chosenVariant(variants, value);
  const chosen = listed ?? (chosenRecord && chosenVariant([chosenRecord], value)) ?? undefined;
  const found = total ?? results.length;
  const digits = (n: unknown) => (isPersian ? toPersianDigits(String(n), true) : String(n));

  const close = () => {
    setOpen(false);
    if (search !== '') setSearch('');
  };
  const pick = (variant: StoredRecord) => {
    onChange(Number(variant.id));
    close();
  };

  useEffect(() => {
    if (!isOpen) return;
    field.current?.focus();
    const onPress = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) close();
    };
    document.addEventListener('mousedown', onPress);
    // Inside a dialog, Escape belongs to the dialog stack: the open list joins it, so Escape closes the
    // list and leaves the form around it open.
    const release = box.current?.closest('[role="dialog"]') ? pushModal({ close }) : undefined;
    return () => {
      document.removeEventListener('mousedown', onPress);
      release?.();
    };
  }, [isOpen]);

  // A new search starts at its first result; opening starts at the chosen variant.
  useEffect(() => {
    const at = chosen && search === '' ? results.findIndex((v) => Number(v.id) === Number(chosen.id)) : 0;
    setActive(Math.max(0, at));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [results, isOpen]);

  const onKey = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && event.target !== field.current) return;
    onListKey(event, results.length, setActive, close, () => {
      const variant = results[active];
      if (variant) pick(variant);
    });
  };

  const colourAndSize = (variant: StoredRecord) => [shownName(variant.color_name), shownName(variant.size_name)].filter(Boolean);
  const border = error ? 'border-[#ee0000]' : isOpen ? 'border-neutral-900 ring-2 ring-neutral-900/10 dark:border-neutral-300 dark:ring-neutral-100/10' : 'border-neutral-300 dark:border-neutral-700';

  const row = (i: number) => {
    const variant = results[i]!;
    const isChosen = chosen !== undefined && Number(variant.id) === Number(chosen.id);
    const names = colourAndSize(variant);
    return (
      <div
        id={`${listId}-${i}`}
        role="option"
        aria-selected={isChosen}
        data-testid="variant-picker-option"
        onMouseDown={(e) => e.preventDefault()}
        onMouseEnter={() => setActive(i)}
        onClick={() => pick(variant)}
        className={`flex h-full cursor-pointer items-center gap-3 border-b border-neutral-100 px-3 dark:border-neutral-800 ${i === active ? 'bg-blue-50 dark:bg-blue-950/50' : ''} ${isChosen ? 'font-semibold' : ''}`}
      >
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
        {isChosen && <Check className="h-4 w-4 shrink-0 text-green-600 dark:text-green-400" aria-hidden />}
      </div>
    );
  };

  return (
    <div ref={box} className={`relative w-full ${className}`} onKeyDown={isOpen ? onKey : undefined}>
      {label && (
        <FieldLabel htmlFor={controlId}>
          {label}
          {required && <span className="ms-0.5 text-[#ee0000]">*</span>}
        </FieldLabel>
      )}
      <button
        ref={trigger}
        type="button"
        id={controlId}
        disabled={disabled}
        aria-haspopup="listbox"
        aria-expanded={isOpen}
        aria-invalid={error ? true : undefined}
        onClick={() => (isOpen ? close() : setOpen(true))}
        data-testid="variant-picker"
        className={`flex min-h-[42px] w-full items-center gap-3 rounded-lg border bg-white px-3 py-1.5 text-start text-sm transition disabled:cursor-not-allowed disabled:opacity-50 dark:bg-neutral-950 ${border}`}
      >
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
          <>
            <Search className="h-4 w-4 shrink-0 text-neutral-400" />
            <span className="flex-1 truncate text-neutral-400">{placeholder || t('inventory.selectOrSearchVariant')}</span>
          </>
        )}
        <span className="shrink-0 rounded-md bg-neutral-100 px-2 py-0.5 text-xs text-neutral-600 dark:bg-neutral-800 dark:text-neutral-300">
          {chosen ? t('inventory.changeVariant') : t('common.select', isPersian ? 'انتخاب' : 'Select')}
        </span>
        <ChevronDown className={`h-4 w-4 shrink-0 text-neutral-400 transition-transform ${isOpen ? 'rotate-180' : ''}`} />
      </button>
      {isOpen && (
        <div style={panelPlace} className="absolute inset-x-0 z-[60] mt-1 overflow-hidden rounded-lg border border-neutral-200 bg-white shadow-lg dark:border-neutral-700 dark:bg-neutral-900" data-testid="variant-picker-panel">
          <div className="relative border-b border-neutral-100 p-2 dark:border-neutral-800">
            <Search className="pointer-events-none absolute start-4 top-1/2 h-4 w-4 -translate-y-1/2 text-neutral-400" />
            <input
              ref={field}
              type="text"
              role="combobox"
              aria-expanded
              aria-controls={listId}
              aria-label={t('inventory.searchVariantPlaceholder')}
              aria-activedescendant={results.length > 0 ? `${listId}-${active}` : undefined}
              value={search}
              onChange={(e) => setSearch(e.target.value)}
              placeholder={t('inventory.searchVariantPlaceholder')}
              data-testid="variant-picker-search"
              className="w-full rounded-md border border-neutral-200 bg-neutral-50 py-2 pe-8 ps-9 text-sm text-neutral-900 outline-none focus:border-neutral-400 dark:border-neutral-700 dark:bg-neutral-950 dark:text-neutral-100"
            />
            {search && (
              <button type="button" className="absolute end-4 top-1/2 -translate-y-1/2 p-0.5 text-neutral-400 hover:text-neutral-700 dark:hover:text-neutral-200" title={t('common.clear', isPersian ? 'پاک کردن' : 'Clear')} aria-label={t('common.clear', isPersian ? 'پاک کردن' : 'Clear')} onClick={() => { setSearch(''); field.current?.focus(); }}>
                <X className="h-4 w-4" />
              </button>
            )}
          </div>
          {results.length > 0 ? (
            <VirtualList id={listId} role="listbox" count={results.length} rowHeight={ROW_HEIGHT} maxHeight={LIST_HEIGHT} renderRow={row} activeIndex={active} />
          ) : (
            <div className="flex flex-col items-center gap-2 px-4 py-8 text-sm text-neutral-500" data-testid="variant-picker-empty">
              <PackageSearch className="h-8 w-8 text-neutral-300 dark:text-neutral-600" />
              {t('inventory.noVariantFound')}
              {search && (
                <button type="button" className="text-xs text-blue-600 hover:underline dark:text-blue-400" onClick={() => { setSearch(''); field.current?.focus(); }}>
                  {t('common.clearFilter', isPersian ? 'پاک کردن جستجو' : 'Clear search')}
                </button>
              )}
            </div>
          )}
          <div className="flex items-center justify-between border-t border-neutral-100 px-3 py-1.5 text-xs text-neutral-500 dark:border-neutral-800" data-testid="variant-picker-count">
            <span>{isPersian ? `${toPersianDigits(String(found), true)} کالا` : `${found} ${pluralForm({ one: 'item', other: 'items' }, 'en', found)}`}</span>
            <span dir="ltr">{`ESC: ${t('common.close')}`}</span>
          </div>
        </div>
      )}
      <FieldError error={error} />
    </div>
  );
}
