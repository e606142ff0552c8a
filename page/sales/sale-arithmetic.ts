// The money arithmetic of a sale: one line rule, a discount that never exceeds what it discounts, and
// tax rounded once, at the sale, to the currency's unit.
import type { StoredRecord } from '../store/records';
import { roundToCurrencyUnit } from '../store/value-checks';

// The currency rule lives with the stores' value checks; a sale rounds by it too.
export { roundToCurrencyUnit };

/** Drops binary floating-point noise (0.1 + 0.2) without rounding any real amount. */
const clean = (n: number): number => Math.round(n * 1e6) / 1e6;

const amount = (value: unknown): number => {
  const n = typeof value === 'boolean' ? NaN : Number(value);
  return Number.isFinite(n) ? n : 0;
};

export interface LineAmounts {
  /** quantity × unit price */
  gross: number;
  /** quantity × per-unit discount, never more than the gross */
  discount: number;
  /** gross − discount */
  total: number;
}

/** The one line rule: quantity × unit price − the line's discount (stored per unit), never below 0. */
export function lineAmounts(line: StoredRecord): LineAmounts {
  const quantity = Math.max(0, amount(line.quantity));
  const gross = quantity * Math.max(0, amount(line.unit_price));
  const discount = Math.min(gross, quantity * Math.max(0, amount(line.discount)));
  return { gross, discount, total: gross - discount };
}

export interface SaleTotals {
  subtotal: number;
  discount: number;
  tax: number;
  total: number;
}

export interface SaleAmountsInput {
  lines: readonly StoredRecord[];
  /** Discount on the whole invoice, on top of the line discounts. */
  extraDiscount?: unknown;
  /** Value-added tax in percent of the discounted subtotal; 0 or missing: no tax. */
  taxRate?: unknown;
  currency?: unknown;
}

/** Subtotal, discount (lines plus invoice, capped at the subtotal), tax rounded once, and total. */
export function saleTotals({ lines, extraDiscount, taxRate, currency }: SaleAmountsInput): SaleTotals {
  let subtotal = 0;
  let lineDiscounts = 0;
  for (const line of lines) {
    const { gross, discount } = lineAmounts(line);
    subtotal += gross;
    lineDiscounts += discount;
  }
  const discount = Math.min(subtotal, lineDiscounts + Math.max(0, amount(extraDiscount)));
  const taxable = subtotal - discount;
  const rate = Math.max(0, amount(taxRate));
  const tax = rate > 0 ? roundToCurrencyUnit((taxable * rate) / 100, currency) : 0;
  return { subtotal: clean(subtotal), discount: clean(discount), tax, total: clean(taxable + tax) };
}
