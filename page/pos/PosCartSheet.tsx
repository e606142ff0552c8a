// Narrow windows: a bar fixed to the bottom with the cart's count and total, which opens the cart and the
// checkout as a sheet from the bottom. Tapping outside, Escape or the close button closes the sheet.
import { useEffect, type ReactNode } from 'react';
import { ShoppingCart, Trash2, X } from 'lucide-react';
import { formatCurrency, toPersianDigits, useTranslation } from '../i18n';
import { localText } from '../i18n/localTexts';
import { pushModal } from '../ui/modalStack';
import { POS_TEXTS } from './posTexts';
import type { SaleEntry } from './useSaleEntry';

type Cart = Pick<SaleEntry, 'cart' | 'totals' | 'onClearCart'>;

export function PosCartBar({ entry, onOpen }: { entry: Cart; onOpen: () => void }) {
  const { t, locale, isPersian } = useTranslation();
  const count = entry.cart.length;
  const digits = (n: number) => (isPersian ? toPersianDigits(n, true) : String(n));
  return (
    <div className="fixed inset-x-0 bottom-0 z-30 border-t border-slate-200 bg-white/95 px-3 py-2 shadow-[0_-4px_12px_rgba(0,0,0,0.08)] backdrop-blur dark:border-slate-700 dark:bg-slate-900/95" data-testid="pos-cart-bar">
      <div className="mx-auto flex max-w-3xl items-center gap-3">
        <button type="button" onClick={onOpen} className="relative rounded-xl bg-indigo-50 p-2 text-indigo-700 dark:bg-indigo-950 dark:text-indigo-300" aria-label={t('orders.cart')}>
          <ShoppingCart className="h-5 w-5" aria-hidden />
          <span className="absolute -end-1 -top-1 min-w-5 rounded-full bg-indigo-600 px-1 text-center text-[11px] font-bold leading-5 text-white" data-testid="pos-cart-bar-count">
            {digits(count)}
          </span>
        </button>
        <div className="min-w-0 flex-1">
          <p className="truncate text-xs text-slate-500 dark:text-slate-400">{count > 0 ? t('orders.itemsCount', { count: digits(count) }) : `${t('orders.cart')} (${localText(POS_TEXTS.empty, locale)})`}</p>
          <p className="truncate text-base font-bold text-slate-900 dark:text-slate-50" data-testid="pos-cart-bar-total">
            {formatCurrency(entry.totals.total, 'TOMAN', isPersian)}
          </p>
        </div>
        <button type="button" onClick={onOpen} className="rounded-lg bg-indigo-600 px-3 py-2 text-sm font-semibold text-white hover:bg-indigo-700" data-testid="pos-cart-bar-open">
          {count > 0 ? t('orders.viewCartAndCheckout') : t('orders.viewCart')}
        </button>
      </div>
    </div>
  );
}

export function PosCartSheet({ entry, isOpen, onClose, children }: { entry: Cart; isOpen: boolean; onClose: () => void; children: ReactNode }) {
  const { t, locale, isPersian } = useTranslation();
  useEffect(() => (isOpen ? pushModal({ close: onClose }) : undefined), [isOpen, onClose]);
  if (!isOpen) return null;
  const count = entry.cart.length;
  return (
    <div className="fixed inset-0 z-40 flex flex-col justify-end bg-black/40" onClick={onClose} data-testid="pos-cart-sheet-backdrop">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="pos-cart-sheet-title"
        className="max-h-[88vh] overflow-y-auto rounded-t-2xl bg-slate-50 p-3 shadow-2xl dark:bg-slate-950"
        onClick={(e) => e.stopPropagation()}
        data-testid="pos-cart-sheet"
      >
        <div className="mb-2 flex items-center gap-2">
          <h2 id="pos-cart-sheet-title" className="flex-1 text-base font-bold text-slate-800 dark:text-slate-100">
            {t('orders.invoiceItems')} ({isPersian ? toPersianDigits(count, true) : count})
          </h2>
          {count > 0 && (
            <button type="button" onClick={() => void entry.onClearCart()} className="inline-flex items-center gap-1 rounded-lg px-2 py-1 text-xs font-semibold text-red-600 hover:bg-red-50 dark:hover:bg-red-950">
              <Trash2 className="h-3.5 w-3.5" aria-hidden />
              {t('orders.clearInvoice')}
            </button>
          )}
          <button type="button" onClick={onClose} className="inline-flex items-center gap-1 rounded-lg border border-slate-300 px-2 py-1 text-xs text-slate-700 dark:border-slate-600 dark:text-slate-200" data-testid="pos-cart-sheet-close">
            <X className="h-3.5 w-3.5" aria-hidden />
            {localText(POS_TEXTS.close, locale)}
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}
