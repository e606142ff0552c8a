// Codes for new variants keep their forms and are drawn again when the organization already holds them.
import { describe, expect, it } from 'vitest';
import { ean13CheckDigit } from '../printing/barcode';
import { clockSku, freeBarcode, freeSku, takenAmong } from './variant-codes';

/** A random source that answers the given fractions in turn. */
const sequence = (...values: number[]) => {
  let i = 0;
  return () => values[i++ % values.length]!;
};

describe('variant codes', () => {
  it.each([
    [1_765_000_123_456, 'SKU-123456'],
    [1_765_000_000_042, 'SKU-000042'],
  ])('the clock %d gives %s', (now, sku) => {
    expect(clockSku(now)).toBe(sku);
  });

  it('draws a SKU again while the organization holds it', async () => {
    const taken = takenAmong(['SKU-123456', 'SKU-500000', null, '']);
    expect(await freeSku(taken, 1_765_000_123_456, sequence(0.5, 0.25))).toBe('SKU-250000');
  });

  it('draws an EAN-13 barcode again on a collision and keeps the GS1 check digit', async () => {
    const first = '626000000000';
    const taken = takenAmong([first + String(ean13CheckDigit(first))]);
    const code = await freeBarcode(taken, 'ean13', sequence(0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1));
    expect(code).toMatch(/^626\d{10}$/);
    expect(code).not.toBe(first + String(ean13CheckDigit(first)));
    expect(Number(code[12])).toBe(ean13CheckDigit(code.slice(0, 12)));
  });

  it('makes the product editor\'s 12-digit form and gives up rather than loop forever', async () => {
    expect(await freeBarcode(takenAmong([]), 'twelve', sequence(0))).toBe('626100000000');
    expect(await freeBarcode(takenAmong([]), 'twelve', sequence(0.999_999_999_9))).toBe('626999999999');
    await expect(freeBarcode(() => true, 'twelve')).rejects.toThrow('No free variant code');
  });
});
