// The sale as one unit, its status changes and its deletion, the same in the SQLite and localStorage engines.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeShop } from '../../tests/support/cloud';
import { cloudInventory, localInventory, sqliteInventory, type InventoryEngine } from '../../tests/support/inventory-engines';
import type { Fault } from '../../tests/fake-cloud/server.mjs';
import type { CollectionName } from '../store/collections';
import { MemoryQueueStore } from '../store/sync/queueStore';
import { SyncManager } from '../store/sync/SyncManager';
import { fillStorageFor } from '../../tests/support/store-engines';
import { RECONCILE_SLICE } from './record-sales-storage';
import { isDesktopHost } from '../store/host';
import { TEMPORARY_ID_FLOOR, normalizeId, type StoredRecord } from '../store/records';
import type { SaleInput } from './record-sales-storage';
import { SalesError } from './sales-errors';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));
beforeEach(() => vi.mocked(isDesktopHost).mockReturnValue(false));

const shop = useFakeShop();
/** The organization of the test: 3 in the local engines, a fresh one of the fake service in the cloud. */
let ORG = 3;

interface Engine extends InventoryEngine {
  /** Makes every later write of the collection fail; gives the undo. */
  refuse(collection: string): () => void;
  /** The cloud has no transaction: a write refused after the order landed leaves it to be finished. */
  atomic: boolean;
}

const ENGINES: Array<[string, () => Promise<Engine>]> = [
  [
    'SQLite',
    async () => {
      const engine = await sqliteInventory(ORG);
      return {
        ...engine,
        atomic: true,
        refuse: (collection) => {
          engine.refuseWrites(collection);
          return () => engine.acceptWrites(collection);
        },
      };
    },
  ],
  ['localStorage', async () => ({ ...(await localInventory(ORG)), atomic: true, refuse: (collection) => fillStorageFor(`pelmora_db_${collection}`) })],
  [
    'cloud',
    async () => {
      const org = shop.fake.control.addOrganization({ name: `فروشگاه ${Math.random()}` }, shop.ownerId);
      ORG = org.id;
      const engine = cloudInventory(shop.fake, ORG);
      return {
        ...engine,
        atomic: false,
        // The service lives through the file: each test looks at its own organization.
        all: async (collection) => (await engine.all(collection)).filter((r) => normalizeId(r.organization_id) === org.id),
        refuse: (collection) => {
          engine.refuseWrites(collection);
          return () => engine.acceptWrites(collection);
        },
      };
    },
  ],
];

/** What is booked under the order, oldest first (engines keep records in different orders). */
const ofOrder = (records: StoredRecord[], orderId: unknown) =>
  records.filter((r) => String(r.reference_id) === String(orderId) && r.reference_type === 'order').sort((a, b) => Number(a.id) - Number(b.id));
const stockOf = async (engine: Engine, variant: number) =>
  (await engine.all('inventory_items')).find((r) => normalizeId(r.variant_id) === variant && normalizeId(r.warehouse_id) === 2)?.quantity;

const sale = (overrides: Partial<SaleInput> = {}): SaleInput => ({
  sale_key: 'cart-1',
  warehouse_id: 2,
  payment_method: 'cash',
  tax_rate: 9,
  lines: [
    { variant_id: 11, quantity: 2, unit_price: 150_000 },
    { variant_id: '12', quantity: 1, unit_price: 100_000, discount: 10_000 },
  ],
  ...overrides,
});
// 400,000 − 10,000 discount = 390,000; tax 9 % = 35,100.
const TOTAL = 425_100;

