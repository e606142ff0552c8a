// The sales records and their value sets: customers, orders and order lines.
import type { StoredRecord } from '../store/records';

export const ORDER_STATUSES = ['draft', 'confirmed', 'processing', 'completed', 'cancelled'] as const;
export const PAYMENT_STATUSES = ['pending', 'paid', 'partially_paid', 'settled', 'refunded'] as const;
export const ORDER_PAYMENT_METHODS = ['pos', 'cash', 'card_to_card', 'credit', 'card_reader', 'bank'] as const;
/** Methods a sale at the counter is made with. */
export const SALE_PAYMENT_METHODS = ['pos', 'cash', 'card_to_card', 'credit'] as const;
export const CUSTOMER_STATUSES = ['active', 'inactive'] as const;

export type OrderStatus = (typeof ORDER_STATUSES)[number];
export type PaymentStatus = (typeof PAYMENT_STATUSES)[number];
export type OrderPaymentMethod = (typeof ORDER_PAYMENT_METHODS)[number];
export type SalePaymentMethod = (typeof SALE_PAYMENT_METHODS)[number];

export const COLLECTION = { customers: 'customers', orders: 'orders', lines: 'order_items' } as const;

/** Stock movements, deposits and ledger entries of an order are booked under this reference type. */
export const ORDER_REFERENCE = 'order';

export const NEW_CUSTOMER_NAME = 'مشتری جدید';
export const WALK_IN_CUSTOMER_NAME = 'مشتری حضوری';
export const ORDER_NUMBER_PREFIX = 'ORD-';

/** Fields the readers add; never stored. */
export const ORDER_DISPLAY_FIELDS = ['customer_name', 'warehouse_name', 'items_count', 'items'] as const;
export const LINE_DISPLAY_FIELDS = ['variant_sku', 'price'] as const;

export const nowIso = () => new Date().toISOString();

/** Defaults of a new customer; the caller's fields win. */
/** A customer's fields kept in Latin digits whatever was typed; the e-mail address is kept as typed. */
export const CUSTOMER_CODES = ['phone', 'mobile'] as const;

export function customerDefaults(organizationId: number): StoredRecord {
  return { organization_id: organizationId, name: NEW_CUSTOMER_NAME, status: 'active', balance: 0, credit_limit: 0, date_created: nowIso() };
}

/** Defaults of a new order; the caller's fields win. */
export function orderDefaults(organizationId: number): StoredRecord {
  return {
    organization_id: organizationId,
    warehouse_id: 1,
    status: 'draft',
    payment_status: 'pending',
    currency: 'TOMAN',
    subtotal: 0,
    discount: 0,
    tax: 0,
    total: 0,
    date_created: nowIso(),
  };
}
