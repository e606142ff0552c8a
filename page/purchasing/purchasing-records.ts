// Purchasing records: the value sets, the defaults every engine writes, and what a received order
// calls for (stock per variant line, raw-material stock per material line, one supplier invoice).
import { normalizeId, type StoredRecord } from '../store/records';
import type { StockCall } from '../inventory/stock-booking';

type R = StoredRecord;

export const COLLECTION = {
  suppliers: 'suppliers',
  orders: 'purchase_orders',
  lines: 'purchase_order_items',
} as const;

/** Reference type of the stock movements and the ledger entry a receipt books. */
export const PURCHASE_REFERENCE = 'purchase_order';
export const PURCHASE_NUMBER_PREFIX = 'PO-';

export const PURCHASE_TYPES = ['product', 'raw_material'] as const;
export type PurchaseType = (typeof PURCHASE_TYPES)[number];
export const PO_STATUSES = ['draft', 'ordered', 'partially_received', 'received', 'cancelled'] as const;
export const SUPPLIER_STATUSES = ['active', 'inactive'] as const;

export const NEW_SUPPLIER_NAME = 'تامین‌کننده جدید';

export const nowIso = () => new Date().toISOString();

/** Fields each collection stores; names added by a read (supplier_name, variant_sku) are dropped. */
export const FIELDS = {
  suppliers: ['name', 'contact_name', 'phone', 'email', 'address', 'notes', 'status', 'balance'],
  purchase_orders: [
    'supplier_id', 'warehouse_id', 'purchase_number', 'purchase_type', 'status', 'currency', 'subtotal', 'discount', 'tax',
    'total', 'notes', 'expected_date',
  ],
  purchase_order_items: [
    'variant_id', 'raw_material_id', 'quantity_ordered', 'quantity_received', 'unit_cost', 'total', 'raw_material_booked', 'created_at',
  ],
} as const;

export type PurchasingCollection = keyof typeof FIELDS;

const BASE = ['id', 'organization_id', 'date_created', 'date_updated'];

export function storedFields(collection: PurchasingCollection, record: R): R {
  const keep = new Set<string>([...BASE, ...FIELDS[collection]]);
  return Object.fromEntries(Object.entries(record).filter(([k, v]) => keep.has(k) && v !== undefined));
}

const num = (value: unknown, fallback = 0) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : fallback;
};

export const purchaseTypeOf = (order: R): PurchaseType => (order.purchase_type === 'raw_material' ? 'raw_material' : 'product');

export function supplierDefaults(given: R): R {
  return { name: NEW_SUPPLIER_NAME, status: 'active', balance: 0, ...given };
}

/** A line as stored: one of variant and raw material, quantities and its amount. */
export function lineDefaults(line: R): R {
  const quantity = num(line.quantity_ordered, 1) || 1;
  const cost = num(line.unit_cost);
  return {
    ...line,
    variant_id: normalizeId(line.variant_id) ?? null,
    raw_material_id: normalizeId(line.raw_material_id) ?? null,
    quantity_ordered: quantity,
    quantity_received: num(line.quantity_received),
    unit_cost: cost,
    total: line.total !== undefined && line.total !== null ? num(line.total) : quantity * cost,
  };
}

/** The order's amounts: from the lines when given, else the given or stored ones. */
export function orderAmounts(order: R, lines: readonly R[] | null, stored: R | null): R {
  const given = (f: string) => order[f] !== undefined && order[f] !== null;
  if (!lines?.length && !['subtotal', 'discount', 'tax', 'total'].some(given) && stored) {
    return { subtotal: stored.subtotal, discount: stored.discount, tax: stored.tax, total: stored.total };
  }
  const subtotal = lines?.length ? lines.reduce((sum, l) => sum + num(l.quantity_ordered) * num(l.unit_cost), 0) : num(order.subtotal);
  const discount = num(order.discount);
  const tax = num(order.tax);
  return { subtotal, discount, tax, total: given('total') ? num(order.total) : subtotal - discount + tax };
}

/** The quantity a received line brings in: what was received, else what was ordered. */
export const receivedQuantity = (line: R): number => {
  const received = num(line.quantity_received);
  return received > 0 ? received : Math.max(0, num(line.quantity_ordered));
};

export const isReceived = (order: R | null | undefined): boolean => order?.status === 'received';

/** The stock a receipt calls for: each variant line's quantity into the order's warehouse. */
export function receiptStockCalls(order: R, lines: readonly R[]): StockCall[] {
  if (!isReceived(order)) return [];
  const warehouse = normalizeId(order.warehouse_id) ?? 1;
  return lines
    .filter((l) => normalizeId(l.variant_id) !== undefined && receivedQuantity(l) > 0)
    .map((l) => ({ variant_id: normalizeId(l.variant_id), warehouse_id: warehouse, quantity: receivedQuantity(l) }));
}

/**
 * What a material line has already added to the material's stock. A received line stored before this
 * was kept counts its full quantity as booked.
 */
export function rawMaterialBooked(line: R, orderWasReceived: boolean): number {
  if (line.raw_material_booked !== undefined && line.raw_material_booked !== null) return num(line.raw_material_booked);
  return orderWasReceived ? receivedQuantity(line) : 0;
}

/** The supplier's invoice for a received order; none without a supplier or an amount above zero. */
export function receiptLedgerEntry(order: R, supplier: R | null): R | null {
  const supplierId = normalizeId(order.supplier_id);
  const amount = num(order.total);
  if (supplierId === undefined || !(amount > 0)) return null;
  const number = String(order.purchase_number ?? order.id);
  return {
    organization_id: normalizeId(order.organization_id),
    supplier_id: supplierId,
    party_type: 'supplier',
    party_name: String(supplier?.name ?? `تامین‌کننده #${supplierId}`),
    type: 'creditor',
    transaction_type: 'purchase_invoice',
    amount,
    credit_amount: amount,
    status: isReceived(order) ? 'pending' : 'cancelled',
    reference_number: number,
    purchase_order_id: normalizeId(order.id),
    description:
      purchaseTypeOf(order) === 'raw_material' ? `فاکتور خرید متریال و مواد اولیه #${number}` : `فاکتور خرید کالا و انبارداری #${number}`,
  };
}

const shownText = (value: unknown) => (value === undefined || value === null ? '' : String(value));

/**
 * "Product - colour / size (SKU)" of a line's variant, from its names as read (a product title and the
 * colour and size names; "-" or none for a missing one).
 */
export function variantLabel(names: { title?: unknown; color?: unknown; size?: unknown; sku?: unknown; id?: unknown }): string {
  const title = shownText(names.title) || `#${shownText(names.id)}`;
  const parts = [shownText(names.color), shownText(names.size)].filter((p) => p && p !== '-');
  return `${title}${parts.length ? ` - ${parts.join(' / ')}` : ''}${names.sku ? ` (${shownText(names.sku)})` : ''}`;
}
