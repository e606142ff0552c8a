// The dashboard asks for all its figures at once: the stock and sales reads do not wait for the key
// figures, and the key figures are drawn as soon as they are in.
import { screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../../tests/support/renderInLanguage';
import { DashboardView } from './DashboardView';

let answerSummary: (summary: unknown) => void = () => undefined;
const adapter = {
  getDashboardSummary: vi.fn(() => new Promise((resolve) => (answerSummary = resolve))),
  getSalesSeries: vi.fn(async () => []),
  getLowStockVariants: vi.fn(async () => []),
  getStockFlowSeries: vi.fn(async () => []),
  getStockPicture: vi.fn(() => new Promise(() => undefined)),
};
vi.mock('../../account/OrganizationProvider', () => ({
  useOrganization: () => ({ activeOrganization: { id: 1, currency: 'TOMAN' }, permissions: { canViewFinancials: true }, isOwner: true, refreshOrganizations: vi.fn() }),
}));
vi.mock('../../store/storage', () => ({ storageManager: { getAdapter: () => adapter } }));

describe('dashboard', () => {
  it('starts every read at once and draws the key figures while the stock cards are still on their way', async () => {
    renderInLanguage(<DashboardView onNavigate={vi.fn()} />, 'en');
    await waitFor(() => expect(adapter.getDashboardSummary).toHaveBeenCalled());
    // The key figures have not answered: the other reads are on their way all the same.
    for (const read of [adapter.getSalesSeries, adapter.getLowStockVariants, adapter.getStockFlowSeries, adapter.getStockPicture]) expect(read).toHaveBeenCalledTimes(1);
    answerSummary({
      totalProducts: 3, totalVariants: 9, totalStockCount: 40, totalAvailableStock: 40, totalReservedStock: 0, totalDamagedStock: 0,
      lowStockCount: 2, outOfStockCount: 1, totalOrdersCount: 4, totalSalesRevenue: 12000, averageOrderValue: 3000,
      recentOrders: [], recentMovements: [], categories: [], warehouses: [],
    });
    await waitFor(() => expect(screen.getByTestId('figure-products').textContent).toBe('3'));
  });
});
