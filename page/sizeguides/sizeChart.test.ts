import { describe, expect, it } from 'vitest';
import { chartCells, chartCopyText, shownSizes, unitLabelKey } from './sizeChart';

const t = (key: string) => `<${key.replace('sizeguides.', '')}>`;
const measurements = [{ id: 10, name: 'Chest', unit: 'cm' }, { id: 11, name: 'Length', unit: 'cm' }];
const sizes = [{ id: 1, name: 'S' }, { id: 2, name: 'M' }, { id: 3, name: 'L' }];

describe('the size chart', () => {
  it('lists every size when no value is filled, else only sizes with a value (0 counts)', () => {
    expect(shownSizes(sizes, measurements, chartCells([{ size_id: 1, measurement_id: 10, value: ' ' }]))).toEqual(sizes);
    const cells = chartCells([{ size_id: 2, measurement_id: 11, value: 0 }, { size_id: 3, measurement_id: 99, value: 5 }]);
    expect(shownSizes(sizes, measurements, cells).map((s) => s.name)).toEqual(['M']);
    expect(cells['2_11']).toBe('0');
  });

  it.each([['in', 'sizeguides.unitInch'], ['mm', 'sizeguides.unitMm'], ['cm', 'sizeguides.unitCm'], [undefined, 'sizeguides.unitCm']])(
    'names the unit %s with %s',
    (unit, key) => expect(unitLabelKey(unit)).toBe(key),
  );

  it('copies as text: heading, unit, a block per size, then the closing tag', () => {
    const cells = chartCells([{ size_id: 1, measurement_id: 10, value: 96 }, { size_id: 2, measurement_id: 10, value: 104 }]);
    const text = chartCopyText({ template: { name: 'Shirts', unit: 'mm' }, measurements, sizes: sizes.slice(0, 2), cells }, t);
    expect(text.split('\n')).toEqual([
      '📏 <title>: Shirts',
      '<unit>: <unitMm>',
      '',
      '• <sizeLabel> S:',
      '   - Chest: 96 cm',
      '   - Length: - cm',
      '• <sizeLabel> M:',
      '   - Chest: 104 cm',
      '   - Length: - cm',
      '',
      '<generatedByTag>',
    ]);
  });

  it('puts the product title before the name and the advice after the sizes', () => {
    const text = chartCopyText({ template: { name: 'Shirts', description: 'Measure flat.' }, measurements: [], sizes: [], cells: {}, productTitle: 'Oxford' }, t);
    expect(text).toBe('📏 <title>: Oxford - Shirts\n<unit>: <unitCm>\n\n\n<fitmentAdvice> Measure flat.\n\n<generatedByTag>');
  });
});
