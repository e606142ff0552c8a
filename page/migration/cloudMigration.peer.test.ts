// Moving a small shop between the local database and a real Directus peer: up and down again equal,
// a rerun that creates nothing, a run cut half-way that leaves a whole shop, later moves that send what
// changed on either side, a first move into a shop sign-up seeded, and what never travels.
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { openShop, use, type PeerShop } from '../../tests/support/peer';
import { makeSqliteEngine } from '../../tests/support/store-engines';
import type { DirectusClient } from '../store/cloud/directusClient';
import type { CollectionName } from '../store/collections';
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import type { StoredRecord } from '../store/records';
import { cloudScope, moveCloudToLocal, moveLocalToCloud, type MigrationOptions, type MigrationProgress } from './cloud-migration';
import { SqliteIdMapStore } from './id-map';
import { buildBackup } from '../backup/backup-file';
import { backupStoreOf } from '../backup/backup-store';
import { BackupManager } from '../backup/BackupManager';
import { CARRIED } from './migration-order';

const LOCAL = 3; // the shop's organization in the local database

/** A shop: a sub-category, a product with two variants, stock, an order with lines, its stock movement and ledger entry. */
const SHOP: Array<[CollectionName, StoredRecord]> = [
  ['organizations', { id: LOCAL, name: 'بوتیک نیلوفر', slug: 'niloofar' }],
  ['organization_users', { id: 4, organization_id: LOCAL, user_id: 'local-owner', role: 'owner', status: 'active' }],
  ['categories', { id: 11, organization_id: LOCAL, name: 'پوشاک زنانه' }],
  ['categories', { id: 12, organization_id: LOCAL, name: 'مانتو', parent_id: 11 }],
  ['colors', { id: 21, organization_id: LOCAL, name: 'مشکی', hex: '#000000' }],
  ['size_groups', { id: 31, organization_id: LOCAL, name: 'حروفی' }],
  ['sizes', { id: 32, organization_id: LOCAL, name: 'M', size_group_id: 31, sort: 2 }],
  ['sizes', { id: 33, organization_id: LOCAL, name: 'L', size_group_id: 31, sort: 3 }],
  ['warehouses', { id: 41, organization_id: LOCAL, name: 'انبار مرکزی', code: 'WH-1', is_default: true }],
  ['warehouse_locations', { id: 42, organization_id: LOCAL, warehouse_id: 41, name: 'قفسه الف', code: 'A-1' }],
  ['products', { id: 51, organization_id: LOCAL, title: 'مانتو کتان', code: 'P-51', category_id: 12, status: 'active', fabric_note: 'کتان' }],
  ['product_variants', { id: 61, organization_id: LOCAL, product_id: 51, color_id: 21, size_id: 32, sku: 'P51-M', price: 1_200_000, cost: 700_000 }],
  ['product_variants', { id: 62, organization_id: LOCAL, product_id: 51, color_id: 21, size_id: 33, sku: 'P51-L', price: 1_250_000, cost: 720_000 }],
  ['inventory_items', { id: 71, organization_id: LOCAL, variant_id: 61, warehouse_id: 41, location_id: 42, quantity: 9 }],
  ['inventory_items', { id: 72, organization_id: LOCAL, variant_id: 62, warehouse_id: 41, quantity: 4 }],
  ['customers', { id: 81, organization_id: LOCAL, name: 'مریم احمدی', phone: '09121111111' }],
  ['orders', { id: 91, organization_id: LOCAL, order_number: 'ORD-000091', customer_id: 81, warehouse_id: 41, status: 'completed', payment_status: 'paid', date_created: '2026-11-02T08:30:00.000Z', subtotal: 2_450_000, total: 2_450_000 }],
  ['order_items', { id: 101, organization_id: LOCAL, order_id: 91, variant_id: 61, quantity: 1, unit_price: 1_200_000, total: 1_200_000 }],
  ['order_items', { id: 102, organization_id: LOCAL, order_id: 91, variant_id: 62, quantity: 1, unit_price: 1_250_000, total: 1_250_000 }],
  ['inventory_movements', { id: 111, organization_id: LOCAL, variant_id: 61, warehouse_id: 41, type: 'sale', quantity: -1, reference_type: 'order', reference_id: '91' }],
  ['financial_accounts', { id: 121, organization_id: LOCAL, name: 'صندوق', type: 'cash', initial_balance: 0 }],
  ['person_transactions', { id: 131, organization_id: LOCAL, party_type: 'customer', customer_id: 81, order_id: 91, type: 'sale_invoice', amount: 2_450_000, reference_type: 'order', reference_id: '91' }],
  ['woocommerce_settings', { id: 141, organization_id: LOCAL, site_url: 'https://shop.example', consumer_key: 'ck_live', consumer_secret: 'cs_secret_value', auto_sync_stock: true }],
];

