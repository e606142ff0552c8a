// The stock rule: how each movement type changes the stock record of its variant in its warehouse.
// Every engine, and every domain that moves stock, applies it through these functions.
import { DEFAULT_REORDER_POINT, DEFAULT_SAFETY_STOCK, MOVEMENT_TYPES, type MovementType } from './inventory-records';

export interface StockLevels {
  quantity: number;
  damaged_quantity: number;
  available_quantity: number;
}

type Held = Record<string, unknown>;

const KNOWN = new Set<string>(MOVEMENT_TYPES);

export function isMovementType(type: unknown): type is MovementType {
  return typeof type === 'string' && KNOWN.has(type);
}

/** A quantity as the rule reads it: missing or not a number counts as 0. */
export function movementQuantity(value: unknown): number {
  if (value === null || value === undefined || value === '' || typeof value === 'boolean') return 0;
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
}

const held = (value: unknown): number => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};

/**
 * The stock record a variant's stock in a warehouse is kept on, when two were ever made for it: the first
 * stored, whatever order an engine lists them in, so a sale books on the record the till showed.
 */
export function firstStored<T extends { id?: unknown }>(records: readonly T[]): T | undefined {
  return records.reduce<T | undefined>((first, r) => (first === undefined || Number(r.id) < Number(first.id) ? r : first), undefined);
}

/** Available stock: on hand less reserved and damaged, never below 0. */
export function availableQuantity(quantity: unknown, reserved: unknown, damaged: unknown): number {
  return Math.max(0, held(quantity) - held(reserved) - held(damaged));
}

/**
 * The stock levels after a movement, from the record's levels (null: no record yet, read as empty).
 * An unknown type changes nothing and answers null.
 */
export function applyStockRule(type: unknown, quantity: unknown, record: Held | null): StockLevels | null {
  if (!isMovementType(type)) return null;
  const q = movementQuantity(quantity);
  const n = Math.abs(q);
  const onHand = held(record?.quantity);
  const damaged = held(record?.damaged_quantity);
  let next = onHand;
  let nextDamaged = damaged;
  switch (type) {
    case 'purchase':
    case 'return':
    case 'transfer_in':
      next = onHand + n;
      break;
    case 'sale':
    case 'transfer_out':
      next = Math.max(0, onHand - n);
      break;
    case 'damage':
      next = Math.max(0, onHand - n);
      nextDamaged = damaged + n;
      break;
    case 'adjustment':
      next = q >= 0 ? q : Math.max(0, onHand - n);
      break;
  }
  return {
    quantity: next,
    damaged_quantity: nextDamaged,
    available_quantity: availableQuantity(next, record?.reserved_quantity, nextDamaged),
  };
}

/** The fields of a stock record the rule creates for a movement whose variant has none in its warehouse. */
export function newStockRecord(type: unknown, quantity: unknown): (StockLevels & { reserved_quantity: number; reorder_point: number; safety_stock: number }) | null {
  const levels = applyStockRule(type, quantity, null);
  if (!levels) return null;
  return { ...levels, reserved_quantity: 0, reorder_point: DEFAULT_REORDER_POINT, safety_stock: DEFAULT_SAFETY_STOCK };
}

/**
 * How many units a booked movement added to (positive) or took from (negative) the stock on hand,
 * as far as it can be told from the movement alone; an adjustment to a counted balance tells nothing.
 */
export function signedStockEffect(movement: Record<string, unknown>): number {
  const q = movementQuantity(movement.quantity);
  const n = Math.abs(q);
  switch (movement.type) {
    case 'purchase':
    case 'return':
    case 'transfer_in':
      return n;
    case 'sale':
    case 'transfer_out':
    case 'damage':
      return -n;
    case 'adjustment':
      return q < 0 ? q : 0;
    default:
      return 0;
  }
}

export function isOutOfStock(level: number): boolean {
  return level <= 0;
}

/** Low: at or below the safety stock or the reorder point (missing thresholds: 2 and 5). */
export function isLowStock(level: number, record: Record<string, unknown>): boolean {
  const reorder = Number(record.reorder_point) || DEFAULT_REORDER_POINT;
  const safety = Number(record.safety_stock) || DEFAULT_SAFETY_STOCK;
  return level <= safety || level <= reorder;
}
