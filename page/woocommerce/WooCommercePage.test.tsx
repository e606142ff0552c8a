// The WooCommerce page reads only what it shows: the overview's figure is the store's count, and the
// mappings tab asks the store for one page of variants at a time, searched there.
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { paginate } from '../store/paging';
import { WooCommercePage } from './WooCommercePage';

vi.setConfig({ testTimeout: 30_000 });

const VARIANTS = Array.from({ length: 27 }, (_, i) => ({ id: 27 - i, sku: i % 9 === 0 ? '' : `LIN-${27 - i}`, product_title: 'Linen shirt', price: 890000 }));
const adapter = {
  getWooCommerceSettings: vi.fn(async () => null),
  getWarehouses: vi.fn(async () => []),
  getFinancialAccounts: vi.fn(async () => []),
  getWooCommerceLogs: vi.fn(async () => []),
  countVariantsWithCode: vi.fn(async () => ({ all: 100_000, withCode: 99_993 })),
  getPaginatedVariants: vi.fn(async (options: { page?: number; limit?: number; search?: string } = {}) =>
    paginate(VARIANTS.filter((v) => !options.search || v.sku.toLowerCase().includes(options.search.toLowerCase())), options),
  ),
  getVariants: vi.fn(async () => VARIANTS),
};
vi.mock('../account/AuthProvider', () => ({ useAuth: () => ({ isCloudAuthenticated: true }) }));
vi.mock('../account/OrganizationProvider', () => ({ useOrganization: () => ({ activeOrganization: { id: 1 }, permissions: {} }) }));
vi.mock('../store/storage', () => ({ storageManager: { getAdapter: () => adapter } }));

beforeEach(() => Object.values(adapter).forEach((call) => call.mockClear()));

const rows = () => within(screen.getByTestId('woo-mappings')).getAllByRole('row').slice(1);

describe('WooCommerce page', () => {
  it('shows the store\'s count of variants with and without a code, reading no variant', async () => {
    renderInLanguage(<WooCommercePage initialTab="overview" />, 'en');
    await waitFor(() => expect(screen.getByTestId('woo-missing-sku').textContent).toContain('7 variants have no SKU or barcode'));
    expect(screen.getByText('99993 with a SKU')).toBeTruthy();
    expect(adapter.countVariantsWithCode).toHaveBeenCalledWith({ organization_id: 1 });
    expect(adapter.getVariants).not.toHaveBeenCalled();
    expect(adapter.getPaginatedVariants).not.toHaveBeenCalled();
  });

  it('asks the store for one page of variants at a time, and a new search starts again at page 1 with one request', async () => {
    renderInLanguage(<WooCommercePage initialTab="mappings" />, 'en');
    await waitFor(() => expect(rows()).toHaveLength(25));
    expect(adapter.getPaginatedVariants).toHaveBeenLastCalledWith({ organization_id: 1, page: 1, limit: 25 });
    expect(screen.getAllByText('No SKU')).toHaveLength(3);

    await userEvent.click(screen.getByRole('button', { name: '2' }));
    await waitFor(() => expect(rows()).toHaveLength(2));
    expect(screen.getByText('LIN-1')).toBeTruthy();

    adapter.getPaginatedVariants.mockClear();
    fireEvent.change(screen.getByTestId('woo-mapping-search'), { target: { value: 'lin-2' } });
    await waitFor(() => expect(rows()).toHaveLength(8));
    expect(adapter.getPaginatedVariants.mock.calls).toEqual([[{ organization_id: 1, page: 1, limit: 25, search: 'lin-2' }]]);
    expect(adapter.getVariants).not.toHaveBeenCalled();
  });
});
