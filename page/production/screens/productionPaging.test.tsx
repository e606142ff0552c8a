// The contractors list, the bills of materials with their product and materials, and the work-order
// dialog's product ask the store for one page, never for every record of the shop.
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
const MATERIALS: StoredRecord[] = [
  { id: 7, name: 'Crepe', unit: 'metre', unit_cost: 1000 },
  { id: 8, name: 'Button', unit: 'piece', unit_cost: 50 },
];
const BILLS: StoredRecord[] = [
  { id: 30, name: 'Formula - Silk shirt', version: 'v1.0', product_id: 4, product_name: 'Silk shirt', waste_percentage: 0, estimated_cost: 3000, items: [{ id: 300, raw_material_id: 7, quantity_required: 3, raw_material: MATERIALS[0] }] },
  { id: 31, name: 'Formula - Coat', version: 'v2.0', product_id: 6, product_name: 'Coat', waste_percentage: 0, estimated_cost: 0, items: [] },
];
const adapter = vi.hoisted(() => ({
  getPaginatedContractors: vi.fn(),
  getFinancialAccounts: vi.fn(async () => []),
  getPaginatedBillOfMaterials: vi.fn(),
  getPaginatedRawMaterials: vi.fn(),
  getPaginatedProducts: vi.fn(),
  saveBillOfMaterials: vi.fn(async (bill: StoredRecord, _lines?: StoredRecord[]) => bill),
  // Every record of the shop: never asked for.
  getContractors: vi.fn(),
  getProducts: vi.fn(),
  getBillOfMaterials: vi.fn(),
  getRawMaterials: vi.fn(),
  // The work orders.
  getPaginatedProductionOrders: vi.fn(),
  getWarehouses: vi.fn(async () => [{ id: 3, name: 'Main store' }]),
  getVariantsByProductId: vi.fn(),
  saveProductionOrder: vi.fn(async (order: StoredRecord, _items?: StoredRecord[], _stages?: StoredRecord[]) => order),
}));
vi.mock('../../store/storage', () => ({ storageManager: { getAdapter: () => adapter } }));
vi.mock('../../account/OrganizationProvider', () => ({ useOrganization: () => ({ activeOrganization: { id: 1, currency: 'TOMAN' }, permissions: ROLES.owner.permissions }) }));

const { ContractorsPage } = await import('./ContractorsPage');
const { BomPage } = await import('./BomPage');
const { ProductionOrdersPage } = await import('./ProductionOrdersPage');

const PRODUCTS: StoredRecord[] = [
  { id: 5, title: 'Linen shirt', variants_count: 2 },
  { id: 6, title: 'Coat', variants_count: 1 },
];
const VARIANTS: Record<number, StoredRecord[]> = { 5: [{ id: 51, sku: 'LS-S' }, { id: 52, sku: 'LS-L' }], 6: [{ id: 61, sku: 'CO-M' }] };

beforeEach(() => {
  vi.clearAllMocks();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  adapter.getPaginatedContractors.mockImplementation(async (options: { search?: string; specialty?: string; page?: number; limit?: number }) =>
    paginate(CONTRACTORS.filter((c) => (!options.specialty || c.specialty === options.specialty) && (!options.search || String(c.name).includes(options.search))), options),
  );
  adapter.getPaginatedProducts.mockImplementation(async (options: { search?: string; page?: number; limit?: number }) =>
    paginate(PRODUCTS.filter((p) => !options.search || String(p.title).includes(options.search)), options),
  );
  adapter.getPaginatedProductionOrders.mockImplementation(async (options: { page?: number; limit?: number }) => paginate([], options));
  adapter.getVariantsByProductId.mockImplementation(async (id: number) => VARIANTS[id] ?? []);
  adapter.getPaginatedRawMaterials.mockImplementation(async (options: { search?: string; page?: number; limit?: number }) =>
    paginate(MATERIALS.filter((m) => !options.search || String(m.name).includes(options.search)), options),
  );
  adapter.getPaginatedBillOfMaterials.mockImplementation(async (options: { search?: string; product_id?: number; page?: number; limit?: number }) =>
    paginate(BILLS.filter((b) => (!options.search || String(b.name).includes(options.search)) && (options.product_id === undefined || b.product_id === options.product_id)), options),
  );
});

const neverEverything = () => {
  for (const whole of [adapter.getContractors, adapter.getProducts, adapter.getBillOfMaterials, adapter.getRawMaterials]) expect(whole).not.toHaveBeenCalled();
};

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
    neverEverything();
  });
});

