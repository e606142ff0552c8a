// What the cloud service does with the figures it keeps, asked of it over its own interface: the peer test
// and the fake service's test run the same steps, so the fake answers and refuses as the peer does. Below,
// a shop's tills selling at once through the page's own stores, on one instance of the peer or on several.
import { expect } from 'vitest';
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

async function call(service: FiguresService, method: string, path: string, body?: unknown): Promise<{ status: number; body: { data?: unknown; errors?: Array<{ message: string; extensions?: { code?: string } }> } }> {
  const response = await fetch(service.url + path, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${service.token}` },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : {} };
}

async function data<T = Row>(service: FiguresService, method: string, path: string, body?: unknown): Promise<T> {
  const answer = await call(service, method, path, body);
  expect(answer.status, JSON.stringify(answer.body)).toBeLessThan(300);
  return answer.body.data as T;
}

const query = (filter: object) => `filter=${encodeURIComponent(JSON.stringify(filter))}&sort=id&limit=-1`;

async function stockOf(service: FiguresService, variant: number): Promise<Row[]> {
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
