// Two instances of the service on one PostgreSQL database and one Redis, as a chain of shops runs it behind a
// proxy: what one instance is told, the other knows from the next request. Runs in the PostgreSQL pass of
// the peer suite (SQLite is one process's database).
import { request } from 'node:http';
import { afterAll, beforeAll, beforeEach, describe, expect, inject, it, vi } from 'vitest';
import { TEST_PEER_SETTINGS } from '../support/peer-global-setup';
import { startPeerInstances, type PeerInstances } from '../support/peerInstances.mjs';
import { startRedis } from '../support/redisServer.mjs';
import { addMember, newDevice, openShop, use, type Device, type PeerShop } from '../support/peer';
import { adminOf, withholdReading } from '../support/permissionChange';
import { held, programOf, saleOf, stockedShop, tillsSellAtOnce, TILL_PRICE } from '../support/figuresScenario';
import { CloudDirectusAdapter } from '../../page/store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../../page/store/cloud/CloudStorageBase';
import type { CloudRecord } from '../../page/store/cloud/directusClient';
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { isDesktopHost } from '../../page/store/host';
import { MemoryQueueStore } from '../../page/store/sync/queueStore';
import { SyncManager } from '../../page/store/sync/SyncManager';
import { INQUIRY_LIMITS } from '../../cloud-peer/lib/public-catalog.mjs';

vi.mock('../../page/store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const PROXY = '127.0.0.3';
const LIMITS = { signIn: 8, signUp: 4, public: 30 };

let instances: PeerInstances;
let redis: { url: string; stop(): void };
let a: string;
let b: string;

beforeAll(async () => {
  if (!inject('peerDatabase')) return;
  redis = await startRedis();
  instances = await startPeerInstances({
    count: 2,
    database: inject('peerDatabase'),
    redis: redis.url,
    from: inject('peerData'),
    env: {
      ...TEST_PEER_SETTINGS,
      PELMORA_PEER_TRUSTED_PROXIES: PROXY,
      PELMORA_PEER_SIGN_IN_LIMIT: String(LIMITS.signIn),
      PELMORA_PEER_SIGN_UP_LIMIT: String(LIMITS.signUp),
      PELMORA_PEER_PUBLIC_LIMIT: String(LIMITS.public),
    },
  });
  [a, b] = instances.urls;
}, 180_000);

afterAll(() => {
  instances?.stop();
  redis?.stop();
});

/** A request as the proxy sends it: from the proxy's address, naming the visitor it passes on. */
function throughProxy(url: string, path: string, body: unknown, visitor: string, method = 'POST'): Promise<number> {
  const target = new URL(`${url}${path}`);
  const text = body === undefined ? '' : JSON.stringify(body);
  return new Promise((resolve, reject) => {
    const sent = request(
      {
        host: target.hostname, port: target.port, path: target.pathname, method, localAddress: PROXY,
        headers: { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text), 'X-Forwarded-For': visitor },
      },
      (answer) => {
        answer.resume();
        answer.on('end', () => resolve(answer.statusCode ?? 0));
      },
    );
    sent.on('error', reject);
    sent.end(text);
  });
}

/** The same person's session, answered by the instance at `url`. */
function sameSessionOn(device: Device, url: string): Device {
  const other = newDevice(url);
  for (let i = 0; i < device.storage.length; i++) {
    const key = device.storage.key(i)!;
    other.storage.setItem(key, device.storage.getItem(key)!);
  }
  return other;
}

const alternately = <T>(count: number, send: (url: string, i: number) => Promise<T>) => {
  const answers: Promise<T>[] = [];
  for (let i = 0; i < count; i++) answers.push(send(i % 2 === 0 ? a : b, i));
  return Promise.all(answers);
};