describe('the bills of materials', () => {
  it('lists one page searched in the store, each bill with the product and cost the store gives', async () => {
    renderInLanguage(<BomPage />, 'en');
    await screen.findByRole('cell', { name: 'Formula - Coat' });
    expect(screen.getByRole('cell', { name: 'Silk shirt' })).toBeTruthy();
    fireEvent.change(screen.getByRole('textbox', { name: 'Search by formula name or version...' }), { target: { value: ' Silk ' } });
    await waitFor(() => expect(screen.queryAllByRole('cell', { name: /^Formula - / }).map((c) => c.textContent)).toEqual(['Formula - Silk shirt']));
    const asked = adapter.getPaginatedBillOfMaterials.mock.calls.map(([options]) => options);
    expect(asked[0]).toEqual({ page: 1, limit: 25 });
    expect(asked.at(-1)).toEqual({ page: 1, limit: 25, search: 'Silk' });
    neverEverything();
  });

  it('finds a new bill\'s product and a line\'s material through the store search, costs it and saves it', async () => {
    renderInLanguage(<BomPage />, 'en');
    await screen.findByRole('cell', { name: 'Formula - Coat' });
    fireEvent.click(screen.getByRole('button', { name: 'New bill of materials' }));
    // The first line starts on the shop's first material, read alone.
    await waitFor(() => expect(screen.getByTestId('material-picker-chosen').textContent).toContain('Crepe'));
    expect(adapter.getPaginatedRawMaterials).toHaveBeenCalledWith({ page: 1, limit: 1 });
    expect(screen.getByTestId('product-picker').textContent).toBe('-- Choose a product --');
    fireEvent.click(screen.getByTestId('product-picker'));
    fireEvent.change(await screen.findByTestId('product-picker-search'), { target: { value: 'Linen' } });
    await waitFor(() => expect(adapter.getPaginatedProducts).toHaveBeenLastCalledWith({ page: 1, limit: 50, search: 'Linen' }));
    fireEvent.click(await screen.findByTestId('product-picker-option'));
    expect((screen.getByLabelText('Formula name *') as HTMLInputElement).value).toBe('Formula - Linen shirt');
    fireEvent.click(screen.getByTestId('material-picker'));
    fireEvent.change(await screen.findByTestId('material-picker-search'), { target: { value: 'Butt' } });
    await waitFor(() => expect(adapter.getPaginatedRawMaterials).toHaveBeenLastCalledWith({ search: 'Butt', page: 1, limit: 50 }));
    await waitFor(() => expect(screen.getAllByTestId('material-picker-option').map((o) => o.textContent)).toEqual([expect.stringContaining('Button')]));
    fireEvent.click(screen.getByTestId('material-picker-option'));
    fireEvent.change(screen.getByLabelText('Standard waste (%)'), { target: { value: '0' } });
    // 1.5 pieces of the button at 50 each.
    await waitFor(() => expect(screen.getByTestId('bom-estimate').textContent).toMatch(/75/));
    fireEvent.click(screen.getByRole('button', { name: 'Save formula' }));
    await waitFor(() => expect(adapter.saveBillOfMaterials).toHaveBeenCalledTimes(1));
    expect(adapter.saveBillOfMaterials.mock.calls[0]![0]).toMatchObject({ product_id: 5, name: 'Formula - Linen shirt' });
    expect(adapter.saveBillOfMaterials.mock.calls[0]![1]).toEqual([expect.objectContaining({ raw_material_id: 8, quantity_required: 1.5 })]);
    neverEverything();
  });

  it('edits a bill with its own materials named and costed, without reading every material', async () => {
    renderInLanguage(<BomPage />, 'en');
    await screen.findByRole('cell', { name: 'Formula - Silk shirt' });
    fireEvent.click(screen.getAllByRole('button', { name: 'Edit' })[0]!);
    await waitFor(() => expect(screen.getByTestId('material-picker-chosen').textContent).toContain('Crepe'));
    expect(screen.getByTestId('bom-estimate').textContent).toMatch(/3,000|۳٬۰۰۰/);
    neverEverything();
  });
});

describe('the work-order dialog', () => {
  it('proposes the first product, finds another through the store search and offers only that product\'s bills', async () => {
    renderInLanguage(<ProductionOrdersPage />, 'en');
    fireEvent.click(await screen.findByRole('button', { name: 'New work order' }));
    await waitFor(() => expect(screen.getByTestId('product-picker').textContent).toContain('Linen shirt'));
    expect(adapter.getPaginatedProducts).toHaveBeenCalledWith({ page: 1, limit: 1 });
    await waitFor(() => expect(adapter.getPaginatedBillOfMaterials).toHaveBeenCalledWith({ product_id: 5, page: 1, limit: 50 }));
    const bill = () => screen.getByRole('combobox', { name: 'Bill of materials' }) as HTMLSelectElement;
    expect([...bill().options].map((o) => o.textContent)).toEqual(['No formula']);

    fireEvent.click(screen.getByTestId('product-picker'));
    fireEvent.change(await screen.findByTestId('product-picker-search'), { target: { value: 'Coat' } });
    await waitFor(() => expect(screen.getAllByTestId('product-picker-option').map((o) => o.textContent)).toEqual([expect.stringContaining('Coat')]));
    fireEvent.click(screen.getByTestId('product-picker-option'));
    await waitFor(() => expect(bill().value).toBe('31'));
    expect([...bill().options].map((o) => o.textContent)).toEqual(['No formula', 'Formula - Coat (v2.0)']);
    await screen.findByLabelText(/CO-M/);

    fireEvent.click(screen.getByRole('button', { name: 'Issue the work order' }));
    await waitFor(() => expect(adapter.saveProductionOrder).toHaveBeenCalledTimes(1));
    const [order, items] = adapter.saveProductionOrder.mock.calls[0]!;
    expect(order).toMatchObject({ product_id: 6, bom_id: 31, target_warehouse_id: 3, total_quantity: 100 });
    expect(items).toEqual([{ variant_id: 61, quantity_planned: 100 }]);
    for (const whole of [adapter.getProducts, adapter.getBillOfMaterials]) expect(whole).not.toHaveBeenCalled();
  });
});
