// Proposed document numbers and codes are drawn again while the organization already holds them.
import { describe, expect, it } from 'vitest';
import type { RecordReader } from '../store/record-store';
import { freeLocationCode, freeWarehouseCode, screenTransferNumber, uniqueTransferNumber } from './inventory-numbers';

const draws = (...values: string[]) => () => values.shift()!;

/** A store holding these transfers of organization 1. */
const holding = (...numbers: string[]) =>
  ({ find: async (_c: string, match: Record<string, unknown>, org?: number) => (org === 1 && numbers.includes(String(match.transfer_number)) ? [{ id: 1 }] : []) }) as unknown as RecordReader;

describe('proposed numbers', () => {
  it.each([
    ['transfer', () => uniqueTransferNumber(holding('TRF-123456'), 1, draws('TRF-123456', 'TRF-654321')), 'TRF-654321'],
    ["another organization's transfer", () => uniqueTransferNumber(holding('TRF-123456'), 2, draws('TRF-123456')), 'TRF-123456'],
    ['warehouse', () => freeWarehouseCode([{ code: 'WH-101' }], draws('WH-101', 'WH-101', 'WH-202')), 'WH-202'],
    ['location', () => freeLocationCode([{ code: 'LOC-1000' }], draws('LOC-2000')), 'LOC-2000'],
  ])('a %s number already held is drawn again (or kept when free)', async (_what, propose, expected) => {
    expect(await propose()).toBe(expected);
  });

  it('keeps the forms of the drawn numbers', async () => {
    expect(screenTransferNumber()).toMatch(/^TRF-[1-9]\d{5}$/);
    expect(await freeWarehouseCode([])).toMatch(/^WH-[1-9]\d{2}$/);
    expect(await freeLocationCode([])).toMatch(/^LOC-[1-9]\d{3}$/);
  });
});
