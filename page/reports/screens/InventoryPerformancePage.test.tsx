// The dead-stock report draws the rows the store answered a page at a time, its figures over them all.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../../tests/support/renderInLanguage';
import type { DeadStockRow } from '../analytics-records';
import { InventoryPerformancePage } from './InventoryPerformancePage';

vi.setConfig({ testTimeout: 30_000 });

const row = (i: number): DeadStockRow => ({
  variantId: i, sku: `SKU-${i}`, productTitle: `Shirt ${i}`, colorName: null, sizeName: null, stockQty: 2, unitCost: 100, tiedCapital: 200, daysInactive: 90, soldQty: 0, lastSaleDate: null,
});
const adapter = {
  getDeadStock: vi.fn(async () => ({ rows: Array.from({ length: 120 }, (_, i) => row(i + 1)), count: 700, totalDeadUnits: 1400, totalTiedCapital: 140_000, unknownCostCount: 0 })),
};
vi.mock('../../account/OrganizationProvider', () => ({ useOrganization: () => ({ activeOrganization: { id: 1, currency: 'TOMAN' }, permissions: { canViewFinancials: true } }) }));
vi.mock('../../store/storage', () => ({ storageManager: { getAdapter: () => adapter } }));

const drawn = () => within(screen.getByTestId('dead-rows')).getAllByRole('row').slice(1).map((r) => within(r).queryByText(/^SKU-/)?.textContent);

describe('dead-stock report', () => {
  it('draws fifty of the answered rows at a time and pages through the rest', async () => {
    renderInLanguage(<InventoryPerformancePage />, 'en');
    await waitFor(() => expect(drawn()).toHaveLength(50));
    expect(drawn()[0]).toBe('SKU-1');
    await userEvent.click(within(screen.getByTestId('dead-rows')).getByRole('button', { name: '3' }));
    await waitFor(() => expect(drawn()).toEqual(Array.from({ length: 20 }, (_, i) => `SKU-${101 + i}`)));
    expect(adapter.getDeadStock).toHaveBeenCalledTimes(1);
  });
});
