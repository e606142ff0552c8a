// The dashboard's stock cards from the store's sums: slices, bands, names and the filled days.
import { describe, expect, it } from 'vitest';
import { categorySlices, filledFlow, healthBands, warehouseName } from './stockFigures';

describe('the category slices', () => {
  it('keeps categories with units or products, equal ones in list order, the rest last', () => {
    const slices = categorySlices(
      [
        { id: 1, name: 'A', units: 5, productCount: 1 },
        { id: 2, name: 'Empty', units: 0, productCount: 0 },
        { id: 3, name: 'B', units: 5, productCount: 2 },
        { id: 4, name: 'C', units: 9, productCount: 1 },
        { id: null, name: null, units: 2, productCount: 1 },
      ],
      false,
    );
    expect(slices.map((s) => [s.name, s.value, s.color])).toEqual([
      ['C', 9, '#0d9488'],
      ['A', 5, '#0f172a'],
      ['B', 5, '#2563eb'],
      ['Other / Uncategorized', 2, '#94a3b8'],
    ]);
  });

  it('gives the single "No Inventory" slice when nothing holds stock or products', () => {
    expect(categorySlices([{ id: 1, name: 'A', units: 0, productCount: 0 }], true)).toEqual([{ name: 'بدون موجودی', value: 0, productCount: 0, color: '#e2e8f0' }]);
  });
});

describe('the health bands', () => {
  it('shares each band of ten variants, rounded on its own', () => {
    expect(healthBands({ adequate: 4, moderate: 2, low: 1, out_of_stock: 3 }, false).map((b) => [b.key, b.value, b.percentage])).toEqual([
      ['adequate', 4, 40],
      ['moderate', 2, 20],
      ['low', 1, 10],
      ['out_of_stock', 3, 30],
    ]);
    expect(healthBands({ adequate: 0, moderate: 0, low: 0, out_of_stock: 0 }, true).map((b) => b.percentage)).toEqual([0, 0, 0, 0]);
  });
});

describe('warehouse names and the flow days', () => {
  it.each([
    [{ id: 3, name: null }, 1, false, 'Warehouse 3'],
    [{ id: null, name: null }, 0, true, 'انبار پیش‌فرض'],
    [{ id: null, name: null }, 2, false, 'Other / No warehouse'],
  ] as const)('names %j among %i listed warehouses', (row, listed, persian, name) => {
    expect(warehouseName({ ...row, units: 1, variantsCount: 1, value: 0 }, listed, persian)).toBe(name);
  });

  it('fills every day of a seven-day range and keeps only days with movements for all time', () => {
    const now = new Date(2025, 5, 10, 15);
    const moved = [{ date: '2025-06-08', inflow: 3, outflow: 1 }];
    const week = filledFlow(moved, '7d', now);
    expect(week.map((d) => d.date)).toEqual(['2025-06-04', '2025-06-05', '2025-06-06', '2025-06-07', '2025-06-08', '2025-06-09', '2025-06-10']);
    expect(week[4]).toEqual(moved[0]);
    expect(filledFlow(moved, 'all', now)).toEqual(moved);
  });
});
