import { describe, expect, it } from 'vitest';
import { matchesVariantSearch, pageOf, variantFormOf, variantRecordOf } from './variantListLogic';

describe('the variants list', () => {
  it.each([
    ['abc', { sku: 'ABC-12' }, true],
    ['6260', { barcode: '626012345678' }, true],
    ['6260', { barcode: 626012345678 }, true],
    ['coat', { product_title: 'Winter Coat' }, true],
    ['abc', { barcode: '1' }, false],
    ['  ', {}, true],
  ])('search %j in %j is %s', (search, variant, expected) => {
    expect(matchesVariantSearch(variant, search)).toBe(expected);
  });

  it('cuts pages in the page', () => {
    const rows = Array.from({ length: 26 }, (_, i) => i);
    expect([pageOf(rows, 1, 25).length, pageOf(rows, 2, 25)]).toEqual([25, [25]]);
  });

  it('saves typed numbers, clears an unchosen colour, keeps the SKU when emptied and never sends stock', () => {
    const stored = { id: 4, organization_id: 2, product_id: 9, sku: 'PLM-A', color_id: { id: 3 }, size_id: 5, price: 100, cost_price: 60, stock_quantity: 7 };
    const form = variantFormOf(stored);
    expect(form).toMatchObject({ color_id: '3', size_id: '5', cost: '60' });
    const saved = variantRecordOf(stored, { ...form, sku: ' ', price: '', color_id: '' }, 1);
    expect(saved).toEqual({ id: 4, organization_id: 2, product_id: 9, sku: 'PLM-A', barcode: '', price: 0, cost: 60, size_id: 5 });
  });
});
