// Booking the stock effect of a document (an order, a purchase order, a transfer) so that it can be
// repeated safely: the journal is compared with what the document calls for now, and only the
// difference is booked.
import { normalizeId, type StoredRecord } from '../store/records';
import type { Movement, MovementType } from './inventory-records';
import { signedStockEffect } from './stock-rule';

/** Units on hand that the document should have moved for one variant in one warehouse (+ in, − out). */
export interface StockCall {
  variant_id: unknown;
  warehouse_id: unknown;
  quantity: number;
  location_id?: unknown;
}

/** Movement types that book a rise and a fall; a fall booked as "adjustment" is a negative adjustment. */
export interface BookingTypes {
  increase: MovementType;
  decrease: MovementType;
}

export interface StockBooking {
  reference_type: string;
  reference_id: unknown;
  organization_id?: unknown;
  /** What the document calls for now: an empty list calls for nothing (a cancelled or deleted document). */
  calls: readonly StockCall[];
  types: BookingTypes;
  /** Note of each movement booked, by its type. */
  note?: string | ((type: MovementType) => string | undefined);
  user_id?: unknown;
}

export const ORDER_TYPES: BookingTypes = { increase: 'return', decrease: 'sale' };
export const PURCHASE_TYPES: BookingTypes = { increase: 'purchase', decrease: 'adjustment' };
export const TRANSFER_TYPES: BookingTypes = { increase: 'transfer_in', decrease: 'transfer_out' };

const keyOf = (variant: unknown, warehouse: unknown) => `${normalizeId(variant) ?? 0}:${normalizeId(warehouse) ?? 0}`;

/** The movements that bring the journal of the reference to what the calls ask for, in the calls' order. */
export function missingMovements(booking: StockBooking, journal: readonly StoredRecord[]): Movement[] {
  const reference = String(booking.reference_id ?? '');
  const booked = new Map<string, number>();
  for (const movement of journal) {
    if (movement.reference_type !== booking.reference_type || String(movement.reference_id ?? '') !== reference) continue;
    const key = keyOf(movement.variant_id, movement.warehouse_id);
    booked.set(key, (booked.get(key) ?? 0) + signedStockEffect(movement));
  }
  const wanted = new Map<string, StockCall & { quantity: number }>();
  for (const call of booking.calls) {
    const key = keyOf(call.variant_id, call.warehouse_id);
    const before = wanted.get(key);
    wanted.set(key, { ...call, quantity: (before?.quantity ?? 0) + call.quantity });
  }
  // Places the journal holds but the document no longer calls for are brought back to nothing.
  for (const movement of journal) {
    const key = keyOf(movement.variant_id, movement.warehouse_id);
    if (!wanted.has(key) && booked.has(key)) wanted.set(key, { variant_id: movement.variant_id, warehouse_id: movement.warehouse_id, quantity: 0 });
  }
  const missing: Movement[] = [];
  for (const [key, call] of wanted) {
    const difference = call.quantity - (booked.get(key) ?? 0);
    if (difference === 0) continue;
    const type = difference > 0 ? booking.types.increase : booking.types.decrease;
    const quantity = difference < 0 && type === 'adjustment' ? difference : Math.abs(difference);
    const note = typeof booking.note === 'function' ? booking.note(type) : booking.note;
    missing.push({
      variant_id: normalizeId(call.variant_id),
      warehouse_id: normalizeId(call.warehouse_id),
      ...(normalizeId(call.location_id) !== undefined ? { location_id: normalizeId(call.location_id) } : {}),
      type,
      quantity,
      reference_type: booking.reference_type,
      reference_id: reference,
      ...(booking.organization_id !== undefined ? { organization_id: booking.organization_id } : {}),
      ...(note !== undefined ? { note } : {}),
      ...(booking.user_id !== undefined ? { user_id: booking.user_id } : {}),
    });
  }
  return missing;
}

/**
 * What a transfer calls for in its status: nothing as a draft, its lines out of the source warehouse
 * once in transit, and into the destination too once completed.
 */
export function transferBooking(transfer: StoredRecord, lines: readonly StoredRecord[]): StockBooking {
  const status = transfer.status;
  const moving = status === 'in_transit' || status === 'completed';
  const calls: StockCall[] = [];
  for (const line of moving ? lines : []) {
    const quantity = Math.abs(Number(line.quantity) || 0);
    if (normalizeId(line.variant_id) === undefined || quantity === 0) continue;
    calls.push({ variant_id: line.variant_id, warehouse_id: transfer.from_warehouse_id, quantity: -quantity });
    if (status === 'completed') calls.push({ variant_id: line.variant_id, warehouse_id: transfer.to_warehouse_id, quantity });
  }
  return {
    reference_type: 'transfer',
    reference_id: transfer.id,
    ...(transfer.organization_id !== undefined ? { organization_id: transfer.organization_id } : {}),
    calls,
    types: TRANSFER_TYPES,
    ...(transfer.transfer_number ? { note: `${String(transfer.transfer_number)}` } : {}),
  };
}
