// The till over the cloud engine and the fake service: a double press sells once and books the stock and
// the deposit once in the service; a sale made while the service is down is kept, queued and lands once.
import 'fake-indexeddb/auto';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeShop } from '../../tests/support/cloud';
import { cloudInventory } from '../../tests/support/inventory-engines';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { isDesktopHost } from '../store/host';
import { TEMPORARY_ID_FLOOR, normalizeId, type StoredRecord } from '../store/records';
import { MemoryQueueStore } from '../store/sync/queueStore';
import { SyncManager } from '../store/sync/SyncManager';
import { CreateOrderView } from './CreateOrderView';

vi.setConfig({ testTimeout: 30_000 });

const current = vi.hoisted(() => ({ adapter: null as unknown, orgId: 0, shift: null as Record<string, unknown> | null }));
vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));
vi.mock('../account/OrganizationProvider', async () => {
  const { ROLES: roles } = await import('../account/roles');
  return { useOrganization: () => ({ activeOrganization: { id: current.orgId, name: 'Blue shop' }, organizationUsers: [], permissions: roles.owner.permissions }) };
});
vi.mock('../account/AuthProvider', () => ({ useAuth: () => ({ user: { id: 'u-1', email: 'owner@shop.test' } }) }));
vi.mock('../store/storage', () => ({ storageManager: { getMode: () => 'local_offline', getAdapter: () => current.adapter, getActivePosShift: async () => current.shift } }));

const shop = useFakeShop();
let engine: ReturnType<typeof cloudInventory>;
let mine: (collection: string) => Promise<StoredRecord[]>;

beforeEach(async () => {
  localStorage.clear();
  current.shift = null;
  // The queue lives in the desktop host; a memory queue stands in for its database.
  vi.mocked(isDesktopHost).mockReturnValue(true);
  SyncManager.useStore(new MemoryQueueStore());
  const org = shop.fake.control.addOrganization({ name: `Blue shop ${Math.random()}` }, shop.ownerId);
  current.orgId = org.id as number;
  engine = cloudInventory(shop.fake, current.orgId);
  current.adapter = engine.adapter;
  mine = async (collection) => (await engine.all(collection as never)).filter((r) => normalizeId(r.organization_id) === current.orgId);
  await engine.seed('warehouses', [{ id: 2, name: 'Vanak', code: 'VNK', status: 'active' }]);
  await engine.seed('financial_accounts', [{ id: 7, name: 'Card reader', type: 'pos', is_default: true, opening_balance: 0, status: 'active' }]);
  await engine.seed('products', [{ id: 10, title: 'Linen shirt', status: 'published' }]);
  await engine.seed('product_variants', [
    { id: 11, product_id: 10, sku: 'SH-101', barcode: '6261234567890', price: 150000 },
    { id: 12, product_id: 10, sku: 'SH-102', barcode: '6261234567891', price: 150000 },
  ]);
  shop.fake.control.seed('inventory_items', [
    { organization_id: current.orgId, variant_id: 11, warehouse_id: 2, quantity: 10, reserved_quantity: 0, damaged_quantity: 0 },
    { organization_id: current.orgId, variant_id: 12, warehouse_id: 2, quantity: 10, reserved_quantity: 0, damaged_quantity: 0 },
  ]);
});

afterEach(() => SyncManager.useStore(null));

async function openTill() {
  renderInLanguage(<CreateOrderView />, 'en');
  await waitFor(() => expect(screen.getAllByTestId('pos-card').filter((c) => !(c as HTMLButtonElement).disabled).length).toBe(2), { timeout: 15_000 });
}

const card = (sku: string) => screen.getAllByTestId('pos-card').find((c) => c.dataset.sku === sku)!;
const ofOrder = (records: StoredRecord[], orderId: unknown) => records.filter((r) => r.reference_type === 'order' && String(r.reference_id) === String(orderId));

