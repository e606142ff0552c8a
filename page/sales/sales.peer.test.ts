// The sales store against a real Directus peer: a sale lands whole once with its lines, stock, deposit and
// ledger entries; a repeat answers it; a cancellation takes back what it booked; a customer and a sale
// made offline reach the service once through the replay, the sale naming the customer's service id.
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { addMember, openShop as openEmptyShop, use, type PeerShop } from '../../tests/support/peer';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { DirectusClient, type CloudRecord } from '../store/cloud/directusClient';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import { isDesktopHost } from '../store/host';
import { MemoryQueueStore } from '../store/sync/queueStore';
import { SyncManager } from '../store/sync/SyncManager';
import { TEMPORARY_ID_FLOOR, normalizeId } from '../store/records';
import type { SaleInput } from './record-sales-storage';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

interface Shop extends PeerShop {
  warehouse: number;
  variants: number[];
}

/** A new shop with a warehouse holding ten of each of a shirt's two variants. */
async function openShop(name: string): Promise<Shop> {
  const { device, orgId } = await openEmptyShop(name);
  const client = use(device);
  const warehouse = await client.createItem<CloudRecord>('warehouses', { organization_id: orgId, name: 'شعبه مرکزی' });
  const product = await client.createItem<CloudRecord>('products', { organization_id: orgId, title: 'پیراهن' });
  const variants: number[] = [];
  for (const sku of ['A-1', 'A-2']) {
    const variant = await client.createItem<CloudRecord>('product_variants', { organization_id: orgId, product_id: product.id, sku });
    await client.createItem('inventory_items', { organization_id: orgId, variant_id: variant.id, warehouse_id: warehouse.id, quantity: 10, reserved_quantity: 0, damaged_quantity: 0 });
    variants.push(Number(variant.id));
  }
  return { device, orgId, warehouse: Number(warehouse.id), variants };
}