/** The carried collections of the local organization, by id. */
async function localShop(store: SqliteCollectionStore): Promise<Record<string, StoredRecord[]>> {
  const all: Record<string, StoredRecord[]> = {};
  for (const collection of CARRIED) {
    const rows = (await store.getItems(collection))
      .filter((r) => r.organization_id === LOCAL)
      .map((r) => {
        // The service stamps a creation time where the local record had none.
        const before = SHOP.find(([c, s]) => c === collection && s.id === r.id)?.[1];
        for (const stamp of ['date_created', 'date_updated', 'created_at', 'updated_at']) if (before && !(stamp in before)) delete r[stamp];
        return r;
      });
    if (rows.length > 0) all[collection] = rows.sort((a, b) => Number(a.id) - Number(b.id));
  }
  return all;
}

const expected = (): Record<string, StoredRecord[]> => {
  const all: Record<string, StoredRecord[]> = {};
  for (const [collection, record] of SHOP) {
    if (!CARRIED.includes(collection)) continue;
    // The service has no place for a product's fabric note; the move reports it instead of dropping it in silence.
    const { consumer_secret: _secret, fabric_note: _note, ...kept } = record;
    (all[collection] ??= []).push(kept);
  }
  return all;
};

type Keeper = PeerShop;

async function register(name: string): Promise<Keeper> {
  const { device, orgId } = await openShop(name);
  // The service starts an organization with a category and a warehouse; the move starts from none.
  for (const collection of ['categories', 'warehouses']) {
    for (const row of await device.client.getItems(collection, { filter: { organization_id: { _eq: orgId } } })) {
      await device.client.deleteItem(collection, row.id as number);
    }
  }
  return { device, orgId };
}

async function cloudCount(client: DirectusClient, orgId: number): Promise<Record<string, number>> {
  const counts: Record<string, number> = {};
  for (const collection of CARRIED) {
    const n = (await client.getItems(collection, { filter: cloudScope(collection, orgId), fields: 'id' })).length;
    if (n > 0) counts[collection] = n;
  }
  return counts;
}

const SHOP_COUNTS = Object.fromEntries(Object.entries(expected()).map(([c, rows]) => [c, rows.length]));
const MOVED = Object.values(SHOP_COUNTS).reduce((n, c) => n + c, 0);

let engine: Awaited<ReturnType<typeof makeSqliteEngine>> | undefined;
afterEach(() => {
  engine?.dispose();
  engine = undefined;
});

async function localWithShop() {
  engine = await makeSqliteEngine();
  await engine.store.unitOfWork((u) => {
    for (const [collection, record] of SHOP) u.put(collection, record);
  });
  return engine.store;
}

function options(store: SqliteCollectionStore, keeper: Keeper, more: Partial<MigrationOptions> = {}): MigrationOptions {
  return {
    store,
    client: use(keeper.device),
    idMaps: new SqliteIdMapStore(),
    link: { localOrganizationId: LOCAL, cloudOrganizationId: keeper.orgId },
    actor: { isOwner: true },
    batchSize: 3,
    ...more,
  };
}

