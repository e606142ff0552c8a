import { Check, Plus, Search, X } from 'lucide-react';
import { toPersianDigits, useTranslation } from '../../i18n';
import { normalizeId, type StoredRecord } from '../../store/records';
import { ColorSwatch } from '../ColorSwatch';
import { combinationCount } from './variantMatrix';
import { localText } from '../../i18n/localTexts';

/** A new shop has no colours or sizes yet: the list says how to make the first, not that a search found none. */
const FIRST_ONE = {
  color: { fa: 'هنوز رنگی تعریف نشده است. اولین رنگ را با «افزودن این رنگ» بسازید.', en: 'No colours are defined yet. Make the first one with “Add This Color”.' },
  size: { fa: 'هنوز سایزی تعریف نشده است. اولین سایز را با «افزودن این سایز» بسازید.', en: 'No sizes are defined yet. Make the first one with “Add This Size”.' },
} as const;

export interface VariantSelectionPanelProps {
  colors: readonly StoredRecord[];
  sizes: readonly StoredRecord[];
  selectedColorIds: readonly number[];
  selectedSizeIds: readonly number[];
  colorSearch: string;
  setColorSearch: (text: string) => void;
  sizeSearch: string;
  setSizeSearch: (text: string) => void;
  onToggleColor: (id: number) => void;
  onToggleSize: (id: number) => void;
  onSelectAllColors: () => void;
  onDeselectAllColors: () => void;
  onSelectAllSizes: () => void;
  onDeselectAllSizes: () => void;
  onOpenAddColor: (name?: string) => void;
  onOpenAddSize: (name?: string) => void;
}

/** A colour by its name or hex, a size by its name; plain lower-case containment. */
export function chipMatches(record: StoredRecord, search: string, withHex: boolean): boolean {
  const wanted = search.trim().toLowerCase();
  if (wanted === '') return true;
  const has = (value: unknown) => typeof value === 'string' && value.toLowerCase().includes(wanted);
  return has(record.name) || (withHex && has(record.hex));
}

interface ChipLineProps {
  kind: 'color' | 'size';
  records: readonly StoredRecord[];
  selected: readonly number[];
  search: string;
  setSearch: (text: string) => void;
  onToggle: (id: number) => void;
  onSelectAll: () => void;
  onDeselectAll: () => void;
  onOpenAdd: (name?: string) => void;
}

const TEXTS = {
  color: { line: 'products.selectProductColors', chosen: 'products.colorsSelected', search: 'products.searchColorPlaceholder', none: 'products.noColorFound', add: 'products.addThisColor' },
  size: { line: 'products.selectProductSizes', chosen: 'products.sizesSelected', search: 'products.searchSizePlaceholder', none: 'products.noSizeFound', add: 'products.addThisSize' },
} as const;

