// Two instances of the service on one PostgreSQL database and one Redis, as a chain of shops runs it behind a
// proxy: what one instance is told, the other knows from the next request. Runs in the PostgreSQL pass of
// the peer suite (SQLite is one process's database).
import { request } from 'node:http';
import { afterAll, beforeAll, beforeEach, describe, expect, inject, it, vi } from 'vitest';
import { TEST_PEER_SETTINGS } from '../support/peer-global-setup';
import { startPeerInstances, type PeerInstances } from '../support/peerInstances.mjs';
import { startRedis } from '../support/redisServer.mjs';
import { addMember, newDevice, openShop, use, type PeerShop } from '../support/peer';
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

    // The same person's session, answered by the other instance.
    const other = newDevice(b);
    for (let i = 0; i < shop.device.storage.length; i++) {
      const key = shop.device.storage.key(i)!;
      other.storage.setItem(key, shop.device.storage.getItem(key)!);
    }
    const own = { filter: { organization_id: { _eq: shop.orgId } } };
    const orders = await use(other).getItems('orders', own);
    expect(orders).toMatchObject([{ id: sold.order.id, sale_key: 'chain-1', total: 300_000 }]);
    expect((await use(other).getItems('inventory_items', own)).map((row) => row.quantity)).toEqual([3]);
  });

  it('a member suspended through one is refused by the other from its next request', async () => {
    const seller = await addMember(shop, 'sales', 'active', b);
    const own = { filter: { organization_id: { _eq: shop.orgId } } };
    expect(await use(seller).getItems('orders', own)).not.toHaveLength(0);
    await use(shop.device).updateItem('organization_users', seller.membershipId, { status: 'suspended' });
    expect(await use(seller).getItems('orders', own)).toEqual([]);
    await expect(use(seller).createItem('customers', { organization_id: shop.orgId, name: 'x' })).rejects.toThrow();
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
