// The orders and customers screens over the real SQLite and localStorage engines and the fake cloud
// service: a status chosen in the detail dialog books exactly the stock and money it calls for, a
// refused settlement is not shown as paid, a customer's name is shown as text, and members without the
// right see no write button and are refused when a write is forced.
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../../tests/support/renderInLanguage';
import { cloudInventory, localInventory, sqliteInventory, type InventoryEngine, type Refusing } from '../../../tests/support/inventory-engines';
import { startFakeCloud, type FakeCloud } from '../../../tests/fake-cloud/server.mjs';
import { OWNER } from '../../../tests/support/cloud';
import { ROLES, type RoleName } from '../../account/roles';
import { isDesktopHost } from '../../store/host';
import { normalizeId, type StoredRecord } from '../../store/records';
import { noticeAction } from '../../shell/confirmAction';
import { SalesWriteDenied } from '../sales-write-guard';
import { CustomersView } from './CustomersView';
import { OrdersView } from './OrdersView';
import { customerWrites, orderWrites } from './salesWrites';
import { customerSheetRows, CUSTOMERS_SHEET } from '../../shared/workbook/customersWorkbook';
import { buildWorkbook, workbookBytes, type SheetRow } from '../../shared/workbook/workbookFile';
import { SyncManager } from '../../store/sync/SyncManager';
import { MemoryQueueStore } from '../../store/sync/queueStore';

vi.setConfig({ testTimeout: 30_000 });

