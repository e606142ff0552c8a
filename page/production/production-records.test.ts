import { describe, expect, it } from 'vitest';
import { ENGINES } from '../../tests/support/store-engines';
import { growingDocumentNumber } from '../store/document-numbers';
import { bomUnitCost, isShortOfMaterial, splitRun } from './production-records';

describe('production rules', () => {
  it.each([
    [100, [1, 2, 3], [34, 33, 33]],
    [10, [1, 2, 3, 4], [3, 3, 2, 2]],
    [2, [1, 2, 3], [1, 1, 0]],
    [7, [], []],
  ])('splits a run of %i over %j so every piece is planned', (total, variants, shares) => {
    const split = splitRun(total, variants);
    expect([...split.values()]).toEqual(shares);
    if (variants.length > 0) expect(shares.reduce((s, n) => s + n, 0)).toBe(total);
  });

  it.each([
    [{ current_stock: 10, min_stock: 10 }, true],
    [{ current_stock: 10.5, min_stock: 10 }, false],
    [{ current_stock: 0, min_stock: 0 }, true],
    [{ current_stock: 0, min_stock: null }, false],
    [{ current_stock: 0 }, false],
  ])('%j is short: %s', (material, short) => {
    expect(isShortOfMaterial(material)).toBe(short);
  });

  it('costs a bill with its waste, a line\'s own cost winning over its material\'s', () => {
    const materials = [{ id: 1, unit_cost: 200_000 }, { id: 2, unit_cost: 5_000 }];
    expect(bomUnitCost([{ raw_material_id: 1, quantity_required: 1.5 }, { raw_material_id: 2, quantity_required: 2 }], materials, 5)).toBe(325_500);
    expect(bomUnitCost([{ raw_material_id: 1, quantity_required: 1, unit_cost: 100 }, { raw_material_id: 9, quantity_required: 3 }], materials, 0)).toBe(100);
  });
});

describe.each(ENGINES)('cut numbers in the %s', (_name, makeEngine) => {
  it('grows a digit when the numbers of a width are all taken', async () => {
    const { store, dispose } = await makeEngine();
    await store.unitOfWork((u) => {
      for (let n = 100; n <= 999; n++) u.put('production_orders', { id: n, organization_id: 1, order_number: `CUT-2026-${n}` });
    });
    const number = await growingDocumentNumber(store, 'production_orders', 'order_number', 'CUT-2026-', 1);
    expect(number).toMatch(/^CUT-2026-\d{4}$/);
    dispose();
  });
});
