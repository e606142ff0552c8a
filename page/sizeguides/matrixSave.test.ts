import { describe, expect, it, vi } from 'vitest';
import { cellsAfterSave, matrixFailureMessage, saveMatrix } from './matrixSave';
import type { CellMap, GuideRecord } from './sizeGuideRecords';

const CELLS: CellMap = {
  '1_10': { value: '96', id: 501 },
  '2_10': { value: '104' },
  '3_10': { value: '0' },
  '4_10': { value: '' },
};

/** A store that refuses the cells of the given sizes and numbers new records from 900. */
function storeFailingFor(...sizeIds: number[]) {
  let next = 900;
  return vi.fn(async (record: GuideRecord) => {
    if (sizeIds.includes(record.size_id as number)) throw new Error('disk full');
    return { ...record, id: record.id ?? next++ };
  });
}

describe('saving the matrix', () => {
  it('sends every filled cell with its ids and number, and leaves empty cells out', async () => {
    const save = storeFailingFor();
    const result = await saveMatrix(save, 7, CELLS);
    expect(save.mock.calls.map(([r]) => r)).toEqual([
      { id: 501, template_id: 7, size_id: 1, measurement_id: 10, value: 96 },
      { template_id: 7, size_id: 2, measurement_id: 10, value: 104 },
      { template_id: 7, size_id: 3, measurement_id: 10, value: 0 },
    ]);
    expect(result).toEqual({ total: 3, stored: { '1_10': 501, '2_10': 900, '3_10': 901 }, failed: [] });
    expect(matrixFailureMessage(result, 'fa')).toBeNull();
  });

  it.each([
    ['fa', [2], '۲ مقدار از ۳ مقدار ذخیره شد؛ ۱ مقدار ذخیره نشد.'],
    ['en', [2], '2 of 3 values were saved; 1 were not.'],
    ['en', [1, 2, 3], 'The size chart was not saved.'],
    ['fa', [1, 2, 3], 'جدول سایز ذخیره نشد.'],
  ] as const)('in %s with sizes %j refused, says what was not stored', async (locale, refused, start) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const result = await saveMatrix(storeFailingFor(...refused), 7, CELLS);
    expect(result.failed.map((key) => Number(key.split('_')[0]))).toEqual(refused);
    expect(matrixFailureMessage(result, locale)?.startsWith(start)).toBe(true);
  });

  it('counts a cell that is not a number as not stored, without sending it', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const save = storeFailingFor();
    const result = await saveMatrix(save, 7, { '1_10': { value: '9a' }, '2_10': { value: '50' } });
    expect(save).toHaveBeenCalledTimes(1);
    expect(result.failed).toEqual(['1_10']);
  });

  it('keeps failed cells as typed and gives stored ones their record id', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const result = await saveMatrix(storeFailingFor(2), 7, CELLS);
    expect(cellsAfterSave(CELLS, result)).toEqual({
      '1_10': { value: '96', id: 501 },
      '2_10': { value: '104' },
      '3_10': { value: '0', id: 900 },
      '4_10': { value: '' },
    });
  });
});