const ORG = 1;
const current = vi.hoisted(() => ({ adapter: null as unknown, role: 'owner' as string }));
vi.mock('../../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));
vi.mock('../../store/storage', async (importOriginal) => ({ ...(await importOriginal<object>()), storageManager: { getAdapter: () => current.adapter } }));
vi.mock('../../shell/confirmAction', () => ({ confirmAction: vi.fn(async () => true), noticeAction: vi.fn(async () => undefined) }));
vi.mock('../../account/OrganizationProvider', async () => {
  const { ROLES: roles } = await import('../../account/roles');
  return { useOrganization: () => ({ activeOrganization: { id: 1, name: 'Shop' }, permissions: roles[current.role as RoleName].permissions }) };
});

type Engine = InventoryEngine & Refusing;

/** A fresh fake service per test holding the shop's organization, so nothing carries over. */
async function cloudShop(): Promise<Engine> {
  const fake = await startFakeCloud();
  const user = fake.control.addUser({ ...OWNER, first_name: 'Sara', last_name: 'Ahmadi' });
  fake.control.addOrganization({ id: ORG, name: 'Shop', slug: 'shop' }, user.id);
  const engine = cloudInventory(fake, ORG);
  return { ...engine, fake, dispose: () => void fake.stop() } as Engine;
}

// The cloud has no transaction: a settlement whose deposit the service refused keeps the order as
// settled there, its deposit left to the queue and to the reconciliation.
const ENGINES: Array<[string, () => Promise<Engine>, { atomic: boolean }]> = [
  ['SQLite', () => sqliteInventory(ORG), { atomic: true }],
  ['localStorage', () => localInventory(ORG), { atomic: true }],
  ['cloud', cloudShop, { atomic: false }],
];

beforeEach(() => {
  vi.mocked(isDesktopHost).mockReturnValue(false);
  current.role = 'owner';
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

const ofOrder = (records: StoredRecord[], orderId: unknown) =>
  records.filter((r) => r.reference_type === 'order' && String(r.reference_id) === String(orderId)).sort((a, b) => Number(a.id) - Number(b.id));

async function seedShop(engine: Engine) {
  await engine.seed('warehouses', [{ id: 2, organization_id: ORG, name: 'Vanak' }]);
  await engine.seed('financial_accounts', [{ id: 7, organization_id: ORG, name: 'Till', type: 'cashbox', opening_balance: 0 }]);
  await engine.seed('customers', [{ id: 5, organization_id: ORG, name: '<img src=x onerror=alert(1)>', phone: '09120000000' }]);
  await engine.seed('products', [{ id: 1, organization_id: ORG, title: 'Linen shirt' }]);
  await engine.seed('product_variants', [
    { id: 11, organization_id: ORG, product_id: 1, sku: 'SH-11' },
    { id: 12, organization_id: ORG, product_id: 1, sku: 'SH-12' },
  ]);
  await engine.seed('inventory_items', [
    { id: 1, organization_id: ORG, variant_id: 11, warehouse_id: 2, quantity: 10, reserved_quantity: 0, damaged_quantity: 0 },
    { id: 2, organization_id: ORG, variant_id: 12, warehouse_id: 2, quantity: 10, reserved_quantity: 0, damaged_quantity: 0 },
  ]);
}

/** An order of two lines (2 + 1 units, 350,000 toman) brought to the status through the store. */
async function orderIn(engine: Engine, status: string, payment: 'paid' | 'pending') {
  const order = await engine.adapter.saveOrder(
    { organization_id: ORG, customer_id: 5, warehouse_id: 2, status: 'draft', payment_status: payment, payment_method: payment === 'paid' ? 'cash' : 'credit', ...(payment === 'paid' ? { financial_account_id: 7 } : {}) },
    [
      { variant_id: 11, quantity: 2, unit_price: 100_000 },
      { variant_id: 12, quantity: 1, unit_price: 150_000 },
    ],
  );
  if (status !== 'draft') await engine.adapter.changeOrderStatus(order.id, status);
  return order;
}

/** Puts the adapter behind the screens through a stand-in that notes which operations they call. */
function watchCalls(adapter: object): string[] {
  const calls: string[] = [];
  const target = adapter as Record<string | symbol, unknown>;
  current.adapter = new Proxy({}, {
    get: (_stand, name) => {
      const value = target[name];
      if (typeof value !== 'function') return value;
      return (...args: unknown[]) => {
        calls.push(String(name));
        return (value as (...a: unknown[]) => unknown).apply(adapter, args);
      };
    },
  });
  return calls;
}

/** A fresh engine behind the screens for every test of the block, seeded with the shop when asked. */
function freshEngine(make: () => Promise<Engine>, seeded: boolean): { readonly engine: Engine } {
  const holder = {} as { engine: Engine };
  beforeEach(async () => {
    localStorage.clear();
    holder.engine = await make();
    current.adapter = holder.engine.adapter;
    if (seeded) await seedShop(holder.engine);
  });
  // The screens go before the engine, so none still reads from a stopped service.
  afterEach(() => {
    cleanup();
    holder.engine.dispose();
  });
  return holder;
}

const openOrdersScreen = async (locale: 'fa' | 'en' = 'en') => {
  renderInLanguage(<OrdersView />, locale);
  await waitFor(() => expect(screen.getAllByTestId('order-row').length).toBeGreaterThan(0));
};

const openDetails = async () => {
  fireEvent.click(screen.getAllByTestId('order-details-open')[0]!);
  return screen.findByTestId('order-details');
};

describe.each(ENGINES)('orders screen over the %s fresh.engine', (_name, make, { atomic }) => {
  const fresh = freshEngine(make, true);

  const stock = async () => (await fresh.engine.all('inventory_items')).filter((r) => normalizeId(r.warehouse_id) === 2).map((r) => Number(r.quantity)).sort((a, b) => a - b);
  const moneyIn = async (orderId: unknown) => ofOrder(await fresh.engine.all('treasury_transactions'), orderId).reduce((sum, t) => sum + (t.type === 'deposit' ? Number(t.amount) : -Number(t.amount)), 0);

  // from, to, payment, movement types the change adds to the journal, stock after, money in after
  const TABLE: Array<[string, string, 'paid' | 'pending', string[], number[], number]> = [
    ['draft', 'confirmed', 'pending', ['sale', 'sale'], [8, 9], 0],
    ['draft', 'completed', 'paid', ['sale', 'sale'], [8, 9], 350_000],
    ['draft', 'cancelled', 'paid', [], [10, 10], 0],
    ['confirmed', 'completed', 'paid', [], [8, 9], 350_000],
    ['confirmed', 'draft', 'pending', ['return', 'return'], [10, 10], 0],
    ['completed', 'cancelled', 'paid', ['return', 'return'], [10, 10], 0],
    ['cancelled', 'completed', 'paid', ['sale', 'sale'], [8, 9], 350_000],
  ];

  it.each(TABLE)('%s → %s (%s) books %j', async (from, to, payment, added, stockAfter, moneyAfter) => {
    const order = await orderIn(fresh.engine, from, payment);
    const before = ofOrder(await fresh.engine.all('inventory_movements'), order.id).length;
    await openOrdersScreen();
    const details = await openDetails();
    fireEvent.change(within(details).getByTestId('status-select'), { target: { value: to } });
    await waitFor(async () => expect((await fresh.engine.adapter.getOrderById(order.id))?.status).toBe(to));
    await waitFor(() => expect((within(details).getByTestId('status-select') as HTMLSelectElement).value).toBe(to));
    const journal = ofOrder(await fresh.engine.all('inventory_movements'), order.id);
    expect(journal.slice(before).map((m) => m.type)).toEqual(added);
    expect(await stock()).toEqual(stockAfter);
    expect(await moneyIn(order.id)).toBe(moneyAfter);
    // Choosing the status it already has writes nothing.
    fireEvent.change(within(details).getByTestId('status-select'), { target: { value: to } });
    expect(ofOrder(await fresh.engine.all('inventory_movements'), order.id)).toHaveLength(journal.length);
  });

  it('settles an unpaid sale once into the chosen account, with the customer receipt', async () => {
    const order = await orderIn(fresh.engine, 'completed', 'pending');
    await openOrdersScreen('fa');
    fireEvent.click(screen.getByTestId('order-settle'));
    const dialog = await screen.findByTestId('settle-dialog');
    expect(within(dialog).getByTestId('settle-amount').textContent).toBe('۳۵۰,۰۰۰ تومان');
    const confirm = within(dialog).getByTestId('settle-confirm');
    fireEvent.click(confirm);
    fireEvent.click(confirm);
    await waitFor(() => expect(screen.queryByTestId('settle-dialog')).toBeNull());
    expect(await moneyIn(order.id)).toBe(350_000);
    expect(ofOrder(await fresh.engine.all('treasury_transactions'), order.id).map((t) => normalizeId(t.destination_account_id))).toEqual([7]);
    expect(ofOrder(await fresh.engine.all('person_transactions'), order.id).some((e) => e.transaction_type === 'receipt')).toBe(true);
    expect((await fresh.engine.adapter.getOrderById(order.id))?.payment_status).toBe('paid');
    await waitFor(() => expect(screen.queryByTestId('order-settle')).toBeNull());
  });

  it('does not show a settlement as paid when its deposit cannot be written', async () => {
    const order = await orderIn(fresh.engine, 'completed', 'pending');
    await openOrdersScreen();
    await openDetails();
    fresh.engine.refuseWrites('treasury_transactions');
    fireEvent.click(screen.getByTestId('details-settle'));
    const dialog = await screen.findByTestId('settle-dialog');
    fireEvent.click(within(dialog).getByTestId('settle-confirm'));
    await waitFor(() => expect(within(dialog).getByTestId('list-alert').textContent).toMatch(/Could not save/));
    expect(screen.getByTestId('settle-dialog')).toBeTruthy();
    const chips = within(screen.getByTestId('order-details')).getAllByTestId('payment-chip');
    expect(chips.map((c) => c.textContent)).toEqual(['Unpaid']);
    expect(await moneyIn(order.id)).toBe(0);
    if (atomic) expect((await fresh.engine.adapter.getOrderById(order.id))?.payment_status).toBe('pending');
    fresh.engine.acceptWrites('treasury_transactions');
    if (atomic) return;
    // Once the service takes writes again the repair deposits the settled sale exactly once.
    await fresh.engine.adapter.reconcileOrdersWithTreasury(ORG);
    await fresh.engine.adapter.reconcileOrdersWithTreasury(ORG);
    expect(await moneyIn(order.id)).toBe(350_000);
  });

  it('deletes a completed order and takes its stock and money back', async () => {
    const order = await orderIn(fresh.engine, 'completed', 'paid');
    await openOrdersScreen();
    fireEvent.click(screen.getByTestId('order-delete'));
    await waitFor(() => expect(screen.queryAllByTestId('order-row')).toHaveLength(0));
    expect(await stock()).toEqual([10, 10]);
    expect(await moneyIn(order.id)).toBe(0);
  });

  it('shows a customer named like markup as text in the order details', async () => {
    await orderIn(fresh.engine, 'completed', 'paid');
    const alert = vi.fn();
    vi.stubGlobal('alert', alert);
    const calls = watchCalls(fresh.engine.adapter);
    await openOrdersScreen();
    const details = await openDetails();
    expect(within(details).getByTestId('details-customer').textContent).toBe('<img src=x onerror=alert(1)>');
    expect(document.querySelector('[data-testid="order-details"] img[src="x"]')).toBeNull();
    expect(document.querySelector('#printable-order-invoice img[src="x"]')).toBeNull();
    expect(document.querySelector('#printable-order-invoice')?.textContent).toContain('<img src=x onerror=alert(1)>');
    expect(alert).not.toHaveBeenCalled();
    await waitFor(() => expect(within(within(details).getByTestId('order-items')).getAllByText('Linen shirt')).toHaveLength(2));
    // Only what the order's lines name is read, never the whole catalog.
    expect(calls.filter((name) => name === 'getVariants' || name === 'getProducts')).toEqual([]);
  });
});

describe.each(ENGINES)('customers screen over the %s fresh.engine', (_name, make) => {
  const fresh = freshEngine(make, true);

  it('counts a customer’s sales without drafts or cancelled orders', async () => {
    await orderIn(fresh.engine, 'completed', 'paid');
    await orderIn(fresh.engine, 'confirmed', 'pending');
    await orderIn(fresh.engine, 'cancelled', 'paid');
    await orderIn(fresh.engine, 'draft', 'pending');
    const calls = watchCalls(fresh.engine.adapter);
    renderInLanguage(<CustomersView />, 'en');
    await waitFor(() => expect(screen.getByTestId('customer-figures').textContent).toBe('700,000 Toman2 orders'));
    // The figures are the store's sums, not the whole order list read again.
    expect(calls.filter((name) => name === 'getOrders')).toEqual([]);
    expect(screen.getByTestId('customer-row').textContent).toContain('<img src=x onerror=alert(1)>');
  });
});

describe.each(ENGINES)('customer workbook import over the %s fresh.engine', (_name, make, traits) => {
  const fresh = freshEngine(make, false);

  const importSheet = async (rows: readonly SheetRow[], sheetName = 'Sheet') => {
    const notice = vi.mocked(noticeAction);
    notice.mockClear();
    renderInLanguage(<CustomersView />, 'en');
    await screen.findByText('No customers found.');
    const bytes = await workbookBytes(await buildWorkbook(sheetName, rows));
    const file = new File([new Uint8Array(bytes)], 'customers.xlsx', { type: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet' });
    fireEvent.change(screen.getByTestId('customers-import-file'), { target: { files: [file] } });
    await waitFor(() => expect(notice).toHaveBeenCalled());
    return String(notice.mock.calls[0]![0]);
  };
  const stored = async () =>
    (await fresh.engine.all('customers')).sort((a, b) => Number(a.id) - Number(b.id)).map(({ name, phone, address, status }) => ({ name, phone, address, status }));

  it.each<[string, () => Promise<string>, RegExp, object[]]>([
    [
      'an exported sheet read back',
      () => importSheet(customerSheetRows([{ name: 'سارا', phone: '09121234567', address: 'تهران - ونک', status: 'inactive' }, { name: 'Reza', phone: '02188776655' }]), CUSTOMERS_SHEET),
      /^2 customers imported/,
      [
        { name: 'سارا', phone: '09121234567', address: 'تهران - ونک', status: 'inactive' },
        { name: 'Reza', phone: '02188776655', address: '', status: 'active' },
      ],
    ],
    [
      'English headers, a mobile typed as a number kept as text',
      () => importSheet([{ name: 'Ali', phone: '02144556677', mobile: 9351112233, city: 'Tehran', address: 'Street 5' }]),
      /^1 customer imported/,
      [{ name: 'Ali', phone: '09351112233', address: 'Tehran - Street 5', status: 'active' }],
    ],
    ['no row with a name: the rows named, nothing saved', () => importSheet([{ name: ' ', phone: '1' }, { phone: '2' }]), /^Row 2: .*\nRow 3: /, []],
  ])('%s', async (_case, run, message, customers) => {
    expect(await run()).toMatch(message);
    expect(await stored()).toEqual(customers);
  });

  it.runIf(traits.atomic)('saves nothing when a row fails to be written', async () => {
    fresh.engine.refuseWrites('customers');
    const message = await importSheet([{ name: 'A', phone: '1' }, { name: 'B', phone: '2' }, { name: 'C', phone: '3' }]);
    expect(message).toMatch(/^Failed to import customers from Excel\./);
    fresh.engine.acceptWrites('customers');
    expect(await stored()).toEqual([]);
  });

  // The cloud saves row by row, as one customer is saved: what the service does not take stays on the device.
  it.runIf(!traits.atomic)('keeps on the device and queues the rows the service does not take, and deletes nothing', async () => {
    // Only the desktop program keeps a queue; unreachable, so no retry waits: the rows are kept at once.
    vi.mocked(isDesktopHost).mockReturnValue(true);
    SyncManager.useStore(new MemoryQueueStore());
    const { control } = (fresh.engine as unknown as { fake: FakeCloud }).fake;
    control.fail({ path: '/items/customers', method: 'POST', network: true });
    const message = await importSheet([{ name: 'A', phone: '1' }, { name: 'B', phone: '2' }]);
    control.clearFaults();
    expect(message).toMatch(/^2 customers imported/);
    expect(await stored()).toEqual([]);
    const kept = await (fresh.engine as unknown as { base: { copies: { getItems(c: string): Promise<Array<{ name?: unknown }>> } } }).base.copies.getItems('customers');
    expect(kept.map((c) => c.name).sort()).toEqual(['A', 'B']);
    expect((await SyncManager.getQueue()).map((entry) => entry.payload.name).sort()).toEqual(['A', 'B']);
    SyncManager.useStore(null);
  });
});

describe('who may write', () => {
  const adapter = {
    getPaginatedOrders: vi.fn(async () => ({ items: [{ id: 1, order_number: 'ORD-000001', status: 'completed', payment_status: 'pending', total: 10 }], totalCount: 1, page: 1, pageSize: 25, totalPages: 1 })),
    getPaginatedCustomers: vi.fn(async () => ({ items: [{ id: 5, name: 'Sara' }], totalCount: 1, page: 1, pageSize: 25, totalPages: 1 })),
    getCustomerSaleFigures: vi.fn(async () => ({})),
    getWarehouses: vi.fn(async () => []),
    getFinancialAccounts: vi.fn(async () => []),
    getOrderItems: vi.fn(async () => []),
    getVariants: vi.fn(async () => []),
    getProducts: vi.fn(async () => []),
    changeOrderStatus: vi.fn(async () => ({})),
    settleOrder: vi.fn(async () => ({})),
    deleteOrder: vi.fn(async () => true),
    saveCustomer: vi.fn(async () => ({})),
    deleteCustomer: vi.fn(async () => true),
    importCustomers: vi.fn(async () => ({ imported: [], skipped: [] })),
  };
  beforeEach(() => {
    vi.clearAllMocks();
    current.adapter = adapter;
  });

  const WRITE_BUTTONS = ['order-settle', 'order-delete'];
  it.each<[RoleName, boolean, boolean]>([
    ['owner', true, true],
    ['sales', true, true],
    ['warehouse', false, false],
    ['viewer', false, false],
  ])('%s: order writes %s, customer writes %s', async (role, ordersAllowed, customersAllowed) => {
    current.role = role;
    const permissions = ROLES[role].permissions;
    const { unmount } = renderInLanguage(<OrdersView />, 'en');
    await screen.findByTestId('order-row');
    for (const id of WRITE_BUTTONS) expect(screen.queryAllByTestId(id)).toHaveLength(ordersAllowed ? 1 : 0);
    await openDetails();
    expect(screen.queryAllByTestId('status-select')).toHaveLength(ordersAllowed ? 1 : 0);
    expect(screen.getAllByTestId('order-print').length).toBe(1);
    unmount();
    renderInLanguage(<CustomersView />, 'en');
    await screen.findByTestId('customer-row');
    for (const id of ['customer-add', 'customers-import', 'customer-edit', 'customer-delete']) expect(screen.queryAllByTestId(id)).toHaveLength(customersAllowed ? 1 : 0);

    // A write forced past the hidden buttons is refused before it reaches the store.
    const forced = [
      orderWrites(permissions).changeStatus(1, 'cancelled'),
      orderWrites(permissions).settle(1),
      orderWrites(permissions).remove(1),
      customerWrites(permissions).save({ name: 'X' }),
      customerWrites(permissions).remove(5),
      customerWrites(permissions).importAll([{ name: 'X' }], 1),
    ];
    const answers = await Promise.allSettled(forced);
    const refused = answers.map((a) => a.status === 'rejected' && a.reason instanceof SalesWriteDenied);
    expect(refused).toEqual([!ordersAllowed, !ordersAllowed, !ordersAllowed, !customersAllowed, !customersAllowed, !customersAllowed]);
    const calls = [adapter.changeOrderStatus, adapter.settleOrder, adapter.deleteOrder, adapter.saveCustomer, adapter.deleteCustomer, adapter.importCustomers].map((f) => f.mock.calls.length);
    expect(calls).toEqual([+ordersAllowed, +ordersAllowed, +ordersAllowed, +customersAllowed, +customersAllowed, +customersAllowed]);
    await act(async () => undefined);
  });
});
