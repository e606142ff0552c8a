// The closing half of the sale form: customer, warehouse, payment, settlement account, cash and change,
// the totals and the two closing actions. It keeps no state: every choice goes to the view.
import { CheckCircle2, Eye } from 'lucide-react';
import { Button } from '../ui';
import { NumberInput } from '../ui/NumberInput';
import { formatCurrency, useTranslation } from '../i18n';
import { localText } from '../i18n/localTexts';
import type { SalePaymentMethod } from '../sales/sales-records';
import { normalizeId, type StoredRecord } from '../store/records';
import { PosCustomerPicker } from './PosCustomerPicker';
import { POS_TEXTS } from './posTexts';
import type { SaleEntry } from './useSaleEntry';
import { drawnOnChangeOf, SEARCH_AND_STOCK } from './drawnOnChange';

type R = StoredRecord;

const PAYMENTS: ReadonlyArray<[SalePaymentMethod, string]> = [
  ['pos', 'orders.posTerminal'],
  ['cash', 'orders.cash'],
  ['card_to_card', 'orders.cardToCard'],
  ['credit', 'orders.storeCredit'],
];

const selectClass =
  'h-10 w-full rounded-lg border border-slate-300 bg-white px-2 text-sm disabled:bg-slate-100 disabled:text-slate-500 dark:border-slate-600 dark:bg-slate-800 dark:text-slate-100 dark:disabled:bg-slate-900';
const warehouseOf = (a: R) => normalizeId(a.warehouse_id && typeof a.warehouse_id === 'object' ? (a.warehouse_id as R).id : a.warehouse_id);

