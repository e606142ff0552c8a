// The search-and-scan field, the category chips and the cards of the variants. The store searches and pages
// the variants; the grid draws only the rows in view and asks for a page when its rows come into view.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type ComponentType, type Ref } from 'react';
import { Plus, ScanBarcode, Search, X } from 'lucide-react';
import { Button } from '../ui';
import { VirtualList } from '../ui/VirtualList';
import { formatCurrency, toPersianDigits, useTranslation } from '../i18n';
import { localText } from '../i18n/localTexts';
import { normalizeId, type StoredRecord } from '../store/records';
import type { Page } from '../store/record-store';
import { storageManager } from '../store/storage';
import { POS_TEXTS } from './posTexts';
import type { Cart } from './sale-cart';
import type { SaleEntry } from './useSaleEntry';

type R = StoredRecord;

const PAGE_SIZE = 60;
/**
 * The store counts a search's variants only this many pages past the page asked: a word that every
 * product holds then costs no count of the whole catalog, and the list grows as its pages are read.
 */
const PAGES_AHEAD = 3;
/**
 * The text searches this long after a person's key. A scanner types its next key sooner than this, so the
 * first key of its burst starts no search.
 */
export const SEARCH_PAUSE_MS = 25;
/**
 * Keys closer together than SEARCH_PAUSE_MS are a scanner's burst: the text searches only after this
 * long without a key, by when the burst's Enter has emptied the field. A scan then never shares the
 * store or the page with a search for a part of its own code.
 */
export const BURST_PAUSE_MS = 120;

/** The text once typing pauses (an emptied field at once); see SEARCH_PAUSE_MS and BURST_PAUSE_MS. */
export function usePaused(text: string): string {
  const [settled, setSettled] = useState(text);
  const change = useRef({ text, at: -Infinity, gap: Infinity });
  useEffect(() => {
    const now = performance.now();
    if (text !== change.current.text) change.current = { text, at: now, gap: now - change.current.at };
    if (text === settled) return;
    const pause = text === '' ? 0 : change.current.gap < SEARCH_PAUSE_MS ? BURST_PAUSE_MS : SEARCH_PAUSE_MS;
    const timer = setTimeout(() => setSettled(text), pause);
    return () => clearTimeout(timer);
  }, [text, settled]);
  return settled;
}
const ROW_HEIGHT = 156;
/** Rows drawn past the visible ones: enough for a wheel's step, few enough that a new search redraws little. */
const OVERSCAN_ROWS = 2;
/** Narrowest card that still shows a title, the price and the stock on their own lines. */
const CARD_MIN_WIDTH = 190;

interface Window {
  total: number;
  /** There are more than `total` variants; the total grows as later pages are read. */
  capped: boolean;
  pages: Map<number, R[]>;
  /** The search the pages answer (null: none answered yet). */
  answered: string | null;
  /** The search and category the pages answer: another one starts the list at its top. */
  query: string;
  /** The read that filled the pages; an earlier one's pages stay drawn until the latest answers. */
  ticket: number;
}

const EMPTY: Window = { total: 0, capped: false, pages: new Map(), answered: null, query: '', ticket: 0 };

/** The total after one more page's answer: an exact one stands, a capped one only ever grows. */
function mergedTotal(w: Window, answer: Page): Pick<Window, 'total' | 'capped'> {
  if (!answer.totalIsCapped) return { total: answer.totalCount, capped: false };
  if (w.pages.size > 0 && !w.capped) return { total: w.total, capped: false };
  return { total: Math.max(w.total, answer.totalCount), capped: true };
}

/**
 * The variants of one search, page by page; only the answer to the latest search is kept. The cards of
 * the previous search stay until its first page answers, so a keystroke redraws the cards in place once
 * instead of taking them down for a loading line and building them again.
 */
