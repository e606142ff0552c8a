import { describe, expect, it, vi } from 'vitest';
import { SalesError } from './sales-errors';
import { SalesWriteDenied, guardedSalesWrite, salesErrorText } from './sales-write-guard';

describe('sales write checks', () => {
  it.each([
    ['sell', { canCreateOrders: true }, true],
    ['sell', { canEditOrders: true }, false],
    ['editOrder', { canEditOrders: true }, true],
    ['editOrder', { canCreateOrders: true }, false],
    ['customer', { canManageCustomers: true }, true],
    ['customer', {}, false],
  ] as const)('%s with %o runs: %s', async (write, permissions, runs) => {
    const run = vi.fn(async () => 'done');
    const answer = guardedSalesWrite(permissions, write, run);
    if (runs) await expect(answer).resolves.toBe('done');
    else await expect(answer).rejects.toBeInstanceOf(SalesWriteDenied);
    expect(run).toHaveBeenCalledTimes(runs ? 1 : 0);
  });

  it('names a short line with its product and numbers, in Persian digits in Persian', () => {
    const short = new SalesError('insufficientStock', { variant_id: 12, available: 9, requested: 10 });
    expect(salesErrorText(short, 'fa', 'پیراهن')).toBe('موجودی کالای «پیراهن» در انبار انتخابی کافی نیست (موجودی: ۹، درخواستی: ۱۰).');
    expect(salesErrorText(short, 'en', 'Shirt')).toBe('Insufficient stock for "Shirt" in the selected warehouse (Available: 9, Requested: 10).');
    expect(salesErrorText(new SalesWriteDenied('editOrder'), 'en')).toBe('You are not allowed to do this.');
    expect(salesErrorText(new Error('database or disk is full'), 'fa')).toBe('ذخیره انجام نشد: database or disk is full');
  });
});
