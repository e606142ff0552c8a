// What the cloud service does with the figures it keeps, asked of it over its own interface: the peer test
// and the fake service's test run the same steps, so the fake answers and refuses as the peer does. Below,
// a shop's tills selling at once through the page's own stores, on one instance of the peer or on several.
import { expect, vi } from 'vitest';
import { SyncManager } from '../../page/store/sync/SyncManager';
import { openShop, use, type Device, type PeerShop } from './peer';
import { CloudDirectusAdapter } from '../../page/store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../../page/store/cloud/CloudStorageBase';
import type { CloudRecord, DirectusClient } from '../../page/store/cloud/directusClient';
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { partyBalance } from '../../page/accounting/balance-rules';
import type { SaleInput } from '../../page/sales/record-sales-storage';

export interface FiguresService {
  url: string;
  token: string;
  orgId: number;
  warehouse: number;
  /** A variant holding 10 units in the warehouse (nothing reserved or damaged). */
  variant: number;
  /** A variant with no stock record yet. */
  fresh: number;
  /** A customer with a balance of 0. */
  customer: number;
}

type Row = Record<string, unknown>;

/** Where the service is and whose token asks it. */
export interface Asking {
  url: string;
  token: string;
}

async function call(service: Asking, method: string, path: string, body?: unknown): Promise<{ status: number; body: { data?: unknown; errors?: Array<{ message: string; extensions?: { code?: string } }> } }> {
  const response = await fetch(service.url + path, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${service.token}` },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : {} };
}

export async function data<T = Row>(service: Asking, method: string, path: string, body?: unknown): Promise<T> {
  const answer = await call(service, method, path, body);
  expect(answer.status, JSON.stringify(answer.body)).toBeLessThan(300);
  return answer.body.data as T;
}

export const query = (filter: object) => `filter=${encodeURIComponent(JSON.stringify(filter))}&sort=id&limit=-1`;

async function stockOf(service: Asking, variant: number): Promise<Row[]> {
  const rows = await data<Row[]>(service, 'GET', `/items/inventory_items?${query({ variant_id: { _eq: variant } })}`);
  return rows.map((r) => ({ quantity: Number(r.quantity), damaged: Number(r.damaged_quantity ?? 0), available: Number(r.available_quantity) }));
}

async function balanceOf(service: FiguresService): Promise<number> {
  return Number((await data<Row>(service, 'GET', `/items/customers/${service.customer}`)).balance);
}

/** The steps, each checked as it goes. */
export async function serviceKeepsFigures(service: FiguresService): Promise<void> {
  const { orgId: organization_id, warehouse: warehouse_id } = service;
  const move = (variant: number, type: string, quantity: number) =>
    data(service, 'POST', '/items/inventory_movements', { organization_id, variant_id: variant, warehouse_id, type, quantity, reference_type: 'manual', reference_id: `M-${type}` });

  // Each movement moves its stock by the stock rule: what comes in, goes out, breaks, or is counted.
  // [type, quantity, stock after]
  const steps: Array<[string, number, Row]> = [
    ['sale', 3, { quantity: 7, damaged: 0, available: 7 }],
    ['purchase', 5, { quantity: 12, damaged: 0, available: 12 }],
    ['damage', 2, { quantity: 10, damaged: 2, available: 8 }],
    ['sale', 40, { quantity: 0, damaged: 2, available: 0 }],
    ['adjustment', 6, { quantity: 6, damaged: 2, available: 4 }],
  ];
  for (const [type, quantity, after] of steps) {
    await move(service.variant, type, quantity);
    expect([type, await stockOf(service, service.variant)]).toEqual([type, [after]]);
  }
  // The first stock record of a variant in the warehouse is made once, however many movements make it at once.
  await Promise.all([1, 2, 3, 4].map(() => move(service.fresh, 'purchase', 1)));
  expect(await stockOf(service, service.fresh)).toEqual([{ quantity: 4, damaged: 0, available: 4 }]);
  const second = await call(service, 'POST', '/items/inventory_items', { organization_id, variant_id: service.fresh, warehouse_id, quantity: 1 });
  expect([second.status, second.body.errors?.[0]?.extensions?.code]).toEqual([400, 'RECORD_NOT_UNIQUE']);

  // A ledger entry moves its customer's balance as it is made, changed, cancelled and removed.
  const entry = await data<Row>(service, 'POST', '/items/person_transactions', {
    organization_id, party_type: 'customer', customer_id: service.customer, type: 'debtor', transaction_type: 'sale_invoice', amount: 1000, debit_amount: 1000, status: 'cleared',
  });
  const other = await data<Row>(service, 'POST', '/items/person_transactions', {
    organization_id, party_type: 'customer', customer_id: service.customer, type: 'creditor', transaction_type: 'receive_money', amount: 300, credit_amount: 300, status: 'cleared',
  });
  // [change of the first entry, balance after]
  const changes: Array<[Row, number]> = [
    [{}, 700],
    [{ amount: 1500, debit_amount: 1500 }, 1200],
    [{ status: 'cancelled' }, -300],
    [{ status: 'cleared' }, 1200],
  ];
  for (const [change, balance] of changes) {
    if (Object.keys(change).length) await data(service, 'PATCH', `/items/person_transactions/${String(entry.id)}`, change);
    expect([change, await balanceOf(service)]).toEqual([change, balance]);
  }
  expect((await call(service, 'DELETE', `/items/person_transactions/${String(other.id)}`)).status).toBe(204);
  expect(await balanceOf(service)).toBe(1500);

  // No member writes a kept figure; the stored value sent again with an edit is taken, changing nothing.
  const [record] = await data<Row[]>(service, 'GET', `/items/inventory_items?${query({ variant_id: { _eq: service.variant } })}`);
  for (const [path, change] of [
    [`/items/inventory_items/${String(record!.id)}`, { quantity: 100 }],
    [`/items/inventory_items/${String(record!.id)}`, { reserved_quantity: 1 }],
    [`/items/customers/${service.customer}`, { balance: 0 }],
  ] as const) {
    const refused = await call(service, 'PATCH', path, change);
    expect([refused.status, refused.body.errors?.[0]?.extensions?.code, refused.body.errors?.[0]?.message]).toEqual([400, 'INVALID_PAYLOAD', expect.stringMatching(/kept by the service/)]);
  }
  await data(service, 'PATCH', `/items/customers/${service.customer}`, { balance: 1500, name: 'Mina R.' });
  expect(await balanceOf(service)).toBe(1500);
  expect(await stockOf(service, service.variant)).toEqual([{ quantity: 6, damaged: 2, available: 4 }]);

  // A sale lands whole once by its key; a refused one leaves nothing.
  const sale = (key: string, quantity: number) => ({
    order: { organization_id, warehouse_id, sale_key: key, order_number: `ORD-${key}`, status: 'completed', payment_status: 'pending', payment_method: 'credit', customer_id: service.customer, total: 500 * quantity },
    lines: [{ variant_id: service.variant, quantity, unit_price: 500, total: 500 * quantity }],
    movements: [{ variant_id: service.variant, warehouse_id, type: 'sale', quantity }],
    deposit: null,
    entries: [{ party_type: 'customer', customer_id: service.customer, type: 'debtor', transaction_type: 'sale_invoice', amount: 500 * quantity, debit_amount: 500 * quantity, status: 'pending' }],
  });
  const first = await data<{ order: Row; items: Row[]; repeated: boolean }>(service, 'POST', '/pelmora/sale', sale('k-1', 2));
  const again = await data<{ order: Row; items: Row[]; repeated: boolean }>(service, 'POST', '/pelmora/sale', sale('k-1', 2));
  expect([first.repeated, again.repeated, again.order.id, first.items.length]).toEqual([false, true, first.order.id, 1]);
  const refused = await call(service, 'POST', '/pelmora/sale', sale('k-2', 5));
  expect([refused.status, refused.body.errors?.[0]?.message]).toEqual([400, expect.stringContaining(`insufficientStock {"variant_id":${service.variant},"available":2,"requested":5}`)]);
  const orders = await data<Row[]>(service, 'GET', `/items/orders?${query({ organization_id: { _eq: organization_id } })}`);
  expect(orders.map((o) => o.sale_key)).toEqual(['k-1']);
  const movements = await data<Row[]>(service, 'GET', `/items/inventory_movements?${query({ reference_type: { _eq: 'order' } })}`);
  expect(movements.map((m) => [m.type, Number(m.quantity), m.reference_id])).toEqual([['sale', 2, String(first.order.id)]]);
  expect(await stockOf(service, service.variant)).toEqual([{ quantity: 4, damaged: 2, available: 2 }]);
  expect(await balanceOf(service)).toBe(2500);

  // A sale worked out from an old view (an account the shop does not hold, other shifts open than the
  // device saw) is refused whole; one from the service's view lands.
  const shift = await data<Row>(service, 'POST', '/items/pos_shifts', { organization_id, user_id: 'seller-1', warehouse_id, status: 'open', opening_balance: 0 });
  const stamped = (key: string, extra: Row, shifts?: Row) => {
    const base = sale(key, 1);
    return { ...base, order: { ...base.order, ...extra }, ...(shifts ? { shifts } : {}) };
  };
  const seen = (open: unknown[]) => ({ user: 'seller-1', warehouse_id, named: null, open });
  for (const [key, body, reason] of [
    ['k-account', stamped('k-account', { financial_account_id: 999_999 }), 'unknownAccount'],
    ['k-no-shift', stamped('k-no-shift', {}, seen([])), 'shiftsChanged'],
    ['k-closed-shift', stamped('k-closed-shift', { pos_shift_id: 999_998 }, { ...seen([shift.id, 999_998]) }), 'shiftsChanged'],
  ] as const) {
    const answer = await call(service, 'POST', '/pelmora/sale', body);
    expect([key, answer.status, answer.body.errors?.[0]?.message]).toEqual([key, 400, expect.stringContaining(reason)]);
  }
  const landed = await data<{ order: Row }>(service, 'POST', '/pelmora/sale', stamped('k-shift', { pos_shift_id: shift.id }, seen([shift.id])));
  expect(Number(landed.order.pos_shift_id)).toBe(Number(shift.id));
  const kept = await data<Row[]>(service, 'GET', `/items/orders?${query({ organization_id: { _eq: organization_id } })}`);
  expect(kept.map((o) => o.sale_key)).toEqual(['k-1', 'k-shift']);
  expect(await stockOf(service, service.variant)).toEqual([{ quantity: 3, damaged: 2, available: 1 }]);
}

/** The totals a shift holds: [count, sales, cash, terminal, card, credit] (nulls while it holds none). */
async function shiftTotalsOf(service: FiguresService, shift: unknown): Promise<Array<number | null>> {
  const row = await data<Row>(service, 'GET', `/items/pos_shifts/${String(shift)}`);
  return ['total_orders_count', 'total_sales_amount', 'total_cash_amount', 'total_pos_amount', 'total_card_amount', 'total_credit_amount'].map((f) => (row[f] === null || row[f] === undefined ? null : Number(row[f])));
}

/**
 * A closed shift's totals are the service's: counted from the sales stamped with it as it closes, and
 * moved as a sale of it lands later (an offline sale replayed), is cancelled, refunded or removed.
 */
export async function serviceKeepsShiftTotals(service: FiguresService): Promise<void> {
  const { orgId: organization_id, warehouse: warehouse_id } = service;
  await data(service, 'POST', '/items/inventory_movements', { organization_id, variant_id: service.variant, warehouse_id, type: 'purchase', quantity: 20, reference_type: 'manual', reference_id: 'M-shifts' });
  const open = (user: string, more: Row = {}) => data<Row>(service, 'POST', '/items/pos_shifts', { organization_id, user_id: user, warehouse_id, status: 'open', opening_balance: 0, ...more });
  const close = (shift: Row) => data<Row>(service, 'PATCH', `/items/pos_shifts/${String(shift.id)}`, { status: 'closed', closing_balance: '0', closed_at: new Date().toISOString() });
  const sell = (key: string, shift: Row, payment_method: string, total: number) =>
    data<{ order: Row }>(service, 'POST', '/pelmora/sale', {
      order: { organization_id, warehouse_id, sale_key: key, order_number: `ORD-${key}`, status: 'completed', payment_status: payment_method === 'credit' ? 'pending' : 'paid', payment_method, pos_shift_id: shift.id, total },
      lines: [{ variant_id: service.variant, quantity: 1, unit_price: total, total }],
      movements: [{ variant_id: service.variant, warehouse_id, type: 'sale', quantity: 1 }],
    });

  // Totals a device sends with a new shift are not taken: an open shift holds none.
  const shift = await open('shift-seller', { total_orders_count: 7, total_sales_amount: 9 });
  expect(await shiftTotalsOf(service, shift.id)).toEqual([null, null, null, null, null, null]);
  const cash = await sell('s-cash', shift, 'cash', 500);
  const closed = await close(shift);
  expect([closed.status, Number(closed.total_orders_count), Number(closed.total_sales_amount)]).toEqual(['closed', 1, 500]);

  const byHand = await data<Row>(service, 'POST', '/items/orders', { organization_id, warehouse_id, order_number: 'ORD-s-hand', status: 'completed', payment_status: 'paid', payment_method: 'pos', pos_shift_id: shift.id, total: 50 });
  // [what happens after the close, totals after: count, sales, cash, terminal, card, credit]
  const steps: Array<[string, () => Promise<unknown>, Array<number | null>]> = [
    ['an order of the shift made by hand', async () => undefined, [2, 550, 500, 50, 0, 0]],
    ['a sale of the shift landing late', () => sell('s-credit', shift, 'credit', 1000), [3, 1550, 500, 50, 0, 1000]],
    ['a card sale landing late', () => sell('s-card', shift, 'card_to_card', 200), [4, 1750, 500, 250, 200, 1000]],
    ['the cash sale cancelled', () => data(service, 'PATCH', `/items/orders/${String(cash.order.id)}`, { status: 'cancelled' }), [3, 1250, 0, 250, 200, 1000]],
    ['the cash sale a sale again', () => data(service, 'PATCH', `/items/orders/${String(cash.order.id)}`, { status: 'completed' }), [4, 1750, 500, 250, 200, 1000]],
    ['the cash sale refunded', () => data(service, 'PATCH', `/items/orders/${String(cash.order.id)}`, { payment_status: 'refunded' }), [3, 1250, 0, 250, 200, 1000]],
    ['the order by hand removed', () => call(service, 'DELETE', `/items/orders/${String(byHand.id)}`), [2, 1200, 0, 200, 200, 1000]],
    ['the close sent again', () => close(shift), [2, 1200, 0, 200, 200, 1000]],
  ];
  for (const [what, act, after] of steps) {
    await act();
    expect([what, await shiftTotalsOf(service, shift.id)]).toEqual([what, after]);
  }
  // No member writes them.
  const refused = await call(service, 'PATCH', `/items/pos_shifts/${String(shift.id)}`, { total_orders_count: 0 });
  expect([refused.status, refused.body.errors?.[0]?.message]).toEqual([400, expect.stringMatching(/kept by the service/)]);

  // A shift opened and closed on a device lands closed with none of the totals it counted there; its
  // sales, landing after it, count themselves.
  const offline = await open('offline-seller', { status: 'closed', closing_balance: '0', closed_at: new Date().toISOString(), total_orders_count: 2, total_sales_amount: 800 });
  expect(await shiftTotalsOf(service, offline.id)).toEqual([0, 0, 0, 0, 0, 0]);
  await sell('s-offline-1', offline, 'cash', 300);
  await sell('s-offline-2', offline, 'pos', 500);
  expect(await shiftTotalsOf(service, offline.id)).toEqual([2, 800, 300, 500, 0, 0]);

  // Sales landing while the shift closes are each counted once.
  const busy = await open('busy-seller');
  await Promise.all([...[1, 2, 3].map((i) => sell(`s-busy-${i}`, busy, 'cash', 100)), close(busy), ...[4, 5, 6].map((i) => sell(`s-busy-${i}`, busy, 'cash', 100))]);
  expect(await shiftTotalsOf(service, busy.id)).toEqual([6, 600, 600, 0, 0, 0]);
}

// ----- tills of one shop selling at once

export const TILL_PRICE = 100_000;
export const TILL_STOCK = 1_000;
const RECEIPT = 1_000;

export interface TillShop extends PeerShop {
  warehouse: number;
  variant: number;
  customer: number;
}

/** A shop with one warehouse holding a thousand of one shirt (SKU `MT-<name>`), and one customer. */
export async function stockedShop(name: string, url?: string): Promise<TillShop> {
  const shop = await openShop(name, url);
  const client = use(shop.device);
  const [warehouse] = await client.getItems<CloudRecord>('warehouses', { filter: { organization_id: { _eq: shop.orgId } } });
  const product = await client.createItem<CloudRecord>('products', { organization_id: shop.orgId, title: 'پیراهن' });
  const variant = await client.createItem<CloudRecord>('product_variants', { organization_id: shop.orgId, product_id: product.id, sku: `MT-${name}`, price: TILL_PRICE, cost: 60_000 });
  await client.createItem('inventory_items', { organization_id: shop.orgId, variant_id: variant.id, warehouse_id: warehouse!.id, quantity: TILL_STOCK, reserved_quantity: 0, damaged_quantity: 0 });
  const customer = await client.createItem<CloudRecord>('customers', { organization_id: shop.orgId, name: 'مینا', phone: '09121110000', balance: 0 });
  return { ...shop, warehouse: Number(warehouse!.id), variant: Number(variant.id), customer: Number(customer.id) };
}

/** A device's own program: its own client of the service and its own stores. */
export function programOf(device: Device): StorageAdapter {
  const client: DirectusClient = use(device);
  return new CloudDirectusAdapter({ base: new CloudStorageBase({ client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
}

export const saleOf = (shop: TillShop, key: string, more: Partial<SaleInput> = {}): SaleInput => ({
  sale_key: key,
  organization_id: shop.orgId,
  warehouse_id: shop.warehouse,
  payment_method: 'cash',
  lines: [{ variant_id: shop.variant, quantity: 1, unit_price: TILL_PRICE }],
  ...more,
});

/** Everything the service holds for the shop. */
export async function held(shop: TillShop) {
  const client = use(shop.device);
  const own = { filter: { organization_id: { _eq: shop.orgId } } };
  const [orders, stock, movements, deposits, entries, customers] = await Promise.all([
    client.getItems<CloudRecord>('orders', own),
    client.getItems<CloudRecord>('inventory_items', own),
    client.getItems<CloudRecord>('inventory_movements', own),
    client.getItems<CloudRecord>('treasury_transactions', { filter: { organization_id: { _eq: shop.orgId }, type: { _eq: 'deposit' } } }),
    client.getItems<CloudRecord>('person_transactions', own),
    client.getItems<CloudRecord>('customers', own),
  ]);
  const lines = orders.length ? await client.getItems<CloudRecord>('order_items', { filter: { order_id: { _in: orders.map((o) => o.id) } } }) : [];
  const customer = customers.find((c) => Number(c.id) === shop.customer);
  return { orders, lines, stock: stock.map((s) => Number(s.quantity)), movements, deposits, entries, balance: Number(customer?.balance) };
}

export interface TillsAtOnce {
  shop: TillShop;
  /** Sells to the shop's customer on credit. */
  creditTill: StorageAdapter;
  /** Sells to walk-in customers for cash. */
  cashTill: StorageAdapter;
  /** Book the customer's receipts in turn. */
  offices: StorageAdapter[];
  sales: number;
  receipts: number;
  /** More work at the same time, making `alsoSold` orders of one unit of the variant, unpaid. */
  alongside?: () => Promise<void>;
  alsoSold?: number;
}

/**
 * The two tills sell one unit of the variant `sales` times each while the receipts are booked, all at once;
 * then every sale, line, movement, deposit and entry is there once and the stock and balance add up.
 */
export async function tillsSellAtOnce({ shop, creditTill, cashTill, offices, sales, receipts, alongside, alsoSold = 0 }: TillsAtOnce): Promise<void> {
  // The shop's treasury accounts exist before the first sale, as they do once its owner has opened it.
  await offices[0]!.getFinancialAccounts({ organization_id: shop.orgId });
  const sells = async (till: StorageAdapter, name: string, more: Partial<SaleInput>) => {
    for (let i = 0; i < sales; i++) await till.submitSale(saleOf(shop, `${name}-${i}`, more));
  };
  const books = async () => {
    for (let i = 0; i < receipts; i++) {
      await offices[i % offices.length]!.savePersonTransaction({
        organization_id: shop.orgId, party_type: 'customer', customer_id: shop.customer, transaction_type: 'receive_money', type: 'creditor', amount: RECEIPT,
      });
    }
  };
  await Promise.all([sells(creditTill, 'credit', { payment_method: 'credit', customer_id: shop.customer }), sells(cashTill, 'cash', {}), books(), alongside?.()]);

  const service = await held(shop);
  const sold = 2 * sales + alsoSold;
  expect(service.orders).toHaveLength(sold);
  expect(new Set(service.orders.map((o) => o.order_number)).size).toBe(sold);
  // Each till sale once under its own key (web orders carry none).
  expect(new Set(service.orders.flatMap((o) => (o.sale_key ? [o.sale_key] : []))).size).toBe(2 * sales);
  expect(service.lines).toHaveLength(sold);
  expect(service.lines.filter((l) => Number(l.unit_cost) === 60_000)).toHaveLength(sold);
  expect(service.movements.map((m) => [m.type, Number(m.quantity)])).toEqual(Array.from({ length: sold }, () => ['sale', 1]));
  expect(new Set(service.movements.map((m) => m.reference_id)).size).toBe(sold);
  expect(service.stock).toEqual([TILL_STOCK - sold]);
  // Only the cash sales were paid: one deposit each.
  expect(service.deposits).toHaveLength(sales);
  // The credit sales' invoices less the receipts booked meanwhile, as the customer's entries add up.
  expect(service.entries).toHaveLength(sales + receipts);
  expect(service.balance).toBe(sales * TILL_PRICE - receipts * RECEIPT);
  expect(partyBalance(service.entries, { type: 'customer', id: shop.customer })).toBe(service.balance);
}

// ----- the first stock record of a variant in a warehouse

export interface FirstStockService extends Asking {
  orgId: number;
  warehouse: number;
  /** Two devices' programs of the shop. */
  programs: [StorageAdapter, StorageAdapter];
  /** Sends the service a web order of one unit of the SKU through the shop's webhook (left out where there is none). */
  webOrder?: (sku: string) => Promise<void>;
}

/**
 * Every path that makes a variant's first stock record in a warehouse makes it once and never fails on
 * it: whichever of two comes first, a catalog save's zero record keeps what a movement booked, and two
 * of one path at once make one record holding both.
 */
export async function firstStockRecordOnce(service: FirstStockService): Promise<void> {
  const { orgId: organization_id, warehouse: warehouse_id, programs } = service;
  const move = (variant: number, type: string, quantity: number) =>
    data(service, 'POST', '/items/inventory_movements', { organization_id, variant_id: variant, warehouse_id, type, quantity, reference_type: 'manual', reference_id: `FIRST-${type}` });
  const sell = (variant: number) =>
    data(service, 'POST', '/pelmora/sale', {
      order: { organization_id, sale_key: `first-${variant}-${Math.random()}`, warehouse_id, status: 'completed', payment_status: 'pending', total: 2 },
      lines: [{ variant_id: variant, quantity: 2, unit_price: 1 }],
      movements: [{ variant_id: variant, warehouse_id, type: 'sale', quantity: 2 }],
      check_stock: false,
    });
  const catalogSave = (program: StorageAdapter) => (variant: number) => program.saveVariant({ id: variant, organization_id, stock_quantity: 0 }, warehouse_id);
  // [path, what it does to a variant with no record there (by id and SKU), units after one, units after two at once]
  const paths: Array<[string, (variant: number, sku: string) => Promise<unknown>, number, number]> = [
    ['catalog save', catalogSave(programs[1]), 0, 0],
    ['sale', sell, 0, 0],
    ['purchase receipt', (variant) => move(variant, 'purchase', 5), 5, 10],
    ['transfer receipt', (variant) => move(variant, 'transfer_in', 3), 3, 6],
    ['adjustment to a count', (variant) => move(variant, 'adjustment', 4), 4, 4],
    ...(service.webOrder ? [['WooCommerce import', (_variant: number, sku: string) => service.webOrder!(sku), 0, 0] as [string, (variant: number, sku: string) => Promise<unknown>, number, number]] : []),
  ];
  const freshVariant = async (name: string) => {
    const sku = `FIRST-${name.replace(/\W+/g, '-')}-${Math.random().toString(36).slice(2, 8)}`;
    const variant = await data<Row>(service, 'POST', '/items/product_variants', { organization_id, sku, price: 1 });
    return { id: Number(variant.id), sku };
  };
  const record = (units: number) => [{ quantity: units, damaged: 0, available: units }];

  for (const [path, act, once, twice] of paths) {
    // The path's record lands just before the catalog save stores the zero record it found missing.
    const raced = await freshVariant(`raced-${path}`);
    const realFetch = globalThis.fetch;
    let fired = false;
    const racing = vi.spyOn(globalThis, 'fetch').mockImplementation(async (input, init) => {
      const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;
      if (!fired && init?.method === 'POST' && url.includes('/items/inventory_items') && JSON.parse(String(init.body)).variant_id === raced.id) {
        fired = true;
        await act(raced.id, raced.sku);
      }
      return realFetch(input, init);
    });
    try {
      await expect(catalogSave(programs[0])(raced.id).then(() => 'saved')).resolves.toBe('saved');
    } finally {
      racing.mockRestore();
    }
    expect([path, fired, await stockOf(service, raced.id), await SyncManager.getQueue()]).toEqual([path, true, record(once), []]);

    // Two devices at once on a variant with no record.
    const both = await freshVariant(`both-${path}`);
    await Promise.all([act(both.id, both.sku), path === 'catalog save' ? catalogSave(programs[0])(both.id) : act(both.id, both.sku)]);
    expect([path, await stockOf(service, both.id)]).toEqual([path, record(twice)]);
  }
}

// ----- a workshop's figures: contractors' balances and raw materials' stock

export interface ProductionService {
  url: string;
  /** An owner's token, for the steps and reads over the service's own interface. */
  token: string;
  orgId: number;
  product: number;
}

interface Workshop {
  contractor: number;
  material: number;
}

const MATERIAL_STOCK = 100;

async function workshopFigures(service: ProductionService, { contractor, material }: Workshop) {
  const c = await data<Row>(service, 'GET', `/items/contractors/${contractor}`);
  const m = await data<Row>(service, 'GET', `/items/raw_materials/${material}`);
  return { balance: Number(c.current_balance), credited: Number(c.credited_total ?? 0), stock: Number(m.current_stock) };
}

/** A contractor owed nothing and a material holding a hundred, made by the owner (each with its first figure). */
export async function newWorkshop(service: ProductionService, name: string): Promise<Workshop> {
  const s = service;
  const contractor = await data<Row>(s, 'POST', '/items/contractors', { organization_id: service.orgId, name: `خیاطی ${name}`, specialty: 'sewing', current_balance: 0, credited_total: 0 });
  const material = await data<Row>(s, 'POST', '/items/raw_materials', { organization_id: service.orgId, name: `کرپ ${name}`, unit: 'متر', current_stock: MATERIAL_STOCK });
  return { contractor: Number(contractor.id), material: Number(material.id) };
}

/**
 * The service moves a contractor's balance by the fees its orders record and by its ledger entries, and a
 * material's stock by its movements, as each is made, changed and removed; a key books once; no member
 * writes those figures (the stored value sent again is taken, changing nothing).
 */
export async function serviceKeepsWorkshopFigures(service: ProductionService): Promise<void> {
  const s = service;
  const organization_id = service.orgId;
  const shop = await newWorkshop(service, 'steps');
  const figures = () => workshopFigures(service, shop);
  const fees = (fee: number) => ({ [String(shop.contractor)]: fee });

  const order = await data<Row>(s, 'POST', '/items/production_orders', { organization_id, product_id: service.product, order_number: `CUT-S-${shop.contractor}`, status: 'completed', credited_fees: fees(9000) });
  const entry = await data<Row>(s, 'POST', '/items/contractor_transactions', { organization_id, contractor_id: shop.contractor, type: 'settlement', amount: -4000, entry_key: `e-${shop.contractor}` });
  // [what is done, contractor's balance and credited fees after]
  const steps: Array<[string, () => Promise<unknown>, number, number]> = [
    ['made', async () => undefined, 5000, 9000],
    ['fee raised', () => data(s, 'PATCH', `/items/production_orders/${String(order.id)}`, { credited_fees: fees(12_000) }), 8000, 12_000],
    ['order edited', () => data(s, 'PATCH', `/items/production_orders/${String(order.id)}`, { notes: 'دوخت سرآستین' }), 8000, 12_000],
    ['payment changed', () => data(s, 'PATCH', `/items/contractor_transactions/${String(entry.id)}`, { amount: -5000 }), 7000, 12_000],
    ['order reopened', () => data(s, 'PATCH', `/items/production_orders/${String(order.id)}`, { status: 'cutting', credited_fees: {} }), -5000, 0],
    ['order completed again', () => data(s, 'PATCH', `/items/production_orders/${String(order.id)}`, { status: 'completed', credited_fees: fees(12_000) }), 7000, 12_000],
    ['payment removed', () => call(s, 'DELETE', `/items/contractor_transactions/${String(entry.id)}`), 12_000, 12_000],
    ['order removed', () => call(s, 'DELETE', `/items/production_orders/${String(order.id)}`), 0, 0],
  ];
  for (const [step, act, balance, credited] of steps) {
    await act();
    const { balance: b, credited: c } = await figures();
    expect([step, b, c]).toEqual([step, balance, credited]);
  }
  const twice = await call(s, 'POST', '/items/contractor_transactions', { organization_id, contractor_id: shop.contractor, type: 'settlement', amount: -1, entry_key: `e-${shop.contractor}` });
  const again = await call(s, 'POST', '/items/contractor_transactions', { organization_id, contractor_id: shop.contractor, type: 'settlement', amount: -1, entry_key: `e-${shop.contractor}` });
  expect([twice.status, again.status, again.body.errors?.[0]?.extensions?.code]).toEqual([200, 400, 'RECORD_NOT_UNIQUE']);
  expect((await figures()).balance).toBe(-1);

  // A material's movements only grow its journal: each moves the stock by its signed quantity, never below 0.
  const moves: Array<[number, number]> = [[25, 125], [-5, 120], [-500, 0], [7.5, 7.5]];
  for (const [quantity, stock] of moves) {
    const movement = await data<Row>(s, 'POST', '/items/raw_material_movements', { organization_id, raw_material_id: shop.material, type: 'adjustment', quantity, movement_key: `m-${shop.material}-${quantity}` });
    expect([quantity, (await figures()).stock]).toEqual([quantity, stock]);
    if (quantity === 25) {
      await data(s, 'PATCH', `/items/raw_material_movements/${String(movement.id)}`, { note: 'شمارش انبار' });
      expect((await figures()).stock).toBe(125);
    }
  }
  const sameKey = await call(s, 'POST', '/items/raw_material_movements', { organization_id, raw_material_id: shop.material, type: 'adjustment', quantity: 1, movement_key: `m-${shop.material}-25` });
  expect([sameKey.status, sameKey.body.errors?.[0]?.extensions?.code, (await figures()).stock]).toEqual([400, 'RECORD_NOT_UNIQUE', 7.5]);

  await refusesWorkshopFigures(service, shop);
}

/** A member's write of a contractor's balance or credited fees, or a material's stock, is refused; the stored value again is taken. */
export async function refusesWorkshopFigures(service: ProductionService, shop: Workshop): Promise<void> {
  const s = service;
  const before = await workshopFigures(service, shop);
  for (const [path, change] of [
    [`/items/contractors/${shop.contractor}`, { current_balance: 1 }],
    [`/items/contractors/${shop.contractor}`, { credited_total: 1, name: 'خیاطی' }],
    [`/items/raw_materials/${shop.material}`, { current_stock: 1000 }],
  ] as const) {
    const refused = await call(s, 'PATCH', path, change);
    expect([path, refused.status, refused.body.errors?.[0]?.extensions?.code, refused.body.errors?.[0]?.message]).toEqual([path, 400, 'INVALID_PAYLOAD', expect.stringMatching(/kept by the service/)]);
  }
  await data(s, 'PATCH', `/items/contractors/${shop.contractor}`, { current_balance: before.balance, credited_total: before.credited, phone: '09121112233' });
  await data(s, 'PATCH', `/items/raw_materials/${shop.material}`, { current_stock: before.stock, min_stock: 3 });
  expect(await workshopFigures(service, shop)).toEqual(before);
}

export const WORKSHOP_FEE = 10_000;
export const WORKSHOP_PAYMENT = 3_000;

/**
 * Programs of one workshop, each through the page's own stores, at once: each completes `rounds` orders
 * with a stage for the one contractor, pays that contractor after each, and takes in and issues the one
 * material; a repeat of a payment or stock change under its key books nothing. The service's figures end
 * exact, and each program's device copy reads them back.
 */
export async function workshopAtOnce(service: ProductionService, programs: StorageAdapter[], rounds: number): Promise<void> {
  const shop = await newWorkshop(service, `at-once-${Math.random().toString(36).slice(2, 7)}`);
  const organization_id = service.orgId;
  type Production = StorageAdapter & {
    adjustRawMaterialStock(id: unknown, delta: number, key?: string): Promise<Row>;
    settleContractor(input: Row): Promise<Row>;
    saveProductionOrder(order: Row, lines?: Row[], stages?: Row[]): Promise<Row>;
    getContractorById(id: unknown): Promise<Row | null>;
    getRawMaterialById(id: unknown): Promise<Row | null>;
  };
  const works = async (program: Production, name: string) => {
    for (let i = 0; i < rounds; i++) {
      await program.saveProductionOrder({ organization_id, product_id: service.product, total_quantity: 10, status: 'completed' }, [], [
        { contractor_id: shop.contractor, stage_type: 'sewing', status: 'completed', unit_fee: WORKSHOP_FEE / 10, quantity_sent: 10, quantity_received: 10, total_fee: WORKSHOP_FEE },
      ]);
      const payment = { organization_id, contractor_id: shop.contractor, amount: WORKSHOP_PAYMENT, settlement_key: `${name}-pay-${i}` };
      await program.settleContractor(payment);
      await program.adjustRawMaterialStock(shop.material, 5, `${name}-in-${i}`);
      await program.adjustRawMaterialStock(shop.material, -2, `${name}-out-${i}`);
      // The same action again (its answer lost, say): booked already under its key.
      await program.settleContractor(payment);
      await program.adjustRawMaterialStock(shop.material, 5, `${name}-in-${i}`);
    }
  };
  await Promise.all(programs.map((program, i) => works(program as Production, `p${i}-${shop.contractor}`)));

  const made = programs.length * rounds;
  const s = service;
  const own = (collection: string, filter: object) => data<Row[]>(s, 'GET', `/items/${collection}?${query({ _and: [{ organization_id: { _eq: organization_id } }, filter] })}`);
  const [orders, entries, movements] = await Promise.all([
    own('production_orders', { status: { _eq: 'completed' } }),
    own('contractor_transactions', { contractor_id: { _eq: shop.contractor } }),
    own('raw_material_movements', { raw_material_id: { _eq: shop.material } }),
  ]);
  const mine = orders.filter((o) => JSON.stringify(o.credited_fees ?? '').includes(String(shop.contractor)));
  expect([mine.length, entries.length, movements.length]).toEqual([made, made, 2 * made]);
  expect(new Set(entries.map((e) => e.entry_key)).size).toBe(made);
  expect(await workshopFigures(service, shop)).toEqual({ balance: made * (WORKSHOP_FEE - WORKSHOP_PAYMENT), credited: made * WORKSHOP_FEE, stock: MATERIAL_STOCK + made * 3 });
  for (const program of programs as Production[]) {
    expect(Number((await program.getContractorById(shop.contractor))?.current_balance)).toBe(made * (WORKSHOP_FEE - WORKSHOP_PAYMENT));
    expect(Number((await program.getRawMaterialById(shop.material))?.current_stock)).toBe(MATERIAL_STOCK + made * 3);
  }
  await refusesWorkshopFigures(service, shop);
}

/**
 * Each of a workshop's actions (a completion, a settlement from an account, a stock change) with the answer
 * of one of its requests lost, in turn after each: the program hears a failure (or keeps the change for
 * its queue), the user repeats it, the queue is sent; every figure ends right, nothing booked twice.
 */
export async function workshopCutAtEachRequest(service: ProductionService, program: StorageAdapter): Promise<void> {
  const shop = await newWorkshop(service, `cuts-${Math.random().toString(36).slice(2, 7)}`);
  const organization_id = service.orgId;
  const p = program as StorageAdapter & Record<string, (...args: unknown[]) => Promise<Row>>;
  const [account] = (await program.getFinancialAccounts({ organization_id })) as Row[];
  const stages = [{ contractor_id: shop.contractor, stage_type: 'sewing', status: 'completed', unit_fee: 100, quantity_sent: 10, quantity_received: 10, total_fee: 1000 }];
  let made = 0;
  // [action, a fresh run of it, what one run adds to the balance, the credited fees, the stock and the withdrawals]
  const actions: Array<[string, () => Promise<() => Promise<unknown>>, [number, number, number, number]]> = [
    ['completion', async () => {
      const order = await p.saveProductionOrder!({ organization_id, product_id: service.product, total_quantity: 10, status: 'cutting', order_number: `CUT-C-${shop.contractor}-${made++}` }, [], stages);
      return () => p.saveProductionOrder!({ id: order.id, status: 'completed' }, undefined, stages);
    }, [1000, 1000, 0, 0]],
    ['settlement', async () => {
      const payment = { organization_id, contractor_id: shop.contractor, amount: 300, account_id: account?.id, settlement_key: `cut-pay-${shop.contractor}-${made++}` };
      return () => p.settleContractor!(payment);
    }, [-300, 0, 0, 1]],
    ['stock change', async () => {
      const key = `cut-in-${shop.material}-${made++}`;
      return () => p.adjustRawMaterialStock!(shop.material, 4, key);
    }, [0, 0, 4, 0]],
  ];
  const withdrawals = async () =>
    (await data<Row[]>(service, 'GET', `/items/treasury_transactions?${query({ _and: [{ organization_id: { _eq: organization_id } }, { reference_type: { _eq: 'contractor_settlement' } }] })}`)).length;
  const expected = { balance: 0, credited: 0, stock: MATERIAL_STOCK, withdrawals: 0 };
  const add = ([balance, credited, stock, paid]: [number, number, number, number]) => {
    expected.balance += balance;
    expected.credited += credited;
    expected.stock += stock;
    expected.withdrawals += paid;
  };
  const realFetch = globalThis.fetch;
  for (const [name, fresh, adds] of actions) {
    // The requests one run makes, counted on a run that goes through.
    const whole = await fresh();
    let requests = 0;
    const counting = vi.spyOn(globalThis, 'fetch').mockImplementation((...args) => {
      requests++;
      return realFetch(...args);
    });
    await whole();
    counting.mockRestore();
    expect([name, requests > 1]).toEqual([name, true]);
    add(adds);
    for (let cut = 1; cut <= requests; cut++) {
      const run = await fresh();
      let sent = 0;
      // The request reaches the service and does its work; its answer never comes back.
      const cutting = vi.spyOn(globalThis, 'fetch').mockImplementation(async (...args) => {
        const answer = await realFetch(...args);
        sent++;
        if (sent === cut) throw new TypeError('fetch failed');
        return answer;
      });
      await run().catch(() => undefined);
      cutting.mockRestore();
      await run();
      await SyncManager.syncLocalToCloud(program as never);
      await SyncManager.syncLocalToCloud(program as never);
      expect(await SyncManager.getQueue()).toEqual([]);
      add(adds);
      const figures = await workshopFigures(service, shop);
      expect([name, cut, { ...figures, withdrawals: await withdrawals() }]).toEqual([name, cut, expected]);
    }
  }
}

/**
 * A payment and a stock change made while the service cannot be reached: the device copy shows them at
 * once; when the queue lands the service has booked each once, and the copy shows the service's figures
 * (with what another device booked meanwhile), not its own.
 */
export async function workshopOffline(service: ProductionService, program: StorageAdapter): Promise<void> {
  const shop = await newWorkshop(service, `offline-${Math.random().toString(36).slice(2, 7)}`);
  const organization_id = service.orgId;
  const p = program as StorageAdapter & Record<string, (...args: unknown[]) => Promise<Row | null>>;
  const deviceFigures = async () => ({
    balance: Number((await p.getContractorById!(shop.contractor))?.current_balance),
    stock: Number((await p.getRawMaterialById!(shop.material))?.current_stock),
  });
  expect(await deviceFigures()).toEqual({ balance: 0, stock: MATERIAL_STOCK });

  const away = vi.spyOn(globalThis, 'fetch').mockRejectedValue(new TypeError('fetch failed'));
  await p.settleContractor!({ contractor_id: shop.contractor, amount: 300, settlement_key: `off-pay-${shop.contractor}` });
  await p.adjustRawMaterialStock!(shop.material, 4, `off-in-${shop.material}`);
  expect(await deviceFigures()).toEqual({ balance: -300, stock: MATERIAL_STOCK + 4 });
  away.mockRestore();

  // Another device pays the contractor meanwhile.
  await data(service, 'POST', '/items/contractor_transactions', { organization_id, contractor_id: shop.contractor, type: 'settlement', amount: -1000, entry_key: `elsewhere-${shop.contractor}` });
  await SyncManager.syncLocalToCloud(program as never);
  expect(await SyncManager.getQueue()).toEqual([]);
  expect(await workshopFigures(service, shop)).toEqual({ balance: -1300, credited: 0, stock: MATERIAL_STOCK + 4 });
  expect(await deviceFigures()).toEqual({ balance: -1300, stock: MATERIAL_STOCK + 4 });
}

/**
 * Who books a workshop's figures: a member whose role may not manage production neither pays a contractor
 * nor changes a material's stock by hand (a receipt's movement, under its purchase order, is its own).
 */
export async function workshopRefusedToOthers(service: ProductionService, keeper: Asking): Promise<void> {
  const shop = await newWorkshop(service, `roles-${Math.random().toString(36).slice(2, 7)}`);
  const organization_id = service.orgId;
  const writes: Array<[string, string, Row]> = [
    ['a payment', '/items/contractor_transactions', { organization_id, contractor_id: shop.contractor, type: 'settlement', amount: -500, entry_key: `w-pay-${shop.contractor}` }],
    ['a hand stock change', '/items/raw_material_movements', { organization_id, raw_material_id: shop.material, type: 'adjustment', quantity: 50, movement_key: `w-in-${shop.material}` }],
  ];
  for (const [what, path, body] of writes) {
    const refused = await call(keeper, 'POST', path, body);
    expect([what, refused.status]).toEqual([what, 403]);
  }
  // The stock figure itself, which a receipt's price may be written beside, is the service's.
  const written = await call(keeper, 'PATCH', `/items/raw_materials/${shop.material}`, { current_stock: 1, unit_cost: 9 });
  expect(written.status).toBeGreaterThanOrEqual(400);
  expect(await workshopFigures(service, shop)).toEqual({ balance: 0, credited: 0, stock: MATERIAL_STOCK });
}