export function useVariantPages(entry: SaleEntry, search: string) {
  const { organizationId, selectedCategoryId, loadStock, primeStock, stockWarehouseId } = entry;
  const [window, setWindow] = useState<Window>(EMPTY);
  const [isSearching, setSearching] = useState(true);
  const generation = useRef(0);
  const asked = useRef(new Set<number>());

  const fetchPage = useCallback(
    async (page: number, ticket: number) => {
      if (asked.current.has(page)) return;
      asked.current.add(page);
      // The page brings each variant's stock in the till's warehouse: the cards need no read of their own.
      const warehouseId = stockWarehouseId();
      try {
        const result = await storageManager.getAdapter().getPaginatedVariants({
          organization_id: organizationId,
          search,
          page,
          limit: PAGE_SIZE,
          totalCap: (page + PAGES_AHEAD) * PAGE_SIZE,
          ...(selectedCategoryId !== 'all' ? { category_id: selectedCategoryId } : {}),
          ...(warehouseId ? { warehouse_id: warehouseId } : {}),
        });
        // A page asked before the warehouse changed is asked again for the new one (stockVersion).
        if (ticket !== generation.current || stockWarehouseId() !== warehouseId) return;
        primeStock(warehouseId, result.items);
        setWindow((w) => {
          const kept = w.ticket === ticket ? w : { ...EMPTY, ticket };
          return { ...mergedTotal(kept, result), pages: new Map(kept.pages).set(page, result.items), answered: search, query: `${selectedCategoryId} ${search}`, ticket };
        });
        // Only what the answer did not bring (no warehouse chosen, or a store without it).
        void loadStock(result.items.map((v) => normalizeId(v.id) ?? -1));
      } catch (error) {
        console.error('[PosProductGrid] Could not read variants:', error);
        asked.current.delete(page);
        // No cards of an earlier search under this one's count.
        if (ticket === generation.current && page === 1) setWindow((w) => (w.ticket === ticket ? w : { ...EMPTY, ticket }));
      } finally {
        if (ticket === generation.current && page === 1) setSearching(false);
      }
    },
    [organizationId, search, selectedCategoryId, loadStock, primeStock, stockWarehouseId],
  );

  useEffect(() => {
    const ticket = ++generation.current;
    asked.current = new Set();
    setSearching(true);
    void fetchPage(1, ticket);
  }, [fetchPage, entry.stockVersion]);

  const variantAt = useCallback(
    (index: number): R | undefined => {
      const page = Math.floor(index / PAGE_SIZE) + 1;
      const items = window.pages.get(page);
      if (!items) {
        // An earlier search's pages ask for nothing: the latest search reads its own once it answers.
        const ticket = generation.current;
        if (window.ticket !== ticket) return undefined;
        queueMicrotask(() => void fetchPage(page, ticket));
        return undefined;
      }
      return items[index % PAGE_SIZE];
    },
    [window, fetchPage],
  );

  return { total: window.total, capped: window.capped, answered: window.answered, shown: window.query, variantAt, isSearching };
}

export function StockLine({ available }: { available: number }) {
  const { t, isPersian } = useTranslation();
  if (available <= 0) return <span className="rounded bg-red-100 px-1.5 py-0.5 text-[11px] text-red-700 dark:bg-red-900/40 dark:text-red-300">{t('orders.outOfStockInSelectedWarehouse')}</span>;
  const count = isPersian ? toPersianDigits(available, true) : String(available);
  return <span className={`text-[11px] ${available > 5 ? 'text-emerald-600 dark:text-emerald-400' : 'font-bold text-amber-600 dark:text-amber-400'}`}>{t('orders.stockInCount', { count })}</span>;
}

/** The variant's colour and size as chips; a name left as "-" is not shown. */
export function VariantChips({ variant, className }: { variant: R; className: string }) {
  const { t } = useTranslation();
  const chip = 'rounded bg-slate-100 px-1.5 dark:bg-slate-700 dark:text-slate-200';
  return (
    <span className={`flex flex-wrap gap-1 ${className}`}>
      {variant.color_name && variant.color_name !== '-' ? <span className={chip}>{String(variant.color_name)}</span> : null}
      {variant.size_name && variant.size_name !== '-' ? (
        <span className={chip}>
          {t('orders.size')}: {String(variant.size_name)}
        </span>
      ) : null}
    </span>
  );
}

/** What a variant's card or tile shows beside the variant itself. */
export interface CardProps {
  variant: R;
  /** Units of the variant in the cart, 0 when none. */
  inCart: number;
  known: boolean;
  available: number;
  onAdd: (variant: R) => void;
}

