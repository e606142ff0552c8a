// The invoice being written: a block per line with its quantity and price, then the invoice discount and
// the value-added tax. Every change goes to the view, which applies the stock limits.
import { memo } from 'react';
import { Minus, Plus, RotateCcw, ShoppingCart, Trash2 } from 'lucide-react';
import { Badge } from '../ui';
import { NumberInput } from '../ui/NumberInput';
import { formatCurrency, formatNumber, toPersianDigits, useTranslation, type NumberProblem } from '../i18n';
import { normalizeId } from '../store/records';
import { variantSpecs } from '../catalog/variantPicker';
import { lineTotal, type CartLine } from './sale-cart';
import type { SaleEntry } from './useSaleEntry';
import { drawnOnChangeOf, SEARCH_AND_STOCK } from './drawnOnChange';

interface LineProps {
  line: CartLine;
  onRemove: (variantId: unknown) => void;
  onQuantity: (variantId: unknown, quantity: number) => void;
  onPrice: (variantId: unknown, price: unknown) => void;
  /** Tells the sale which fields refuse their text; it waits for them. */
  watch?: (name: string) => (problem: NumberProblem | null) => void;
}

// A line draws again only when it changes: a scan into a long cart draws one line, not all of them.
const PosCartLine = memo(function PosCartLine({ line, onRemove, onQuantity, onPrice, watch }: LineProps) {
  const { t, isPersian } = useTranslation();
  const money = (n: unknown) => formatCurrency(n, 'TOMAN', isPersian);
  const id = normalizeId(line.variant.id) ?? 0;
  const catalogPrice = Number(line.variant.price) > 0 ? Number(line.variant.price) : 0;
  const custom = line.unitPrice !== catalogPrice;
  return (
    <li data-testid="pos-line" data-sku={String(line.variant.sku ?? '')} className="rounded-xl border border-slate-100 p-2 dark:border-slate-800">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <p className="truncate text-sm font-semibold text-slate-800 dark:text-slate-100">{line.productTitle}</p>
          <p className="truncate text-[11px] text-slate-500" data-testid="pos-line-specs">{variantSpecs(line.variant, { size: t('orders.size'), color: t('orders.color') })}</p>
        </div>
        <button type="button" title={t('orders.removeFromCart')} onClick={() => onRemove(id)} className="rounded p-1 text-slate-400 hover:bg-red-50 hover:text-red-600">
          <Trash2 className="h-4 w-4" aria-hidden />
        </button>
      </div>
      <div className="mt-1.5 flex items-center justify-between gap-2">
        <div className="flex items-center gap-1">
          <button type="button" aria-label="-" onClick={() => onQuantity(id, line.quantity - 1)} className="rounded-lg border border-slate-200 p-1 dark:border-slate-700">
            <Minus className="h-3.5 w-3.5" aria-hidden />
          </button>
          <NumberInput
            bare
            whole
            notNegative
            grouped={false}
            data-testid="pos-qty"
            value={line.quantity}
            onValueChange={(v) => onQuantity(id, v && v > 0 ? v : 1)}
            onProblemChange={watch?.(`quantity-${id}`)}
            className="h-7 w-12 rounded-lg border border-slate-200 text-center text-sm dark:border-slate-700 dark:bg-slate-800"
          />
          <button type="button" aria-label="+" onClick={() => onQuantity(id, line.quantity + 1)} className="rounded-lg border border-slate-200 p-1 dark:border-slate-700">
            <Plus className="h-3.5 w-3.5" aria-hidden />
          </button>
        </div>
        <span className="text-sm font-bold text-slate-800 dark:text-slate-100" data-testid="pos-line-total">
          {money(lineTotal(line))}
        </span>
      </div>
      <div className="mt-1.5 flex flex-wrap items-center gap-1.5 text-xs text-slate-500">
        <span>{t('orders.unitPrice')}:</span>
        <NumberInput
          bare
          notNegative
          title={t('orders.editUnitPrice')}
          value={line.unitPrice}
          onValueChange={(v) => onPrice(id, v ?? 0)}
          onProblemChange={watch?.(`price-${id}`)}
          className="h-7 w-28 rounded-lg border border-slate-200 px-1 text-sm dark:border-slate-700 dark:bg-slate-800"
        />
        <span>{isPersian ? 'تومان' : 'Toman'}</span>
        {custom && (
          <>
            {/* A sentence, not a tag: it wraps inside the line's card. */}
            <span
              title={`${t('orders.defaultPrice')}: ${money(catalogPrice)}`}
              className="min-w-0 max-w-full rounded-lg border border-amber-200 bg-amber-50 px-2 py-0.5 text-[11px] leading-snug text-amber-800 dark:border-amber-800 dark:bg-amber-950/40 dark:text-amber-200"
              data-testid="pos-custom-price"
            >
              {t('orders.customPriceNotice')}
            </span>
            <button type="button" title={`${t('orders.resetPrice')} (${money(catalogPrice)})`} onClick={() => onPrice(id, catalogPrice)} className="inline-flex items-center gap-1 text-indigo-600">
              <RotateCcw className="h-3 w-3" aria-hidden />
              {t('orders.resetPrice')}
            </button>
          </>
        )}
      </div>
    </li>
  );
});