function CheckoutPanel({ entry }: { entry: SaleEntry }) {
  const { t, locale, isPersian } = useTranslation();
  const money = (n: unknown) => formatCurrency(n, 'TOMAN', isPersian);
  const { totals, financialAccounts: accounts, selectedWarehouseId } = entry;
  const bound = accounts.filter((a) => warehouseOf(a) === selectedWarehouseId);
  const others = accounts.filter((a) => warehouseOf(a) !== selectedWarehouseId);
  const selected = accounts.find((a) => normalizeId(a.id) === entry.selectedAccountId);
  const warehouseName = entry.warehouses.find((w) => normalizeId(w.id) === selectedWarehouseId)?.name;
  const accountText = (a: R, withWarehouse: boolean) =>
    [
      a.type === 'cashbox' ? '💵' : '💳',
      String(a.name ?? ''),
      a.bank_name ? `(${String(a.bank_name)})` : '',
      withWarehouse ? localText(POS_TEXTS.warehouseDefault, locale) : '',
      !withWarehouse && a.is_default ? localText(POS_TEXTS.generalDefault, locale) : '',
    ]
      .filter(Boolean)
      .join(' ');

  return (
    <section className="space-y-3 rounded-2xl border border-slate-200 bg-white p-3 dark:border-slate-700 dark:bg-slate-900">
      <div>
        <div className="mb-1 flex items-center justify-between">
          <label htmlFor="pos-customer" className="text-sm font-medium text-slate-700 dark:text-slate-300">
            {t('orders.invoiceCustomer')}
          </label>
          <button type="button" className="text-xs text-indigo-600 dark:text-indigo-400" onClick={() => entry.setSelectedCustomerId(0)}>
            {t('orders.selectGeneralCustomer')}
          </button>
        </div>
        <PosCustomerPicker entry={entry} id="pos-customer" />
      </div>
      <div>
        <div className="mb-1 flex items-center justify-between">
          <label htmlFor="pos-warehouse" className="text-sm font-medium text-slate-700 dark:text-slate-300">
            {t('orders.deliveryWarehouse')}
          </label>
          {entry.isWarehouseLocked && <span className="rounded bg-amber-100 px-1.5 text-[11px] text-amber-800">{localText(POS_TEXTS.lockedBranch, locale)}</span>}
        </div>
        <select id="pos-warehouse" className={selectClass} disabled={entry.isWarehouseLocked} value={selectedWarehouseId} onChange={(e) => entry.onWarehouseChange(Number(e.target.value))}>
          {entry.warehouses.map((w) => (
            <option key={String(w.id)} value={normalizeId(w.id)}>
              {String(w.name ?? '')} ({String(w.code || w.id)})
            </option>
          ))}
        </select>
      </div>
      <div>
        <span className="mb-1 block text-sm font-medium text-slate-700 dark:text-slate-300">{t('orders.paymentMethodPos')}</span>
        <div className="grid grid-cols-2 gap-1.5 sm:grid-cols-4">
          {PAYMENTS.map(([type, key]) => (
            <button
              key={type}
              type="button"
              data-testid={`pos-pay-${type}`}
              aria-pressed={entry.paymentType === type}
              onClick={() => entry.onPaymentTypeChange(type)}
              className={`rounded-lg border px-1 py-2 text-xs font-semibold ${entry.paymentType === type ? 'border-indigo-600 bg-indigo-600 text-white' : 'border-slate-200 text-slate-600 hover:bg-slate-50 dark:border-slate-700 dark:text-slate-300 dark:hover:bg-slate-800'}`}
            >
              {t(key)}
            </button>
          ))}
        </div>
      </div>
      {entry.paymentType !== 'credit' && (
        <div>
          <div className="mb-1 flex flex-wrap items-center justify-between gap-1">
            <label htmlFor="pos-account" className="text-sm font-medium text-slate-700 dark:text-slate-300">
              {t('orders.settlementAccount')}
            </label>
            {entry.isAccountLocked && <span className="rounded bg-amber-100 px-1.5 text-[11px] text-amber-800">{localText(POS_TEXTS.lockedCashbox, locale)}</span>}
            {selected && entry.permissions.canViewFinancials && selected.current_balance !== undefined && (
              <span className="text-[11px] text-slate-500">
                {localText(POS_TEXTS.balance, locale)} {money(selected.current_balance)}
              </span>
            )}
          </div>
          {accounts.length === 0 ? (
            <div className="flex items-center justify-between gap-2 rounded-lg bg-amber-50 p-2 text-xs text-amber-800 dark:bg-amber-900/30 dark:text-amber-200">
              <span>{localText(POS_TEXTS.noAccounts, locale)}</span>
              <button type="button" className="font-semibold underline" onClick={() => void entry.onRefreshAccounts()}>
                {localText(POS_TEXTS.refresh, locale)}
              </button>
            </div>
          ) : (
            <select id="pos-account" className={selectClass} disabled={entry.isAccountLocked} value={entry.selectedAccountId ?? ''} onChange={(e) => entry.setSelectedAccountId(Number(e.target.value))}>
              {bound.length > 0 && (
                <optgroup label={localText(POS_TEXTS.boundGroup, locale, { name: String(warehouseName ?? localText(POS_TEXTS.thisWarehouse, locale)) })}>
                  {bound.map((a) => (
                    <option key={String(a.id)} value={normalizeId(a.id)}>
                      {accountText(a, true)}
                    </option>
                  ))}
                </optgroup>
              )}
              {others.length > 0 && (
                <optgroup label={localText(bound.length > 0 ? POS_TEXTS.otherAccounts : POS_TEXTS.allAccounts, locale)}>
                  {others.map((a) => (
                    <option key={String(a.id)} value={normalizeId(a.id)}>
                      {accountText(a, false)}
                    </option>
                  ))}
                </optgroup>
              )}
            </select>
          )}
        </div>
      )}
      {entry.paymentType === 'cash' && (
        <div className="grid grid-cols-2 items-end gap-2">
          <NumberInput label={t('orders.cashReceived')} notNegative value={entry.cashReceived || ''} placeholder={t('orders.cashReceivedPlaceholder')} onValueChange={(v) => entry.setCashReceived(v ?? 0)} data-testid="pos-cash" />
          <div className="pb-2 text-sm">
            <span className="text-slate-500">{t('orders.cashChange')}: </span>
            <span className="font-bold text-emerald-700 dark:text-emerald-400" data-testid="pos-change">
              {money(totals.change)}
            </span>
          </div>
        </div>
      )}
      <dl className="space-y-1 rounded-xl bg-slate-50 p-3 text-sm dark:bg-slate-800/60" data-testid="pos-totals">
        <div className="flex justify-between">
          <dt className="text-slate-600 dark:text-slate-300">{t('orders.subtotal')}</dt>
          <dd data-testid="pos-subtotal">{money(totals.subtotal)}</dd>
        </div>
        {totals.discount > 0 && (
          <div className="flex justify-between text-red-600">
            <dt>{t('orders.totalDiscount')}</dt>
            <dd>- {money(totals.discount)}</dd>
          </div>
        )}
        {entry.hasTax && (
          <div className="flex justify-between">
            <dt className="text-slate-600 dark:text-slate-300">{t('orders.vatIncluded')}</dt>
            <dd data-testid="pos-tax-amount">+ {money(totals.tax)}</dd>
          </div>
        )}
        <div className="flex justify-between border-t border-slate-200 pt-1 text-base font-bold dark:border-slate-700">
          <dt>{t('orders.payableAmount')}</dt>
          <dd className="text-indigo-700 dark:text-indigo-300" data-testid="pos-grand-total">
            {money(totals.total)}
          </dd>
        </div>
      </dl>
      <Button type="submit" variant="primary" size="lg" className="w-full" disabled={entry.cart.length === 0 || entry.isSaving} isLoading={entry.isSaving} data-testid="pos-submit" title={localText(POS_TEXTS.submitHint, locale)}>
        {!entry.isSaving && <CheckCircle2 className="h-5 w-5" aria-hidden />}
        {t('orders.submitOrderAndFinalize')}
      </Button>
      <Button type="button" variant="outline" className="w-full" disabled={entry.cart.length === 0} onClick={entry.onPreviewPrint}>
        <Eye className="h-4 w-4" aria-hidden />
        {t('orders.previewAndPrint')}
      </Button>
    </section>
  );
}

export const PosCheckoutPanel = drawnOnChangeOf(CheckoutPanel, [...SEARCH_AND_STOCK, 'scannerToast']);
