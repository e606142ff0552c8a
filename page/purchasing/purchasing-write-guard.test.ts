import { describe, expect, it, vi } from 'vitest';
import { guardedPurchasingWrite, PurchasingWriteDenied } from './purchasing-write-guard';

describe('purchasing writes', () => {
  it.each([
    [{ canManagePurchasing: true }, true],
    [{ canManagePurchasing: false, canViewPurchasing: true }, false],
    [{ canManageInventory: true, canViewFinancials: true }, false],
  ] as const)('%j may write: %s, and a refused write never reaches the store', async (permissions, allowed) => {
    const store = vi.fn(async () => 'saved');
    const result = guardedPurchasingWrite(permissions, store);
    if (allowed) await expect(result).resolves.toBe('saved');
    else await expect(result).rejects.toBeInstanceOf(PurchasingWriteDenied);
    expect(store).toHaveBeenCalledTimes(allowed ? 1 : 0);
  });
});