// A card draws again only when its own figures change, not on every keystroke or scan elsewhere.
const VariantCard = memo(function VariantCard({ variant, inCart, known, available, onAdd }: CardProps) {
  const { t, isPersian } = useTranslation();
  const disabled = known && available <= 0;
  const title = typeof variant.product_title === 'string' && variant.product_title ? variant.product_title : t('orders.untitledProduct');
  return (
    <button
      type="button"
      data-testid="pos-card"
      data-sku={String(variant.sku ?? '')}
      disabled={disabled || !known}
      onClick={() => onAdd(variant)}
      className={`relative flex h-[144px] w-full flex-col rounded-xl border bg-white p-2.5 text-start hover:shadow-md dark:bg-slate-800 ${
        disabled ? 'cursor-not-allowed border-dashed border-red-300 opacity-60 dark:border-red-800' : inCart ? 'border-emerald-500 ring-2 ring-emerald-300 dark:ring-emerald-700' : 'border-slate-200 hover:border-indigo-300 dark:border-slate-700'
      }`}
    >
      {inCart > 0 && (
        <span className="absolute -top-2 end-2 flex h-6 min-w-6 items-center justify-center rounded-full bg-emerald-600 px-1 text-xs font-bold text-white">
          {isPersian ? toPersianDigits(inCart, true) : inCart}
        </span>
      )}
      <span className="line-clamp-2 text-sm font-semibold text-slate-800 dark:text-slate-100">{title}</span>
      <VariantChips variant={variant} className="mt-1 text-[11px]" />
      <span dir="ltr" className="mt-1 truncate text-[11px] rtl:text-right text-slate-500 dark:text-slate-400">SKU: {String(variant.sku ?? '')}</span>
      <span className="mt-auto flex items-end justify-between gap-1">
        <span className="flex flex-col">
          <span className="text-sm font-bold text-indigo-700 dark:text-indigo-300">{formatCurrency(variant.price ?? 0, 'TOMAN', isPersian)}</span>
          {known ? <StockLine available={available} /> : <span className="text-[11px] text-slate-400">…</span>}
        </span>
        <Plus className="h-4 w-4 shrink-0 text-indigo-500" aria-hidden />
      </span>
    </button>
  );
});

interface CardGridProps {
  Card: ComponentType<CardProps>;
  /** Height of a row of cards; a card whose page is still being read shows the placeholder's class. */
  rowHeight: number;
  placeholder: string;
  total: number;
  columns: number;
  maxHeight: number;
  /** The search whose cards are drawn (see useVariantPages): another one starts the list at its top. */
  shown: string;
  variantAt: (index: number) => R | undefined;
  cart: Cart;
  stock: ReadonlyMap<number, number>;
  onAdd: (variant: R) => void;
  grows?: boolean;
  className?: string;
  'aria-label': string;
}

/**
 * The rows of cards of the till's grid and the terminal's tiles. They draw again only when the pages, the
 * cart or the stock change: a keystroke or a scan's text in the field redraws none of them.
 */
export const CardGrid = memo(function CardGrid({ Card, rowHeight, placeholder, total, columns, maxHeight, shown, variantAt, cart, stock, onAdd, grows, className, 'aria-label': label }: CardGridProps) {
  const inCart = useMemo(() => new Map(cart.map((l) => [normalizeId(l.variant.id) ?? -1, l.quantity])), [cart]);
  return (
    <VirtualList
      count={Math.ceil(total / columns)}
      rowHeight={rowHeight}
      maxHeight={maxHeight}
      grows={grows}
      restartOn={shown}
      overscan={OVERSCAN_ROWS}
      className={className}
      aria-label={label}
      renderRow={(row) => (
        <div className="grid gap-2 px-1 pt-2" style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}>
          {Array.from({ length: columns }, (_, column) => {
            const index = row * columns + column;
            if (index >= total) return <span key={column} />;
            const variant = variantAt(index);
            const id = normalizeId(variant?.id) ?? -1;
            return variant ? <Card key={column} variant={variant} inCart={inCart.get(id) ?? 0} known={stock.has(id)} available={stock.get(id) ?? 0} onAdd={onAdd} /> : <span key={column} className={placeholder} />;
          })}
        </div>
      )}
    />
  );
});

