// The contractors list and the bill of materials' product ask the store for one page, never for every
// contractor or product of the shop.
import { fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../../tests/support/renderInLanguage';
import { ROLES } from '../../account/roles';
import { paginate } from '../../store/paging';
import type { StoredRecord } from '../../store/records';

vi.setConfig({ testTimeout: 30_000 });

const CONTRACTORS: StoredRecord[] = [
  { id: 1, name: 'Reza tailoring', specialty: 'sewing', phone: '09121234567', current_balance: 0 },
  { id: 2, name: 'Nova print', specialty: 'printing', phone: '09350000000', current_balance: 0 },
];
const adapter = vi.hoisted(() => ({
  getPaginatedContractors: vi.fn(),
  getFinancialAccounts: vi.fn(async () => []),
  getBillOfMaterials: vi.fn(async () => []),
  getRawMaterials: vi.fn(async () => [{ id: 7, name: 'Crepe', unit: 'metre', unit_cost: 1000 }]),
  getPaginatedProducts: vi.fn(),
  saveBillOfMaterials: vi.fn(async (bill: StoredRecord) => bill),
  // Every record of the shop: never asked for.
  getContractors: vi.fn(),
  getProducts: vi.fn(),
}));
vi.mock('../../store/storage', () => ({ storageManager: { getAdapter: () => adapter } }));
vi.mock('../../account/OrganizationProvider', () => ({ useOrganization: () => ({ activeOrganization: { id: 1, currency: 'TOMAN' }, permissions: ROLES.owner.permissions }) }));

const { ContractorsPage } = await import('./ContractorsPage');
const { BomPage } = await import('./BomPage');

beforeEach(() => {
  vi.clearAllMocks();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  adapter.getPaginatedContractors.mockImplementation(async (options: { search?: string; specialty?: string; page?: number; limit?: number }) =>
    paginate(CONTRACTORS.filter((c) => (!options.specialty || c.specialty === options.specialty) && (!options.search || String(c.name).includes(options.search))), options),
  );
  adapter.getPaginatedProducts.mockResolvedValue(paginate([{ id: 5, title: 'Linen shirt', variants_count: 3 }], {}));
});

describe('the contractors list', () => {
  it('asks the store for a page with the search and specialty, and shows its answer', async () => {
    renderInLanguage(<ContractorsPage />, 'en');
    await screen.findByRole('cell', { name: 'Nova print' });
    fireEvent.change(screen.getByRole('textbox', { name: 'Search by name or phone...' }), { target: { value: ' Reza ' } });
    fireEvent.change(screen.getByRole('combobox', { name: 'Specialty' }), { target: { value: 'sewing' } });
    // The list shows its loading line between answers: wait for the answer's rows, not for a row to go.
    await waitFor(() => expect(screen.queryAllByRole('cell', { name: /Reza tailoring|Nova print/ }).map((c) => c.textContent)).toEqual(['Reza tailoring']));
    const asked = adapter.getPaginatedContractors.mock.calls.map(([options]) => options);
    expect(asked[0]).toEqual({ page: 1, limit: 25 });
    expect(asked.at(-1)).toEqual({ page: 1, limit: 25, search: 'Reza', specialty: 'sewing' });
    expect(adapter.getContractors).not.toHaveBeenCalled();
  });
});

describe('a new bill of materials', () => {
  it('finds its product through the store search, names itself after it and saves it', async () => {
    renderInLanguage(<BomPage />, 'en');
    await waitFor(() => expect(adapter.getBillOfMaterials).toHaveBeenCalled());
    fireEvent.click(await screen.findByRole('button', { name: 'New bill of materials' }));
    expect(screen.getByTestId('product-picker').textContent).toBe('-- Choose a product --');
    fireEvent.click(screen.getByTestId('product-picker'));
    fireEvent.change(await screen.findByTestId('product-picker-search'), { target: { value: 'Linen' } });
    await waitFor(() => expect(adapter.getPaginatedProducts).toHaveBeenLastCalledWith({ page: 1, limit: 50, search: 'Linen' }));
    fireEvent.click(await screen.findByTestId('product-picker-option'));
    expect((screen.getByLabelText('Formula name *') as HTMLInputElement).value).toBe('Formula - Linen shirt');
    fireEvent.click(screen.getByRole('button', { name: 'Save formula' }));
    await waitFor(() => expect(adapter.saveBillOfMaterials).toHaveBeenCalledTimes(1));
    expect(adapter.saveBillOfMaterials.mock.calls[0]![0]).toMatchObject({ product_id: 5, name: 'Formula - Linen shirt' });
    expect(adapter.getProducts).not.toHaveBeenCalled();
  });
});