describe.skipIf(!inject('peerDatabase'))('two instances on one PostgreSQL', () => {
  let shop: PeerShop;
  beforeAll(async () => {
    shop = await openShop('chain', a);
  });
  beforeEach(() => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    SyncManager.useStore(new MemoryQueueStore());
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });

  it('a sale through one is seen, with its stock, by the other', async () => {
    const client = use(shop.device);
    const warehouse = await client.createItem<CloudRecord>('warehouses', { organization_id: shop.orgId, name: 'شعبه یک' });
    const product = await client.createItem<CloudRecord>('products', { organization_id: shop.orgId, title: 'پیراهن' });
    const variant = await client.createItem<CloudRecord>('product_variants', { organization_id: shop.orgId, product_id: product.id, sku: 'CH-1' });
    await client.createItem('inventory_items', { organization_id: shop.orgId, variant_id: variant.id, warehouse_id: warehouse.id, quantity: 5, reserved_quantity: 0, damaged_quantity: 0 });
    const adapter = new CloudDirectusAdapter({ base: new CloudStorageBase({ client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
    const sold = await adapter.submitSale({
      sale_key: 'chain-1', organization_id: shop.orgId, warehouse_id: Number(warehouse.id), payment_method: 'pos', customer_id: null, tax_rate: 0,
      lines: [{ variant_id: Number(variant.id), quantity: 2, unit_price: 150_000 }],
    } as never);

    const other = sameSessionOn(shop.device, b);
    const own = { filter: { organization_id: { _eq: shop.orgId } } };
    const orders = await use(other).getItems('orders', own);
    expect(orders).toMatchObject([{ id: sold.order.id, sale_key: 'chain-1', total: 300_000 }]);
    expect((await use(other).getItems('inventory_items', own)).map((row) => row.quantity)).toEqual([3]);
  });

  it('two tills on different instances selling one variant, with the customer\'s ledger booked through both, count each sale once', async () => {
    const tills = await stockedShop('chain-tills', a);
    const seller = await addMember(tills, 'sales', 'active', b);
    await tillsSellAtOnce({
      shop: tills,
      creditTill: programOf(tills.device),
      cashTill: programOf(seller),
      offices: [programOf(tills.device), programOf(sameSessionOn(tills.device, b))],
      sales: 20,
      receipts: 20,
    });
  }, 180_000);

  it('the last units go to as many sales as they cover, sold through both at once', async () => {
    const tills = await stockedShop('chain-last', a);
    const client = use(tills.device);
    const last = await client.createItem<CloudRecord>('product_variants', { organization_id: tills.orgId, sku: 'CH-LAST', price: TILL_PRICE });
    await client.createItem('inventory_items', { organization_id: tills.orgId, variant_id: last.id, warehouse_id: tills.warehouse, quantity: 5, reserved_quantity: 0, damaged_quantity: 0 });
    const seller = await addMember(tills, 'sales', 'active', b);
    const programs = [programOf(tills.device), programOf(seller)];
    await programs[0]!.getFinancialAccounts({ organization_id: tills.orgId });
    const line = [{ variant_id: Number(last.id), quantity: 1, unit_price: TILL_PRICE }];
    const answers = await Promise.allSettled(Array.from({ length: 12 }, (_, i) => programs[i % 2]!.submitSale(saleOf(tills, `last-${i}`, { lines: line }))));
    expect(answers.filter((answer) => answer.status === 'fulfilled')).toHaveLength(5);
    const refusals = answers.flatMap((answer) => (answer.status === 'rejected' ? [(answer.reason as { key?: string }).key] : []));
    expect(refusals).toEqual(Array.from({ length: 7 }, () => 'insufficientStock'));
    const service = await held(tills);
    expect([service.orders.length, service.lines.length, service.movements.length, service.deposits.length]).toEqual([5, 5, 5, 5]);
    const [stock] = await client.getItems<CloudRecord>('inventory_items', { filter: { variant_id: { _eq: last.id } } });
    expect([Number(stock!.quantity), Number(stock!.available_quantity)]).toEqual([0, 0]);
  }, 120_000);

  it('a sale sent through both at once lands once, and both are answered with it', async () => {
    const tills = await stockedShop('chain-twice', a);
    const programs = [programOf(tills.device), programOf(sameSessionOn(tills.device, b))];
    await programs[0]!.getFinancialAccounts({ organization_id: tills.orgId });
    const keys = ['twice-1', 'twice-2', 'twice-3', 'twice-4'];
    const answers = await Promise.all(keys.map((key) => Promise.all(programs.map((program) => program.submitSale(saleOf(tills, key, { payment_method: 'pos', customer_id: tills.customer }))))));
    for (const [first, second] of answers) expect(second!.order.id).toBe(first!.order.id);
    const service = await held(tills);
    expect(service.orders.map((o) => o.sale_key).sort()).toEqual(keys);
    expect([service.lines.length, service.movements.length, service.deposits.length, service.entries.length]).toEqual([4, 4, 4, 8]);
    expect(service.stock).toEqual([1_000 - 4]);
    expect(service.balance).toBe(0);
  }, 120_000);

  it('a member suspended through one is refused by the other from its next request', async () => {
    const seller = await addMember(shop, 'sales', 'active', b);
    const own = { filter: { organization_id: { _eq: shop.orgId } } };
    expect(await use(seller).getItems('orders', own)).not.toHaveLength(0);
    await use(shop.device).updateItem('organization_users', seller.membershipId, { status: 'suspended' });
    expect(await use(seller).getItems('orders', own)).toEqual([]);
    await expect(use(seller).createItem('customers', { organization_id: shop.orgId, name: 'x' })).rejects.toThrow();
  });

  it('a permission changed through one is honoured by the other from the next request, and its return too', async () => {
    const seller = await addMember(shop, 'sales', 'active', b);
    const own = { filter: { organization_id: { _eq: shop.orgId } } };
    await use(shop.device).createItem('customers', { organization_id: shop.orgId, name: 'Kept' });
    // Both instances have read the member role's permissions before the change.
    expect(await use(seller).getItems('customers', own)).not.toHaveLength(0);
    expect(await use(sameSessionOn(seller, a)).getItems('customers', own)).not.toHaveLength(0);
    // The administrator signs in where no sign-in limit of this file counts; the session holds on every instance.
    const giveBack = await withholdReading(a, await adminOf(inject('peerUrl'), inject('peerData')), 'customers', shop.orgId);
    try {
      expect(await use(seller).getItems('customers', own)).toEqual([]);
    } finally {
      await giveBack();
    }
    expect(await use(seller).getItems('customers', own)).not.toHaveLength(0);
  });

  it('holds the storefront’s limit across both', async () => {
    const client = use(shop.device);
    await client.updateItem('organizations', shop.orgId, { settings: { catalog_enabled: true } });
    const product = await client.createItem<CloudRecord>('products', { organization_id: shop.orgId, title: 'Shown', status: 'published' });
    const body = { organization_id: shop.orgId, product_id: product.id, customer_name: 'Ali', customer_phone: '09121234567', note: '' };
    const statuses = await alternately(INQUIRY_LIMITS.perAddress + 2, (url) => throughProxy(url, '/public-catalog/inquiry', body, '198.51.100.60'));
    expect(statuses.filter((s) => s === 201)).toHaveLength(INQUIRY_LIMITS.perAddress);
    expect(statuses.filter((s) => s === 429)).toHaveLength(2);
    const kept = await client.getItems('catalog_inquiries', { filter: { organization_id: { _eq: shop.orgId } }, limit: -1 });
    expect(kept).toHaveLength(INQUIRY_LIMITS.perAddress);
    // Another visitor still reaches the shop.
    expect(await throughProxy(b, '/public-catalog/inquiry', body, '198.51.100.61')).toBe(201);
  });

  let visitor = 70;
  it.each([
    ['sign-in', 'POST', '/auth/login', () => ({ email: 'nobody@example.com', password: 'not-the-password' }), LIMITS.signIn, 401],
    ['sign-up', 'POST', '/users', () => ({ email: `short.${Date.now()}.${Math.random()}@example.com`, password: '1' }), LIMITS.signUp, 400],
    ['the storefront', 'GET', '/public-catalog/no-such-shop-here', () => undefined, LIMITS.public, 404],
    ['the storefront page\'s own catalog call', 'GET', '/api/public-catalog/no-such-shop-here', () => undefined, LIMITS.public, 404],
  ])('counts %s from one address on both instances together', async (_what, method, path, body, limit, answered) => {
    visitor += 1;
    const from = `198.51.100.${visitor}`;
    const statuses = await alternately(limit + 2, (url) => throughProxy(url, path, body(), from, method));
    expect(statuses.filter((s) => s === answered)).toHaveLength(limit);
    expect(statuses.filter((s) => s === 429)).toHaveLength(2);
    // Another address is answered as before.
    expect(await throughProxy(a, path, body(), `198.51.100.${visitor + 100}`, method)).toBe(answered);
  });
});
