// Landed costs: shares of a cost over the lines of a purchase, and the unit cost they give a variant.
import { normalizeId, type StoredRecord } from '../store/records';
import { amountOf } from './balance-rules';

type R = StoredRecord;

/**
 * Shares of an amount in proportion to the weights, in whole multiples of `unit`, by largest remainder:
 * they add up to the amount exactly. Zero or negative weights get nothing; with no positive weight the
 * amount is split evenly.
 */
export function largestRemainderShares(amount: number, weights: readonly number[], unit = 1): number[] {
  if (weights.length === 0) return [];
  const units = Math.round(amount / unit);
  const positive = weights.map((w) => (Number.isFinite(w) && w > 0 ? w : 0));
  const base = positive.some((w) => w > 0) ? positive : weights.map(() => 1);
  const total = base.reduce((s, w) => s + w, 0);
  const exact = base.map((w) => (units * w) / total);
  const shares = exact.map(Math.floor);
  let left = units - shares.reduce((s, n) => s + n, 0);
  const order = exact.map((x, i) => [x - Math.floor(x), i] as const).sort((a, b) => b[0] - a[0] || a[1] - b[1]);
  for (const [, i] of order) {
    if (left <= 0) break;
    shares[i]! += 1;
    left -= 1;
  }
  return shares.map((n) => n * unit);
}

/** Quantity of a purchase line: ordered, else received, else 1. */
export const lineQuantity = (line: R | undefined): number => amountOf(line?.quantity_ordered) || amountOf(line?.quantity_received) || 1;

/** The weight of a line under an allocation method: its value, else its quantity. */
export function lineWeight(line: R | undefined, method: unknown): number {
  if (method === 'by_quantity') return lineQuantity(line);
  return amountOf(line?.total) || lineQuantity(line) * amountOf(line?.unit_cost);
}

/** Whether the shares of a landed cost follow from its method (and are computed by the store). */
export const isComputedMethod = (method: unknown) => method === 'by_value' || method === 'by_quantity';

/**
 * The unit cost of each purchase line: its unit_cost plus its shares of every applied landed cost over
 * its quantity, rounded to whole units.
 */
export function landedUnitCosts(lines: readonly R[], appliedShares: readonly R[]): Map<number, number> {
  const sums = new Map<number, number>();
  for (const share of appliedShares) {
    const line = normalizeId(share.purchase_order_item_id);
    if (line !== undefined) sums.set(line, (sums.get(line) ?? 0) + amountOf(share.allocated_amount));
  }
  const costs = new Map<number, number>();
  for (const line of lines) {
    const id = normalizeId(line.id);
    if (id === undefined) continue;
    costs.set(id, Math.round(amountOf(line.unit_cost) + (sums.get(id) ?? 0) / lineQuantity(line)));
  }
  return costs;
}
