// A stock adjustment by hand: one movement under a "MAN-" reference, and the thresholds the user edited
// on the same stock record. The reference is drawn once per adjustment, so a retry books nothing twice.
import { normalizeId, type StoredRecord } from '../store/records';
import { InventoryError } from './inventory-errors';
import { checkedCount } from '../store/value-checks';
import type { Movement, MovementType } from './inventory-records';

export interface StockAdjustment {
  organization_id?: unknown;
  variant_id: unknown;
  warehouse_id: unknown;
  location_id?: unknown;
  type: MovementType;
  /** Under "adjustment" the counted balance; otherwise the units that go in or out. */
  quantity: number;
  /** Drawn by the store on the first try and given again on a retry. */
  reference_id?: string;
  note?: string;
  sku?: string;
  warehouse_name?: string;
  user_id?: unknown;
  /** Only the thresholds the user changed. */
  thresholds?: { reorder_point?: number; safety_stock?: number };
}

/** Told the drawn reference before anything is written, so a retry can give it again. */
export type OnReference = (reference: string) => void;

/** "MAN-" and the last five digits of the millisecond clock (later draws: the clock moved on). */
export function manualReference(attempt = 0): string {
  return `MAN-${String((Date.now() + attempt * 7919) % 100_000).padStart(5, '0')}`;
}

/** The movement the adjustment books; a negative count is refused, other types move their size. */
export function adjustmentMovement(adjustment: StockAdjustment, reference: string): Movement {
  const q = Number(adjustment.quantity);
  if (!Number.isFinite(q)) throw new TypeError('The adjustment needs a quantity');
  // Garments are counted in whole units, and no count passes the ceiling.
  checkedCount(q, 'quantity', { signed: true });
  if (adjustment.type === 'adjustment' && q < 0) throw new InventoryError('negativeCount');
  // A movement that brings stock in cannot carry a negative quantity: its sign would be read away.
  if (q < 0 && (adjustment.type === 'purchase' || adjustment.type === 'return' || adjustment.type === 'transfer_in')) throw new InventoryError('wrongSign');
  const quantity = adjustment.type === 'adjustment' ? Math.floor(q) : Math.abs(q);
  const location = normalizeId(adjustment.location_id);
  return {
    ...(adjustment.organization_id !== undefined ? { organization_id: adjustment.organization_id } : {}),
    variant_id: normalizeId(adjustment.variant_id),
    warehouse_id: normalizeId(adjustment.warehouse_id),
    ...(location !== undefined ? { location_id: location } : {}),
    type: adjustment.type,
    quantity,
    reference_type: 'manual',
    reference_id: reference,
    ...(adjustment.note ? { note: adjustment.note } : {}),
    ...(adjustment.sku ? { sku: adjustment.sku } : {}),
    ...(adjustment.warehouse_name ? { warehouse_name: adjustment.warehouse_name } : {}),
    ...(adjustment.user_id !== undefined ? { user_id: adjustment.user_id } : {}),
  };
}

/** The lines of a transfer: whole garments, none past the ceiling. */
export function checkTransferLines(lines: readonly StoredRecord[] | undefined): void {
  for (const line of lines ?? []) if (line.quantity !== undefined && line.quantity !== null && line.quantity !== '') checkedCount(line.quantity, 'quantity');
}

/** Whether the journal under the reference already holds this adjustment's movement. */
export function alreadyBooked(journal: readonly StoredRecord[], movement: Movement): boolean {
  return journal.some(
    (m) => normalizeId(m.variant_id) === normalizeId(movement.variant_id) && normalizeId(m.warehouse_id) === normalizeId(movement.warehouse_id),
  );
}

/** The threshold fields to write, only those given as numbers of 0 or more. */
export function thresholdFields(thresholds: StockAdjustment['thresholds']): StoredRecord | null {
  const fields: StoredRecord = {};
  for (const field of ['reorder_point', 'safety_stock'] as const) {
    const value = thresholds?.[field];
    if (typeof value === 'number' && Number.isFinite(value) && value >= 0) fields[field] = value;
  }
  return Object.keys(fields).length > 0 ? fields : null;
}

/** A source warehouse must hold what a transfer sends out of it. */
export function checkSourceHolds(movements: readonly Movement[], onHand: (movement: Movement) => Promise<number>): Promise<void> {
  return movements.reduce(async (before, movement) => {
    await before;
    if (movement.type !== 'transfer_out') return;
    const held = await onHand(movement);
    if (Number(movement.quantity) > held) throw new InventoryError('insufficientStock', { what: `variant ${String(movement.variant_id)}: ${held}` });
  }, Promise.resolve());
}

/**
 * Deleting a completed transfer takes its units back out of the destination: each must still be there,
 * else the deletion is refused (naming the variant and what the destination holds) and nothing changes.
 */
export async function checkDestinationHolds(
  movements: readonly Movement[],
  onHand: (movement: Movement) => Promise<number>,
  skuOf: (variantId: unknown) => Promise<string>,
): Promise<void> {
  for (const movement of movements) {
    if (movement.type !== 'transfer_out') continue;
    const held = await onHand(movement);
    const wanted = Math.abs(Number(movement.quantity));
    if (wanted <= held) continue;
    const sku = await skuOf(movement.variant_id);
    throw new InventoryError('destinationSold', { what: `${sku}: ${held} of ${wanted}`, values: { sku, held, wanted } });
  }
}
