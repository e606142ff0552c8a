// The figures of one small shop, the same in the SQLite and localStorage engines: drafts, cancelled and
// refunded orders left out, revenue net of tax and discounts, tax 0 kept 0, local days in Tehran.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { cloudInventory, localInventory, sqliteInventory, type InventoryEngine } from '../../tests/support/inventory-engines';
import { startFakeCloud } from '../../tests/fake-cloud/server.mjs';
import { OWNER } from '../../tests/support/cloud';
import { inTimeZone } from '../../tests/support/timeZone';
import { isDesktopHost } from '../store/host';
import type { StoredRecord } from '../store/records';
import { csvText } from '../shared/csv';
import { parseCsv } from '../shared/workbook/csvText';
import { restoreSpreadsheetText } from '../shared/spreadsheetText';
import { buildJournal, exportFile, journalTotals } from './journal';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));
beforeEach(() => vi.mocked(isDesktopHost).mockReturnValue(false));

const ORG = 7;
// Farvardin 21, 1404 in Tehran: this month runs from 21 March to 20 April 2025.
const NOW = new Date('2025-04-10T08:00:00.000Z');

const order = (id: number, fields: StoredRecord): StoredRecord => ({ id, organization_id: ORG, order_number: `S-${id}`, payment_status: 'paid', ...fields });
const ORDERS: StoredRecord[] = [
  // 01:00 on Farvardin 1 in Tehran (the day before in UTC); discounted and taxed.
  order(1, { status: 'completed', subtotal: 1000, discount: 100, tax: 90, total: 990, date_created: '2025-03-20T21:30:00.000Z' }),
  order(2, { status: 'draft', subtotal: 5000, tax: 500, total: 5500, date_created: '2025-04-01T10:00:00.000Z' }),
  order(3, { status: 'cancelled', subtotal: 7000, tax: 0, total: 7000, date_created: '2025-04-01T10:00:00.000Z' }),
  order(4, { status: 'completed', payment_status: 'refunded', subtotal: 3000, tax: 0, total: 3000, date_created: '2025-04-02T10:00:00.000Z' }),
  // 23:30 on Esfand 30, 1403 in Tehran: last year, last quarter.
  order(5, { status: 'confirmed', subtotal: 2000, tax: 0, total: 2000, date_created: '2025-03-20T20:00:00.000Z' }),
  order(6, { status: 'processing', payment_status: 'pending', subtotal: 500, tax: 0, total: 500, date_created: '2025-04-05T10:00:00.000Z' }),
  // Dated in a form the program does not write: read as local time.
  order(8, { status: 'completed', subtotal: 100, tax: 0, total: 100, date_created: '2025-04-06 10:00:00' }),
  { ...order(7, { status: 'completed', subtotal: 99999, tax: 9999, total: 109998, date_created: '2025-04-05T10:00:00.000Z' }), organization_id: 8 },
];
const LINES: StoredRecord[] = [
  { id: 1, order_id: 1, variant_id: 1, quantity: 2 },
  { id: 2, order_id: 2, variant_id: 1, quantity: 10 },
  { id: 3, order_id: 4, variant_id: 1, quantity: 10 },
  { id: 5, order_id: 5, variant_id: 2, quantity: 0 },
  { id: 6, order_id: 6, variant_id: 3, quantity: 1 },
];
const VARIANTS: StoredRecord[] = [
  { id: 1, organization_id: ORG, sku: 'A', cost: 200, buy_price: 180 },
  { id: 2, organization_id: ORG, sku: 'B', buy_price: 150 },
  { id: 3, organization_id: ORG, sku: 'C' },
];
const PURCHASES: StoredRecord[] = [
  { id: 1, organization_id: ORG, po_number: 'PO-1', status: 'received', subtotal: 1000, tax: 60, total: 1060, date_created: '2025-04-01T09:00:00.000Z' },
  { id: 2, organization_id: ORG, po_number: 'PO-2', status: 'cancelled', subtotal: 4000, tax: 400, total: 4400, date_created: '2025-04-01T09:00:00.000Z' },
];