export function PosProductGrid({ entry, inputRef }: { entry: SaleEntry; inputRef: Ref<HTMLInputElement> }) {
  const { t, locale, isPersian } = useTranslation();
  const { total, capped, answered, shown, variantAt, isSearching } = useVariantPages(entry, usePaused(entry.productSearch.trim()));
  const [height, setHeight] = useState(560);
  const [columns, setColumns] = useState(3);
  const countText = capped ? localText(POS_TEXTS.moreItemsCount, locale, { count: total }) : t('orders.availableItemsCount', { count: isPersian ? toPersianDigits(total, true) : total });
  const area = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const fit = () => {
      const box = area.current?.getBoundingClientRect();
      setHeight(Math.max(300, globalThis.innerHeight - (box?.top ?? 200) - 16));
      if (box && box.width > 0) setColumns(Math.max(2, Math.min(4, Math.floor(box.width / CARD_MIN_WIDTH))));
    };
    fit();
    globalThis.addEventListener('resize', fit);
    return () => globalThis.removeEventListener('resize', fit);
  }, [entry.isLoading]);

  const chip = (active: boolean) =>
    `whitespace-nowrap rounded-full px-3 py-1 text-xs font-medium transition ${active ? 'bg-slate-800 text-white dark:bg-slate-100 dark:text-slate-900' : 'bg-white text-slate-600 hover:bg-slate-100 dark:bg-slate-800 dark:text-slate-300 dark:hover:bg-slate-700'}`;

  return (
    <section className="flex min-w-0 flex-col gap-3" aria-label={t('orders.searchAndScanPlaceholder')}>
      <form onSubmit={entry.onBarcodeSubmit} className="flex gap-2" role="search">
        <div className="relative flex-1">
          <Search className="pointer-events-none absolute start-3 top-1/2 h-4 w-4 -translate-y-1/2 text-slate-400" aria-hidden />
          <input
            ref={inputRef}
            name="pos-scan"
            data-testid="pos-scan"
            value={entry.productSearch}
            onChange={(e) => entry.setProductSearch(e.target.value)}
            placeholder={t('orders.searchAndScanPlaceholder')}
            autoComplete="off"
            className="h-11 w-full rounded-xl border border-slate-300 bg-white ps-9 pe-9 text-sm outline-none focus:border-indigo-500 focus:ring-2 focus:ring-indigo-200 dark:border-slate-600 dark:bg-slate-800 dark:text-slate-100 dark:focus:ring-indigo-900"
          />
          {entry.productSearch && (
            <button type="button" title={localText(POS_TEXTS.clear, locale)} onClick={() => entry.setProductSearch('')} className="absolute end-2 top-1/2 -translate-y-1/2 rounded p-1 text-slate-400 hover:text-slate-600">
              <X className="h-4 w-4" aria-hidden />
            </button>
          )}
        </div>
        <Button type="submit" variant="primary" className="h-11">
          <ScanBarcode className="h-4 w-4" aria-hidden />
          {t('orders.quickAdd')}
        </Button>
      </form>
      <div className="flex items-center gap-2">
        <div className="flex flex-1 gap-1.5 overflow-x-auto pb-1">
          <button type="button" className={chip(entry.selectedCategoryId === 'all')} onClick={() => entry.setSelectedCategoryId('all')}>
            {t('orders.allCategories')}
          </button>
          {entry.categories.map((c) => (
            <button key={String(c.id)} type="button" className={chip(entry.selectedCategoryId === normalizeId(c.id))} onClick={() => entry.setSelectedCategoryId(normalizeId(c.id) ?? 'all')}>
              {String(c.name ?? '')}
            </button>
          ))}
        </div>
        <span className="shrink-0 text-xs text-slate-500 dark:text-slate-400" data-testid="pos-count" data-search={answered ?? undefined}>
          {countText}
        </span>
      </div>
      <div ref={area}>
        {entry.isLoading || (isSearching && total === 0) ? (
          <p className="py-16 text-center text-sm text-slate-500">{t('orders.loadingCatalog')}</p>
        ) : total === 0 ? (
          <p className="py-16 text-center text-sm text-slate-500">{t('orders.noProductsFound')}</p>
        ) : (
          <CardGrid
            Card={VariantCard}
            rowHeight={ROW_HEIGHT}
            placeholder="h-[144px] animate-pulse rounded-xl bg-slate-100 dark:bg-slate-800"
            total={total}
            columns={columns}
            maxHeight={height}
            shown={shown}
            variantAt={variantAt}
            cart={entry.cart}
            stock={entry.stock}
            onAdd={entry.onAddToCart}
            grows
            aria-label={countText}
          />
        )}
      </div>
    </section>
  );
}