describe('moving a shop between the local database and the cloud', () => {
  let keeper: Keeper;
  beforeAll(async () => {
    keeper = await register('niloofar');
  }, 60_000);

  it('moves up with references rewritten, again without creating anything, and down again equal', async () => {
    const store = await localWithShop();
    const seen: MigrationProgress[] = [];
    const up = await moveLocalToCloud(options(store, keeper, { onProgress: (p) => seen.push(p) }));
    expect(up).toMatchObject({ success: true, moved: MOVED, skipped: 0 });
    const dones = seen.map((p) => p.done);
    expect(dones).toEqual([...dones].sort((a, b) => a - b));
    expect(seen.at(-1)).toMatchObject({ key: 'done', done: MOVED, total: MOVED });
    expect(up.success && up.leftBehind).toEqual({ products: ['fabric_note'] });

    const client = use(keeper.device);
    expect(await cloudCount(client, keeper.orgId)).toEqual({ ...SHOP_COUNTS });
    const scope = { filter: { organization_id: { _eq: keeper.orgId } } };
    const [orders, lines, variants, categories, ledger, movements, woo, members] = await Promise.all(
      ['orders', 'order_items', 'product_variants', 'categories', 'person_transactions', 'inventory_movements', 'woocommerce_settings', 'organization_users'].map((c) => client.getItems(c, scope)),
    );
    const order = orders[0]!;
    expect(lines.map((l) => l.order_id)).toEqual([order.id, order.id]);
    expect(new Set(lines.map((l) => l.variant_id))).toEqual(new Set(variants.map((v) => v.id)));
    const parent = categories.find((c) => c.name === 'پوشاک زنانه')!;
    expect(categories.find((c) => c.name === 'مانتو')).toMatchObject({ parent_id: parent.id });
    expect(ledger).toMatchObject([{ order_id: order.id, reference_id: String(order.id) }]);
    expect(movements).toMatchObject([{ reference_type: 'order', reference_id: String(order.id) }]);
    // The secrets are never read back by a member (the move sends none: see the migration's unit tests).
    expect(woo).toMatchObject([{ site_url: 'https://shop.example', consumer_key: 'ck_live' }]);
    expect(woo[0]).not.toHaveProperty('consumer_secret');
    expect(members).toHaveLength(1); // the service's own owner only

    const again = await moveLocalToCloud(options(store, keeper));
    expect(again).toMatchObject({ success: true, moved: 0, skipped: MOVED });
    expect(await cloudCount(client, keeper.orgId)).toEqual({ ...SHOP_COUNTS });

    // The local shop changes behind the cloud's back; down again brings it back as it was moved.
    await store.unitOfWork((u) => {
      u.put('products', { id: 51, organization_id: LOCAL, title: 'changed', code: 'P-51', category_id: 12, status: 'active' });
      u.remove('order_items', 102);
    });
    // A secret stored in the service (by the WooCommerce page) never comes down.
    await client.updateItem('woocommerce_settings', woo[0]!.id as number, { consumer_secret: 'cs_in_cloud', webhook_secret: 'wh_in_cloud' });
    const down = await moveCloudToLocal(options(store, keeper));
    expect(down).toMatchObject({ success: true, moved: MOVED });
    expect(await localShop(store)).toEqual(expected());
    expect(await store.getItems('organization_users')).toMatchObject([{ id: 4, user_id: 'local-owner' }]);
    const rows = engine!.bridge.database('pelmora.db').prepare('SELECT data FROM woocommerce_settings').all() as Array<{ data: string }>;
    expect(rows.map((r) => r.data).join()).not.toMatch(/cs_|wh_in_cloud/);
  }, 60_000);

  // Cut before the request reached the service, or after it landed with its answer lost on the way back.
  it.each([
    ['a request that never left', 'before'],
    ['an answer lost after the shop landed', 'after'],
  ] as const)('after a run cut by %s, the cloud holds a whole shop and the next run lands it once', async (_name, when) => {
    const other = await register('parisa');
    const store = await localWithShop();
    const real = use(other.device);
    const failing = {
      getToken: () => real.getToken(),
      getItems: real.getItems.bind(real),
      request: async <T,>(path: string, init?: Parameters<DirectusClient['request']>[1]): Promise<T> => {
        const cut = init?.method === 'POST' && path === '/restore/shop';
        if (cut && when === 'before') throw new Error('network down');
        const answer = await real.request<T>(path, init);
        if (cut) throw new Error('network down');
        return answer;
      },
    };
    const stopped = await moveLocalToCloud(options(store, other, { client: failing }));
    expect(stopped).toMatchObject({ success: false, error: { key: 'sendFailed', params: { reason: 'network down' } } });
    expect(await cloudCount(real, other.orgId)).toEqual(when === 'before' ? {} : { ...SHOP_COUNTS });

    const resumed = await moveLocalToCloud(options(store, other));
    expect(resumed).toMatchObject({ success: true });
    expect(await cloudCount(real, other.orgId)).toEqual({ ...SHOP_COUNTS });
    expect(await moveLocalToCloud(options(store, other))).toMatchObject({ success: true, moved: 0, skipped: MOVED, deleted: 0 });
  }, 60_000);

  it('sends a restore and the demo shop in cloud mode to the cloud organization, once, leaving the local shops alone', async () => {
    const [restored, demo] = [await register('roya'), await register('mina')];
    const store = await localWithShop();
    const idMaps = new SqliteIdMapStore();
    const manager = (keeper: Keeper) => new BackupManager(store, undefined, async () => ({ client: use(keeper.device), idMaps }));
    const { file } = await buildBackup(backupStoreOf(store), { id: LOCAL });
    const before = await localShop(store);

    for (let run = 0; run < 2; run++) {
      const target = restored.orgId;
      const inspection = await manager(restored).inspectBackupFile(file);
      if (!inspection.valid) throw new Error('the backup did not pass its inspection');
      const answer = await manager(restored).restoreBackup(file, inspection, { organizationId: target, bringIntoActive: true }, { isOwner: true });
      expect(answer).toMatchObject({ success: true });
      expect(await cloudCount(use(restored.device), target)).toEqual({ ...SHOP_COUNTS });
    }

    const seeded = await manager(demo).seedFashionDemoData(demo.orgId, { isOwner: true });
    expect(seeded).toMatchObject({ success: true });
    const demoCounts = await cloudCount(use(demo.device), demo.orgId);
    expect(demoCounts).toMatchObject({ products: expect.any(Number), product_variants: expect.any(Number), orders: expect.any(Number) });
    expect(Object.values(demoCounts).reduce((n, c) => n + c, 0)).toBe(seeded.success ? seeded.count : -1);
    // The demo shop again: the cloud holds it already, so nothing is added.
    await manager(demo).seedFashionDemoData(demo.orgId, { isOwner: true });
    expect(await cloudCount(use(demo.device), demo.orgId)).toEqual(demoCounts);
    // An organization that holds products of its own is refused the demo shop.
    expect(await manager(restored).seedFashionDemoData(restored.orgId, { isOwner: true })).toEqual({ success: false, error: { key: 'demoNotEmpty' } });

    expect(await localShop(store)).toEqual(before);
    for (const org of [restored.orgId, demo.orgId]) expect(await store.getItems('products', org)).toEqual([]);
  }, 120_000);

  it('refuses a whole batch when one of its records names another organization\'s parent', async () => {
    const stranger = await register('sara');
    const theirs = await use(stranger.device).createItem('orders', { organization_id: stranger.orgId, order_number: 'ORD-900001', total: 1 });
    const client = use(keeper.device);
    const mine = await client.createItem('orders', { organization_id: keeper.orgId, order_number: 'ORD-900002', total: 1 });
    const lines = [mine.id, mine.id, theirs.id].map((order_id) => ({ order_id, quantity: 1, unit_price: 1, total: 1 }));
    await expect(client.request('/items/order_items', { method: 'POST', body: JSON.stringify(lines) })).rejects.toThrow();
    expect(await client.getItems('order_items', { filter: { order_id: { _eq: mine.id } } })).toEqual([]);
    expect(await use(stranger.device).getItems('order_items', { filter: { order_id: { _eq: theirs.id } } })).toEqual([]);
  }, 60_000);

  it('is refused to anyone but the owner and changes nothing', async () => {
    const store = await localWithShop();
    const refused = await moveLocalToCloud(options(store, keeper, { actor: { isOwner: false } }));
    expect(refused).toEqual({ success: false, moved: 0, error: { key: 'ownerOnly' } });
    expect(await moveCloudToLocal(options(store, keeper, { actor: { isOwner: false } }))).toMatchObject({ success: false, error: { key: 'ownerOnly' } });
  });
});

