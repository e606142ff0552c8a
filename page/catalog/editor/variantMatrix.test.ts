import { describe, expect, it } from 'vitest';
import { combinationCount, combinationsOf, rebuildRows, skuBase, variantSku, type Combination, type VariantRow } from './variantMatrix';

describe('SKUs of new rows', () => {
  const black = { id: 4, record: { code: 'BLK' } };
  const uncoded = (id: number) => ({ id, record: { code: '' } });
  it.each([
    ['slug wins over title', { slug: 'men-leather-jacket', title: 'Jacket' }, black, uncoded(7), 'PLM-MENLE-BLK-S7'],
    ['a Persian title alone gives PROD', { slug: '', title: 'کت چرم' }, uncoded(3), uncoded(7), 'PLM-PROD-C3-S7'],
    ['title when the slug is blank', { slug: '  ', title: 'Tee 2' }, null, { id: 2, record: { code: 'M' } }, 'PLM-TEE2-M'],
    ['nothing typed', { slug: '', title: '' }, black, null, 'PLM-PROD-BLK'],
    ['plain variant', { slug: 'ab', title: '' }, null, null, 'PLM-AB'],
    ['colour unknown to the list', { slug: 'x', title: '' }, { id: 9 }, null, 'PLM-X-C9'],
  ])('%s', (_case, product, color, size, expected) => {
    expect(variantSku(product, color, size)).toBe(expected);
  });

  it('keeps five letters and digits of the base', () => {
    expect([skuBase('a_b c-d9ef', ''), skuBase('---', 'ok')]).toEqual(['ABCD9', 'PROD']);
  });
});

describe('the matrix', () => {
  let made = 0;
  const newRow = ([color_id, size_id]: Combination, sort: number): VariantRow => ({ _tempId: `t${++made}`, color_id, size_id, sort });
  const build = (rows: VariantRow[], colors: number[], sizes: number[]) => rebuildRows(rows, combinationsOf(colors, sizes), newRow);
  const view = (rows: VariantRow[]) => rows.map((r) => `${r.color_id ?? '-'}/${r.size_id ?? '-'}:${r.sort}`);

  it('orders colours outside and sizes inside; a kept row keeps the sort it was made with', () => {
    // One press at a time, as the chips are pressed.
    const press = (steps: [number[], number[]][]) => steps.reduce((rows, [colors, sizes]) => build(rows, colors, sizes).rows, [] as VariantRow[]);
    const sizesFirst = press([[[], [1]], [[], [1, 2]], [[], [1, 2, 3]], [[10], [1, 2, 3]], [[10, 20], [1, 2, 3]]]);
    expect(view(sizesFirst)).toEqual(['10/1:1', '10/2:2', '10/3:3', '20/1:4', '20/2:5', '20/3:6']);
    const colorsFirst = press([[[10], []], [[10, 20], []], [[10, 20], [1]], [[10, 20], [1, 2]], [[10, 20], [1, 2, 3]]]);
    expect(view(colorsFirst)).toEqual(['10/1:1', '10/2:2', '10/3:3', '20/1:2', '20/2:4', '20/3:6']);
    expect([combinationCount(2, 3), combinationCount(2, 0), combinationCount(0, 0)]).toEqual([6, 2, 0]);
  });

  it('drops deselected rows, lists stored ones to delete, and always keeps the plain variant', () => {
    const stored: VariantRow[] = [
      { id: 1, color_id: 10, size_id: 1 },
      { id: 2, color_id: 20, size_id: 1 },
      { id: 3, color_id: null, size_id: null },
      { _tempId: 'new', color_id: 20, size_id: 2 },
    ];
    const after = build(stored, [10], [1]);
    expect(after.rows.map((r) => r.id ?? r._tempId)).toEqual([1, 3]);
    expect(after.dropped).toEqual([2]);
    expect(build(stored, [], []).rows.map((r) => r.id)).toEqual([3]);
  });

  it('keeps the later of two rows with one key', () => {
    const twins: VariantRow[] = [{ id: 5, color_id: 10, size_id: 1 }, { id: 6, color_id: 10, size_id: { id: 1 } as never }];
    expect(build(twins, [10], [1]).rows.map((r) => r.id)).toEqual([6]);
  });
});
