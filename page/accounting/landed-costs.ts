// Landed costs: shares of a cost over the lines of a purchase, and the unit cost they give a variant.
import { normalizeId, type StoredRecord } from '../store/records';
import { nowIso, todayUtc } from './accounting-records';
import { amountOf } from './balance-rules';
import { storedAmount } from '../store/value-checks';

type R = StoredRecord;

/** Fields the lists add to landed costs and allocations, never stored. */
export const LANDED_COST_DISPLAY_FIELDS = ['purchase_number', 'supplier_name', 'purchase_total', 'allocations_count'] as const;
export const ALLOCATION_DISPLAY_FIELDS = ['variant_id', 'sku', 'product_title', 'variant_name', 'quantity', 'base_unit_cost', 'base_total', 'allocated_cost'] as const;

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

/** A landed cost as the lists show it: with its purchase, supplier and number of allocations. */
export function describeLandedCost(cost: R, purchase: R | undefined, supplier: R | undefined, allocationsCount: number): R {
  return {
    ...cost,
    purchase_number: purchase?.po_number ?? purchase?.purchase_number ?? '',
    supplier_name: supplier?.name ?? purchase?.supplier_name ?? '',
    purchase_total: amountOf(purchase?.total),
    allocations_count: allocationsCount,
  };
}

/** An allocation as the lists show it: with its purchase line, variant and product. */
export function describeAllocation(allocation: R, line: R | undefined, variant: R | undefined, product: R | undefined): R {
  return {
    ...allocation,
    variant_id: variant ? normalizeId(variant.id) : null,
    sku: variant?.sku ?? '',
    product_title: product?.title ?? '',
    variant_name: variant ? `${product?.title ?? ''} - ${variant.sku ?? ''}` : '',
    quantity: lineQuantity(line),
    base_unit_cost: amountOf(line?.unit_cost),
    base_total: amountOf(line?.total),
    allocated_cost: allocation.allocated_amount,
  };
}

/**
 * The allocations a landed cost keeps for the given rows and their purchase lines: shares computed by
 * value or quantity (adding up to the amount), else the amounts given. Each keeps the row's id if any.
 */
export function allocationsOf(cost: R, rows: readonly R[], lines: ReadonlyArray<R | undefined>): R[] {
  const shares = isComputedMethod(cost.allocation_method)
    ? largestRemainderShares(amountOf(cost.amount), lines.map((line) => lineWeight(line, cost.allocation_method)))
    : rows.map((a) => amountOf(a.allocated_amount ?? a.allocated_cost));
  return rows.map((a, i) => {
    const line = lines[i];
    return {
      ...(normalizeId(a.id) !== undefined ? { id: normalizeId(a.id) } : {}),
      landed_cost_id: Number(cost.id),
      purchase_order_item_id: normalizeId(a.purchase_order_item_id) ?? 0,
      allocated_amount: shares[i]!,
      // A computed unit cost is rounded once, to the currency's unit, when it is stored.
      effective_unit_cost: line ? storedAmount(amountOf(line.unit_cost) + shares[i]! / lineQuantity(line), cost.currency) : amountOf(a.effective_unit_cost),
    };
  });
}

/** A new landed cost of the organization from the fields given, with the defaults every engine gives. */
export function newLandedCost(incoming: R, organizationId: number): R {
  return {
    organization_id: organizationId,
    purchase_order_id: normalizeId(incoming.purchase_order_id) ?? 0,
    cost_type: incoming.cost_type || 'freight',
    title: incoming.title ?? '',
    amount: Number(incoming.amount),
    allocation_method: incoming.allocation_method || 'by_value',
    expense_id: incoming.expense_id ?? null,
    date_applied: incoming.date_applied ?? todayUtc(),
    notes: incoming.notes ?? null,
    date_created: nowIso(),
    // Saved already applied: the same unit writes the variants' costs.
    ...(incoming.applied_at ? { applied_at: incoming.applied_at } : {}),
  };
}

/** Whether an edit changes the computed shares of a landed cost (its amount or its method). */
export const sharesChanged = (stored: R, saved: R) =>
  isComputedMethod(saved.allocation_method) && (Number(saved.amount) !== Number(stored.amount) || saved.allocation_method !== stored.allocation_method);

/** The category of a landed cost's expense: the first coded "freight" or "production", else the first; none when the shop has none. */
export function landedExpenseCategory(categories: readonly R[]): number | null {
  const picked = categories.find((c) => c.code === 'freight' || c.code === 'production') ?? categories[0];
  return normalizeId(picked?.id) ?? null;
}

/**
 * The expense linked to a landed cost as it should be stored: the stored one (when linked) overlaid with
 * the fields given, its amount and date always those of the cost, so an edit of the cost moves them.
 */
export function linkedExpense(cost: R, given: R | null | undefined, stored: R | null, categoryId: () => number | null): R {
  const { id: _given, ...fields } = given ?? {};
  const { id: _stored, ...kept } = stored ?? {};
  const merged: R = { ...kept, ...fields };
  return {
    ...merged,
    ...(stored ? { id: stored.id } : {}),
    organization_id: cost.organization_id,
    category_id: normalizeId(merged.category_id) ?? categoryId(),
    payment_method: merged.payment_method ?? 'bank_account',
    amount: amountOf(cost.amount),
    expense_date: String(cost.date_applied ?? todayUtc()).slice(0, 10),
  };
}