function adapterOf(shop: Shop, client: DirectusClient = shop.device.client): StorageAdapter {
  use(shop.device);
  return new CloudDirectusAdapter({ base: new CloudStorageBase({ client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
}

const sale = (shop: Shop, key: string, customer: unknown): SaleInput => ({
  sale_key: key,
  organization_id: shop.orgId,
  warehouse_id: shop.warehouse,
  payment_method: 'pos',
  customer_id: customer,
  tax_rate: 9,
  lines: [
    { variant_id: shop.variants[0], quantity: 2, unit_price: 150_000 },
    { variant_id: shop.variants[1], quantity: 1, unit_price: 100_000, discount: 10_000 },
  ],
});
const TOTAL = 425_100;

/** What the service holds for the shop: orders, their lines, stock, deposits and ledger entries. */
async function held(shop: Shop) {
  const client = use(shop.device);
  const own = { filter: { organization_id: { _eq: shop.orgId } } };
  const [orders, stock, deposits, entries, customers] = await Promise.all([
    client.getItems('orders', own),
    client.getItems('inventory_items', own),
    client.getItems('treasury_transactions', own),
    client.getItems('person_transactions', own),
    client.getItems('customers', own),
  ]);
  const lines = orders.length ? await client.getItems('order_items', { filter: { order_id: { _in: orders.map((o) => o.id) } } }) : [];
  return { orders, lines, stock: stock.map((s) => s.quantity).sort(), deposits, entries, customers };
}

describe('sales in the service', () => {
  beforeEach(() => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    SyncManager.useStore(new MemoryQueueStore());
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });

  let shop: Shop;
  beforeAll(async () => {
    shop = await openShop('reza');
  });

  it('a shift names its cashier as the member list names the member', async () => {
    const adapter = adapterOf(shop);
    const owner = (await adapter.getOrganizationUsers({ organization_id: shop.orgId })).find((m) => m.role === 'owner')!;
    expect([owner.first_name, owner.last_name]).toEqual(['reza', 'Rahimi']);
    const shift = await adapter.savePosShift({ organization_id: shop.orgId, user_id: owner.user_id, warehouse_id: shop.warehouse, opening_balance: 0 });
    const listed = await adapter.getPosShifts({ organization_id: shop.orgId } as never);
    const paged = (await adapter.getPosShiftPage({ organization_id: shop.orgId, page: 1, limit: 10 })).items;
    expect([listed, paged].map((list) => list.find((s) => s.id === shift.id)?.user_name)).toEqual(['reza Rahimi', 'reza Rahimi']);
    await adapter.deletePosShift(shift.id);
  });

  it('a till sells from the open shifts it saw last; one opened or closed elsewhere since is taken into account before the sale lands', async () => {
    const own = await openShop('dara');
    const till = adapterOf(own);
    const office = adapterOf(own);
    await till.getFinancialAccounts({ organization_id: own.orgId });
    const owner = (await till.getOrganizationUsers({ organization_id: own.orgId })).find((m) => m.role === 'owner')!;
    const sell = (key: string) => till.submitSale({ ...sale(own, key, null), user_created: owner.user_id, lines: [{ variant_id: own.variants[0], quantity: 1, unit_price: 1_000 }] });
    const stampOf = async (key: string) => normalizeId((await sell(key)).order.pos_shift_id) ?? null;
    expect(await stampOf('view-before')).toBeNull();
    const shift = await office.savePosShift({ organization_id: own.orgId, user_id: owner.user_id, warehouse_id: own.warehouse, opening_balance: 0 });
    expect(await stampOf('view-opened')).toBe(normalizeId(shift.id));
    expect(await stampOf('view-open')).toBe(normalizeId(shift.id));
    await use(own.device).updateItem('pos_shifts', Number(shift.id), { status: 'closed', closing_balance: 0 });
    expect(await stampOf('view-closed')).toBeNull();
    const service = await held(own);
    expect(service.orders.map((o) => [o.sale_key, normalizeId(o.pos_shift_id) ?? null])).toEqual([
      ['view-before', null], ['view-opened', normalizeId(shift.id)], ['view-open', normalizeId(shift.id)], ['view-closed', null],
    ]);
    expect(service.stock.map(Number).sort((a, b) => a - b)).toEqual([6, 10]);
  });

  it('a sale lands whole once, a repeat answers it, and a cancellation takes back what it booked', async () => {
    const adapter = adapterOf(shop);
    const customer = await adapter.saveCustomer({ organization_id: shop.orgId, name: 'مینا', phone: '09121110000' });
    const first = await adapter.submitSale(sale(shop, 'peer-1', customer.id));
    const again = await adapter.submitSale(sale(shop, 'peer-1', customer.id));
    expect(again).toMatchObject({ repeated: true, order: { id: first.order.id } });
    let service = await held(shop);
    expect(service.orders).toMatchObject([{ sale_key: 'peer-1', total: TOTAL, payment_status: 'paid', customer_id: customer.id }]);
    expect(service.lines.map((l) => [l.variant_id, l.quantity, l.total])).toEqual([[shop.variants[0], 2, 300_000], [shop.variants[1], 1, 90_000]]);
    expect(service.stock).toEqual([8, 9]);
    expect(service.deposits).toMatchObject([{ type: 'deposit', amount: TOTAL, reference_type: 'order', reference_id: String(first.order.id) }]);
    expect(service.entries.map((e) => e.transaction_type).sort()).toEqual(['receipt', 'sale_invoice']);

    await adapter.changeOrderStatus(first.order.id, 'cancelled');
    service = await held(shop);
    expect([service.stock, service.deposits, service.entries]).toEqual([[10, 10], [], []]);
    await adapter.deleteOrder(first.order.id);
    service = await held(shop);
    expect([service.orders, service.lines]).toEqual([[], []]);
  });

  it('a sales member\'s whole sale is taken by the service: the order, its stock, deposit and ledger', async () => {
    const own = await openShop('yasna');
    await adapterOf(own).getFinancialAccounts({ organization_id: own.orgId });
    const seller = await addMember(own, 'sales');
    const till = adapterOf({ ...own, device: seller });
    const customer = await till.saveCustomer({ organization_id: own.orgId, name: 'نگار', phone: '09123330000' });
    const made = await till.submitSale(sale(own, 'seller-1', customer.id));
    const service = await held(own);
    expect(service.orders).toMatchObject([{ id: made.order.id, total: TOTAL, payment_status: 'paid', customer_id: customer.id }]);
    expect(service.lines).toHaveLength(2);
    expect(service.stock).toEqual([8, 9]);
    expect(service.deposits).toMatchObject([{ type: 'deposit', amount: TOTAL, reference_type: 'order', reference_id: String(made.order.id) }]);
    expect(service.entries.map((e) => e.transaction_type).sort()).toEqual(['receipt', 'sale_invoice']);
    expect(await SyncManager.getQueue()).toEqual([]);
  });

  it('a customer and a sale made offline reach the service once, the sale naming the customer\'s id', async () => {
    const offline = await openShop('sima');
    const away = adapterOf(offline, new DirectusClient('http://127.0.0.1:9'));
    const customer = await away.saveCustomer({ organization_id: offline.orgId, name: 'آرش', phone: '09122220000' });
    const made = await away.submitSale(sale(offline, 'peer-offline', customer.id));
    expect(Number(made.order.id)).toBeGreaterThanOrEqual(TEMPORARY_ID_FLOOR);

    const back = adapterOf(offline);
    expect(await SyncManager.syncLocalToCloud(back)).toMatchObject({ failed: 0 });
    await SyncManager.syncLocalToCloud(back);
    expect(await SyncManager.getQueue()).toEqual([]);
    const service = await held(offline);
    expect(service.customers.map((c) => c.name)).toEqual(['آرش']);
    expect(service.orders).toHaveLength(1);
    expect(normalizeId(service.orders[0]?.customer_id)).toBe(service.customers[0]?.id);
    expect(service.lines).toHaveLength(2);
    expect(service.stock).toEqual([8, 9]);
    expect(service.deposits).toHaveLength(1);
    expect(service.entries.map((e) => normalizeId(e.customer_id))).toEqual([service.customers[0]?.id, service.customers[0]?.id]);
  });
});
