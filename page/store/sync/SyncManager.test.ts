import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeShop, signedInClient } from '../../../tests/support/cloud';
import { testCloudAdapter } from '../../../tests/support/cloud-stores';
import { isNetworkFailure } from '../cloud/cloudFailure';
import { DirectusClient } from '../cloud/directusClient';
import { isDesktopHost } from '../host';
import { MediaManager } from '../media/MediaManager';
import { ACTIVE_ORG_KEY, TEMPORARY_ID_FLOOR } from '../records';
import { MemoryQueueStore } from './queueStore';
import { REPLAY_STEPS } from './replaySteps';
import { QUEUE_EVENT, SyncManager, type SyncEntry } from './SyncManager';

vi.mock('../host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const shop = useFakeShop();
let store: MemoryQueueStore;
beforeEach(() => {
  store = new MemoryQueueStore();
  SyncManager.useStore(store);
  localStorage.setItem(ACTIVE_ORG_KEY, String(shop.orgId));
  vi.mocked(isDesktopHost).mockReturnValue(true);
  SyncManager.media = { syncPendingImagesToCloud: async () => ({ success: 0, failed: 0 }) };
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
});

const cloudRows = (collection: string, name: string) => shop.fake.control.items(collection).filter((r) => r.name === name);
const setup = () => testCloudAdapter(signedInClient(shop.fake));

/** What a call threw. */
function catchOf(call: () => void): unknown {
  try {
    call();
  } catch (error) {
    return error;
  }
  return undefined;
}

describe('the queue', () => {
  it('keeps one entry per record: the later fields over the earlier ones, under the first entry id', async () => {
    await SyncManager.enqueue({ action: 'UPDATE', collection: 'customers', payload: { id: 5, name: 'اول', phone: '0912' } });
    const [first] = await SyncManager.getQueue();
    await SyncManager.enqueue({ action: 'UPDATE', collection: 'customers', payload: { id: 5, name: 'دوم' } });
    expect(await SyncManager.getQueue()).toEqual([expect.objectContaining({ id: first!.id, payload: { id: 5, name: 'دوم', phone: '0912' } })]);
    expect(first!.id).toMatch(/^sync_\d+_[0-9a-z]{5}$/);
  });

  it.each([
    [{ id: 7, sku: 'A' }, 'products:UPDATE:7'],
    [{ sku: 'SKU-1', name: 'x' }, 'products:UPDATE:SKU-1'],
    [{ order_number: 'ORD-123456' }, 'products:UPDATE:ORD-123456'],
    [{ note: 'only' }, 'products:UPDATE:{"note":"only"}'],
  ])('identifies %j as %s', (payload, key) => {
    expect(SyncManager.getItemKey({ action: 'UPDATE', collection: 'products', payload })).toBe(key);
  });

  it('drops duplicate and collection-less entries when it reads the stored queue', async () => {
    const entry = (id: string, collection: string, seq: number) => ({ id, seq, collection, action: 'UPDATE' as const, payload: { id: 1 }, timestamp: '' });
    store.entries = [entry('a', 'brands', 1), entry('b', 'brands', 2), entry('c', '', 3)];
    expect((await SyncManager.getQueue()).map((e) => e.id)).toEqual(['a']);
    await SyncManager.enqueue({ action: 'CREATE', collection: 'colors', payload: { id: 1_000_000_001, name: 'سبز' } });
    expect(store.entries.map((e) => e.id)).toEqual(['a', expect.any(String)]);
  });

  it('folds changes of a record the cloud never saw into its creation, and a delete cancels it', async () => {
    const temp = 1_000_000_004;
    await SyncManager.enqueue({ action: 'CREATE', collection: 'categories', payload: { id: temp, name: 'الف', sort: 2 } });
    await SyncManager.enqueue({ action: 'UPDATE', collection: 'categories', payload: { id: temp, name: 'ب' } });
    expect(await SyncManager.getQueue()).toEqual([expect.objectContaining({ action: 'CREATE', payload: { id: temp, name: 'ب', sort: 2 } })]);
    await SyncManager.enqueue({ action: 'DELETE', collection: 'categories', payload: { id: temp } });
    expect(await SyncManager.getQueue()).toEqual([]);
  });

  it('keeps the children of a queued creation when a later change without children folds in', async () => {
    const temp = 1_000_000_009;
    const lines = [[{ variant_id: 3, quantity: 1 }]];
    await SyncManager.enqueue({ action: 'CREATE', collection: 'stock_transfers', payload: { id: temp, status: 'draft' }, children: lines });
    await SyncManager.enqueue({ action: 'UPDATE', collection: 'stock_transfers', payload: { id: temp, status: 'in_transit' } });
    expect(await SyncManager.getQueue()).toEqual([
      expect.objectContaining({ action: 'CREATE', payload: { id: temp, status: 'in_transit' }, children: lines }),
    ]);
  });

  it('never keeps a password', async () => {
    await SyncManager.enqueue({ action: 'CREATE', collection: 'organization_users', payload: { email: 'a@b.c', password: 'secret-1' } });
    expect(JSON.stringify(store.entries)).not.toContain('secret-1');
  });

  it('tells the header the queue length', async () => {
    const lengths: unknown[] = [];
    const listener = (event: Event) => lengths.push((event as CustomEvent).detail);
    window.addEventListener(QUEUE_EVENT, listener);
    await SyncManager.enqueue({ action: 'CREATE', collection: 'brands', payload: { name: 'X' } });
    await SyncManager.enqueue({ action: 'CREATE', collection: 'brands', payload: { name: 'Y' } });
    await SyncManager.clearQueue();
    window.removeEventListener(QUEUE_EVENT, listener);
    expect(lengths).toEqual([1, 2, 0]);
  });

  it('stores nothing in a plain browser, where a change to keep fails as unreachable', async () => {
    vi.mocked(isDesktopHost).mockReturnValue(false);
    await SyncManager.enqueue({ action: 'CREATE', collection: 'brands', payload: { name: 'X' } });
    expect(await SyncManager.getQueue()).toEqual([]);
    expect(isNetworkFailure(catchOf(() => SyncManager.mustKeep()))).toBe(true);
    vi.mocked(isDesktopHost).mockReturnValue(true);
    expect(() => SyncManager.mustKeep()).not.toThrow();
    expect(store.entries).toEqual([]);
  });

  it('fails the save when the queue cannot be written, and keeps no local record of it', async () => {
    const { adapter, copies } = setup();
    shop.fake.control.setDown(true);
    store.failWith = 'database or disk is full';
    await expect(adapter.saveCategory({ organization_id: shop.orgId, name: 'کت' })).rejects.toThrow('database or disk is full');
    expect(await copies.getItems('categories')).toEqual([]);
    expect(await SyncManager.getQueue()).toEqual([]);
  });
});

describe('replay steps', () => {
  // Every collection whose cloud writes fall back to the local copy and queue the change.
  const queued = [
    'categories', 'collections', 'brands', 'seasons', 'colors', 'size_groups', 'sizes', 'warehouses',
    'warehouse_locations', 'person_transactions', 'financial_accounts', 'cheques', 'landed_costs', 'stock_transfers',
    'orders', 'customers', 'pos_shifts', 'suppliers', 'purchase_orders', 'treasury_transactions', 'raw_materials',
    'bill_of_materials', 'contractors', 'production_orders', 'organization_users', 'expense_categories', 'expenses',
  ] as const;

  it.each(queued)('%s can be saved and deleted by the replay', (collection) => {
    expect(REPLAY_STEPS[collection]).toMatchObject({ save: expect.any(String), remove: expect.any(String) });
  });
});

describe('the replay', () => {
  it('replays a queued creation once, after the service comes back', async () => {
    const { adapter, copies } = setup();
    shop.fake.control.setDown(true);
    const offline = await adapter.saveCategory({ organization_id: shop.orgId, name: 'مانتو بهاره' });

    // Still down: the replay's write must not fall back to the local copy and count as sent.
    await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toMatchObject({ success: 0, failed: 1 });
    expect(await SyncManager.getQueue()).toEqual([expect.objectContaining({ retries: 1 })]);
    expect(await copies.getItems('categories')).toHaveLength(1);

    shop.fake.control.setDown(false);
    await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toMatchObject({ success: 1, failed: 0 });
    await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toMatchObject({ success: 0, failed: 0 });
    const [created] = cloudRows('categories', 'مانتو بهاره');
    expect(cloudRows('categories', 'مانتو بهاره')).toHaveLength(1);
    expect(created.organization_id).toBe(shop.orgId);
    const local = await copies.getItems('categories');
    expect(local.map((c) => c.id)).toEqual([created.id]); // the temporary record gave way
    expect(local.some((c) => c.id === offline.id)).toBe(false);
    expect(await SyncManager.getQueue()).toEqual([]);
  });

  it('sends an order with its lines', async () => {
    const { adapter } = setup();
    shop.fake.control.setDown(true);
    await adapter.saveOrder({ organization_id: shop.orgId, order_number: 'ORD-555111', total: 900_000 }, [
      { variant_id: 3, quantity: 2, unit_price: 450_000 },
    ]);
    shop.fake.control.setDown(false);
    await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toMatchObject({ success: 1 });
    const [order] = shop.fake.control.items('orders').filter((o) => o.order_number === 'ORD-555111');
    expect(shop.fake.control.items('order_items').filter((l) => l.order_id === order.id)).toEqual([
      expect.objectContaining({ variant_id: 3, quantity: 2, organization_id: shop.orgId }),
    ]);
  });

  it('creates a record with a temporary id instead of patching an unrelated one', async () => {
    const { adapter } = setup();
    await SyncManager.enqueue({ action: 'UPDATE', collection: 'orders', payload: { id: 1_000_000_005, organization_id: shop.orgId, order_number: 'ORD-777000' } });
    await SyncManager.syncLocalToCloud(adapter);
    const [order] = shop.fake.control.items('orders').filter((o) => o.order_number === 'ORD-777000');
    expect(order.id).toBeLessThan(1_000_000_000);
    expect(shop.fake.control.requestsTo('/items/orders', 'PATCH')).toEqual([]);
  });

  it('replays in the order the changes were made, a record after the one made offline it points at', async () => {
    const { adapter } = setup();
    const category = TEMPORARY_ID_FLOOR + 77;
    await SyncManager.enqueue({ action: 'CREATE', collection: 'orders', payload: { organization_id: shop.orgId, order_number: 'ORD-100200' } });
    // Queued before its category (an older queue's order): it waits for the category.
    await SyncManager.enqueue({ action: 'CREATE', collection: 'products', payload: { organization_id: shop.orgId, title: 'P', category_id: category } });
    await SyncManager.enqueue({ action: 'CREATE', collection: 'brands', payload: { organization_id: shop.orgId, name: 'B' } });
    await SyncManager.enqueue({ action: 'CREATE', collection: 'categories', payload: { id: category, organization_id: shop.orgId, name: 'C' } });
    await SyncManager.syncLocalToCloud(adapter);
    const posts = shop.fake.control.requests.filter((r) => r.method === 'POST').map((r) => r.path);
    expect(posts).toEqual(['/items/orders', '/items/categories', '/items/products', '/items/brands']);
    const [landed] = shop.fake.control.items('categories').filter((c) => c.name === 'C');
    expect(shop.fake.control.items('products').find((p) => p.title === 'P')).toMatchObject({ category_id: landed!.id });
  });

  it('marks a change the service refuses as stuck at once, with its status, and leaves a refused token to the next try', async () => {
    const { adapter } = setup();
    const [product] = shop.fake.control.seed('products', [{ organization_id: shop.orgId, title: 'old' }]);
    shop.fake.control.fail({ path: '/items/products', status: 400, message: 'Invalid payload.', times: 1 });
    await SyncManager.enqueue({ action: 'UPDATE', collection: 'products', payload: { id: product!.id, organization_id: shop.orgId, title: 'P' } });
    await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toMatchObject({ success: 0, failed: 1, stuck: 1 });
    expect(await SyncManager.getStuck()).toMatchObject([{ retries: 1, stuck: true, lastError: 'Invalid payload.', lastStatus: 400 }]);
  });

  it('keeps an entry that keeps failing as stuck, with its error, until the user retries or discards it', async () => {
    const { adapter } = setup();
    const [product] = shop.fake.control.seed('products', [{ organization_id: shop.orgId, title: 'old' }]);
    shop.fake.control.fail({ path: '/items/products', status: 500, message: 'Internal error.' });
    await SyncManager.enqueue({ action: 'UPDATE', collection: 'products', payload: { id: product!.id, organization_id: shop.orgId, title: 'P' } });
    const tries: Array<[number | undefined, boolean | undefined]> = [];
    for (let i = 0; i < 5; i++) {
      await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toMatchObject({ success: 0, failed: 1 });
      const [entry] = await SyncManager.getQueue();
      tries.push([entry?.retries, entry?.stuck]);
    }
    expect(tries).toEqual([[1, undefined], [2, undefined], [3, undefined], [4, undefined], [5, true]]);
    const [stuck] = await SyncManager.getStuck();
    expect(stuck).toMatchObject({ collection: 'products', lastError: 'Internal error.', lastStatus: 0 });
    // Left alone by the next replay, sent again once the user says so.
    await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toMatchObject({ success: 0, failed: 0, stuck: 1 });
    shop.fake.control.clearFaults();
    await SyncManager.retry(stuck!.id);
    await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toMatchObject({ success: 1, stuck: 0 });
    expect(shop.fake.control.items('products').find((p) => p.id === product!.id)?.title).toBe('P');
    await SyncManager.enqueue({ action: 'DELETE', collection: 'categories', payload: { id: 77 } });
    const [other] = await SyncManager.getQueue();
    await SyncManager.discard(other!.id);
    expect(await SyncManager.getQueue()).toEqual([]);
  });

  it('never sends an older queued edit over a newer one that reached the service directly', async () => {
    const { adapter } = setup();
    const [category] = shop.fake.control.seed('categories', [{ organization_id: shop.orgId, name: 'کت', description: 'قدیمی', sort: 1 }]);
    shop.fake.control.setDown(true);
    await adapter.saveCategory({ id: category!.id, name: 'کت زمستانه', sort: 5 });
    shop.fake.control.setDown(false);
    await adapter.saveCategory({ id: category!.id, name: 'کت پاییزه' });
    expect(await SyncManager.getQueue()).toEqual([expect.objectContaining({ payload: { id: category!.id, sort: 5 } })]);
    await SyncManager.syncLocalToCloud(adapter);
    expect(shop.fake.control.items('categories').find((c) => c.id === category!.id)).toMatchObject({ name: 'کت پاییزه', sort: 5, description: 'قدیمی' });
  });

  it('keeps an entry with no replay step and reports it', async () => {
    const { adapter } = setup();
    await SyncManager.enqueue({ action: 'CREATE', collection: 'media_files', payload: { id: 1_000_000_001, name: 'x' } });
    await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toMatchObject({ success: 0, failed: 1 });
    expect(await SyncManager.getQueue()).toEqual([expect.objectContaining({ lastError: 'No replay step for media_files:CREATE' })]);
  });

  it('keeps a change made while it runs, and a second replay meanwhile does nothing', async () => {
    const { adapter } = setup();
    await SyncManager.enqueue({ action: 'CREATE', collection: 'brands', payload: { organization_id: shop.orgId, name: 'اول' } });
    let second: Promise<unknown> | undefined;
    const meanwhile = shop.fake.control
      .waitForRequest((r) => r.path === '/items/brands')
      .then(async () => {
        second = SyncManager.syncLocalToCloud(adapter);
        await SyncManager.enqueue({ action: 'CREATE', collection: 'brands', payload: { organization_id: shop.orgId, name: 'دوم' } });
      });
    await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toMatchObject({ success: 1 });
    await meanwhile;
    await expect(second).resolves.toEqual({ success: 0, failed: 0, stuck: 0, mediaSynced: 0, mediaFailed: 0 });
    expect((await SyncManager.getQueue()).map((e: SyncEntry) => e.payload.name)).toEqual(['دوم']);
  });

  it('uploads the queued pictures first, also with an empty queue', async () => {
    // Saved before signing in: the service refuses the upload and the picture waits in the queue.
    const offline = new MediaManager({
      client: new DirectusClient(shop.fake.url),
      folder: null,
      compress: async (file) => ({
        blob: new Blob([new Uint8Array([1, 2])], { type: 'image/webp' }),
        dataUrl: 'data:image/webp;base64,AQI=',
        originalSize: file.size,
        compressedSize: 2,
        width: 1200,
        height: 900,
        format: 'image/webp',
      }),
    });
    const saved = await offline.saveImage(new Blob([new Uint8Array(10)]));
    expect(offline.getQueue()).toEqual([expect.objectContaining({ status: 'pending' })]);
    const client = signedInClient(shop.fake);
    SyncManager.media = new MediaManager({ client, folder: null });
    const { adapter } = testCloudAdapter(client);
    await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toEqual({ success: 0, failed: 0, stuck: 0, mediaSynced: 1, mediaFailed: 0 });
    expect([...shop.fake.control.files.values()].some((f) => f.filename === saved.mediaId)).toBe(true);
  });
});