/** The shop's records that tell two sides apart: names, stock, balances and the default warehouse. */
async function cloudPicture(client: DirectusClient, orgId: number) {
  const scope = { filter: { organization_id: { _eq: orgId } } };
  const [warehouses, customers, items, categories] = await Promise.all(['warehouses', 'customers', 'inventory_items', 'categories'].map((c) => client.getItems(c, scope)));
  return picture(warehouses!, customers!, items!, categories!);
}

async function localPicture(store: SqliteCollectionStore) {
  const [warehouses, customers, items, categories] = await Promise.all(['warehouses', 'customers', 'inventory_items', 'categories'].map((c) => store.getItems(c as CollectionName, LOCAL)));
  return picture(warehouses!, customers!, items!, categories!);
}

function picture(warehouses: StoredRecord[], customers: StoredRecord[], items: StoredRecord[], categories: StoredRecord[]) {
  return {
    warehouses: warehouses.map((w) => `${w.name}${w.is_default === true || w.is_default === 1 ? ' (default)' : ''}`).sort(),
    customers: customers.map((c) => `${c.name}:${Number(c.balance ?? 0)}`).sort(),
    stock: items.map((i) => Number(i.quantity)).sort(),
    categories: categories.map((c) => String(c.name)).sort(),
  };
}

