import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeShop, signedInClient } from '../../../tests/support/cloud';
import { testCloudAdapter } from '../../../tests/support/cloud-stores';
import { DirectusClient } from '../cloud/directusClient';
import { isDesktopHost } from '../host';
import { MediaManager } from '../media/MediaManager';
import { ACTIVE_ORG_KEY } from '../records';
import { REPLAY_STEPS } from './replaySteps';
import { QUEUE_EVENT, QUEUE_KEY, SyncManager, type SyncEntry } from './SyncManager';

vi.mock('../host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const shop = useFakeShop();
beforeEach(() => {
  localStorage.setItem(ACTIVE_ORG_KEY, String(shop.orgId));
  vi.mocked(isDesktopHost).mockReturnValue(true);
  SyncManager.media = { syncPendingImagesToCloud: async () => ({ success: 0, failed: 0 }) };
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
});

const cloudRows = (collection: string, name: string) => shop.fake.control.items(collection).filter((r) => r.name === name);
const setup = () => testCloudAdapter(signedInClient(shop.fake));

describe('the queue', () => {
  it('keeps one entry per record: the later payload under the first entry id', () => {
    SyncManager.enqueue({ action: 'UPDATE', collection: 'customers', payload: { id: 5, name: 'اول' } });
    const [first] = SyncManager.getQueue();
    SyncManager.enqueue({ action: 'UPDATE', collection: 'customers', payload: { id: 5, name: 'دوم' } });
    expect(SyncManager.getQueue()).toEqual([expect.objectContaining({ id: first.id, payload: { id: 5, name: 'دوم' } })]);
    expect(first.id).toMatch(/^sync_\d+_[0-9a-z]{5}$/);
  });

  it.each([
    [{ id: 7, sku: 'A' }, 'products:UPDATE:7'],
    [{ sku: 'SKU-1', name: 'x' }, 'products:UPDATE:SKU-1'],
    [{ order_number: 'ORD-123456' }, 'products:UPDATE:ORD-123456'],
    [{ note: 'only' }, 'products:UPDATE:{"note":"only"}'],
  ])('identifies %j as %s', (payload, key) => {
    expect(SyncManager.getItemKey({ action: 'UPDATE', collection: 'products', payload })).toBe(key);
  });

  it('drops duplicate and collection-less entries when it reads the stored queue', () => {
    const entry = (id: string, collection: string) => ({ id, collection, action: 'UPDATE', payload: { id: 1 }, timestamp: '' });
    localStorage.setItem(QUEUE_KEY, JSON.stringify([entry('a', 'brands'), entry('b', 'brands'), entry('c', '')]));
    expect(SyncManager.getQueue().map((e) => e.id)).toEqual(['a']);
    expect(JSON.parse(localStorage.getItem(QUEUE_KEY)!)).toHaveLength(1);
  });

  it('folds changes of a record the cloud never saw into its creation, and a delete cancels it', () => {
    const temp = 1_000_000_004;
    SyncManager.enqueue({ action: 'CREATE', collection: 'categories', payload: { id: temp, name: 'الف' } });
    SyncManager.enqueue({ action: 'UPDATE', collection: 'categories', payload: { id: temp, name: 'ب' } });
    expect(SyncManager.getQueue()).toEqual([expect.objectContaining({ action: 'CREATE', payload: { id: temp, name: 'ب' } })]);
    SyncManager.enqueue({ action: 'DELETE', collection: 'categories', payload: { id: temp } });
    expect(SyncManager.getQueue()).toEqual([]);
  });

  it('never keeps a password', () => {
    SyncManager.enqueue({ action: 'CREATE', collection: 'organization_users', payload: { email: 'a@b.c', password: 'secret-1' } });
    expect(localStorage.getItem(QUEUE_KEY)).not.toContain('secret-1');
  });

  it('tells the header the queue length', () => {
    const lengths: unknown[] = [];
    const listener = (event: Event) => lengths.push((event as CustomEvent).detail);
    window.addEventListener(QUEUE_EVENT, listener);
    SyncManager.enqueue({ action: 'CREATE', collection: 'brands', payload: { name: 'X' } });
    SyncManager.enqueue({ action: 'CREATE', collection: 'brands', payload: { name: 'Y' } });
    SyncManager.clearQueue();
    window.removeEventListener(QUEUE_EVENT, listener);
    expect(lengths).toEqual([1, 2, 0]);
  });

  it('stores nothing in a plain browser and forgets an old queue there', () => {
    vi.mocked(isDesktopHost).mockReturnValue(false);
    localStorage.setItem(QUEUE_KEY, '[{"id":"x","collection":"brands","action":"CREATE","payload":{}}]');
    SyncManager.enqueue({ action: 'CREATE', collection: 'brands', payload: { name: 'X' } });
    expect(SyncManager.getQueue()).toEqual([]);
    expect(localStorage.getItem(QUEUE_KEY)).toBeNull();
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
    expect(REPLAY_STEPS[collection]).toEqual({ save: expect.any(String), remove: expect.any(String) });
  });
});

describe('the replay', () => {
  it('replays a queued creation once, after the service comes back', async () => {
    const { adapter, copies } = setup();
    shop.fake.control.setDown(true);
    const offline = await adapter.saveCategory({ organization_id: shop.orgId, name: 'مانتو بهاره' });

    // Still down: the replay's write must not fall back to the local copy and count as sent.
    await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toMatchObject({ success: 0, failed: 1 });
    expect(SyncManager.getQueue()).toEqual([expect.objectContaining({ retries: 1 })]);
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
    expect(SyncManager.getQueue()).toEqual([]);
  });

  it('sends an order with its lines', async () => {
    const { adapter } = setup();
    shop.fake.control.setDown(true);
    await adapter.saveOrder({ organization_id: shop.orgId, order_number: 'ORD-555111', total: 900_000 }, [
      { variant_id: 3, quantity: 2, price: 450_000 },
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
    SyncManager.enqueue({ action: 'UPDATE', collection: 'orders', payload: { id: 1_000_000_005, organization_id: shop.orgId, order_number: 'ORD-777000' } });
    await SyncManager.syncLocalToCloud(adapter);
    const [order] = shop.fake.control.items('orders').filter((o) => o.order_number === 'ORD-777000');
    expect(order.id).toBeLessThan(1_000_000_000);
    expect(shop.fake.control.requestsTo('/items/orders', 'PATCH')).toEqual([]);
  });

  it('replays in the order of the collections, creations of catalogs first', async () => {
    const { adapter } = setup();
    SyncManager.enqueue({ action: 'CREATE', collection: 'orders', payload: { organization_id: shop.orgId, order_number: 'ORD-100200' } });
    SyncManager.enqueue({ action: 'CREATE', collection: 'products', payload: { organization_id: shop.orgId, title: 'P' } });
    SyncManager.enqueue({ action: 'CREATE', collection: 'categories', payload: { organization_id: shop.orgId, name: 'C' } });
    await SyncManager.syncLocalToCloud(adapter);
    const posts = shop.fake.control.requests.filter((r) => r.method === 'POST').map((r) => r.path);
    expect(posts).toEqual(['/items/categories', '/items/products', '/items/orders']);
  });

  it('drops an entry after its fifth failed replay', async () => {
    const { adapter } = setup();
    shop.fake.control.fail({ path: '/items/products', status: 400, message: 'Invalid payload.' });
    SyncManager.enqueue({ action: 'UPDATE', collection: 'products', payload: { id: 42, organization_id: shop.orgId, title: 'P' } });
    const tries: (number | undefined)[] = [];
    for (let i = 0; i < 5; i++) {
      await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toMatchObject({ success: 0, failed: 1 });
      tries.push(SyncManager.getQueue()[0]?.retries);
    }
    expect(tries).toEqual([1, 2, 3, 4, undefined]);
    expect(vi.mocked(console.warn)).toHaveBeenCalledWith(
      '[SyncManager] Discarding persistently failing item products:UPDATE after 5 failed sync attempts.',
    );
  });

  it('keeps a change made while it runs, and a second replay meanwhile does nothing', async () => {
    const { adapter } = setup();
    SyncManager.enqueue({ action: 'CREATE', collection: 'brands', payload: { organization_id: shop.orgId, name: 'اول' } });
    let second: Promise<unknown> | undefined;
    shop.fake.control
      .waitForRequest((r) => r.path === '/items/brands')
      .then(() => {
        SyncManager.enqueue({ action: 'CREATE', collection: 'brands', payload: { organization_id: shop.orgId, name: 'دوم' } });
        second = SyncManager.syncLocalToCloud(adapter);
      });
    await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toMatchObject({ success: 1 });
    await expect(second).resolves.toEqual({ success: 0, failed: 0, mediaSynced: 0, mediaFailed: 0 });
    expect(SyncManager.getQueue().map((e: SyncEntry) => e.payload.name)).toEqual(['دوم']);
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
    await expect(SyncManager.syncLocalToCloud(adapter)).resolves.toEqual({ success: 0, failed: 0, mediaSynced: 1, mediaFailed: 0 });
    expect([...shop.fake.control.files.values()].some((f) => f.filename === saved.mediaId)).toBe(true);
  });
});
