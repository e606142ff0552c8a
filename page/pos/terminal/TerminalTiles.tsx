// The terminal's product tiles: the same paged, searched variants as the till's grid, drawn larger with
// their picture, 2 to 4 to a row as the window widens.
import { memo, useEffect, useRef, useState } from 'react';
import { Plus, Store } from 'lucide-react';
import { formatCurrency, useTranslation } from '../../i18n';
import { ProductThumbnail } from '../../ui/ProductThumbnail';
import { CardGrid, StockLine, usePaused, useVariantPages, VariantChips, type CardProps } from '../PosProductGrid';
import type { SaleEntry } from '../useSaleEntry';

const ROW_HEIGHT = 212;

/** Tiles to a row by the window's width: 2, 3 from 768 px, 4 from 1,280 px. */
export const tileColumns = (width: number) => (width >= 1280 ? 4 : width >= 768 ? 3 : 2);

// A tile draws again only when its own figures change, not on every scan or keystroke elsewhere.
const Tile = memo(function Tile({ variant, inCart, known, available, onAdd }: CardProps) {
  const { t, isPersian } = useTranslation();
  const out = known && available <= 0;
  const title = typeof variant.product_title === 'string' && variant.product_title ? variant.product_title : t('orders.untitledProduct');
  return (
    <button
      type="button"
      data-testid="terminal-tile"
      data-sku={String(variant.sku ?? '')}
      onClick={() => !out && known && onAdd(variant)}
      className={`relative flex h-[200px] w-full flex-col gap-1 rounded-xl border bg-white p-2 text-start hover:shadow-md dark:bg-slate-900 ${
        out ? 'cursor-not-allowed border-dashed border-red-300 opacity-60 dark:border-red-800' : inCart ? 'border-emerald-500 ring-2 ring-emerald-300 dark:ring-emerald-700' : 'border-slate-200 hover:border-emerald-400 dark:border-slate-700'
      }`}
    >
      {inCart > 0 && <span className="absolute end-2 top-2 z-10 rounded-full bg-emerald-600 px-2 text-xs font-bold text-white">×{inCart}</span>}
      <ProductThumbnail src={variant.image || variant.product_main_image} alt={title} className="h-20 w-full rounded-lg bg-slate-100 dark:bg-slate-800" />
      <span className="line-clamp-2 text-sm font-semibold leading-tight">{title}</span>
      <span dir="ltr" className="truncate text-[10px] text-slate-500 rtl:text-right">SKU: {String(variant.sku ?? '')}</span>
      <VariantChips variant={variant} className="text-[10px]" />
      <span className="mt-auto flex items-center justify-between">
        <span className="text-sm font-bold text-emerald-700 dark:text-emerald-400">{formatCurrency(variant.price ?? 0, 'TOMAN', isPersian)}</span>
        <Plus className="h-4 w-4 text-emerald-600" aria-hidden />
      </span>
      <span className="block truncate">{known ? <StockLine available={available} /> : <span className="text-[11px] text-slate-400">…</span>}</span>
    </button>
  );
});

export function TerminalTiles({ entry }: { entry: SaleEntry }) {
  const { t } = useTranslation();
  const { total, shown, variantAt } = useVariantPages(entry, usePaused(entry.productSearch.trim()));
  const area = useRef<HTMLDivElement>(null);
  const [height, setHeight] = useState(400);
  const [columns, setColumns] = useState(() => tileColumns(globalThis.innerWidth));
  useEffect(() => {
    const box = area.current;
    if (!box) return;
    const fit = () => {
      setHeight(Math.max(160, box.clientHeight));
      setColumns(tileColumns(globalThis.innerWidth));
    };
    fit();
    const watcher = typeof ResizeObserver === 'function' ? new ResizeObserver(fit) : undefined;
    watcher?.observe(box);
    globalThis.addEventListener('resize', fit);
    return () => {
      watcher?.disconnect();
      globalThis.removeEventListener('resize', fit);
    };
  }, []);

  return (
    <div ref={area} className="min-h-0 flex-1 overscroll-contain">
      {total === 0 ? (
        <div className="flex h-full flex-col items-center justify-center gap-2 text-sm text-slate-500">
          <Store className="h-10 w-10 text-slate-300 dark:text-slate-600" aria-hidden />
          {t('orders.noProductsFound')}
        </div>
      ) : (
        <CardGrid
          Card={Tile}
          rowHeight={ROW_HEIGHT}
          placeholder="h-[200px] animate-pulse rounded-xl bg-slate-200 dark:bg-slate-800"
          total={total}
          columns={columns}
          maxHeight={height}
          shown={shown}
          variantAt={variantAt}
          cart={entry.cart}
          stock={entry.stock}
          onAdd={entry.onAddToCart}
          className="overscroll-contain"
          aria-label={t('orders.fullscreenPos')}
        />
      )}
    </div>
  );
}
