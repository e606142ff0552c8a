// Proposed document numbers and codes are drawn again while the organization already holds them.
import { describe, expect, it } from 'vitest';
import { freeLocationCode, freeTransferNumber, freeWarehouseCode } from './inventory-numbers';

const draws = (...values: string[]) => () => values.shift()!;

describe('proposed numbers', () => {
  it.each([
    ['transfer', () => freeTransferNumber([{ transfer_number: 'TRF-123456' }], draws('TRF-123456', 'TRF-654321')), 'TRF-654321'],
    ['warehouse', () => freeWarehouseCode([{ code: 'WH-101' }], draws('WH-101', 'WH-101', 'WH-202')), 'WH-202'],
    ['location', () => freeLocationCode([{ code: 'LOC-1000' }], draws('LOC-2000')), 'LOC-2000'],
  ])('a %s number already held is drawn again', async (_what, propose, expected) => {
    expect(await propose()).toBe(expected);
  });

  it('keeps the forms of the drawn numbers', async () => {
    expect(await freeTransferNumber([])).toMatch(/^TRF-[1-9]\d{5}$/);
    expect(await freeWarehouseCode([])).toMatch(/^WH-[1-9]\d{2}$/);
    expect(await freeLocationCode([])).toMatch(/^LOC-[1-9]\d{3}$/);
  });
});
