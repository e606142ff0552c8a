// The dialogs of the orders screen: one order's details with its status select and print choice, and the
// settlement of an unpaid order into a treasury account. Every write is one store operation, run by the
// screen; these dialogs only show its busy state and its refusal.
import { Building2, Calendar, CreditCard, Printer, User, Wallet } from 'lucide-react';
import { Button, Modal, Select } from '../../ui';
import { formatCurrency, formatDate, toPersianDigits, useTranslation } from '../../i18n';
import { renderInvoiceHtml, type InvoiceLayout } from '../../printing/invoiceLayout';
import { normalizeId, type StoredRecord } from '../../store/records';
import { ListAlert } from '../../inventory/screens/recordListParts';
import { OrderStatusBadge, PaymentChip } from './OrderBadges';
import { STATUS_CHOICES, STATUS_LOOKS, accountKindText, canSettle, type ItemRow } from './orderDisplay';
import { salesText } from './salesScreenTexts';

type R = StoredRecord;

export interface OrderDetailsProps {
  order: R | null;
  items: readonly ItemRow[];
  loading: boolean;
  currency: string;
  organization: R;
  printFormat: InvoiceLayout;
  onPrintFormat: (format: InvoiceLayout) => void;
  mayEdit: boolean;
  statusBusy: boolean;
  printBusy: boolean;
  message: string;
  onStatus: (status: string) => void;
  onSettle: () => void;
  onPrint: () => void;
  onClose: () => void;
}

