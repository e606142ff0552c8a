// The cart of the till and its totals. Every change gives a new cart; the view keeps the latest one. A line
// never holds 0 units: setting a line to nothing (or to the stock of a warehouse that holds none) removes it.
import { availableQuantity } from '../inventory/stock-rule';
import { lineAmounts, saleTotals, type SaleTotals } from '../sales/sale-arithmetic';
import { normalizeId, type StoredRecord } from '../store/records';

type R = StoredRecord;

/** The value-added tax of the till, in percent of the discounted subtotal. */
export const TILL_TAX_RATE = 9;

export interface CartLine {
  variant: R;
  productTitle: string;
  quantity: number;
  unitPrice: number;
  /** Discount on one unit. */
  discount: number;
}

export type Cart = readonly CartLine[];

const variantIdOf = (line: CartLine) => normalizeId(line.variant.id);

/** Units of a stock record the till may sell: on hand − reserved − damaged, never below 0; 0 without a record. */
export function sellableUnits(record: R | null | undefined): number {
  return record ? availableQuantity(record.quantity, record.reserved_quantity, record.damaged_quantity) : 0;
}

export type AddOutcome = { kind: 'added'; cart: Cart } | { kind: 'noStock' } | { kind: 'atLimit'; max: number };

/** One more unit of the variant: a new line at its price, or one more on its line, within the stock. */
export function addUnit(cart: Cart, variant: R, productTitle: string, available: number): AddOutcome {
  if (!(available > 0)) return { kind: 'noStock' };
  const id = normalizeId(variant.id);
  const line = cart.find((l) => variantIdOf(l) === id);
  if (line) {
    if (line.quantity + 1 > available) return { kind: 'atLimit', max: available };
    return { kind: 'added', cart: cart.map((l) => (l === line ? { ...l, quantity: l.quantity + 1 } : l)) };
  }
  const price = Number(variant.price);
  return { kind: 'added', cart: [...cart, { variant, productTitle, quantity: 1, unitPrice: Number.isFinite(price) && price > 0 ? price : 0, discount: 0 }] };
}

/** Sets a line's units: nothing (or a stock of nothing) removes the line; above the stock it is cut to it. */
export function setQuantity(cart: Cart, variantId: unknown, quantity: number, available: number): { cart: Cart; cutTo?: number } {
  const id = normalizeId(variantId);
  const wanted = Number.isFinite(quantity) ? Math.floor(quantity) : 0;
  if (wanted <= 0) return { cart: removeLine(cart, id) };
  if (wanted > available) {
    const cutTo = Math.max(0, Math.floor(available));
    if (cutTo === 0) return { cart: removeLine(cart, id), cutTo };
    return { cart: cart.map((l) => (variantIdOf(l) === id ? { ...l, quantity: cutTo } : l)), cutTo };
  }
  return { cart: cart.map((l) => (variantIdOf(l) === id ? { ...l, quantity: wanted } : l)) };
}

/** A line's unit price; what is not a number counts as 0, and it never goes below 0. */
export function setUnitPrice(cart: Cart, variantId: unknown, price: unknown): Cart {
  const id = normalizeId(variantId);
  const n = Number(price);
  const unitPrice = Number.isFinite(n) ? Math.max(0, n) : 0;
  return cart.map((l) => (variantIdOf(l) === id ? { ...l, unitPrice } : l));
}

export function removeLine(cart: Cart, variantId: unknown): Cart {
  const id = normalizeId(variantId);
  return cart.filter((l) => variantIdOf(l) !== id);
}

/** The lines as the sales store and the arithmetic read them. */
export const saleLines = (cart: Cart) =>
  cart
    .filter((l) => l.quantity > 0)
    .map((l) => ({
      variant_id: normalizeId(l.variant.id),
      quantity: l.quantity,
      unit_price: l.unitPrice,
      discount: l.discount,
    }));

export interface TillTotals extends SaleTotals {
  change: number;
}

/** Subtotal, discount (capped), tax rounded once to the currency's unit, total and the change of cash handed over. */
export function tillTotals(cart: Cart, extraDiscount: number, hasTax: boolean, cashReceived = 0, currency = 'TOMAN'): TillTotals {
  const totals = saleTotals({ lines: saleLines(cart), extraDiscount, taxRate: hasTax ? TILL_TAX_RATE : 0, currency });
  return { ...totals, change: Math.max(0, (Number(cashReceived) || 0) - totals.total) };
}

/** A line's amount after its own discount: the one line rule. */
export const lineTotal = (line: CartLine) => lineAmounts({ quantity: line.quantity, unit_price: line.unitPrice, discount: line.discount }).total;

/** Lines asking for more than the warehouse holds, in cart order. */
export function shortLines(cart: Cart, availableOf: (variantId: number) => number): CartLine[] {
  return cart.filter((l) => l.quantity > availableOf(variantIdOf(l) ?? -1));
}
