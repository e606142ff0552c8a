import { describe, expect, it, vi } from 'vitest';
import { guardedProductionWrite, ProductionWriteDenied } from './production-write-guard';

describe('production writes', () => {
  it.each([
    [{ canManageProduction: true, canViewFinancials: true }, 'settlement', true],
    [{ canManageProduction: true, canViewFinancials: false }, 'settlement', false],
    [{ canManageProduction: true }, 'production', true],
    [{ canManageProduction: false, canViewFinancials: true }, 'production', false],
    [{}, 'settlement', false],
  ] as const)('%j may write %s: %s, and a refused write never reaches the store', async (permissions, write, allowed) => {
    const store = vi.fn(async () => 'saved');
    const result = guardedProductionWrite(permissions, write, store);
    if (allowed) await expect(result).resolves.toBe('saved');
    else await expect(result).rejects.toBeInstanceOf(ProductionWriteDenied);
    expect(store).toHaveBeenCalledTimes(allowed ? 1 : 0);
  });
});