/** A fresh fake service per test holding the shop's organization, so saved records never carry over. */
type FiguresEngine = InventoryEngine & { goDown?: () => void };

async function cloudShop(org: number): Promise<FiguresEngine> {
  const fake = await startFakeCloud();
  const user = fake.control.addUser({ ...OWNER, first_name: 'Sara', last_name: 'Ahmadi' });
  fake.control.addOrganization({ id: org, name: 'فروشگاه آبی', slug: 'blue-shop' }, user.id);
  const engine = cloudInventory(fake, org);
  return { ...engine, dispose: () => void fake.stop(), goDown: () => fake.control.setDown(true) };
}

// The cloud's orders and shifts belong to its sales store, which the journal and shift cases need.
const ENGINES: Array<[string, (org: number) => Promise<FiguresEngine>, { salesStore: boolean; cloud?: boolean }]> = [
  ['SQLite', sqliteInventory, { salesStore: true }],
  ['localStorage', localInventory, { salesStore: true }],
  ['cloud', cloudShop, { salesStore: false, cloud: true }],
];

describe.each(ENGINES)('figures in the %s engine', (_name, make, { cloud }) => {
  inTimeZone('Asia/Tehran', -210);
  beforeAll(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(NOW);
  });
  afterAll(() => vi.useRealTimers());

  let engine: FiguresEngine;
  beforeEach(async () => {
    engine = await make(ORG);
    await engine.seed('orders', ORDERS);
    await engine.seed('order_items', LINES);
    await engine.seed('product_variants', VARIANTS);
    await engine.seed('purchase_orders', PURCHASES);
    await engine.adapter.saveExpense({ organization_id: ORG, title: 'اجاره', amount: 300, category_id: 1, expense_date: '2025-04-03' });
    await engine.adapter.saveExpense({ organization_id: ORG, title: 'برق', amount: 200, category_id: 1, expense_date: '2025-03-20' });
    // A category the shop no longer has, dated in a form the program does not write.
    await engine.seed('expenses', [{ id: 900, organization_id: ORG, title: 'کارتن', amount: 100, category_id: 42, category_title: 'بسته‌بندی', expense_date: '2025-04-06 09:00:00' }]);
  });
  afterEach(() => engine.dispose());

  it.each([
    ['month', { totalRevenue: 1500, totalCogs: 400, totalExpenses: 400, ordersCount: 3, unknownCostLines: 1, netProfit: 700, expensesCount: 2 }, 300],
    ['year', { totalRevenue: 1500, totalCogs: 400, totalExpenses: 400, ordersCount: 3, unknownCostLines: 1, netProfit: 700, expensesCount: 2 }, 300],
    // The line of quantity 0 costs nothing.
    ['all', { totalRevenue: 3500, totalCogs: 400, totalExpenses: 600, ordersCount: 4, unknownCostLines: 1, netProfit: 2500, expensesCount: 3 }, 500],
  ])('profit and loss for %s', async (period, expected, firstCategory) => {
    const figures = await engine.adapter.getProfitLossSummary({ organization_id: ORG, period } as never);
    expect(figures).toMatchObject({ period, ...expected, grossProfit: expected.totalRevenue - expected.totalCogs });
    expect(figures).not.toHaveProperty('local_fallback');
    expect(figures.expensesByCategory).toEqual([
      expect.objectContaining({ categoryId: 1, amount: firstCategory, percentage: (firstCategory / expected.totalExpenses) * 100 }),
      { categoryId: 42, title: 'بسته‌بندی', amount: 100, percentage: (100 / expected.totalExpenses) * 100 },
    ]);
  });

  it.each([
    ['spring 1404', 1404, 1, { salesTaxableAmount: 1500, salesVatAmount: 90, purchasesTaxableAmount: 1000, purchasesVatAmount: 60, netVatPayable: 30, ordersCount: 3, purchasesCount: 1 }],
    ['winter 1403, a sale without tax', 1403, 4, { salesTaxableAmount: 2000, salesVatAmount: 0, purchasesVatAmount: 0, netVatPayable: 0, ordersCount: 1 }],
  ])('tax figures of %s, tiles equal to the lists', async (_case, year, quarter, expected) => {
    const report = await engine.adapter.getVatReport({ organizationId: ORG, year, quarter });
    expect(report).toMatchObject(expected);
    const rows = report.salesInvoices as StoredRecord[];
    expect(rows.reduce((s, r) => s + Number(r.vatAmount), 0)).toBe(report.salesVatAmount);
    expect(rows.reduce((s, r) => s + Number(r.subtotal), 0)).toBe(report.salesTaxableAmount);
    expect(rows.every((r) => r.nationalId === '')).toBe(true);
    expect(report).not.toHaveProperty('vatRate');
  });

  it.runIf(cloud === true)('answers the device figures marked as such when the service cannot be reached', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    engine.goDown!();
    // The device copy keeps the orders the earlier reads brought, as they land: the count is what it holds by
    // then, so only the marking is certain here.
    expect(await engine.adapter.getProfitLossSummary({ organization_id: ORG, period: 'all' } as never)).toMatchObject({ local_fallback: true });
    expect(await engine.adapter.getVatReport({ organizationId: ORG, year: 1404, quarter: 1 })).toMatchObject({ local_fallback: true });
  });

  it('builds a journal of the year that agrees with the books and reads back from its file', async () => {
    const a = engine.adapter;
    await engine.seed('expenses', [{ id: 901, organization_id: ORG, title: '=HYPERLINK("x")', amount: 50, category_id: 1, expense_date: '2025-04-07' }]);
    const sources = await a.getJournalSources({ organizationId: ORG, period: 'year', calendar: 'jalali' });
    const lines = buildJournal(sources);
    const books = await a.getProfitLossSummary({ organization_id: ORG, period: 'year' } as never);
    const vat = await a.getVatReport({ organizationId: ORG, year: 1404, quarter: 1 });
    const sum = (code: string, side: 'debit' | 'credit') => lines.filter((l) => l.account_code === code).reduce((s, l) => s + l[side], 0);
    expect(sum('410101', 'credit')).toBe(books.totalRevenue);
    expect(sum('210501', 'credit')).toBe(vat.salesVatAmount);
    expect(sum('110701', 'debit')).toBe(vat.purchasesVatAmount);
    expect(sum('610201', 'debit')).toBe(books.totalExpenses);
    expect(sources.orders.map((o) => Number(o.id)).sort()).toEqual([1, 6, 8]);
    expect(sources.purchases.map((p) => Number(p.id))).toEqual([1]);
    expect(journalTotals(lines).balanced).toBe(true);

    const file = exportFile('journal', sources, lines, [], false);
    const [header, ...rows] = parseCsv(csvText(file.header, file.rows));
    expect(header).toEqual(file.header);
    expect(rows.find((r) => r[0] === 'ACC-EXP-901')?.[4]).toBe(`'=HYPERLINK("x")`);
    const readBack = rows.map((r) => ({ entry: r[0], code: r[2], description: restoreSpreadsheetText(r[4]!), debit: Number(r[5]), credit: Number(r[6]) }));
    expect(readBack).toEqual(lines.map((l) => ({ entry: l.entry_number, code: l.account_code, description: l.description, debit: l.debit, credit: l.credit })));
  });

  it('keeps one open shift per seller and warehouse, counts only stamped sales and closes once', async () => {
    const a = engine.adapter;
    const shift = await a.savePosShift({ organization_id: ORG, user_id: 'u-1', warehouse_id: 2, opening_balance: 100 });
    expect(await a.savePosShift({ organization_id: ORG, user_id: 'u-1', warehouse_id: 2, opening_balance: 999 })).toMatchObject({ id: shift.id, opening_balance: 100 });
    const other = await a.savePosShift({ organization_id: ORG, user_id: 'u-2', warehouse_id: 2, opening_balance: 0 });
    await engine.seed('orders', [
      order(20, { status: 'completed', total: 400, tax: 0, payment_method: 'cash', pos_shift_id: shift.id, date_created: NOW.toISOString() }),
      order(21, { status: 'completed', total: 250, tax: 0, payment_method: 'pos', pos_shift_id: String(shift.id), date_created: NOW.toISOString() }),
      order(22, { status: 'draft', total: 900, tax: 0, payment_method: 'cash', pos_shift_id: shift.id, date_created: NOW.toISOString() }),
      // Same user and warehouse, not stamped: not this shift's sale.
      order(23, { status: 'completed', total: 70, tax: 0, payment_method: 'cash', user_created: 'u-1', warehouse_id: 2, notes: 'Shift #' + String(shift.id) }),
    ]);

    expect(await a.getActivePosShift('u-1', 2)).toMatchObject({ id: shift.id });
    const listed = await a.getPosShifts({ organization_id: ORG, warehouse_id: 2 } as never);
    expect(listed.map((s) => s.id)).toEqual(expect.arrayContaining([shift.id, other.id]));
    expect(listed.find((s) => s.id === shift.id)).toMatchObject({ total_sales_amount: 650, total_cash_amount: 400, total_pos_amount: 250, total_orders_count: 2 });
    expect(listed.find((s) => s.id === other.id)).toMatchObject({ total_sales_amount: 0, total_orders_count: 0 });

    const closed = await a.closePosShift(shift.id, 1500000, 'تحویل شد');
    expect(closed).toMatchObject({ status: 'closed', closing_balance: '1500000', notes: 'تحویل شد', total_sales_amount: 650, total_orders_count: 2 });
    await engine.seed('orders', [order(24, { status: 'completed', total: 5, tax: 0, payment_method: 'cash', pos_shift_id: shift.id })]);
    expect(await a.closePosShift(shift.id, 1, 'again')).toEqual(closed);
    expect((await a.getPosShifts({ organization_id: ORG, status: 'closed' } as never))[0]).toMatchObject({ id: shift.id, total_sales_amount: 650 });
    await expect(a.closePosShift(98765, 1)).rejects.toThrow('Shift #98765 not found');

    // A shift with stamped sales is kept; one without goes.
    await expect(a.deletePosShift(shift.id)).rejects.toMatchObject({ key: 'shiftHasOrders' });
    expect(await a.deletePosShift(other.id)).toBe(true);
    expect((await a.getPosShifts({ organization_id: ORG } as never)).map((s) => s.id)).toEqual([shift.id]);
  });

  it('keeps a closed shift\'s totals as its sales are cancelled, refunded or removed after the close', async () => {
    const a = engine.adapter;
    const shift = await a.savePosShift({ organization_id: ORG, user_id: 'u-5', warehouse_id: 2, opening_balance: 0 });
    const sold = (id: number, total: number, payment_method: string) => order(id, { status: 'completed', total, tax: 0, payment_method, pos_shift_id: shift.id, date_created: NOW.toISOString() });
    await engine.seed('orders', [sold(30, 400, 'cash'), sold(31, 250, 'pos'), { ...sold(32, 100, 'credit'), payment_status: 'pending' }]);
    expect(await a.closePosShift(shift.id, 0, '')).toMatchObject({ total_orders_count: 3, total_sales_amount: 750 });
    const totals = async () => {
      const held = (await a.getPosShifts({ organization_id: ORG, status: 'closed' } as never)).find((s) => s.id === shift.id)!;
      return ['total_orders_count', 'total_sales_amount', 'total_cash_amount', 'total_pos_amount', 'total_credit_amount'].map((f) => held[f]);
    };
    // [what happens after the close, count, sales, cash, terminal, credit]
    const steps: Array<[string, () => Promise<unknown>, number[]]> = [
      ['the cash sale cancelled', () => a.changeOrderStatus(30, 'cancelled'), [2, 350, 0, 250, 100]],
      ['the cash sale a sale again', () => a.changeOrderStatus(30, 'completed'), [3, 750, 400, 250, 100]],
      ['the credit sale refunded', async () => a.saveOrder({ ...(await a.getOrderById(32)), payment_status: 'refunded' }), [2, 650, 400, 250, 0]],
      ['the terminal sale removed', () => a.deleteOrder(31), [1, 400, 400, 0, 0]],
    ];
    for (const [what, act, after] of steps) {
      await act();
      expect([what, await totals()]).toEqual([what, after]);
    }
  });

  it('names each shift\'s cashier as the member list names the member, found by user or by e-mail', async () => {
    const a = engine.adapter;
    // In the service the owner's name is on its user; a member added on the device carries its own.
    if (!cloud) await engine.seed('organization_users', [{ id: 50, organization_id: ORG, user_id: 'u-9', email: 'sara@shop.test', first_name: 'Sara', last_name: 'Ahmadi', role: 'owner', status: 'active' }]);
    const [member] = await a.getOrganizationUsers({ organization_id: ORG });
    expect([member?.first_name, member?.last_name]).toEqual(['Sara', 'Ahmadi']);
    const shifts: Record<string, { shift: StoredRecord; name: string }> = {
      byUser: { shift: await a.savePosShift({ organization_id: ORG, user_id: member!.user_id, warehouse_id: 2, opening_balance: 0 }), name: 'Sara Ahmadi' },
    };
    // The service keeps no e-mail on a shift: its shifts are always opened by a service user.
    if (!cloud) {
      shifts.byEmail = { shift: await a.savePosShift({ organization_id: ORG, user_id: 'old-device', user_email: 'SARA@shop.test', warehouse_id: 3, opening_balance: 0 }), name: 'Sara Ahmadi' };
      shifts.stranger = { shift: await a.savePosShift({ organization_id: ORG, user_id: 'u-0', user_email: 'guest@shop.test', warehouse_id: 2, opening_balance: 0 }), name: 'guest@shop.test' };
    }
    const listed = await a.getPosShifts({ organization_id: ORG } as never);
    const paged = (await a.getPosShiftPage({ organization_id: ORG, page: 1, limit: 10 })).items;
    for (const list of [listed, paged]) {
      const names = Object.fromEntries(Object.entries(shifts).map(([key, { shift }]) => [key, list.find((s) => s.id === shift.id)?.user_name]));
      expect(names).toEqual(Object.fromEntries(Object.entries(shifts).map(([key, { name }]) => [key, name])));
    }
  });

  it('pages shifts by status, warehouse, cashier and search where they are stored', async () => {
    const a = engine.adapter;
    const first = await a.savePosShift({ organization_id: ORG, user_id: '1', warehouse_id: 2, opening_balance: 0 });
    await a.closePosShift(first.id, 0, 'کسری صندوق');
    const twelve = await a.savePosShift({ organization_id: ORG, user_id: '12', warehouse_id: 2, opening_balance: 0 });
    const again = await a.savePosShift({ organization_id: ORG, user_id: '1', warehouse_id: 3, opening_balance: 0 });
    const ids = async (filter: StoredRecord) => {
      const page = await a.getPosShiftPage({ organization_id: ORG, page: 1, limit: 10, ...filter });
      expect(page.totalCount).toBe(page.items.length);
      return page.items.map((s) => s.id).sort();
    };
    const table: Array<[StoredRecord, unknown[]]> = [
      [{}, [first.id, twelve.id, again.id]],
      [{ status: 'open' }, [twelve.id, again.id]],
      [{ status: 'closed', warehouse_id: 2 }, [first.id]],
      // Cashier "1" is not cashier "12".
      [{ user_id: 1 }, [first.id, again.id]],
      [{ user_id: '12', warehouse_id: 3 }, []],
      [{ search: 'کسری' }, [first.id]],
      // A shift number typed in Persian digits.
      [{ search: `#${String(twelve.id).replace(/\d/g, (d) => '۰۱۲۳۴۵۶۷۸۹'[Number(d)]!)}` }, [twelve.id]],
      [{ warehouse_id: 'x' }, []],
    ];
    for (const [filter, expected] of table) expect(await ids(filter), JSON.stringify(filter)).toEqual([...expected].sort());
    const [closed] = (await a.getPosShiftPage({ organization_id: ORG, status: 'closed' })).items;
    expect(closed).toMatchObject({ id: first.id, status: 'closed', total_orders_count: 0 });
    const paged = await a.getPosShiftPage({ organization_id: ORG, page: 2, limit: 2 });
    expect([paged.totalCount, paged.totalPages, paged.items.map((s) => s.id)]).toEqual([3, 2, [first.id]]);
  });
});