describe('a later move between the local database and the cloud', () => {
  it('up sends what changed, was added and was deleted since the last one, stock and balances with it', async () => {
    const shop = await register('nasrin');
    const store = await localWithShop();
    expect(await moveLocalToCloud(options(store, shop))).toMatchObject({ success: true, moved: MOVED });
    await store.unitOfWork(async (u) => {
      u.put('warehouses', { id: 41, organization_id: LOCAL, name: 'انبار اصلی', code: 'WH-1', is_default: true });
      u.put('customers', { id: 82, organization_id: LOCAL, name: 'زهرا کریمی', balance: 120 });
      u.put('inventory_items', { id: 72, organization_id: LOCAL, variant_id: 62, warehouse_id: 41, quantity: 1 });
      u.remove('categories', 11);
      u.put('categories', { id: 12, organization_id: LOCAL, name: 'مانتو' });
    });
    const again = await moveLocalToCloud(options(store, shop));
    expect(again).toMatchObject({ success: true, moved: 4, deleted: 1 });
    const client = use(shop.device);
    expect(await cloudPicture(client, shop.orgId)).toEqual(await localPicture(store));
    expect(await cloudPicture(client, shop.orgId)).toMatchObject({ warehouses: ['انبار اصلی (default)'], stock: [1, 9], categories: ['مانتو'] });
  }, 60_000);

  it('down brings what changed in the cloud since the last one', async () => {
    const shop = await register('shahla');
    const store = await localWithShop();
    expect(await moveLocalToCloud(options(store, shop))).toMatchObject({ success: true });
    const client = use(shop.device);
    const scope = { filter: { organization_id: { _eq: shop.orgId } } };
    const [warehouse] = await client.getItems('warehouses', scope);
    await client.updateItem('warehouses', warehouse!.id as number, { name: 'انبار شعبه' });
    await client.createItem('customers', { organization_id: shop.orgId, name: 'لیلا' });
    const categories = await client.getItems('categories', scope);
    const child = categories.find((c) => c.name === 'مانتو')!;
    await client.request('/restore/shop', {
      method: 'POST',
      headers: { 'Content-Type': 'application/vnd.pelmora.shop+json' },
      body: JSON.stringify({ organization_id: shop.orgId, mode: 'merge', collections: [{ collection: 'categories', records: [{ id: child.id, parent_id: null }] }] }),
    });
    await client.deleteItem('categories', categories.find((c) => c.name === 'پوشاک زنانه')!.id as number);
    const down = await moveCloudToLocal(options(store, shop));
    expect(down).toMatchObject({ success: true });
    expect(await localPicture(store)).toEqual(await cloudPicture(client, shop.orgId));
    expect(await localPicture(store)).toMatchObject({ warehouses: ['انبار شعبه (default)'], categories: ['مانتو'] });
    // And up again: nothing differs, nothing is sent.
    expect(await moveLocalToCloud(options(store, shop))).toMatchObject({ success: true, moved: 0, deleted: 0 });
  }, 60_000);

  it('into a shop sign-up seeded takes the starting records over instead of doubling them', async () => {
    const shop = await openShop('fereshteh');
    const client = use(shop.device);
    const scope = { filter: { organization_id: { _eq: shop.orgId } } };
    const seeded = { warehouses: await client.getItems('warehouses', scope), categories: await client.getItems('categories', scope) };
    expect(seeded.warehouses).toMatchObject([{ name: 'انبار مرکزی', is_default: true }]);
    const store = await localWithShop();
    await store.unitOfWork(async (u) => u.put('categories', { id: 13, organization_id: LOCAL, name: 'پوشاک عمومی' }));
    expect(await moveLocalToCloud(options(store, shop))).toMatchObject({ success: true });
    const warehouses = await client.getItems('warehouses', scope);
    expect(warehouses).toMatchObject([{ id: seeded.warehouses[0]!.id, name: 'انبار مرکزی', is_default: true }]);
    const categories = await client.getItems('categories', scope);
    expect(categories.map((c) => c.name).sort()).toEqual(['مانتو', 'پوشاک زنانه', 'پوشاک عمومی'].sort());
    expect(categories.find((c) => c.name === 'پوشاک عمومی')!.id).toBe(seeded.categories[0]!.id);
  }, 60_000);
});