describe('the till in cloud mode', () => {
  it.each([
    ['en', 'SKU: SH-103 | Size: M | Color: Navy blue'],
    ['fa', 'SKU: SH-103 | سایز: M | رنگ: Navy blue'],
  ] as const)('a scanned code\'s cart line (%s) and its receipt name the variant\'s size and colour', async (locale, specs) => {
    await engine.seed('colors', [{ id: 3, name: 'Navy blue' }]);
    await engine.seed('sizes', [{ id: 4, name: 'M' }]);
    await engine.seed('product_variants', [{ id: 13, product_id: 10, sku: 'SH-103', barcode: '6261234567892', price: 150000, color_id: 3, size_id: 4 }]);
    shop.fake.control.seed('inventory_items', [{ organization_id: current.orgId, variant_id: 13, warehouse_id: 2, quantity: 5, reserved_quantity: 0, damaged_quantity: 0 }]);
    renderInLanguage(<CreateOrderView />, locale);
    await waitFor(() => expect(screen.getAllByTestId('pos-card').filter((c) => !(c as HTMLButtonElement).disabled).length).toBe(3), { timeout: 15_000 });
    const field = screen.getByTestId('pos-scan') as HTMLInputElement;
    fireEvent.change(field, { target: { value: '6261234567892' } });
    fireEvent.submit(field.form!);
    await waitFor(() => expect(screen.getByTestId('pos-line-specs').textContent).toBe(specs));
    fireEvent.click(screen.getByTestId('pos-submit'));
    await screen.findByTestId('pos-success', {}, { timeout: 15_000 });
    expect(document.getElementById('printable-create-order-invoice')?.textContent).toContain('SKU: SH-103 | سایز: M | رنگ: Navy blue');
  });

  it('a double press stores one order in the service and books its stock and deposit once', async () => {
    await openTill();
    fireEvent.click(card('SH-101'));
    fireEvent.click(card('SH-101'));
    fireEvent.click(card('SH-102'));
    act(() => {
      fireEvent.click(screen.getByTestId('pos-submit'));
      fireEvent.keyDown(window, { key: 'F9' });
    });
    await screen.findByTestId('pos-success', {}, { timeout: 15_000 });
    const orders = await mine('orders');
    expect(orders).toHaveLength(1);
    expect(orders[0]).toMatchObject({ status: 'completed', payment_status: 'paid', payment_method: 'pos', total: 450000 });
    expect(ofOrder(await mine('inventory_movements'), orders[0]!.id).map((m) => [m.variant_id, Math.abs(Number(m.quantity))]).sort()).toEqual([[11, 2], [12, 1]]);
    expect((await mine('inventory_items')).map((r) => [r.variant_id, r.quantity])).toEqual([[11, 8], [12, 9]]);
    expect(ofOrder(await mine('treasury_transactions'), orders[0]!.id).map((t) => [t.type, t.amount, normalizeId(t.destination_account_id)])).toEqual([['deposit', 450000, 7]]);
    expect(await SyncManager.getQueue()).toEqual([]);
  });

  it('a sale made while the service is down is shown as sold, then lands once with its stock and deposit', async () => {
    await openTill();
    fireEvent.click(card('SH-101'));
    shop.fake.control.setDown(true);
    act(() => {
      fireEvent.click(screen.getByTestId('pos-submit'));
      fireEvent.click(screen.getByTestId('pos-submit'));
    });
    await screen.findByTestId('pos-success', {}, { timeout: 15_000 });
    expect(screen.getByTestId('pos-success').textContent).toMatch(/ORD-/);
    const queued = await SyncManager.getQueue();
    expect(queued.map((e) => [e.action, e.collection])).toEqual([['CREATE', 'orders']]);
    expect(Number(queued[0]!.payload.id)).toBeGreaterThanOrEqual(TEMPORARY_ID_FLOOR);
    expect(await mine('orders')).toEqual([]);
    // The device shows the sale at once: a unit out of its stock, the money in its account.
    const copies = engine.base.copies;
    const deviceStock = async () => (await copies.getItems('inventory_items', current.orgId)).find((r) => normalizeId(r.variant_id) === 11 && normalizeId(r.warehouse_id) === 2)?.quantity;
    const deviceDeposits = async () => (await copies.getItems('treasury_transactions', current.orgId)).filter((t) => t.device_only === true).map((t) => [t.type, t.amount, normalizeId(t.destination_account_id)]);
    expect(await deviceStock()).toBe(9);
    expect(await deviceDeposits()).toEqual([['deposit', 150000, 7]]);
    const [account] = await engine.adapter.getFinancialAccounts({ organization_id: current.orgId });
    expect(account).toMatchObject({ id: 7, current_balance: 150000 });

    shop.fake.control.setDown(false);
    for (let i = 0; i < 3; i++) await SyncManager.syncLocalToCloud(engine.cloud);
    expect(await SyncManager.getQueue()).toEqual([]);
    const [order, ...others] = await mine('orders');
    expect(others).toEqual([]);
    expect(order).toMatchObject({ status: 'completed', payment_status: 'paid', total: 150000 });
    expect(ofOrder(await mine('inventory_movements'), order!.id).map((m) => [m.variant_id, Math.abs(Number(m.quantity))])).toEqual([[11, 1]]);
    expect(ofOrder(await mine('treasury_transactions'), order!.id).map((t) => [t.type, t.amount])).toEqual([['deposit', 150000]]);
    // The service's deposit takes the place of the device's.
    expect(await deviceDeposits()).toEqual([]);
  });

  it('a shift opened offline shows no number until the service gives it one, and its temporary id goes into no sale', async () => {
    current.shift = { id: TEMPORARY_ID_FLOOR + 2, status: 'open', user_id: 'u-1', warehouse_id: 2 };
    await openTill();
    await waitFor(() => expect(screen.getByTestId('pos-shift').textContent).toBe('Open shift (not sent yet)'));
    fireEvent.click(card('SH-101'));
    fireEvent.click(screen.getByTestId('pos-submit'));
    await screen.findByTestId('pos-success', {}, { timeout: 15_000 });
    const [order] = await mine('orders');
    expect(String(order!.notes)).not.toContain(String(TEMPORARY_ID_FLOOR + 2));
    // The shift lands: the header takes the service's number at the queue's next word.
    current.shift = { id: 57, status: 'open', user_id: 'u-1', warehouse_id: 2 };
    act(() => void window.dispatchEvent(new CustomEvent('pelmora_sync_queue_updated', { detail: 0 })));
    await waitFor(() => expect(screen.getByTestId('pos-shift').textContent).toBe('Shift #57'));
  });
});
