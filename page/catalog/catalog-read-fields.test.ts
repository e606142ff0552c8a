// Fields computed at read time, and the event that tells open screens products changed.
import { describe, expect, it, vi } from 'vitest';
import { announceProductsChanged, PRODUCTS_CHANGED_EVENT } from './catalog-records';
import { byId, describeVariant, stockByVariant, variantsByProduct, withProductTotals } from './catalog-read-fields';

const lookups = {
  products: byId([{ id: 1, title: 'کت پشمی' }]),
  colors: byId([{ id: 4, name: 'قرمز' }]),
  sizes: byId([{ id: 2, name: 'XL' }]),
  stock: stockByVariant([
    { variant_id: 10, quantity: 5 },
    { variant_id: '10', quantity: 3 },
    { variant_id: { id: 10 }, quantity: 'بسیار' },
    { variant_id: 11, quantity: null },
  ]),
};

describe('read-time fields', () => {
  it.each([
    ['names from the referenced records, stock over every warehouse', { id: '10', product_id: '1', color_id: 4, size_id: { id: 2 } }, { id: 10, product_id: 1, product_title: 'کت پشمی', color_name: 'قرمز', size_name: 'XL', stock_quantity: 8 }],
    ['the names the variant carries when the records are gone', { id: 11, product_id: 9, color_id: 99, color_name: 'آبی', product_title: 'شلوار' }, { product_title: 'شلوار', color_name: 'آبی', size_name: '-', stock_quantity: 0 }],
    ['placeholders when nothing is known', { id: 12, product_id: 9 }, { product_title: 'محصول', color_name: '-', size_name: '-', stock_quantity: 0 }],
    ['a stored value is never trusted', { id: 12, product_id: 1, stock_quantity: 40, color_name: '' }, { stock_quantity: 0, color_name: '-' }],
  ])('%s', (_case, variant, expected) => {
    expect(describeVariant(variant, lookups)).toMatchObject(expected);
  });

  it('a variant without colour reads without colour id', () => {
    expect(describeVariant({ id: 10, product_id: 1, color_id: '' }, lookups)).not.toHaveProperty('color_id');
  });

  it('totals a product over its variants, a non-number counting 0', () => {
    const variants = variantsByProduct([{ id: 10, product_id: 1 }, { id: 11, product_id: '1' }, { id: 12, product_id: 2 }]);
    expect(withProductTotals({ id: '1', variants_count: 9, total_stock: 99 }, variants, lookups.stock)).toMatchObject({ id: 1, variants_count: 2, total_stock: 8 });
  });
});

describe('products changed event', () => {
  it('tells listeners which product was saved or deleted', () => {
    const heard = vi.fn();
    window.addEventListener(PRODUCTS_CHANGED_EVENT, (e) => heard((e as CustomEvent).detail));
    announceProductsChanged({ updatedId: 7 });
    announceProductsChanged({ deletedId: 8 });
    expect(heard.mock.calls).toEqual([[{ updatedId: 7 }], [{ deletedId: 8 }]]);
  });
});
