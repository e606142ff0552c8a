// How the orders and customers screens show an order: its names with their fallbacks, its amount by the
// one amount rule, the badges of its status and payment, and its lines as the invoice printer reads them.
import type { BadgeVariant } from '../../ui';
import type { InvoiceLine } from '../../printing/invoiceLayout';
import { normalizeId, type StoredRecord } from '../../store/records';
import { countsAsSale, orderAmount } from '../order-rules';
import { lineAmounts } from '../sale-arithmetic';

type R = StoredRecord;

/** The statuses the detail dialog offers, with the words that say what each does to the stock. */
export const STATUS_CHOICES = ['draft', 'confirmed', 'completed', 'cancelled'] as const;

/** The statuses the list filters by ("processing" shows in rows but is not a filter of its own). */
export const STATUS_FILTERS = ['all', 'completed', 'confirmed', 'draft', 'cancelled'] as const;

export const STATUS_LOOKS: Readonly<Record<string, [label: string, badge: BadgeVariant]>> = {
  completed: ['orders.statusCompleted', 'success'],
  confirmed: ['orders.statusPending', 'info'],
  processing: ['orders.statusProcessing', 'warning'],
  draft: ['orders.statusDraft', 'neutral'],
  cancelled: ['orders.statusCancelled', 'danger'],
};

export const PAYMENT_LOOKS: Readonly<Record<string, [label: string, colour: string]>> = {
  paid: ['orders.payPaid', 'bg-green-100 text-green-800 dark:bg-green-950 dark:text-green-300'],
  pending: ['orders.payUnpaid', 'bg-amber-100 text-amber-800 dark:bg-amber-950 dark:text-amber-300'],
  partially_paid: ['orders.payPartial', 'bg-indigo-100 text-indigo-800 dark:bg-indigo-950 dark:text-indigo-300'],
};
export const OTHER_PAYMENT_COLOUR = 'bg-neutral-100 text-neutral-700 dark:bg-neutral-800 dark:text-neutral-300';

/** The record a reference names, ids compared as numbers (an expanded record by its id). */
export function byId(records: readonly R[], reference: unknown): R | undefined {
  const wanted = normalizeId(reference);
  return wanted === undefined ? undefined : records.find((r) => normalizeId(r.id) === wanted);
}

const text = (value: unknown) => (typeof value === 'string' ? value.trim() : value === undefined || value === null ? '' : String(value));

/** A row of the list: the stored order with the names and amount the screen shows. */
export function orderRow(order: R, lookups: { customers?: readonly R[]; warehouses?: readonly R[] }, fallbacks: { customer: string; warehouse: string }): R {
  const customer = text(byId(lookups.customers ?? [], order.customer_id)?.name) || text(order.customer_name) || fallbacks.customer;
  const warehouse = text(byId(lookups.warehouses ?? [], order.warehouse_id)?.name) || text(order.warehouse_name) || fallbacks.warehouse;
  return { ...order, customer_name: customer, warehouse_name: warehouse, total: orderAmount(order) };
}

/** An unpaid sale can be settled; a draft or cancelled order has nothing to settle. */
export const canSettle = (order: R) => order.payment_status === 'pending' && countsAsSale(order);

export interface ItemRow extends InvoiceLine {
  id: unknown;
}

/** A stored line as the detail table and the invoice show it. */
export function itemRow(line: R, lookups: { variants: readonly R[]; products: readonly R[] }, orderedItem: string): ItemRow {
  const variant = byId(lookups.variants, line.variant_id);
  const product = variant ? byId(lookups.products, variant.product_id) : undefined;
  const quantity = Number(line.quantity) || 0;
  const unitPrice = Number(line.unit_price) || 0;
  const discount = Number(line.discount) || 0;
  const stored = Number(line.total);
  return {
    id: line.id,
    productTitle: text(product?.title) || text(line.product_title) || orderedItem,
    sku: text(line.variant_sku) || text(variant?.sku) || '-',
    ...(variant?.color_name ? { colorName: String(variant.color_name) } : {}),
    ...(variant?.size_name ? { sizeName: String(variant.size_name) } : {}),
    quantity,
    unitPrice,
    discount,
    total: Number.isFinite(stored) && stored !== 0 ? stored : lineAmounts({ quantity, unit_price: unitPrice, discount }).total,
  };
}

/** The word for an account's kind in the settlement select. */
export function accountKindText(type: unknown, isPersian: boolean): string {
  if (type === 'bank') return isPersian ? 'بانک' : 'Bank';
  if (type === 'cashbox') return isPersian ? 'صندوق' : 'Cashbox';
  return isPersian ? 'کارتخوان' : 'Card reader';
}
