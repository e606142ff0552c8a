import { fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../../tests/support/renderInLanguage';
import { paginate } from '../../store/paging';
import { VariantsView } from './VariantsView';

vi.setConfig({ testTimeout: 30_000 });

const VARIANTS = Array.from({ length: 26 }, (_, i) => ({ id: 26 - i, sku: `PLM-${26 - i}`, product_title: 'Coat', stock_quantity: 0 }));
const adapter = {
  getPaginatedVariants: vi.fn(async (options: { page?: number; limit?: number; search?: string } = {}) =>
    paginate(VARIANTS.filter((v) => !options.search || v.sku.toLowerCase().includes(options.search.toLowerCase())), options),
  ),
  getColors: vi.fn(async () => []),
  getSizes: vi.fn(async () => []),
};
vi.mock('../../account/OrganizationProvider', () => ({ useOrganization: () => ({ activeOrganization: { id: 1 }, permissions: {} }) }));
vi.mock('../../store/storage', () => ({ storageManager: { getAdapter: () => adapter } }));

beforeEach(() => adapter.getPaginatedVariants.mockClear());

describe('VariantsView', () => {
  it('asks the store for one page at a time, and a new search starts again at page 1 with one request', async () => {
    renderInLanguage(<VariantsView />, 'en');
    await waitFor(() => expect(screen.getAllByTestId('variant-row')).toHaveLength(25));
    expect(adapter.getPaginatedVariants).toHaveBeenLastCalledWith({ organization_id: 1, page: 1, limit: 25 });

    await userEvent.click(screen.getByRole('button', { name: '2' }));
    await waitFor(() => expect(screen.getAllByTestId('variant-row')).toHaveLength(1));
    expect(screen.getByText('PLM-1')).toBeTruthy();

    adapter.getPaginatedVariants.mockClear();
    fireEvent.change(screen.getByTestId('variants-search'), { target: { value: 'plm-2' } });
    await waitFor(() => expect(screen.getAllByTestId('variant-row')).toHaveLength(8));
    // The page chosen for the old search is never asked for the new one.
    expect(adapter.getPaginatedVariants.mock.calls).toEqual([[{ organization_id: 1, page: 1, limit: 25, search: 'plm-2' }]]);
  });
});
