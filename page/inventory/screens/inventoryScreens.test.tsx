import { fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../../tests/support/renderInLanguage';
import { inTimeZone } from '../../../tests/support/timeZone';
import { ROLES, type RoleName } from '../../account/roles';
import { paginate } from '../../store/paging';
import { InventoryView } from './InventoryView';
import { MovementsView } from './MovementsView';
import { movementOf, StockAdjustmentModal } from './StockAdjustmentModal';

vi.setConfig({ testTimeout: 30_000 });

const member = vi.hoisted(() => ({ role: 'owner' as string }));
const adapter = vi.hoisted(() => ({
  adjustStock: vi.fn(async (_adjustment: Record<string, unknown>, _onReference?: (reference: string) => void): Promise<unknown> => ({ id: 1 })),
  getPaginatedInventoryMovements: vi.fn(),
  getPaginatedInventoryItems: vi.fn(),
  getInventorySummary: vi.fn(),
  getWarehouses: vi.fn(async () => [{ id: 2, name: 'Vanak' }]),
  getWarehouseLocations: vi.fn(async () => []),
  getVariants: vi.fn(async () => []),
  getColors: vi.fn(async () => []),
}));
vi.mock('../../account/OrganizationProvider', async () => {
  const { ROLES: roles } = await import('../../account/roles');
  return { useOrganization: () => ({ activeOrganization: { id: 1 }, permissions: roles[member.role as RoleName].permissions }) };
});
vi.mock('../../store/storage', () => ({ storageManager: { getAdapter: () => adapter } }));

beforeEach(() => {
  member.role = 'owner';
  vi.clearAllMocks();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

describe('the movement an adjustment books', () => {
  it.each([
    ['a count of 3.7 is the whole balance 3', 'adjustment', 3.7, 'increase', { type: 'adjustment', quantity: 3 }],
    ['a count of 0 empties the stock', 'adjustment', 0, 'increase', { type: 'adjustment', quantity: 0 }],
    ['a purchase lowered becomes a sale', 'purchase', 4, 'decrease', { type: 'sale', quantity: 4 }],
    ['a return lowered becomes a sale', 'return', 2, 'decrease', { type: 'sale', quantity: 2 }],
    ['a transfer in lowered becomes a transfer out', 'transfer_in', 1.5, 'decrease', { type: 'transfer_out', quantity: 1.5 }],
    ['a damage stays a damage', 'damage', 2, 'decrease', { type: 'damage', quantity: 2 }],
    ['nothing to book for 0 units', 'sale', 0, 'decrease', null],
  ] as const)('%s', (_case, type, quantity, direction, expected) => {
    expect(movementOf(type, quantity, direction)).toEqual(expected);
  });
});

describe('stock adjustment dialog', () => {
  const item = { id: 5, variant_id: 9, warehouse_id: 2, quantity: 4, sku: 'SHRT-9', product_title: 'Shirt', reorder_point: 6, safety_stock: 3 };
  const open = () =>
    renderInLanguage(<StockAdjustmentModal isOpen onClose={() => undefined} organizationId={1} warehouses={[{ id: 2, name: 'Vanak', code: 'WH-2' }]} locations={[]} initialItem={item} />, 'en');

  it.each<[RoleName, boolean]>([
    ['owner', true],
    ['warehouse', true],
    ['sales', false],
    ['viewer', false],
  ])('a %s member is refused at the write unless allowed to manage inventory (allowed: %s)', async (role, allowed) => {
    member.role = role;
    expect(ROLES[role].permissions.canManageInventory).toBe(allowed);
    open();
    fireEvent.change(screen.getByTestId('adjustment-quantity'), { target: { value: '۷' } });
    fireEvent.click(screen.getByTestId('adjustment-save'));
    if (allowed) {
      await waitFor(() => expect(adapter.adjustStock).toHaveBeenCalledTimes(1));
      expect(adapter.adjustStock.mock.calls[0]![0]).toMatchObject({ variant_id: 9, warehouse_id: 2, type: 'adjustment', quantity: 7, thresholds: {} });
    } else {
      expect(await screen.findByTestId('adjustment-error')).toHaveProperty('textContent', 'You are not allowed to change stock or warehouses.');
      expect(adapter.adjustStock).not.toHaveBeenCalled();
    }
  });

  it('writes only the threshold the user changed, and gives the drawn reference again on a retry', async () => {
    adapter.adjustStock.mockImplementationOnce(async (_adjustment, onReference) => {
      onReference?.('MAN-04242');
      throw new Error('database or disk is full');
    });
    open();
    fireEvent.change(screen.getByTestId('adjustment-safety'), { target: { value: '۴' } });
    fireEvent.click(screen.getByTestId('adjustment-save'));
    await screen.findByTestId('adjustment-error');
    fireEvent.click(screen.getByTestId('adjustment-save'));
    await waitFor(() => expect(adapter.adjustStock).toHaveBeenCalledTimes(2));
    expect(adapter.adjustStock.mock.calls.map(([a]) => [a.reference_id, a.thresholds])).toEqual([
      [undefined, { safety_stock: 4 }],
      ['MAN-04242', { safety_stock: 4 }],
    ]);
  });
});

describe('movement journal in Tehran', () => {
  inTimeZone('Asia/Tehran', -210);

  it.each([
    ['en', 'Mar 21, 2026'],
    ['fa', '۱ فروردین ۱۴۰۵'],
  ] as const)('shows a movement made at 01:00 on that local day (%s)', async (locale, day) => {
    // 01:00 on 21 March in Tehran is 21:30 on 20 March in UTC.
    adapter.getPaginatedInventoryMovements.mockResolvedValue(paginate([{ id: 1, variant_id: 3, type: 'sale', quantity: 2, created_at: '2026-03-20T21:30:00.000Z' }], {}));
    renderInLanguage(<MovementsView />, locale);
    expect((await screen.findByTestId('movement-date')).textContent).toBe(day);
  });
});

describe('stock overview', () => {
  it('shows only the latest answer, and says the figures are the page’s own when no summary came', async () => {
    adapter.getInventorySummary.mockResolvedValue(null);
    let answerFirst: (page: unknown) => void = () => undefined;
    adapter.getPaginatedInventoryItems
      .mockImplementationOnce(() => new Promise((resolve) => (answerFirst = resolve)))
      .mockResolvedValue({ ...paginate([{ id: 2, variant_id: 2, sku: 'NEW-2', quantity: 9 }], {}), totalCount: 40 });
    renderInLanguage(<InventoryView />, 'en');
    fireEvent.change(await screen.findByTestId('inventory-search'), { target: { value: 'new' } });
    await waitFor(() => expect(screen.getAllByTestId('stock-row')).toHaveLength(1));
    answerFirst(paginate([{ id: 1, variant_id: 1, sku: 'OLD-1', quantity: 1 }], {}));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(screen.getByTestId('stock-row').textContent).toContain('NEW-2');
    expect(screen.getByTestId('inventory-page-figures').textContent).toBe('Totals are unavailable; the figures cover only the rows on this page.');
    expect(adapter.getPaginatedInventoryItems).toHaveBeenLastCalledWith(expect.objectContaining({ search: 'new', page: 1 }));
  });

  it('says nothing of missing totals when every row is on the page: the cards add up the whole', async () => {
    adapter.getInventorySummary.mockResolvedValue(null);
    adapter.getPaginatedInventoryItems.mockResolvedValue(paginate([{ id: 1, variant_id: 1, sku: 'A-1', quantity: 4 }, { id: 2, variant_id: 2, sku: 'B-2', quantity: 5 }], {}));
    renderInLanguage(<InventoryView />, 'fa');
    await waitFor(() => expect(screen.getAllByTestId('stock-row')).toHaveLength(2));
    expect(screen.queryByTestId('inventory-page-figures')).toBeNull();
    expect(screen.getByTestId('inventory-figures').textContent).toContain('۹');
  });
});