function ChipLine({ kind, records, selected, search, setSearch, onToggle, onSelectAll, onDeselectAll, onOpenAdd }: ChipLineProps) {
  const { t, isPersian, locale } = useTranslation();
  const texts = TEXTS[kind];
  const digits = (n: number) => (isPersian ? toPersianDigits(n, true) : String(n));
  const shown = records.filter((r) => chipMatches(r, search, kind === 'color'));
  const link = 'text-xs font-medium text-sky-700 hover:underline dark:text-sky-400';
  return (
    <div className="space-y-2" data-testid={`${kind}-chips`}>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <span className="text-sm font-semibold text-neutral-800 dark:text-neutral-200">
          {t(texts.line)} ({digits(selected.length)} {t('products.selectedOf')} {digits(records.length)} {t(texts.chosen, { count: records.length })})
        </span>
        <div className="flex items-center gap-3">
          <button type="button" className={link} onClick={onSelectAll} data-testid={`${kind}-select-all`}>
            {t('products.selectAll')}
          </button>
          <button type="button" className={link} onClick={onDeselectAll} data-testid={`${kind}-deselect-all`}>
            {t('products.deselectAll')}
          </button>
          <button type="button" className={link} onClick={() => onOpenAdd()} data-testid={`quick-${kind}`}>
            + {t('products.newBadge')}
          </button>
        </div>
      </div>
      <div className="relative">
        <Search className="pointer-events-none absolute start-3 top-1/2 h-4 w-4 -translate-y-1/2 text-neutral-400" />
        <input
          type="search"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
          // Enter in the search must not submit the product.
          onKeyDown={(e) => e.key === 'Enter' && e.preventDefault()}
          placeholder={t(texts.search)}
          className="w-full rounded-lg border border-neutral-300 bg-white py-2 ps-9 pe-8 text-sm text-neutral-900 outline-none focus:border-neutral-500 dark:border-neutral-700 dark:bg-neutral-950 dark:text-neutral-100"
        />
        {search && (
          <button type="button" className="absolute end-2 top-1/2 -translate-y-1/2 p-1 text-neutral-500" onClick={() => setSearch('')} aria-label={t('common.clear', 'پاک کردن')}>
            <X className="h-4 w-4" />
          </button>
        )}
      </div>
      <div className="flex max-h-44 flex-wrap gap-2 overflow-y-auto rounded-lg border border-neutral-200 p-2 dark:border-neutral-800">
        {shown.map((record) => {
          const id = normalizeId(record.id);
          if (id === undefined) return null;
          const on = selected.includes(id);
          return (
            <button
              key={id}
              type="button"
              aria-pressed={on}
              onClick={() => onToggle(id)}
              data-testid={`${kind}-chip`}
              className={`inline-flex items-center gap-2 rounded-full border px-3 py-1.5 text-sm transition ${
                on
                  ? 'border-neutral-900 bg-neutral-900 text-white dark:border-neutral-100 dark:bg-neutral-100 dark:text-neutral-900'
                  : 'border-neutral-300 bg-white text-neutral-800 hover:bg-neutral-50 dark:border-neutral-700 dark:bg-neutral-900 dark:text-neutral-200 dark:hover:bg-neutral-800'
              }`}
            >
              {kind === 'color' && <ColorSwatch hex={record.hex} />}
              <span>{String(record.name ?? '')}</span>
              {on && <Check className="h-3.5 w-3.5" />}
            </button>
          );
        })}
        {shown.length === 0 && (
          <div className="flex w-full flex-wrap items-center justify-between gap-2 p-2 text-sm text-neutral-500">
            <span data-testid={`${kind}-chips-empty`}>{records.length === 0 && search.trim() === '' ? localText(FIRST_ONE[kind], locale) : t(texts.none)}</span>
            <button type="button" className={`${link} inline-flex items-center gap-1`} onClick={() => onOpenAdd(search)}>
              <Plus className="h-3.5 w-3.5" />
              {t(texts.add)}
            </button>
          </div>
        )}
      </div>
    </div>
  );
}

export function VariantSelectionPanel(props: VariantSelectionPanelProps) {
  const { t, isPersian } = useTranslation();
  const count = combinationCount(props.selectedColorIds.length, props.selectedSizeIds.length);
  return (
    <div className="space-y-5">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <h3 className="text-base font-bold text-neutral-900 dark:text-neutral-100">{t('products.selectColorAndSizesTitle')}</h3>
          <p className="text-sm text-neutral-500 dark:text-neutral-400">{t('products.selectColorAndSizesSubtitle')}</p>
        </div>
        {count > 0 && (
          <span className="rounded-full bg-emerald-50 px-3 py-1 text-xs font-semibold text-emerald-700 dark:bg-emerald-950 dark:text-emerald-300" data-testid="combination-count">
            {t('products.combinationsCount')} {isPersian ? toPersianDigits(count, true) : count} SKU
          </span>
        )}
      </div>
      <ChipLine
        kind="color"
        records={props.colors}
        selected={props.selectedColorIds}
        search={props.colorSearch}
        setSearch={props.setColorSearch}
        onToggle={props.onToggleColor}
        onSelectAll={props.onSelectAllColors}
        onDeselectAll={props.onDeselectAllColors}
        onOpenAdd={props.onOpenAddColor}
      />
      <ChipLine
        kind="size"
        records={props.sizes}
        selected={props.selectedSizeIds}
        search={props.sizeSearch}
        setSearch={props.setSizeSearch}
        onToggle={props.onToggleSize}
        onSelectAll={props.onSelectAllSizes}
        onDeselectAll={props.onDeselectAllSizes}
        onOpenAdd={props.onOpenAddSize}
      />
    </div>
  );
}