export function OrderDetailsModal(props: OrderDetailsProps) {
  const { t, isPersian, locale } = useTranslation();
  const { order, items, currency } = props;
  const money = (value: unknown) => formatCurrency(value, currency, isPersian);
  const digits = (value: unknown) => (isPersian ? toPersianDigits(String(value), true) : String(value));
  if (!order) return null;
  const number = String(order.order_number ?? '');
  const discount = Number(order.discount) || 0;
  const tax = Number(order.tax) || 0;
  const status = String(order.status ?? '');
  const fact = (icon: React.ReactNode, label: string, value: React.ReactNode, testId?: string) => (
    <div className="flex items-start gap-2 rounded-lg bg-neutral-50 p-3 dark:bg-neutral-900">
      <span className="mt-0.5 text-neutral-400">{icon}</span>
      <div className="min-w-0">
        <div className="text-xs text-neutral-500">{label}</div>
        <div className="break-words font-medium" data-testid={testId}>
          {value}
        </div>
      </div>
    </div>
  );
  return (
    <Modal isOpen onClose={props.onClose} maxWidth="4xl" title={t('orders.orderDetailsTitle', { number })}>
      <div className="space-y-5" data-testid="order-details">
        <div className="grid gap-3 sm:grid-cols-2">
          {fact(<User className="h-4 w-4" />, t('orders.buyerCustomer'), String(order.customer_name ?? ''), 'details-customer')}
          {fact(<Building2 className="h-4 w-4" />, t('orders.fulfillmentWarehouse'), String(order.warehouse_name || t('orders.defaultWarehouse')))}
          {fact(<Calendar className="h-4 w-4" />, `${t('orders.orderDate')}:`, formatDate(order.date_created, isPersian))}
          {fact(
            <CreditCard className="h-4 w-4" />,
            `${t('orders.paymentStatus')}:`,
            <span className="inline-flex items-center gap-2">
              <PaymentChip status={order.payment_status} />
              {props.mayEdit && canSettle(order) && (
                <Button size="sm" variant="outline" onClick={props.onSettle} data-testid="details-settle">
                  {salesText('settle', locale)}
                </Button>
              )}
            </span>,
          )}
        </div>
        <div className="flex flex-wrap items-center justify-between gap-3 rounded-lg border border-neutral-200 p-3 dark:border-neutral-800">
          <span className="inline-flex items-center gap-2 text-sm">
            {salesText('currentStatus', locale)} <OrderStatusBadge status={status} />
          </span>
          {props.mayEdit && (
            <label className="inline-flex items-center gap-2 whitespace-nowrap text-sm">
              {salesText('changeStatus', locale)}
              <Select
                value={status}
                disabled={props.statusBusy}
                onChange={(e) => props.onStatus(e.target.value)}
                data-testid="status-select"
                options={[
                  ...((STATUS_CHOICES as readonly string[]).includes(status) ? [] : [{ value: status, label: STATUS_LOOKS[status] ? t(STATUS_LOOKS[status][0]) : status }]),
                  ...STATUS_CHOICES.map((value) => ({ value, label: salesText(`status_${value}`, locale) })),
                ]}
              />
            </label>
          )}
        </div>
        <ListAlert message={props.message} />
        <div>
          <h3 className="mb-2 font-semibold">{t('orders.orderItemsList', { count: digits(items.length) })}</h3>
          {props.loading ? (
            <p className="text-sm text-neutral-500">{t('orders.loadingOrderItems')}</p>
          ) : items.length === 0 ? (
            <p className="text-sm text-neutral-500">{t('orders.noOrderItemsFound')}</p>
          ) : (
            <div className="overflow-x-auto rounded-lg border border-neutral-200 dark:border-neutral-800">
              <table className="w-full text-sm" data-testid="order-items">
                <thead className="bg-neutral-50 text-xs text-neutral-500 dark:bg-neutral-900">
                  <tr>
                    {['rowNumber', 'itemTitleAndSpecs', 'quantity', 'unitPrice', 'discount', 'itemTotal'].map((key) => (
                      <th key={key} className="p-2 text-start font-medium">
                        {t(`orders.${key}`)}
                      </th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {items.map((item, index) => (
                    <tr key={String(item.id ?? index)} className="border-t border-neutral-100 dark:border-neutral-800">
                      <td className="p-2">{digits(index + 1)}</td>
                      <td className="p-2">
                        <div className="font-medium">{item.productTitle}</div>
                        <div className="text-xs text-neutral-500">
                          <bdi dir="ltr">SKU: {item.sku}</bdi>
                          {item.sizeName ? ` | ${t('orders.size')}: ${item.sizeName}` : ''}
                          {item.colorName ? ` | ${t('orders.color')}: ${item.colorName}` : ''}
                        </div>
                      </td>
                      <td className="p-2">{digits(item.quantity)}</td>
                      <td className="p-2">{money(item.unitPrice)}</td>
                      <td className="p-2">{item.discount > 0 ? `- ${money(item.discount * item.quantity)}` : digits(0)}</td>
                      <td className="p-2 font-medium">{money(item.total)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </div>
        <dl className="ms-auto max-w-sm space-y-1 rounded-lg bg-neutral-50 p-3 text-sm dark:bg-neutral-900">
          <div className="flex justify-between gap-4">
            <dt>{t('orders.subtotal')}</dt>
            <dd>{money(order.subtotal ?? 0)}</dd>
          </div>
          {discount > 0 && (
            <div className="flex justify-between gap-4 text-red-600 dark:text-red-400">
              <dt>{t('orders.totalDiscount')}</dt>
              <dd>- {money(discount)}</dd>
            </div>
          )}
          {tax > 0 && (
            <div className="flex justify-between gap-4">
              <dt>{t('orders.vatIncluded')}</dt>
              <dd>+ {money(tax)}</dd>
            </div>
          )}
          <div className="flex justify-between gap-4 border-t border-neutral-200 pt-1 font-bold dark:border-neutral-700">
            <dt>{t('orders.payableAmount')}</dt>
            <dd data-testid="details-total">{money(order.total)}</dd>
          </div>
        </dl>
        <fieldset>
          <legend className="mb-2 text-sm font-medium">{t('orders.selectPrintFormat')}</legend>
          <div className="grid gap-2 sm:grid-cols-2">
            {(
              [
                ['standard', 'officialInvoiceFormat', 'officialInvoiceDesc'],
                ['thermal', 'thermalReceiptFormat', 'thermalReceiptDesc'],
              ] as const
            ).map(([format, title, description]) => (
              <button
                key={format}
                type="button"
                aria-pressed={props.printFormat === format}
                onClick={() => props.onPrintFormat(format)}
                data-testid={`print-format-${format}`}
                className={`rounded-lg border p-3 text-start text-sm ${
                  props.printFormat === format
                    ? 'border-neutral-900 bg-neutral-900 text-white dark:border-neutral-100 dark:bg-neutral-100 dark:text-neutral-900'
                    : 'border-neutral-200 dark:border-neutral-800'
                }`}
              >
                <div className="font-semibold">{t(`orders.${title}`)}</div>
                <div className="text-xs opacity-80">{t(`orders.${description}`)}</div>
              </button>
            ))}
          </div>
        </fieldset>
        <div className="flex flex-wrap justify-end gap-2">
          <Button variant="outline" onClick={props.onClose}>
            {t('orders.close')}
          </Button>
          <Button icon={<Printer className="h-4 w-4" />} onClick={props.onPrint} disabled={props.printBusy} isLoading={props.printBusy} data-testid="details-print">
            {t('orders.printOrderInvoice')}
          </Button>
        </div>
        {/* Shown only when the page itself is printed from the browser while the dialog is open. */}
        <div
          id="printable-order-invoice"
          className="hidden print:block"
          dangerouslySetInnerHTML={{ __html: renderInvoiceHtml(order, items, props.organization, isPersian, props.printFormat) }}
        />
      </div>
    </Modal>
  );
}

export interface SettleProps {
  order: R | null;
  accounts: readonly R[];
  accountId: number | undefined;
  onAccount: (id: number | undefined) => void;
  currency: string;
  busy: boolean;
  message: string;
  onConfirm: () => void;
  onClose: () => void;
}

export function SettleOrderModal({ order, accounts, accountId, onAccount, currency, busy, message, onConfirm, onClose }: SettleProps) {
  const { t, isPersian, locale } = useTranslation();
  if (!order) return null;
  const money = (value: unknown) => formatCurrency(value, currency, isPersian);
  return (
    <Modal
      isOpen
      onClose={() => (busy ? undefined : onClose())}
      closeOnBackdrop={!busy}
      maxWidth="md"
      title={
        <>
          {salesText('settleTitle', locale)}
          <bdi>{String(order.order_number ?? '')}</bdi>
        </>
      }
    >
      <div className="space-y-4" data-testid="settle-dialog">
        <div className="space-y-2 rounded-lg bg-neutral-50 p-3 text-sm dark:bg-neutral-900">
          <div className="flex justify-between gap-3">
            <span className="text-neutral-500">{salesText('party', locale)}</span>
            <span className="font-medium">{String(order.customer_name || t('orders.generalCustomer'))}</span>
          </div>
          <div className="flex justify-between gap-3">
            <span className="text-neutral-500">{salesText('amountDue', locale)}</span>
            <span className="font-bold" data-testid="settle-amount">
              {money(order.total)}
            </span>
          </div>
        </div>
        {accounts.length > 0 && (
          <div className="space-y-1">
            <Select
              label={salesText('depositTo', locale)}
              value={accountId === undefined ? '' : String(accountId)}
              onChange={(e) => onAccount(normalizeId(e.target.value))}
              data-testid="settle-account"
              options={accounts.map((a) => ({
                value: String(normalizeId(a.id)),
                label: `${String(a.name ?? '')} (${accountKindText(a.type, isPersian)}) - ${money(a.current_balance ?? 0)}`,
              }))}
            />
            <p className="text-xs text-neutral-500">{salesText('depositHint', locale)}</p>
          </div>
        )}
        <ListAlert message={message} />
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose} disabled={busy}>
            {t('common.cancel')}
          </Button>
          <Button icon={<Wallet className="h-4 w-4" />} onClick={onConfirm} disabled={busy} isLoading={busy} data-testid="settle-confirm">
            {salesText('confirmSettle', locale)}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