function PosCartPanel({ entry }: { entry: SaleEntry }) {
  const { t, isPersian } = useTranslation();
  const money = (n: unknown) => formatCurrency(n, 'TOMAN', isPersian);
  const digits = (n: number) => (isPersian ? toPersianDigits(n, true) : String(n));
  return (
    <section className="rounded-2xl border border-slate-200 bg-white p-3 dark:border-slate-700 dark:bg-slate-900">
      <header className="mb-2 flex items-center gap-2">
        <ShoppingCart className="h-4 w-4 text-indigo-600" aria-hidden />
        <h2 className="text-sm font-bold text-slate-800 dark:text-slate-100">{t('orders.invoiceItems')}</h2>
        <Badge variant="neutral">{t('orders.itemsCount', { count: digits(entry.cart.length) })}</Badge>
      </header>
      {entry.cart.length === 0 ? (
        <p className="py-6 text-center text-sm text-slate-500">{t('orders.emptyCartHint')}</p>
      ) : (
        <ul className="max-h-[38vh] space-y-2 overflow-y-auto" data-testid="pos-cart">
          {entry.cart.map((line) => (
            <PosCartLine watch={entry.watchCartNumber} key={normalizeId(line.variant.id) ?? 0} line={line} onRemove={entry.onRemoveLine} onQuantity={entry.onUpdateQty} onPrice={entry.onUpdatePrice} />
          ))}
        </ul>
      )}
      <div className="mt-3 grid grid-cols-2 gap-2 border-t border-slate-100 pt-3 dark:border-slate-800">
        <NumberInput label={t('orders.specialDiscount')} notNegative value={entry.extraDiscount || ''} placeholder={formatNumber(0, isPersian)} onValueChange={(v) => entry.setExtraDiscount(v ?? 0)} data-testid="pos-extra-discount" />
        <div>
          <span className="mb-1 block text-sm font-medium text-slate-700 dark:text-slate-300">{t('orders.vatRate')}</span>
          <div className="flex items-center gap-2">
            <button
              type="button"
              data-testid="pos-tax"
              aria-pressed={entry.hasTax}
              onClick={() => entry.setHasTax(!entry.hasTax)}
              className={`rounded-lg px-2.5 py-1.5 text-xs font-semibold ${entry.hasTax ? 'bg-emerald-600 text-white' : 'bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300'}`}
            >
              {entry.hasTax ? t('orders.active') : t('orders.inactive')}
            </button>
            <span className="text-xs text-slate-600 dark:text-slate-300">{entry.hasTax ? money(entry.totals.tax) : t('orders.noTax')}</span>
          </div>
        </div>
      </div>
    </section>
  );
}

export const PosCart = drawnOnChangeOf(PosCartPanel, [...SEARCH_AND_STOCK, 'scannerToast']);