describe.each(ENGINES)('sales in the %s engine', (_name, make) => {
  let engine: Engine;
  beforeEach(async () => {
    localStorage.clear();
    ORG = 3;
    engine = await make();
    await engine.seed('warehouses', [{ id: 2, organization_id: ORG, name: 'Shop' }]);
    await engine.seed('customers', [{ id: 5, organization_id: ORG, name: 'Sara', balance: 0 }]);
    await engine.seed('inventory_items', [
      { id: 1, organization_id: ORG, variant_id: 11, warehouse_id: 2, quantity: 10, reserved_quantity: 0, damaged_quantity: 0 },
      { id: 2, organization_id: ORG, variant_id: 12, warehouse_id: 2, quantity: 10, reserved_quantity: 1, damaged_quantity: 0 },
    ]);
  });
  afterEach(() => engine.dispose());

  const SALES: Array<[SaleInput['payment_method'], number | undefined, string, string | null, number]> = [
    // method, customer, payment status, account type of the deposit (none: no deposit), ledger entries
    ['cash', undefined, 'paid', 'cashbox', 0],
    ['cash', 5, 'paid', 'cashbox', 2],
    ['pos', undefined, 'paid', 'pos', 0],
    ['pos', 5, 'paid', 'pos', 2],
    ['card_to_card', undefined, 'paid', 'bank', 0],
    ['card_to_card', 5, 'paid', 'bank', 2],
    ['credit', undefined, 'pending', null, 0],
    ['credit', 5, 'pending', null, 1],
  ];

  it.each(SALES)('a %s sale to customer %s stores lines, stock, deposit and ledger once', async (method, customer, paymentStatus, accountType, entries) => {
    const first = await engine.adapter.submitSale(sale({ payment_method: method, customer_id: customer }));
    expect(first.repeated).toBe(false);
    expect(first.order).toMatchObject({ status: 'completed', payment_status: paymentStatus, subtotal: 400_000, discount: 10_000, tax: 35_100, total: TOTAL });
    expect(String(first.order.order_number)).toMatch(/^ORD-\d{6}$/);
    expect(first.items.map((l) => l.total)).toEqual([300_000, 90_000]);

    const again = await engine.adapter.submitSale(sale({ payment_method: method, customer_id: customer }));
    expect(again).toMatchObject({ repeated: true, order: { id: first.order.id, order_number: first.order.order_number } });

    const id = first.order.id;
    expect(await engine.all('orders')).toHaveLength(1);
    expect(ofOrder(await engine.all('inventory_movements'), id).map((m) => [m.type, m.quantity])).toEqual([['sale', 2], ['sale', 1]]);
    expect([await stockOf(engine, 11), await stockOf(engine, 12)]).toEqual([8, 9]);
    const deposits = ofOrder(await engine.all('treasury_transactions'), id);
    const accounts = await engine.adapter.getFinancialAccounts({ organization_id: ORG });
    if (accountType) {
      expect(deposits).toEqual([expect.objectContaining({ type: 'deposit', amount: TOTAL, tracking_code: `ORD-${String(first.order.order_number)}` })]);
      const account = accounts.find((a) => normalizeId(a.id) === normalizeId(deposits[0]!.destination_account_id));
      expect(account).toMatchObject({ type: accountType, current_balance: TOTAL });
    } else {
      expect(deposits).toEqual([]);
    }
    expect(ofOrder(await engine.all('person_transactions'), id)).toHaveLength(entries);
    const sara = (await engine.all('customers')).find((c) => c.id === 5);
    expect(sara?.balance).toBe(customer && method === 'credit' ? TOTAL : 0);
  });

  it('completed → cancelled → completed books sale, return, sale once each and moves the money with it', async () => {
    const { order } = await engine.adapter.submitSale(sale({ customer_id: 5 }));
    const effects = async () => ({
      movements: ofOrder(await engine.all('inventory_movements'), order.id).map((m) => m.type),
      deposits: ofOrder(await engine.all('treasury_transactions'), order.id).length,
      entries: ofOrder(await engine.all('person_transactions'), order.id).length,
      stock: await stockOf(engine, 11),
    });
    await engine.adapter.changeOrderStatus(order.id, 'cancelled');
    await engine.adapter.changeOrderStatus(order.id, 'cancelled');
    expect(await effects()).toEqual({ movements: ['sale', 'sale', 'return', 'return'], deposits: 0, entries: 0, stock: 10 });
    await engine.adapter.changeOrderStatus(order.id, 'completed');
    await engine.adapter.changeOrderStatus(order.id, 'completed');
    expect(await effects()).toEqual({ movements: ['sale', 'sale', 'return', 'return', 'sale', 'sale'], deposits: 1, entries: 2, stock: 8 });
    const cashbox = (await engine.adapter.getFinancialAccounts({ organization_id: ORG })).find((a) => a.type === 'cashbox');
    expect(cashbox?.current_balance).toBe(TOTAL);
  });

  it('deleting an order removes its lines and takes back its stock, deposit and ledger entries', async () => {
    const { order } = await engine.adapter.submitSale(sale({ customer_id: 5, payment_method: 'credit' }));
    await engine.adapter.deleteOrder(order.id);
    expect(await engine.all('orders')).toEqual([]);
    expect(await engine.all('order_items')).toEqual([]);
    expect([await stockOf(engine, 11), await stockOf(engine, 12)]).toEqual([10, 10]);
    expect(ofOrder(await engine.all('person_transactions'), order.id)).toEqual([]);
    expect((await engine.all('customers')).find((c) => c.id === 5)?.balance).toBe(0);
  });

  it('refuses a line the available stock cannot cover and stores nothing', async () => {
    // Variant 12 holds 10 with 1 reserved: 9 are available.
    const refused = engine.adapter.submitSale(sale({ lines: [{ variant_id: 11, quantity: 1, unit_price: 5 }, { variant_id: 12, quantity: 10, unit_price: 5 }] }));
    await expect(refused).rejects.toMatchObject({ key: 'insufficientStock', detail: { variant_id: 12, available: 9, requested: 10 } });
    await expect(refused).rejects.toBeInstanceOf(SalesError);
    expect(await engine.all('orders')).toEqual([]);
    expect(await engine.all('inventory_movements')).toEqual([]);
    expect(await stockOf(engine, 11)).toBe(10);
  });

  it('checks and books a variant held on two stock records on the first stored, whichever went in first', async () => {
    await engine.seed('inventory_items', [
      { id: 30, organization_id: ORG, variant_id: 13, warehouse_id: 2, quantity: 0, reserved_quantity: 0, damaged_quantity: 0 },
      { id: 20, organization_id: ORG, variant_id: 13, warehouse_id: 2, quantity: 5, reserved_quantity: 0, damaged_quantity: 0 },
    ]);
    await engine.adapter.submitSale(sale({ lines: [{ variant_id: 13, quantity: 3, unit_price: 5 }] }));
    const held = new Map((await engine.all('inventory_items')).map((r) => [Number(r.id), r.quantity]));
    expect([held.get(20), held.get(30)]).toEqual([2, 0]);
  });

  it('a write refused at the last step leaves nothing (the cloud lands the sale in one call), and the retry stores one sale', async () => {
    await engine.adapter.getFinancialAccounts({ organization_id: ORG });
    const allow = engine.refuse('person_transactions');
    const refused = engine.adapter.submitSale(sale({ customer_id: 5, payment_method: 'pos' }));
    if (!engine.atomic) {
      // The service lands a sale in one call of its own: a refusal on the ledger's route is not on its way.
      const made = await refused;
      allow();
      expect(made.repeated).toBe(false);
      expect(made.items).toHaveLength(2);
      expect(await engine.all('orders')).toHaveLength(1);
      expect(await engine.all('inventory_movements')).toHaveLength(2);
      expect(await engine.all('treasury_transactions')).toHaveLength(1);
      expect(await engine.all('person_transactions')).toHaveLength(2);
      return;
    }
    await expect(refused).rejects.toThrow();
    expect(await engine.all('orders')).toEqual([]);
    expect(await engine.all('order_items')).toEqual([]);
    expect(await engine.all('inventory_movements')).toEqual([]);
    expect(await engine.all('treasury_transactions')).toEqual([]);
    expect(await stockOf(engine, 11)).toBe(10);
    allow();
    const retried = await engine.adapter.submitSale(sale({ customer_id: 5, payment_method: 'pos' }));
    expect(retried.repeated).toBe(false);
    expect(await engine.all('orders')).toHaveLength(1);
    expect(await engine.all('treasury_transactions')).toHaveLength(1);
    expect(await engine.all('person_transactions')).toHaveLength(2);
  });

  it('stamps the sale with the seller\'s own open shift in the warehouse, whatever shift the till named', async () => {
    await engine.seed('pos_shifts', [
      { id: 40, organization_id: ORG, user_id: 'u-12', warehouse_id: 2, status: 'open', opened_at: '2026-05-01T08:00:00Z' },
      { id: 41, organization_id: ORG, user_id: 'u-1', warehouse_id: 2, status: 'open', opened_at: '2026-05-01T08:00:00Z' },
      { id: 42, organization_id: ORG, user_id: 'u-1', warehouse_id: 2, status: 'closed', opened_at: '2026-04-01T08:00:00Z' },
    ]);
    const own = await engine.adapter.submitSale(sale({ user_created: 'u-1', pos_shift_id: 40, notes: '[Payment: Cash] [Shift #40]' }));
    expect(own.order).toMatchObject({ pos_shift_id: 41, notes: '[Payment: Cash] [Shift #41]' });
    // No shift of his own: a closed shift named by a stale till is dropped with its tag.
    const stale = await engine.adapter.submitSale(sale({ sale_key: 'cart-2', user_created: 'u-7', pos_shift_id: 42, notes: '[Payment: Cash] [Shift #42]' }));
    expect(stale.order.pos_shift_id).toBeUndefined();
    expect(stale.order.notes).toBe('[Payment: Cash]');
  });

  it('draws the cart\'s number again when the organization holds it', async () => {
    const first = await engine.adapter.submitSale(sale({ order_number: 'ORD-123456' }));
    const second = await engine.adapter.submitSale(sale({ sale_key: 'cart-2', order_number: 'ORD-123456', lines: [{ variant_id: 11, quantity: 1, unit_price: 1 }] }));
    expect(first.order.order_number).toBe('ORD-123456');
    expect(second.order.order_number).not.toBe('ORD-123456');
  });

  it('pages, filters and searches orders in the engine, with customer names on the page', async () => {
    const a = await engine.adapter.submitSale(sale({ customer_id: 5, order_number: 'ORD-111111' }));
    await engine.adapter.submitSale(sale({ sale_key: 'cart-2', order_number: 'ORD-222222', lines: [{ variant_id: 11, quantity: 1, unit_price: 1 }] }));
    await engine.adapter.changeOrderStatus(a.order.id, 'cancelled');
    const cancelled = await engine.adapter.getPaginatedOrders({ status: 'cancelled', page: 1, limit: 10 });
    expect(cancelled).toMatchObject({ totalCount: 1, items: [{ order_number: 'ORD-111111', customer_name: 'Sara' }] });
    const found = await engine.adapter.getPaginatedOrders({ search: '222222', page: 1, limit: 10 });
    expect(found.items.map((o) => o.order_number)).toEqual(['ORD-222222']);
    expect((await engine.adapter.getPaginatedOrders({ page: 2, limit: 1 })).totalPages).toBe(2);
  });

  it('finds orders by number, notes and the customer\'s name and telephone, also after the customer changes', async () => {
    await engine.seed('customers', [{ id: 6, organization_id: ORG, name: 'علی کریمی', phone: '09125550001' }]);
    await engine.adapter.submitSale(sale({ customer_id: 6, order_number: 'ORD-333333', notes: 'gift wrap' }));
    await engine.adapter.submitSale(sale({ sale_key: 'cart-2', customer_id: 5, order_number: 'ORD-444444', lines: [{ variant_id: 11, quantity: 1, unit_price: 1 }] }));
    const numbers = async (search: string) => (await engine.adapter.getPaginatedOrders({ search, page: 1, limit: 10 })).items.map((o) => o.order_number);
    const CASES: Array<[string, string[]]> = [
      ['333333', ['ORD-333333']],
      ['ord ۴۴۴', ['ORD-444444']],
      ['علي', ['ORD-333333']],
      ['کریمی ۵۵۵۰۰۰۱', ['ORD-333333']],
      ['GIFT', ['ORD-333333']],
      ['sara', ['ORD-444444']],
      ['sara gift', []],
    ];
    for (const [search, expected] of CASES) expect([search, await numbers(search)]).toEqual([search, expected]);
    await engine.adapter.saveCustomer({ id: 6, name: 'Omid', phone: '09127770002' });
    expect(await numbers('omid 7770002')).toEqual(['ORD-333333']);
    expect(await numbers('5550001')).toEqual([]);
  });

  it('keeps a customer that orders name, and lines on update that belong to another order get new ids', async () => {
    const { order, items } = await engine.adapter.submitSale(sale({ customer_id: 5, payment_method: 'credit' }));
    await expect(engine.adapter.deleteCustomer(5)).rejects.toMatchObject({ key: 'customerInUse' });
    const other = await engine.adapter.saveOrder({ organization_id: ORG, warehouse_id: 2 }, [{ id: items[0]!.id, variant_id: 11, quantity: 1, unit_price: 7 }]);
    expect((await engine.adapter.getOrderItems(order.id)).map((l) => l.id)).toEqual(items.map((l) => l.id));
    const [line] = await engine.adapter.getOrderItems(other.id);
    expect(line?.id).not.toBe(items[0]!.id);
    expect(other).toMatchObject({ status: 'draft', payment_status: 'pending', subtotal: 7, total: 7 });
    expect(ofOrder(await engine.all('inventory_movements'), other.id)).toEqual([]);
  });

  it('reconciliation deposits each unbooked paid sale once, into the account of its method, and a second run writes nothing', async () => {
    const paid = { organization_id: ORG, status: 'completed', payment_status: 'paid', warehouse_id: 2, date_created: '2026-01-02T08:00:00Z' };
    await engine.seed('orders', [
      { ...paid, id: 1, order_number: 'ORD-1234', total: 100, payment_method: 'cash' },
      { ...paid, id: 2, order_number: 'ORD-123456', total: 200, payment_method: 'cash' },
      { ...paid, id: 3, total: 300, payment_method: 'pos' },
      { ...paid, id: 4, order_number: 'ORD-800000', total: 800, payment_status: 'pending', payment_method: 'credit' },
      { ...paid, id: 5, order_number: 'ORD-500000', total: 500, status: 'draft' },
      { ...paid, id: 6, order_number: 'ORD-600000', total: 600, payment_method: 'cash' },
      { ...paid, id: 7, order_number: 'ORD-700000', total: 700, payment_method: 'cash' },
      { ...paid, id: 8, order_number: 'ORD-900000', total: 900, payment_method: 'cash' },
      { ...paid, id: 9, order_number: 'ORD-900000', total: 900, payment_method: 'cash' },
    ]);
    await engine.seed('treasury_transactions', [
      { id: 90, organization_id: ORG, type: 'deposit', amount: 200, tracking_code: 'ORD-ORD-123456' },
      { id: 91, organization_id: ORG, type: 'deposit', amount: 600, order_id: '6' },
      { id: 92, organization_id: ORG, type: 'deposit', amount: 700, reference_type: 'order', reference_id: 7 },
      { id: 93, organization_id: ORG, type: 'deposit', amount: 900, tracking_code: 'ORD-ORD-900000' },
      { id: 94, organization_id: ORG, type: 'withdrawal', amount: 100, order_id: 1 },
    ]);
    await engine.adapter.reconcileOrdersWithTreasury(ORG);
    const accounts = await engine.all('financial_accounts');
    const typeOf = (id: unknown) => accounts.find((a) => normalizeId(a.id) === normalizeId(id))?.type;
    const added = () => engine.all('treasury_transactions').then((rows) => rows.filter((t) => !(Number(t.id) >= 90 && Number(t.id) <= 94)).sort((a, b) => Number(a.reference_id) - Number(b.reference_id)));
    expect((await added()).map((t) => [t.reference_id, t.amount, typeOf(t.destination_account_id), t.tracking_code])).toEqual([
      ['1', 100, 'cashbox', 'ORD-ORD-1234'],
      ['3', 300, 'pos', 'ORD-3'],
      ['9', 900, 'cashbox', 'ORD-ORD-900000'],
    ]);
    const before = { transactions: await engine.all('treasury_transactions'), accounts: await engine.all('financial_accounts') };
    await Promise.all([engine.adapter.reconcileOrdersWithTreasury(ORG), engine.adapter.reconcileOrdersWithTreasury(ORG)]);
    expect({ transactions: await engine.all('treasury_transactions'), accounts: await engine.all('financial_accounts') }).toEqual(before);
    expect((await engine.adapter.getFinancialAccounts({ organization_id: ORG })).find((a) => a.type === 'pos')?.current_balance).toBe(300);
  });

  it('reconciliation books more deposits than one unit holds, in slices, each once', async () => {
    const count = RECONCILE_SLICE * 2 + 1;
    const paid = { organization_id: ORG, status: 'completed', payment_status: 'paid', payment_method: 'cash', total: 10 };
    await engine.seed('orders', Array.from({ length: count }, (_, i) => ({ ...paid, id: i + 1, order_number: `R-${i + 1}` })));
    await engine.adapter.reconcileOrdersWithTreasury(ORG);
    const deposits = await engine.all('treasury_transactions');
    expect(new Set(deposits.map((t) => String(t.reference_id))).size).toBe(count);
    expect(deposits).toHaveLength(count);
    await engine.adapter.reconcileOrdersWithTreasury(ORG);
    expect(await engine.all('treasury_transactions')).toHaveLength(count);
    expect((await engine.adapter.getFinancialAccounts({ organization_id: ORG })).find((a) => a.type === 'cashbox')?.current_balance).toBe(count * 10);
    // Hundreds of orders through the fake service: seconds alone, far more on a busy two-core machine.
  }, 120_000);

  it('settling a credit sale deposits it once, clears the customer, and reconciliation books nothing more', async () => {
    const { order } = await engine.adapter.submitSale(sale({ customer_id: 5, payment_method: 'credit' }));
    const bank = (await engine.adapter.getFinancialAccounts({ organization_id: ORG })).find((a) => a.type === 'bank');
    const settled = await engine.adapter.settleOrder(order.id, { account_id: bank?.id, note: '[settled]' });
    await engine.adapter.settleOrder(order.id, { account_id: bank?.id });
    await engine.adapter.reconcileOrdersWithTreasury(ORG);
    expect(settled).toMatchObject({ payment_status: 'paid', notes: '[settled]' });
    const deposits = ofOrder(await engine.all('treasury_transactions'), order.id);
    expect(deposits.map((t) => [t.amount, t.tracking_code, normalizeId(t.destination_account_id)])).toEqual([[TOTAL, `SETTLE-${String(order.order_number)}`, bank?.id]]);
    const entries = ofOrder(await engine.all('person_transactions'), order.id);
    expect(entries.map((e) => [e.transaction_type, e.status, e.reference_number])).toEqual([
      ['sale_invoice', 'completed', order.order_number],
      ['receipt', 'completed', `SETTLE-${String(order.order_number)}`],
    ]);
    expect((await engine.all('customers')).find((c) => c.id === 5)?.balance).toBe(0);
    const draft = await engine.adapter.saveOrder({ organization_id: ORG, warehouse_id: 2, total: 50 });
    await expect(engine.adapter.settleOrder(draft.id)).rejects.toMatchObject({ key: 'notSettleable' });
  });

  it('imports customers, skipping telephones already held in either digits or form; a local engine stores nothing on a failed write', async () => {
    await engine.adapter.saveCustomer({ id: 5, phone: '09121234567' });
    const items = [
      { name: 'Ali', phone: '۰۹۱۲۱۲۳۴۵۶۷', email: '', address: '', notes: '', status: 'active' },
      { name: 'Mina', phone: '09350000001', email: 'mina@shop.ir', address: 'Tehran', notes: '', status: 'inactive' },
      { name: 'Mina again', phone: '+98 935 000 0001', email: '', address: '', notes: '', status: 'active' },
      { name: 'No phone', phone: '', email: '', address: '', notes: '', status: 'active' },
    ];
    // The cloud's import saves row by row, kept on the device when the service fails (its own test below).
    if (engine.atomic) {
      const undo = engine.refuse('customers');
      await expect(engine.adapter.importCustomers(items)).rejects.toThrow();
      undo();
      expect((await engine.all('customers')).map((c) => c.name)).toEqual(['Sara']);
    }
    const result = await engine.adapter.importCustomers(items);
    expect(result.skipped).toEqual([{ index: 0, phone: '۰۹۱۲۱۲۳۴۵۶۷' }, { index: 2, phone: '+98 935 000 0001' }]);
    expect(result.imported.map((c) => [c.name, c.organization_id, c.status, c.balance])).toEqual([['Mina', ORG, 'inactive', 0], ['No phone', ORG, 'active', 0]]);
    expect((await engine.all('customers')).map((c) => c.name).sort()).toEqual(['Mina', 'No phone', 'Sara']);
    expect((await engine.adapter.getPaginatedCustomers({ search: 'mina@', page: 1, limit: 10 })).totalCount).toBe(1);
  });

  it('the screens\' reads: sale figures for the customers asked about only, and an order\'s lines with only what they name', async () => {
    const OTHER = ORG + 1000;
    const order = (id: number, customer: number, fields: StoredRecord) => ({ id, organization_id: ORG, customer_id: customer, order_number: `S-${id}`, payment_status: 'paid', ...fields });
    await engine.seed('orders', [
      order(9101, 5, { status: 'completed', total: 1000 }),
      // No total: the amount rule reads the subtotal.
      order(9102, 5, { status: 'confirmed', payment_status: 'pending', total: 0, subtotal: 700 }),
      order(9103, 5, { status: 'draft', total: 5000 }),
      order(9104, 5, { status: 'cancelled', total: 3000 }),
      order(9105, 5, { status: 'completed', payment_status: 'refunded', total: 2000 }),
      { ...order(9106, 5, { status: 'completed', total: 9999 }), organization_id: OTHER },
      order(9107, 6, { status: 'processing', total: 400 }),
      order(9108, 8, { status: 'completed', total: 50 }),
    ]);
    expect(await engine.adapter.getCustomerSaleFigures!([5, '6', 7], { organization_id: ORG })).toEqual({
      5: { count: 2, total: 1700 },
      6: { count: 1, total: 400 },
      7: { count: 0, total: 0 },
    });

    await engine.seed('colors', [{ id: 81, organization_id: ORG, name: 'Navy' }]);
    await engine.seed('sizes', [{ id: 81, organization_id: ORG, name: 'XL' }]);
    await engine.seed('products', [{ id: 81, organization_id: ORG, title: 'Linen shirt' }, { id: 82, organization_id: ORG, title: 'Unnamed coat' }]);
    await engine.seed('product_variants', [
      { id: 811, organization_id: ORG, product_id: 81, sku: 'SH-1', color_id: 81, size_id: 81 },
      { id: 812, organization_id: ORG, product_id: 81, sku: 'SH-2' },
      { id: 813, organization_id: ORG, product_id: 82, sku: 'CO-1' },
    ]);
    await engine.seed('order_items', [
      { id: 9201, organization_id: ORG, order_id: 9101, variant_id: 811, quantity: 2, unit_price: 300 },
      { id: 9202, organization_id: ORG, order_id: 9101, variant_id: 812, quantity: 1, unit_price: 400 },
      { id: 9203, organization_id: ORG, order_id: 9107, variant_id: 813, quantity: 1, unit_price: 400 },
    ]);
    const named = await engine.adapter.getOrderItemsWithVariants!(9101);
    expect(named.items.map((l) => [normalizeId(l.variant_id), Number(l.quantity)])).toEqual([[811, 2], [812, 1]]);
    expect(named.variants.map((v) => [normalizeId(v.id), v.color_name, v.size_name]).sort()).toEqual([[811, 'Navy', 'XL'], [812, undefined, undefined]]);
    expect(named.products.map((p) => p.title)).toEqual(['Linen shirt']);
  });

  it('customers: defaults on create, search by name or telephone in either digits, paged in the engine', async () => {
    const made = await engine.adapter.saveCustomer({ phone: '09121234567' });
    expect(made).toMatchObject({ organization_id: ORG, name: 'مشتری جدید', status: 'active', balance: 0, credit_limit: 0 });
    await engine.adapter.saveCustomer({ id: made.id, name: 'Reza' });
    expect(await engine.adapter.getCustomerById(made.id)).toMatchObject({ name: 'Reza', phone: '09121234567' });
    await engine.adapter.saveCustomer({ name: 'Nika', email: 'Nika@Shop.ir', phone: '09350000000' });
    const found = async (search: string) => (await engine.adapter.getPaginatedCustomers({ search, page: 1, limit: 10 })).items.map((c) => c.name);
    expect(await found('۰۹۱۲۱۲')).toEqual(['Reza']);
    expect(await found('nika@shop')).toEqual(['Nika']);
    expect(await found('re')).toEqual(['Reza']);
    expect((await engine.adapter.getCustomers({ search: 'sara' })).map((c) => c.id)).toEqual([5]);
    await engine.adapter.deleteCustomer(made.id);
    expect(await engine.adapter.getCustomerById(made.id)).toBeNull();
  });
});

