import { describe, expect, it } from 'vitest';
import { lineAmounts, roundToCurrencyUnit, saleTotals } from './sale-arithmetic';

describe('sale arithmetic', () => {
  it.each([
    ['plain line', { quantity: 2, unit_price: 150_000 }, 300_000],
    ['per-unit discount', { quantity: 3, unit_price: 100_000, discount: 5_000 }, 285_000],
    ['discount above the price is capped', { quantity: 2, unit_price: 1_000, discount: 5_000 }, 0],
    ['texts and junk count as numbers or zero', { quantity: '2', unit_price: '1000', discount: 'x' }, 2_000],
    ['negative quantity counts as nothing', { quantity: -4, unit_price: 1_000 }, 0],
  ])('line total: %s', (_name, line, total) => {
    expect(lineAmounts(line).total).toBe(total);
  });

  it.each([
    ['tax on the discounted subtotal, rounded once', { lines: [{ quantity: 2, unit_price: 150_000 }], extraDiscount: 20_000, taxRate: 9 }, { subtotal: 300_000, discount: 20_000, tax: 25_200, total: 305_200 }],
    ['an invoice discount above the subtotal gives 0, with tax too', { lines: [{ quantity: 1, unit_price: 50_000 }], extraDiscount: 80_000, taxRate: 9 }, { subtotal: 50_000, discount: 50_000, tax: 0, total: 0 }],
    ['toman tax rounds to whole units', { lines: [{ quantity: 1, unit_price: 1_111 }], taxRate: 9 }, { subtotal: 1_111, discount: 0, tax: 100, total: 1_211 }],
    ['dollar tax rounds to cents', { lines: [{ quantity: 1, unit_price: 10.05 }], taxRate: 9, currency: 'USD' }, { subtotal: 10.05, discount: 0, tax: 0.9, total: 10.95 }],
    ['line and invoice discounts add up', { lines: [{ quantity: 2, unit_price: 10_000, discount: 1_000 }], extraDiscount: 3_000 }, { subtotal: 20_000, discount: 5_000, tax: 0, total: 15_000 }],
  ])('totals: %s', (_name, input, totals) => {
    expect(saleTotals(input)).toEqual(totals);
  });

  it.each([
    [0.5, 'TOMAN', 1],
    [1.005, 'USD', 1.01],
    [-2.5, 'IRR', -2],
    [12.345, undefined, 12],
  ])('rounds %s %s to %s', (amount, currency, rounded) => {
    expect(roundToCurrencyUnit(amount, currency)).toBe(rounded);
  });
});
