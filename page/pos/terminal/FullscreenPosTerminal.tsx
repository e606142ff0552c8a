// The cashier's full-screen layout of the till. It keeps no sale of its own: everything it shows and
// changes is the sale entry's, so the sale in progress is the same here and in the normal layout.
import { memo, useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { createPortal } from 'react-dom';
import { ArrowLeftRight, Banknote, CalendarDays, Clock, CloudOff, CreditCard, Minimize2, Percent, Printer, ScanBarcode, Search, ShoppingCart, Sparkles, Store, Trash2, User, UserPlus, Warehouse } from 'lucide-react';
import { PosCustomerPicker } from '../PosCustomerPicker';
import { PosMessages } from '../PosMessages';
import { formatCurrency, formatNumber, toPersianDigits, useTranslation, type NumberProblem } from '../../i18n';
import { localText } from '../../i18n/localTexts';
import type { SalePaymentMethod } from '../../sales/sales-records';
import { NumberInput } from '../../ui/NumberInput';
import { normalizeId } from '../../store/records';
import { lineTotal, type CartLine } from '../sale-cart';
import type { SaleEntry } from '../useSaleEntry';
import { cashPresets, terminalKeyEffect } from './terminal-keys';
import { TerminalTiles } from './TerminalTiles';
import { TERMINAL_TEXTS } from './terminalTexts';
import { usePageLock } from './usePageLock';
import { useTilesWhenFree } from './useTilesWhenFree';
import { useTerminalClock } from './useTerminalClock';
import { POS_TEXTS } from '../posTexts';
import { useCloudOffline } from '../../shell/useSyncStatus';

export const TERMINAL_ID = 'fullscreen-pos-terminal';
const FOCUS_DELAY_MS = 150;
const field = 'rounded-lg border border-slate-300 bg-white text-sm outline-none focus:border-emerald-500 focus:ring-2 focus:ring-emerald-200 dark:border-slate-600 dark:bg-slate-800 dark:text-slate-100 dark:focus:ring-emerald-900';

/** The terminal's flag and scanner text, held by the sale entry view so both outlive the terminal. */
export function useTerminalState() {
  const [isOpen, setOpen] = useState(false);
  const [barcodeQuery, setBarcodeQuery] = useState('');
  // Stable, so the till's panels that take them are not drawn again for them.
  const open = useCallback(() => setOpen(true), []);
  const close = useCallback(() => setOpen(false), []);
  return { isOpen, open, close, barcodeQuery, setBarcodeQuery };
}
export type TerminalState = ReturnType<typeof useTerminalState>;

const PAYMENTS: ReadonlyArray<[SalePaymentMethod, typeof CreditCard]> = [
  ['pos', CreditCard],
  ['cash', Banknote],
  ['card_to_card', ArrowLeftRight],
  ['credit', Sparkles],
];
const PRESET_LABELS = [TERMINAL_TEXTS.step50k, TERMINAL_TEXTS.step100k, TERMINAL_TEXTS.step500k, TERMINAL_TEXTS.step1m];

export interface FullscreenPosTerminalProps {
  entry: SaleEntry;
  terminal: TerminalState;
  onOpenShiftModal: () => void;
  userName?: string;
}

interface LineProps {
  line: CartLine;
  onQuantity: (variantId: unknown, quantity: number) => void;
  onPrice: (variantId: unknown, price: unknown) => void;
  /** Tells the sale which fields refuse their text; it waits for them. */
  watch?: (name: string) => (problem: NumberProblem | null) => void;
  onRemove: (variantId: unknown) => void;
}

// A line draws again only when it changes: a scan into a long cart draws one line, not all of them.
const TerminalLine = memo(function TerminalLine({ line, onQuantity, onPrice, onRemove, watch }: LineProps) {
  const { t, isPersian } = useTranslation();
  const money = (n: unknown) => formatCurrency(n, 'TOMAN', isPersian);
  const digits = (n: number) => (isPersian ? toPersianDigits(n, true) : String(n));
  const id = normalizeId(line.variant.id) ?? 0;
  const listPrice = Number(line.variant.price) > 0 ? Number(line.variant.price) : 0;
  const size = line.variant.size_name && line.variant.size_name !== '-' ? `${t('orders.size')}: ${String(line.variant.size_name)}` : '';
  const color = line.variant.color_name && line.variant.color_name !== '-' ? String(line.variant.color_name) : '';
  return (
    <li data-testid="terminal-line" data-sku={String(line.variant.sku ?? '')} className="rounded-xl border border-slate-100 p-2 dark:border-slate-800">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <p className="truncate text-sm font-semibold">{line.productTitle}</p>
          {(size || color) && <p className="text-[11px] text-slate-500">{[size, color].filter(Boolean).join(' · ')}</p>}
        </div>
        <span className="whitespace-nowrap text-sm font-bold">{money(lineTotal(line))}</span>
      </div>
      <div className="mt-1.5 flex flex-wrap items-center justify-between gap-2 text-xs">
        <label className="flex items-center gap-1 text-slate-500">
          {t('orders.unitPrice')}:
          <NumberInput bare notNegative value={line.unitPrice} title={t('orders.editUnitPrice')} onValueChange={(v) => onPrice(id, v && v > 0 ? v : 0)} onProblemChange={watch?.(`price-${id}`)} className={`${field} h-7 w-28 select-text px-1.5 text-xs`} />
          {t('accounting.toman')}
        </label>
        {line.unitPrice !== listPrice && (
          <button type="button" title={t('orders.resetPrice')} onClick={() => onPrice(id, listPrice)} className="text-amber-700 hover:underline dark:text-amber-400">
            {t('orders.resetPrice')} ({formatNumber(listPrice, isPersian)})
          </button>
        )}
        <span className="flex items-center gap-1">
          <button type="button" aria-label="-" onClick={() => onQuantity(id, line.quantity - 1)} className="h-7 w-7 rounded-lg border border-slate-200 font-bold dark:border-slate-700">
            −
          </button>
          <span className="w-8 text-center font-bold" data-testid="terminal-qty">{digits(line.quantity)}</span>
          <button type="button" aria-label="+" onClick={() => onQuantity(id, line.quantity + 1)} className="h-7 w-7 rounded-lg border border-slate-200 font-bold dark:border-slate-700">
            +
          </button>
          <button type="button" title={t('orders.removeFromCart')} onClick={() => onRemove(id)} className="ms-1 rounded p-1 text-slate-400 hover:bg-red-50 hover:text-red-600">
            <Trash2 className="h-4 w-4" aria-hidden />
          </button>
        </span>
      </div>
    </li>
  );
});

export function FullscreenPosTerminal({ entry, terminal, onOpenShiftModal, userName }: FullscreenPosTerminalProps) {
  const { t, locale, isPersian } = useTranslation();
  const clock = useTerminalClock(isPersian);
  const offline = useCloudOffline();
  const scanner = useRef<HTMLInputElement>(null);
  usePageLock(true);

  // The keys act wherever the focus is; the latest sale state is read when the key arrives.
  const keyState = useRef({ entry, close: terminal.close });
  keyState.current = { entry, close: terminal.close };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const { entry: now, close } = keyState.current;
      const effect = terminalKeyEffect(event.key, { dialogOpen: document.querySelector('.pelmora-modal-backdrop') !== null, cartLines: now.cart.length, isSaving: now.isSaving });
      if (effect.prevent) event.preventDefault();
      if (effect.action === 'close') close();
      if (effect.action === 'submit') void now.onSubmitOrder({ preventDefault: () => undefined });
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  // The scanner field takes the focus on opening and whenever a line comes or goes (a sale empties the cart).
  const lines = entry.cart.length;
  useEffect(() => {
    const timer = setTimeout(() => scanner.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [lines]);

  const { setBarcodeQuery, barcodeQuery } = terminal;
  const tiles = useTilesWhenFree();
  const { scanning } = tiles;
  const onScan = useCallback(
    async (event: FormEvent<HTMLFormElement>) => {
      event.preventDefault();
      const typed = barcodeQuery;
      if (!typed.trim()) return;
      if ((await scanning(entry.scanCode(typed))) === 'added') setBarcodeQuery('');
    },
    [barcodeQuery, entry, setBarcodeQuery, scanning],
  );

  const money = (n: unknown) => formatCurrency(n, 'TOMAN', isPersian);
  const shift = entry.activeShift;
  const warehouse = entry.warehouses.find((w) => normalizeId(w.id) === entry.selectedWarehouseId);
  const total = entry.totals.total;

  return createPortal(
    <div
      id={TERMINAL_ID}
      dir={isPersian ? 'rtl' : 'ltr'}
      data-testid="pos-terminal"
      className="fixed inset-0 z-[1000] flex select-none flex-col overscroll-contain bg-slate-100 text-slate-800 dark:bg-slate-950 dark:text-slate-100"
    >
      <header data-testid="terminal-header" className="flex flex-wrap items-center justify-between gap-2 border-b lg:flex-nowrap border-slate-200 bg-white px-4 py-2 dark:border-slate-800 dark:bg-slate-900">
        <div className="flex min-w-0 shrink items-center gap-3">
          <span className="shrink-0 rounded-xl bg-emerald-600 p-2 text-white">
            <Store className="h-5 w-5" aria-hidden />
          </span>
          <div className="min-w-0">
            <div className="flex items-center gap-2">
              <span className="truncate font-bold">{entry.organizationName || localText(TERMINAL_TEXTS.organization, locale)}</span>
              {offline ? (
                <span className="inline-flex shrink-0 items-center gap-1 whitespace-nowrap rounded-full bg-amber-100 px-2 py-0.5 text-[11px] font-semibold text-amber-800 dark:bg-amber-900/40 dark:text-amber-200" data-testid="terminal-connection" data-online="false">
                  <CloudOff className="h-3.5 w-3.5 shrink-0" aria-hidden />
                  <span>{localText(POS_TEXTS.offlineSales, locale)}</span>
                </span>
              ) : (
                <span className="inline-flex shrink-0 items-center gap-1 whitespace-nowrap rounded-full bg-emerald-50 px-2 py-0.5 text-[11px] font-semibold text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300" data-testid="terminal-connection" data-online="true">
                  <span className="h-1.5 w-1.5 rounded-full bg-emerald-500" />
                  {t('orders.fullscreenPos')}
                </span>
              )}
            </div>
            {(userName || shift) && (
              <p className="flex items-center gap-1 whitespace-nowrap text-xs text-slate-500 dark:text-slate-400">
                {userName && (
                  <>
                    <User className="h-3.5 w-3.5 shrink-0" aria-hidden />
                    {t('orders.cashier')}: <b className="me-2 truncate text-slate-700 dark:text-slate-200">{userName}</b>
                  </>
                )}
                {shift && <span className="shrink-0 rounded bg-emerald-100 px-1.5 font-semibold text-emerald-800 dark:bg-emerald-900/50 dark:text-emerald-200" data-testid="terminal-shift-tag">{localText(TERMINAL_TEXTS.shiftTag, locale, { id: String(shift.id) })}</span>}
              </p>
            )}
          </div>
        </div>
        <div className="hidden min-w-0 items-center gap-2 whitespace-nowrap text-xs md:flex" title={t('orders.fulfillmentWarehouse')}>
          <Warehouse className="h-4 w-4 shrink-0 text-slate-500 xl:hidden" aria-hidden />
          <span className="text-slate-500 max-xl:sr-only dark:text-slate-400">{t('orders.fulfillmentWarehouse')}</span>
          {entry.isWarehouseLocked || entry.warehouses.length <= 1 ? (
            <b data-testid="terminal-warehouse" className="truncate">{warehouse ? String(warehouse.name ?? '') : t('orders.defaultWarehouse')}</b>
          ) : (
            <select aria-label={t('orders.fulfillmentWarehouse')} className={`${field} h-8 px-2`} value={entry.selectedWarehouseId} onChange={(e) => entry.onWarehouseChange(Number(e.target.value))}>
              {entry.warehouses.map((w) => (
                <option key={String(w.id)} value={normalizeId(w.id)}>
                  {String(w.name ?? '')}
                </option>
              ))}
            </select>
          )}
        </div>
        <div className="hidden shrink-0 items-center gap-1.5 whitespace-nowrap rounded-lg bg-slate-100 px-2.5 py-1.5 text-xs lg:flex dark:bg-slate-800" data-testid="terminal-clock">
          <CalendarDays className="h-4 w-4 text-slate-500" aria-hidden />
          <span>{clock.date}</span>
          <span className="text-slate-400">•</span>
          <Clock className="h-4 w-4 text-slate-500" aria-hidden />
          <span dir="ltr" className="font-mono tracking-wider xl:tracking-widest">{clock.time}</span>
        </div>
        <div className="flex shrink-0 items-center gap-1.5 whitespace-nowrap">
          <button type="button" title={t('orders.quickCustomer')} onClick={() => entry.setCustomerModalOpen(true)} className="inline-flex items-center gap-1.5 rounded-lg border border-slate-300 px-2.5 py-1.5 text-xs font-semibold hover:bg-slate-50 dark:border-slate-600 dark:hover:bg-slate-800">
            <UserPlus className="h-4 w-4" aria-hidden />
            <span className="hidden sm:inline">{t('orders.quickCustomer')}</span>
          </button>
          <button
            type="button"
            data-testid="terminal-shift"
            onClick={onOpenShiftModal}
            className={`inline-flex items-center gap-1.5 rounded-lg px-2.5 py-1.5 text-xs font-semibold ${shift ? 'bg-emerald-600 text-white' : 'border border-slate-300 hover:bg-slate-50 dark:border-slate-600 dark:hover:bg-slate-800'}`}
          >
            <Clock className="h-4 w-4" aria-hidden />
            <span className="hidden sm:inline">{localText(shift ? TERMINAL_TEXTS.manageShift : TERMINAL_TEXTS.openShift, locale)}</span>
          </button>
          <button type="button" title={t('orders.clearInvoice')} disabled={lines === 0} onClick={() => void entry.onClearCart()} className="rounded-lg border border-red-200 p-1.5 text-red-600 hover:bg-red-50 disabled:opacity-40 dark:border-red-900 dark:hover:bg-red-950">
            <Trash2 className="h-4 w-4" aria-hidden />
          </button>
          <button id="pos-exit-fullscreen-btn" type="button" title={t('orders.exitFullscreenPos')} onClick={terminal.close} className="inline-flex items-center gap-1.5 rounded-lg bg-slate-800 px-2.5 py-1.5 text-xs font-semibold text-white hover:bg-slate-700 dark:bg-slate-700">
            {t('orders.exitFullscreenPos')}
            <kbd className="rounded bg-white/20 px-1 font-mono text-[10px]">ESC</kbd>
            <Minimize2 className="h-4 w-4" aria-hidden />
          </button>
        </div>
      </header>

      {(entry.scannerToast || entry.errorMsg) && (
        <div className="space-y-1 px-4 pt-2">
          <PosMessages entry={entry} testIdPrefix="terminal" />
        </div>
      )}

      <main className="grid min-h-0 flex-1 grid-rows-[minmax(0,1fr)_minmax(0,1fr)] gap-3 overflow-hidden p-3 lg:grid-cols-12 lg:grid-rows-1">
        <section className="flex min-h-0 flex-col gap-2 lg:col-span-7">
          <div className="space-y-2 rounded-2xl border border-slate-200 bg-white p-2.5 dark:border-slate-800 dark:bg-slate-900">
            <div className="grid gap-2 md:grid-cols-12">
              <form onSubmit={(e) => void onScan(e)} className="relative md:col-span-7" role="search">
                <ScanBarcode className="pointer-events-none absolute start-3 top-1/2 h-4 w-4 -translate-y-1/2 text-emerald-600" aria-hidden />
                <input
                  ref={scanner}
                  data-testid="terminal-scan"
                  value={barcodeQuery}
                  onChange={(e) => setBarcodeQuery(e.target.value)}
                  placeholder={t('orders.barcodeScannerActivePlaceholder')}
                  autoComplete="off"
                  className={`${field} h-11 w-full select-text ps-9 pe-24 font-mono placeholder:font-sans`}
                />
                <button type="submit" className="absolute end-1.5 top-1/2 -translate-y-1/2 rounded-md bg-emerald-600 px-2.5 py-1.5 text-xs font-semibold text-white hover:bg-emerald-700">
                  {t('orders.quickAdd')}
                </button>
              </form>
              <div className="relative md:col-span-5">
                <Search className="pointer-events-none absolute start-3 top-1/2 h-4 w-4 -translate-y-1/2 text-slate-400" aria-hidden />
                <input
                  data-testid="terminal-search"
                  value={entry.productSearch}
                  onChange={(e) => entry.setProductSearch(e.target.value)}
                  onKeyDown={(e) => e.key === 'Enter' && e.preventDefault()}
                  placeholder={t('orders.searchPlaceholder')}
                  autoComplete="off"
                  className={`${field} h-11 w-full select-text ps-9`}
                />
              </div>
            </div>
            <div className="flex gap-1.5 overflow-x-auto overscroll-contain pb-1">
              {[{ id: 'all' as number | 'all', name: t('orders.allCategories') }, ...entry.categories.map((c) => ({ id: normalizeId(c.id) ?? ('all' as const), name: String(c.name ?? '') }))].map((c) => (
                <button
                  key={String(c.id)}
                  type="button"
                  onClick={() => entry.setSelectedCategoryId(c.id)}
                  className={`whitespace-nowrap rounded-full px-3 py-1 text-xs font-medium ${entry.selectedCategoryId === c.id ? 'bg-slate-800 text-white dark:bg-slate-100 dark:text-slate-900' : 'bg-slate-100 text-slate-600 hover:bg-slate-200 dark:bg-slate-800 dark:text-slate-300'}`}
                >
                  {c.name}
                </button>
              ))}
            </div>
          </div>
          {tiles.shown ? <TerminalTiles entry={entry} /> : <div className="min-h-0 flex-1" data-testid="terminal-tiles-waiting" />}
        </section>

        <section className="flex min-h-0 flex-col rounded-2xl border border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900 lg:col-span-5">
          <div className="flex items-center gap-2 border-b border-slate-100 p-2.5 dark:border-slate-800">
            <div className="min-w-0 flex-1">
              <PosCustomerPicker entry={entry} id="terminal-customer" />
            </div>
            <button type="button" onClick={() => entry.setCustomerModalOpen(true)} className="whitespace-nowrap text-xs font-semibold text-emerald-700 hover:underline dark:text-emerald-400">
              + {t('orders.quickCustomer')}
            </button>
          </div>

          <div className="min-h-0 flex-1 overflow-y-auto overscroll-contain p-2.5" data-testid="terminal-lines">
            {lines === 0 ? (
              <div className="flex h-full flex-col items-center justify-center gap-2 text-center text-sm text-slate-500">
                <ShoppingCart className="h-10 w-10 text-slate-300 dark:text-slate-600" aria-hidden />
                <p>{t('orders.emptyCartHint')}</p>
                <p className="text-xs">{t('orders.enterKeyHint')}</p>
              </div>
            ) : (
              <ul className="space-y-2">
                {entry.cart.map((line) => (
                  <TerminalLine watch={entry.watchCartNumber} key={normalizeId(line.variant.id) ?? 0} line={line} onQuantity={entry.onUpdateQty} onPrice={entry.onUpdatePrice} onRemove={entry.onRemoveLine} />
                ))}
              </ul>
            )}
          </div>

          <footer className="space-y-2 border-t border-slate-100 p-2.5 dark:border-slate-800">
            <div className="flex items-center justify-between gap-2 text-sm">
              <label className="flex items-center gap-1.5">
                <Percent className="h-4 w-4 text-slate-500" aria-hidden />
                {t('orders.discount')}:
                <NumberInput bare notNegative value={entry.extraDiscount || ''} placeholder={formatNumber(0, isPersian)} onValueChange={(v) => entry.setExtraDiscount(v ?? 0)} className={`${field} h-8 w-28 select-text px-1.5`} data-testid="terminal-discount" />
              </label>
              <label className="flex items-center gap-1.5">
                <input type="checkbox" checked={entry.hasTax} onChange={(e) => entry.setHasTax(e.target.checked)} className="h-4 w-4 accent-emerald-600" />
                {localText(TERMINAL_TEXTS.tax, locale)}
              </label>
            </div>
            <div className="flex items-center justify-between rounded-xl bg-slate-900 px-3 py-2 text-white dark:bg-slate-800">
              <div>
                <p className="text-sm font-semibold">{t('orders.totalAmount')}</p>
                <p className="text-[11px] text-slate-300">{t('orders.itemsCount', { count: lines })}</p>
              </div>
              <p className="text-2xl font-black" data-testid="terminal-total">{money(total)}</p>
            </div>
            <div className="grid grid-cols-4 gap-1.5">
              {PAYMENTS.map(([type, Icon]) => {
                const chosen = entry.paymentType === type;
                return (
                  <button
                    key={type}
                    type="button"
                    data-testid={`terminal-pay-${type}`}
                    aria-pressed={chosen}
                    onClick={() => entry.onPaymentTypeChange(type)}
                    className={`flex flex-col items-center gap-0.5 rounded-lg border px-1 py-1.5 text-[11px] font-semibold ${chosen ? (type === 'credit' ? 'border-amber-500 bg-amber-500 text-white' : 'border-emerald-600 bg-emerald-600 text-white') : 'border-slate-200 text-slate-600 hover:bg-slate-50 dark:border-slate-700 dark:text-slate-300 dark:hover:bg-slate-800'}`}
                  >
                    <Icon className="h-4 w-4" aria-hidden />
                    {localText(TERMINAL_TEXTS[type], locale)}
                  </button>
                );
              })}
            </div>
            {entry.financialAccounts.length > 0 && entry.paymentType !== 'credit' && (
              <label className="flex items-center gap-2 text-xs">
                <span className="whitespace-nowrap text-slate-500">{t('orders.settlementAccount')}</span>
                <select className={`${field} h-8 min-w-0 flex-1 px-2`} disabled={entry.isAccountLocked} value={entry.selectedAccountId ?? ''} onChange={(e) => entry.chooseAccountForSale(Number(e.target.value))}>
                  {entry.financialAccounts.map((a) => (
                    <option key={String(a.id)} value={normalizeId(a.id)}>
                      {String(a.name ?? '')} ({t(a.type === 'cashbox' ? 'orders.cashbox' : 'orders.bankOrPos')})
                    </option>
                  ))}
                </select>
              </label>
            )}
            {entry.paymentType === 'cash' && (
              <div className="space-y-1.5 rounded-xl bg-emerald-50/60 p-2 dark:bg-emerald-950/30">
                <label className="flex items-center gap-2 text-xs">
                  <span className="whitespace-nowrap">{t('orders.cashReceivedLabel')}</span>
                  <NumberInput bare notNegative value={entry.cashReceived || ''} placeholder={formatNumber(total, isPersian)} onValueChange={(v) => entry.setCashReceived(v ?? 0)} className={`${field} h-8 min-w-0 flex-1 select-text px-2 text-end`} data-testid="terminal-cash" />
                </label>
                <div className="grid grid-cols-5 gap-1">
                  {cashPresets(total).map((preset, i) => (
                    <button key={i} type="button" data-testid="terminal-preset" onClick={() => entry.setCashReceived(preset.amount)} className="rounded-md border border-emerald-200 bg-white px-1 py-1 text-[11px] font-semibold text-emerald-800 hover:bg-emerald-100 dark:border-emerald-900 dark:bg-slate-900 dark:text-emerald-300 dark:hover:bg-emerald-900">
                      {i === 0 ? t('orders.exactAmount') : localText(PRESET_LABELS[i - 1]!, locale)}
                    </button>
                  ))}
                </div>
                <p className="flex justify-between text-xs">
                  <span>{t('orders.cashChangeDue')}</span>
                  <b className={entry.totals.change > 0 ? 'text-emerald-700 dark:text-emerald-400' : 'text-slate-400'} data-testid="terminal-change">
                    {money(entry.totals.change)}
                  </b>
                </p>
              </div>
            )}
            <button
              id="pos-submit-order-btn"
              type="button"
              disabled={lines === 0 || entry.isSaving}
              onClick={() => void entry.onSubmitOrder({ preventDefault: () => undefined })}
              className="flex w-full items-center justify-center gap-2 rounded-xl bg-emerald-600 py-3 text-base font-bold text-white hover:bg-emerald-700 disabled:opacity-50"
            >
              {entry.isSaving ? (
                <>
                  <span className="h-4 w-4 animate-spin rounded-full border-2 border-white border-t-transparent" />
                  {t('orders.statusProcessing')}...
                </>
              ) : (
                <>
                  <Printer className="h-5 w-5" aria-hidden />
                  {t('orders.checkoutAction')}
                  <kbd className="rounded bg-white/20 px-1.5 font-mono text-xs">F9</kbd>
                </>
              )}
            </button>
          </footer>
        </section>
      </main>
    </div>,
    document.body,
  );
}