describe('the cloud engine offline', () => {
  const failOnce = (path: string): Fault => ({ path, method: 'POST', status: 500, times: 1 });

  // [case, faults of the first replay]
  it.each<[string, Fault[]]>([
    ['the replay goes through', []],
    ['its lines fail once', [failOnce('/items/order_items')]],
    ['its ledger entries fail once', [failOnce('/items/person_transactions')]],
  ])('a customer and a sale made offline land once, the sale naming the customer\'s service id: %s', async (_case, faults) => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    SyncManager.useStore(new MemoryQueueStore());
    const org = shop.fake.control.addOrganization({ name: `فروشگاه ${Math.random()}` }, shop.ownerId);
    const engine = cloudInventory(shop.fake, org.id);
    const mine = async (collection: CollectionName) => (await engine.all(collection)).filter((r) => normalizeId(r.organization_id) === org.id);
    await engine.seed('warehouses', [{ id: 2, name: 'Shop' }]);
    shop.fake.control.seed('inventory_items', [
      { organization_id: org.id, variant_id: 11, warehouse_id: 2, quantity: 10, reserved_quantity: 0, damaged_quantity: 0 },
      { organization_id: org.id, variant_id: 12, warehouse_id: 2, quantity: 10, reserved_quantity: 1, damaged_quantity: 0 },
    ]);
    await engine.adapter.getFinancialAccounts({ organization_id: org.id });
    await engine.adapter.getInventoryItems({ organization_id: org.id });

    shop.fake.control.setDown(true);
    // Another till sells three of the first variant meanwhile, in the service.
    shop.fake.control.items('inventory_items').find((r) => r.organization_id === org.id && r.variant_id === 11)!.quantity = 7;
    const customer = await engine.adapter.saveCustomer({ name: 'Ola', phone: '09120001122' });
    const made = await engine.adapter.submitSale(sale({ sale_key: 'offline-1', customer_id: customer.id, organization_id: org.id }));
    const again = await engine.adapter.submitSale(sale({ sale_key: 'offline-1', customer_id: customer.id, organization_id: org.id }));
    expect([Number(customer.id), Number(made.order.id)].every((id) => id >= TEMPORARY_ID_FLOOR)).toBe(true);
    expect(again).toMatchObject({ repeated: true, order: { id: made.order.id } });

    shop.fake.control.setDown(false);
    for (const fault of faults) shop.fake.control.fail(fault);
    for (let i = 0; i < 3; i++) await SyncManager.syncLocalToCloud(engine.cloud);
    expect(await SyncManager.getQueue()).toEqual([]);

    const [ola, ...otherCustomers] = await mine('customers');
    const [order, ...otherOrders] = await mine('orders');
    expect([otherCustomers, otherOrders]).toEqual([[], []]);
    expect(order).toMatchObject({ sale_key: 'offline-1', customer_id: ola!.id, total: TOTAL, payment_status: 'paid' });
    expect((await engine.all('order_items')).filter((l) => l.order_id === order!.id).map((l) => [l.variant_id, l.quantity])).toEqual([[11, 2], [12, 1]]);
    expect(ofOrder(await mine('inventory_movements'), order!.id).map((m) => [m.type, m.quantity])).toEqual([['sale', 2], ['sale', 1]]);
    expect((await mine('inventory_items')).map((r) => r.quantity)).toEqual([5, 9]);
    expect(ofOrder(await mine('treasury_transactions'), order!.id).map((t) => [t.type, t.amount])).toEqual([['deposit', TOTAL]]);
    expect(ofOrder(await mine('person_transactions'), order!.id).map((e) => [e.transaction_type, e.customer_id])).toEqual([['sale_invoice', ola!.id], ['receipt', ola!.id]]);
    // The device counted 10 less the sale; once the sale lands it shows the service's figures.
    const onDevice = async () => (await engine.base.copies.getItems('inventory_items', org.id)).map((r) => [r.variant_id, r.quantity]).sort();
    await vi.waitFor(async () => expect(await onDevice()).toEqual([[11, 5], [12, 9]]));
    // The sale answered offline is found under the service's id once it has landed.
    expect(await engine.adapter.submitSale(sale({ sale_key: 'offline-1', customer_id: ola!.id, organization_id: org.id }))).toMatchObject({ repeated: true, order: { id: order!.id } });
  });

  // [change made offline, status and payment it lands with, stock left, deposits]
  it.each<[string, 'cancel' | 'settle', string, string, number, number]>([
    ['cancelled', 'cancel', 'cancelled', 'paid', 10, 0],
    ['settled', 'settle', 'completed', 'paid', 9, 1],
  ])('a sale made offline and %s offline lands once as it was made, with the change', async (_case, change, status, payment, stock, deposits) => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    SyncManager.useStore(new MemoryQueueStore());
    const org = shop.fake.control.addOrganization({ name: `فروشگاه ${Math.random()}` }, shop.ownerId);
    const engine = cloudInventory(shop.fake, org.id);
    const mine = async (collection: CollectionName) => (await engine.all(collection)).filter((r) => normalizeId(r.organization_id) === org.id);
    await engine.seed('warehouses', [{ id: 2, name: 'Shop' }]);
    shop.fake.control.seed('inventory_items', [{ organization_id: org.id, variant_id: 11, warehouse_id: 2, quantity: 10, reserved_quantity: 0, damaged_quantity: 0 }]);
    await engine.adapter.getFinancialAccounts({ organization_id: org.id });

    shop.fake.control.setDown(true);
    const lines = [{ variant_id: 11, quantity: 1, unit_price: 1000 }];
    const made = await engine.adapter.submitSale({ sale_key: 'offline-change', organization_id: org.id, warehouse_id: 2, payment_method: change === 'settle' ? 'credit' : 'cash', lines } as SaleInput);
    if (change === 'settle') await engine.adapter.settleOrder(made.order.id);
    else await engine.adapter.changeOrderStatus(made.order.id, 'cancelled');

    shop.fake.control.setDown(false);
    for (let i = 0; i < 3; i++) await SyncManager.syncLocalToCloud(engine.cloud);
    expect(await SyncManager.getQueue()).toEqual([]);
    const orders = await mine('orders');
    expect(orders).toEqual([expect.objectContaining({ sale_key: 'offline-change', warehouse_id: 2, total: 1000, status, payment_status: payment })]);
    expect((await mine('inventory_items')).map((r) => r.quantity)).toEqual([stock]);
    expect(ofOrder(await mine('treasury_transactions'), orders[0]!.id)).toHaveLength(deposits);
  });

  it('shifts opened and closed offline land once: the device\'s shift closed with its sale\'s snapshot, the service\'s closed by the service', async () => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    SyncManager.useStore(new MemoryQueueStore());
    const org = shop.fake.control.addOrganization({ name: `فروشگاه ${Math.random()}` }, shop.ownerId);
    const engine = cloudInventory(shop.fake, org.id);
    const a = engine.adapter;
    const mine = async (collection: CollectionName) => (await engine.all(collection)).filter((r) => normalizeId(r.organization_id) === org.id);
    await engine.seed('warehouses', [{ id: 2, name: 'Shop' }]);
    shop.fake.control.seed('inventory_items', [
      { organization_id: org.id, variant_id: 11, warehouse_id: 2, quantity: 10, reserved_quantity: 0, damaged_quantity: 0 },
      { organization_id: org.id, variant_id: 12, warehouse_id: 2, quantity: 10, reserved_quantity: 0, damaged_quantity: 0 },
    ]);
    await a.getFinancialAccounts({ organization_id: org.id });
    const colleague = await a.savePosShift({ organization_id: org.id, user_id: 'u-2', warehouse_id: 2, opening_balance: 0 });

    shop.fake.control.setDown(true);
    const opened = await a.savePosShift({ organization_id: org.id, user_id: 'u-1', warehouse_id: 2, opening_balance: 100_000 });
    expect(Number(opened.id)).toBeGreaterThanOrEqual(TEMPORARY_ID_FLOOR);
    expect(await a.savePosShift({ organization_id: org.id, user_id: 'u-1', warehouse_id: 2, opening_balance: 5 })).toMatchObject({ id: opened.id });
    const made = await a.submitSale(sale({ sale_key: 'offline-shift', organization_id: org.id, user_created: 'u-1', pos_shift_id: opened.id }));
    expect(made.order.pos_shift_id).toBe(opened.id);
    expect(await a.closePosShift(opened.id, 600_000, 'offline')).toMatchObject({ status: 'closed', total_orders_count: 1, total_sales_amount: TOTAL });
    expect(await a.closePosShift(colleague.id, 0, 'late')).toMatchObject({ id: colleague.id, status: 'closed' });
    expect(await mine('pos_shifts')).toEqual([expect.objectContaining({ id: colleague.id, status: 'open' })]);

    shop.fake.control.setDown(false);
    for (let i = 0; i < 3; i++) await SyncManager.syncLocalToCloud(engine.cloud);
    expect(await SyncManager.getQueue()).toEqual([]);
    const shifts = await mine('pos_shifts');
    expect(shifts).toHaveLength(2);
    const landed = shifts.find((s) => s.user_id === 'u-1')!;
    expect(landed).toMatchObject({ status: 'closed', closing_balance: '600000', total_orders_count: 1, total_sales_amount: TOTAL, notes: 'offline' });
    expect(Number(landed.opening_balance)).toBe(100_000);
    expect(shifts.find((s) => s.id === colleague.id)).toMatchObject({ status: 'closed', closing_balance: '0', total_orders_count: 0, notes: 'late' });
    const [order] = await mine('orders');
    expect(order).toMatchObject({ sale_key: 'offline-shift', pos_shift_id: landed.id });
  });
});

