// Tills against the service as a chain of shops runs it: BENCH_TILLS tills of one shop, and the same number
// of tills spread over that many shops (one each), against one instance on SQLite and BENCH_INSTANCES
// instances on PostgreSQL behind no proxy (the tills take turns between the instances). Each till sells
// BENCH_SALES sales one after another through the program's sales store. Prints sales a second, median and
// p95 per sale, errors, and whether the service holds every sale and its stock (nothing lost).
import { afterAll, it, vi } from 'vitest';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { execFileSync } from 'node:child_process';
import { startPeerInstances, type PeerInstances } from '../../tests/support/peerInstances.mjs';
import { startPostgresCluster, type PostgresCluster } from '../../tests/support/pgCluster.mjs';
import { startRedis } from '../../tests/support/redisServer.mjs';
import { DirectusClient, type CloudRecord } from '../../page/store/cloud/directusClient';
import { MemoryStorage } from '../../tests/support/peer';
import { CloudDirectusAdapter } from '../../page/store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../../page/store/cloud/CloudStorageBase';
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { MemoryQueueStore } from '../../page/store/sync/queueStore';
import { SyncManager } from '../../page/store/sync/SyncManager';
import { isTemporaryId } from '../../page/store/cloud/CloudStorageBase';

vi.mock('../../page/store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

// BENCH_TILLS: the rounds' till counts (10), each round once per count.
const TILL_COUNTS = (process.env.BENCH_TILLS ?? '10').split(',').map(Number);
const SALES = Number(process.env.BENCH_SALES ?? 20);
// The PostgreSQL rounds (BENCH_INSTANCES instances each; none skips them) and the shops the tills belong to.
const INSTANCES = (process.env.BENCH_INSTANCES ?? '1,2').split(',').filter(Boolean).map(Number);
// BENCH_SHOPS: 1 (one shop), `all` (a shop per till), or both (the default).
const SHOPS = (process.env.BENCH_SHOPS ?? '1,all').split(',');
/** Every round of an instance set: each till count, with the tills in one shop and in a shop each. */
const rounds = () => TILL_COUNTS.flatMap((tills) => SHOPS.map((shops) => ({ tills, shops: shops === 'all' ? tills : Number(shops) })));
const ROOT = resolve(import.meta.dirname, '../..');
const TEMPLATE = join(ROOT, '.peer', 'template');
// The tills sign in and sell far more often than people do from one address: the limits are raised.
const SETTINGS = {
  PELMORA_PEER_RATE_LIMIT: '100000', PELMORA_PEER_SIGN_IN_LIMIT: '100000', PELMORA_PEER_SIGN_UP_LIMIT: '100000', PELMORA_PEER_PUBLIC_LIMIT: '100000',
};


/** One computer: its own stored session and its own client and sales store. */
interface Till {
  storage: MemoryStorage;
  client: DirectusClient;
  adapter: StorageAdapter;
  shop: Shop;
}
interface Shop {
  orgId: number;
  warehouse: number;
  variant: number;
  owner: Till;
}

/**
 * Runs `work` with the till's storage as localStorage. The awaits inside may interleave with other tills:
 * each client keeps its own token once signed in, and a sale names its organization.
 */
function as<T>(till: Pick<Till, 'storage'>, work: () => Promise<T>): Promise<T> {
  Object.defineProperty(globalThis, 'localStorage', { value: till.storage, configurable: true, writable: true });
  return work();
}

function newTill(url: string): Omit<Till, 'shop'> {
  const storage = new MemoryStorage();
  const client = new DirectusClient(url);
  const adapter = new CloudDirectusAdapter({ base: new CloudStorageBase({ client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
  return { storage, client, adapter };
}

let counter = 0;
async function openShop(url: string, name: string): Promise<Shop> {
  const owner = newTill(url);
  counter += 1;
  const email = `bench.${name}.${process.pid}.${counter}.${Date.now().toString(36)}@example.com`;
  const answer = await as(owner, () =>
    owner.client.register({ first_name: name, last_name: 'Bench', user_phone: '09120000000', email, password: 'bench-pass-12345', org_name: name, currency: 'TOMAN' }),
  );
  const orgId = Number((answer.organization as CloudRecord).id);
  const warehouse = await as(owner, () => owner.client.createItem<CloudRecord>('warehouses', { organization_id: orgId, name: 'W' }));
  const product = await as(owner, () => owner.client.createItem<CloudRecord>('products', { organization_id: orgId, title: 'P' }));
  const variant = await as(owner, () => owner.client.createItem<CloudRecord>('product_variants', { organization_id: orgId, product_id: product.id, sku: 'B-1' }));
  await as(owner, () =>
    owner.client.createItem('inventory_items', { organization_id: orgId, variant_id: variant.id, warehouse_id: warehouse.id, quantity: 100_000, reserved_quantity: 0, damaged_quantity: 0 }),
  );
  // The owner's first look makes the shop's default accounts, which a sales member may not make.
  await as(owner, () => owner.adapter.getFinancialAccounts({ organization_id: orgId } as never));
  const shop = { orgId, warehouse: Number(warehouse.id), variant: Number(variant.id) } as Shop;
  shop.owner = { ...owner, shop };
  return shop;
}

async function addTill(shop: Shop, url: string): Promise<Till> {
  counter += 1;
  const email = `till.${process.pid}.${counter}.${Date.now().toString(36)}@example.com`;
  await as(shop.owner, () => shop.owner.client.createItem('organization_users', { organization_id: shop.orgId, email, password: 'till-pass-12345', first_name: 'Till', role: 'sales' }));
  const till = newTill(url);
  await as(till, () => till.client.login(email, 'till-pass-12345'));
  return { ...till, shop };
}

const percentile = (sorted: number[], p: number) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))] ?? 0;

async function sellAll(label: string, urls: string[], { tills: TILLS, shops }: { tills: number; shops: number }) {
  const opened: Shop[] = [];
  for (let i = 0; i < shops; i++) opened.push(await openShop(urls[i % urls.length], `shop${i}`));
  const tills: Till[] = [];
  for (let i = 0; i < TILLS; i++) tills.push(await addTill(opened[i % shops], urls[i % urls.length]));
  const times: number[] = [];
  let errors = 0;
  let offline = 0;
  const sold = new Map<number, number>();
  const started = performance.now();
  await Promise.all(
    tills.map(async (till, t) => {
      for (let s = 0; s < SALES; s++) {
        const began = performance.now();
        try {
          const result = await as(till, () =>
            till.adapter.submitSale({
              sale_key: `${label}-${t}-${s}-${Date.now()}`, organization_id: till.shop.orgId, warehouse_id: till.shop.warehouse, payment_method: 'cash',
              customer_id: null, tax_rate: 0, lines: [{ variant_id: till.shop.variant, quantity: 1, unit_price: 100_000 }],
            } as never),
          );
          if (isTemporaryId(result.order.id)) offline++;
          else sold.set(till.shop.orgId, (sold.get(till.shop.orgId) ?? 0) + 1);
          times.push(performance.now() - began);
        } catch {
          errors++;
        }
      }
    }),
  );
  const seconds = (performance.now() - started) / 1000;
  let lost = 0;
  const off: string[] = [];
  for (const shop of opened) {
    const own = { filter: { organization_id: { _eq: shop.orgId } }, limit: -1 };
    const orders = await as(shop.owner, () => shop.owner.client.getItems('orders', own));
    const [stock] = await as(shop.owner, () => shop.owner.client.getItems('inventory_items', own));
    const expected = sold.get(shop.orgId) ?? 0;
    const missing = Math.abs(orders.length - expected) + Math.abs(100_000 - Number(stock.quantity) - expected);
    if (missing) off.push(`shop ${shop.orgId}: ${expected} sold, ${orders.length} orders, stock ${stock.quantity}`);
    lost += missing;
  }
  times.sort((x, y) => x - y);
  const total = [...sold.values()].reduce((a, b) => a + b, 0);
  console.log(
    `${label}: ${TILLS} tills, ${shops} shop(s): ${(total / seconds).toFixed(1)} sales/s, median ${percentile(times, 50).toFixed(0)} ms, ` +
      `p95 ${percentile(times, 95).toFixed(0)} ms, errors ${errors}, kept offline ${offline}, ${lost === 0 ? 'nothing lost' : `LOST: ${off.join('; ')}`}`,
  );
}

const stops: (() => void)[] = [];
afterAll(() => {
  for (const stop of stops.reverse()) stop();
});

it('sells from many tills against one instance on SQLite and several on PostgreSQL', async () => {
  SyncManager.useStore(new MemoryQueueStore());
  if (!existsSync(join(TEMPLATE, 'data.db'))) {
    execFileSync(process.execPath, [join(ROOT, 'cloud-peer', 'peer.mjs'), 'bootstrap'], { env: { ...process.env, PELMORA_PEER_DATA: TEMPLATE }, stdio: 'inherit' });
  }
  const sqlite = await startPeerInstances({ count: 1, database: '', from: TEMPLATE, env: SETTINGS });
  stops.push(sqlite.stop);
  for (const round of rounds()) await sellAll('sqlite, one instance', sqlite.urls, round);
  sqlite.stop();
  if (INSTANCES.length === 0) return;

  const cluster: PostgresCluster = await startPostgresCluster();
  stops.push(cluster.stop);
  const redis = await startRedis();
  stops.push(redis.stop);
  const database = cluster.createDatabase('pelmora');
  const first: PeerInstances = await startPeerInstances({ count: 1, database, redis: redis.url, env: SETTINGS });
  stops.push(first.stop);
  for (const count of INSTANCES) {
    // The same database: further instances share the first one's secrets (the admin's among them).
    const running = count === 1 ? first : await startPeerInstances({ count, database, redis: redis.url, from: first.shared, env: SETTINGS });
    if (running !== first) stops.push(running.stop);
    for (const round of rounds()) await sellAll(`postgres, ${count} instance${count === 1 ? '' : 's'}`, running.urls, round);
    if (running !== first) running.stop();
  }
});