describe('the customer import in the cloud', () => {
  const items = [
    { name: 'Mina', phone: '09350000001', status: 'active' },
    { name: 'Reza', phone: '09350000002', status: 'active' },
    { name: 'Leila', phone: '09350000003', status: 'active' },
  ];
  // [row whose creation fails, how]
  const CASES: Array<[number, 'network' | 'afterWrite']> = [
    [0, 'network'],
    [1, 'network'],
    [2, 'network'],
    [1, 'afterWrite'],
  ];

  it.each(CASES)('row %i failing (%s) keeps what was made, the rest waits in the queue, and each customer lands once', async (row, how) => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    SyncManager.useStore(new MemoryQueueStore());
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const org = shop.fake.control.addOrganization({ name: `فروشگاه ${Math.random()}` }, shop.ownerId).id;
    localStorage.clear();
    const engine = cloudInventory(shop.fake, org);
    const names = () => shop.fake.control.items('customers').filter((c) => normalizeId(c.organization_id) === org).map((c) => c.name).sort();
    shop.fake.control.fail({ path: '/items/customers', method: 'POST', ...(how === 'network' ? { network: true } : { afterWrite: true }), skip: row, times: 1 });

    const first = await engine.adapter.importCustomers(items, { organization_id: org });
    expect(first.imported.map((c) => c.name)).toEqual(['Mina', 'Reza', 'Leila']);
    shop.fake.control.clearFaults();
    // Given again, nothing is made twice: the device holds the row the service did not take.
    expect((await engine.adapter.importCustomers(items, { organization_id: org })).imported).toEqual([]);
    await SyncManager.syncLocalToCloud(engine.cloud);
    expect(names()).toEqual(['Leila', 'Mina', 'Reza']);
    expect(await SyncManager.getQueue()).toEqual([]);
  });

  it('works offline: every row kept on the device and queued, landing once', async () => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    SyncManager.useStore(new MemoryQueueStore());
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const org = shop.fake.control.addOrganization({ name: `فروشگاه ${Math.random()}` }, shop.ownerId).id;
    localStorage.clear();
    const engine = cloudInventory(shop.fake, org);
    shop.fake.control.setDown(true);
    const result = await engine.adapter.importCustomers(items, { organization_id: org });
    expect(result.imported.every((c) => Number(c.id) >= TEMPORARY_ID_FLOOR)).toBe(true);
    shop.fake.control.setDown(false);
    await SyncManager.syncLocalToCloud(engine.cloud);
    expect(shop.fake.control.items('customers').filter((c) => normalizeId(c.organization_id) === org).map((c) => c.name).sort()).toEqual(['Leila', 'Mina', 'Reza']);
  });
});
