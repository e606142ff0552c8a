import 'fake-indexeddb/auto';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startFakeCloud, type FakeCloud } from '../../../tests/fake-cloud/server.mjs';
import { seedShop, signedInClient } from '../../../tests/support/cloud';
import { testCloudAdapter } from '../../../tests/support/cloud-stores';
import { isDesktopHost } from '../host';
import { ACTIVE_ORG_KEY } from '../records';
import { SyncManager } from '../sync/SyncManager';
import { failureReason } from '../../i18n/failureText';
import { MediaManager } from '../media/MediaManager';
import { CloudStorageBase, cleanInt, cleanUuid } from './CloudStorageBase';
import { isRefusal } from './cloudFailure';
import { DirectusClient } from './directusClient';

vi.mock('../host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

let fake: FakeCloud;
let orgId: number;
let otherOrgId: number;

beforeAll(async () => {
  fake = await startFakeCloud();
  orgId = seedShop(fake).org.id;
  otherOrgId = fake.control.addOrganization({ name: 'فروشگاه دیگر' }).id;
});
afterAll(() => fake.stop());
beforeEach(() => {
  fake.control.clearFaults();
  fake.control.clearRequests();
  fake.control.setDown(false);
  fake.control.setOption('leakOtherOrganizations', false);
  localStorage.setItem(ACTIVE_ORG_KEY, String(orgId));
  vi.mocked(isDesktopHost).mockReturnValue(true);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

const setup = () => testCloudAdapter(signedInClient(fake));

describe('value cleaners', () => {
  it.each([
    ['12.9', 12],
    [7, 7],
    ['0', null],
    ['-3', null],
    ['abc', null],
    ['', null],
    [null, null],
    [undefined, null],
  ])('cleanInt(%j) is %j', (value, expected) => {
    expect(cleanInt(value)).toBe(expected);
  });

  it.each([
    [' 3F2504E0-4F89-11D3-9A0C-0305E82C3301 ', '3F2504E0-4F89-11D3-9A0C-0305E82C3301'],
    ['media_1700000000000_abc123.webp', null],
    [42, null],
    [{ id: '3f2504e0-4f89-11d3-9a0c-0305e82c3301' }, null],
  ])('cleanUuid(%j) is %j', (value, expected) => {
    expect(cleanUuid(value)).toBe(expected);
  });
});

describe('reads', () => {
  it('carry the organization filter and drop rows answered for another organization', async () => {
    fake.control.seed('categories', [
      { organization_id: orgId, name: 'مانتو' },
      { organization_id: otherOrgId, name: 'پنهان' },
    ]);
    fake.control.setOption('leakOtherOrganizations', true);
    const { adapter } = setup();
    const rows = await adapter.getCategories({ organization_id: orgId });
    expect(rows.map((r) => r.name)).toEqual(['مانتو']);
    const filter = JSON.parse(new URLSearchParams(fake.control.requestsTo('/items/categories')[0].query).get('filter')!);
    expect(filter).toEqual({ organization_id: { _eq: orgId } });
  });

  it('keep what the service answered on the device, and answer from there when it is unreachable', async () => {
    localStorage.removeItem('pelmora_db_categories');
    fake.control.seed('categories', [{ organization_id: orgId, name: 'شلوار' }]);
    const { adapter, base, local } = setup();
    const online = (await adapter.getCategories({ organization_id: orgId })).map((c) => c.name);
    await base.deviceCopy.settled();
    // Kept on the device while the service was away: a temporary id.
    await local.save('categories', { id: 1_000_000_001, organization_id: orgId, name: 'محلی' });
    fake.control.setDown(true);
    const offline = (await adapter.getCategories({ organization_id: orgId })).map((c) => c.name);
    expect(offline.sort()).toEqual([...online, 'محلی'].sort());
    expect(online).toContain('شلوار');
  });

  it('count pages from the filtered total', async () => {
    fake.control.seed(
      'orders',
      Array.from({ length: 51 }, (_, i) => ({ organization_id: orgId, order_number: `ORD-${100000 + i}` })),
    );
    const { adapter } = setup();
    const page = await adapter.getPaginatedOrders({ organization_id: orgId, page: 3, status: 'all' });
    expect(page).toMatchObject({ totalCount: 51, page: 3, pageSize: 25, totalPages: 3 });
    expect(page.items).toHaveLength(1);
  });
});

describe('summaries', () => {
  it('ask for the organization, and the warehouse only when one is given', async () => {
    const { adapter } = setup();
    fake.control.seed('inventory_items', [{ organization_id: orgId, warehouse_id: 1, quantity: 4 }]);
    await expect(adapter.getInventorySummary(orgId)).resolves.toMatchObject({ totalQuantity: 4 });
    await adapter.getInventorySummary(orgId, 1);
    expect(fake.control.requestsTo('/inventory/summary').map((r) => r.query)).toEqual([
      `?organization_id=${orgId}`,
      `?organization_id=${orgId}&warehouse_id=1`,
    ]);
  });

  it('answer none when the service fails', async () => {
    const { adapter } = setup();
    fake.control.fail({ path: '/dashboard/summary', status: 500, message: 'boom' });
    await expect(adapter.getDashboardSummary(orgId)).resolves.toBeNull();
    await expect(adapter.getDashboardSummary(otherOrgId)).resolves.toBeNull();
  });
});

describe('writes', () => {
  it('keep a category saved while the service is down locally, with a temporary id, and queue it', async () => {
    const { adapter, copies } = setup();
    fake.control.setDown(true);
    const saved = await adapter.saveCategory({ organization_id: orgId, name: 'شلوار' });
    expect(saved.id).toBeGreaterThanOrEqual(1_000_000_000);
    expect(await copies.getItemById('categories', saved.id)).toMatchObject({ name: 'شلوار' });
    // The answer carries the key its creation will land with.
    const { client_key: clientKey, ...kept } = saved;
    expect(clientKey).toEqual(expect.any(String));
    expect(await SyncManager.getQueue()).toEqual([
      expect.objectContaining({ action: 'CREATE', collection: 'categories', payload: kept, clientKey }),
    ]);
    const second = await adapter.saveCategory({ organization_id: orgId, name: 'دامن' });
    expect(second.id).toBe(Number(saved.id) + 1);
    const together = await Promise.all([
      adapter.saveCategory({ organization_id: orgId, name: 'کیف' }),
      adapter.saveCategory({ organization_id: orgId, name: 'کفش' }),
    ]);
    expect(new Set(together.map((c) => c.id)).size).toBe(2);
    expect(await SyncManager.getQueue()).toHaveLength(4);
  });

  it('fail in a plain browser, which has no queue, as unreachable and keep nothing locally', async () => {
    vi.mocked(isDesktopHost).mockReturnValue(false);
    const { adapter, copies } = setup();
    const [kept] = fake.control.seed('categories', [{ organization_id: orgId, name: 'پیراهن' }]);
    await adapter.getCategories({ organization_id: orgId });
    fake.control.setDown(true);
    for (const write of [
      () => adapter.saveCategory({ organization_id: orgId, name: 'کت' }),
      () => adapter.saveCategory({ id: kept!.id, organization_id: orgId, name: 'پیراهن مردانه' }),
      () => adapter.deleteCategory(kept!.id),
    ]) {
      expect(failureReason(await write().catch((e: unknown) => e), 'fa')).toContain('سرور ابری در دسترس نیست');
    }
    const names = (await copies.getItems('categories')).map((c) => c.name);
    expect(names).toContain('پیراهن');
    expect(names).not.toContain('کت');
    expect(names).not.toContain('پیراهن مردانه');
    expect(await SyncManager.getQueue()).toEqual([]);
    expect(localStorage.getItem('pelmora_sync_queue')).toBeNull();
  });

  it('report a failed product save and write nothing locally', async () => {
    const { adapter, copies } = setup();
    fake.control.fail({ path: '/items/products', status: 400, message: 'Value for field "sku" has to be unique.' });
    await expect(adapter.saveProduct({ organization_id: orgId, title: 'پیراهن' })).rejects.toThrow('has to be unique');
    expect(await copies.getItems('products')).toEqual([]);
    expect(await SyncManager.getQueue()).toEqual([]);
  });

  it('send the organization with every write and refuse a record of another organization', async () => {
    const { adapter } = setup();
    const saved = await adapter.saveCustomer({ name: 'مشتری' });
    expect(saved.organization_id).toBe(orgId);
    const [foreign] = fake.control.seed('customers', [{ organization_id: otherOrgId, name: 'بیگانه' }]);
    fake.control.addMember(otherOrgId, fake.control.items('organization_users')[0].user_id as string, 'owner');
    // The service refuses the change under this organization's scope: a refusal, neither kept nor queued.
    await expect(adapter.saveCustomer({ id: foreign.id, name: 'تغییر' })).rejects.toSatisfy(isRefusal);
    expect(fake.control.items('customers').find((c) => c.id === foreign.id)?.name).toBe('بیگانه');
    expect(await SyncManager.getQueue()).toHaveLength(0);
  });

  it('write expenses locally first and take the cloud id once the service has them', async () => {
    const { adapter, copies } = setup();
    fake.control.setDown(true);
    const offline = await adapter.saveExpense({ organization_id: orgId, title: 'اجاره', amount: 5_000_000 });
    expect(offline.id).toBeGreaterThanOrEqual(1_000_000_000);
    fake.control.setDown(false);
    const online = await adapter.saveExpense({ organization_id: orgId, title: 'برق', amount: 300_000 });
    expect(online.id).toBeLessThan(1_000_000_000);
    const stored = (await copies.getItems('expenses')).map((e) => [e.title, Number(e.id) < 1_000_000_000]);
    expect(stored).toEqual(expect.arrayContaining([['اجاره', false], ['برق', true]]));
  });
});

describe('the cloud adapter', () => {
  it('is the storage manager’s cloud adapter, with a localStorage copy of its own', async () => {
    const { StorageManager } = await import('../storage-manager');
    const { CloudDirectusAdapter } = await import('./CloudDirectusAdapter');
    const manager = new StorageManager();
    const cloud = manager.getCloudAdapter() as unknown as InstanceType<typeof CloudDirectusAdapter>;
    expect(cloud).toBeInstanceOf(CloudDirectusAdapter);
    expect(cloud.mode).toBe('cloud_synced');
    expect(cloud.localAdapter).not.toBe(manager.getLocalAdapter());
    expect(cloud.localAdapter.mode).toBe('local_offline');
  });

  it('answers a business area whose cloud store is not built yet plainly: reads empty, writes refused', async () => {
    const { adapter } = setup();
    await expect(adapter.getSuppliers({ organization_id: orgId })).resolves.toEqual([]);
    await expect(adapter.saveSupplier({ name: 'تامین' })).rejects.toThrow('saveSupplier not supported by active adapter');
    expect('getProfitAndLoss' in adapter).toBe(false);
  });

  it('makes a business area\'s cloud store on its first operation, once, and again after a failed load', async () => {
    const { CloudDirectusAdapter } = await import('./CloudDirectusAdapter');
    const getSuppliers = vi.fn(async () => [{ id: 3 }]);
    const make = vi.fn(async () => ({ getSuppliers }));
    make.mockRejectedValueOnce(new Error('chunk lost'));
    const adapter = new CloudDirectusAdapter({ base: setup().base, stores: { procurement: make } });
    expect(make).not.toHaveBeenCalled();
    await expect(adapter.getSuppliers({})).rejects.toThrow('chunk lost');
    expect(await Promise.all([adapter.getSuppliers({}), adapter.getSuppliers({})])).toEqual([[{ id: 3 }], [{ id: 3 }]]);
    expect(make).toHaveBeenCalledTimes(2);
  });
});

describe('media fields', () => {
  it('send an asset UUID, uploading a local picture first', async () => {
    const picture = {
      blob: new Blob([new Uint8Array([9, 9])], { type: 'image/webp' }),
      dataUrl: 'data:image/webp;base64,CQk=',
      originalSize: 10,
      compressedSize: 2,
      width: 10,
      height: 10,
      format: 'image/webp' as const,
    };
    const offline = new MediaManager({ client: new DirectusClient(fake.url), folder: null, compress: async () => picture });
    const { mediaId } = await offline.saveImage(new Blob([new Uint8Array(10)]));
    const client = signedInClient(fake);
    const base = new CloudStorageBase({ client, media: new MediaManager({ client, folder: null }) });
    const uuid = await base.mediaForCloud(mediaId);
    expect(fake.control.files.has(uuid!)).toBe(true);
    await expect(base.mediaForCloud(` ${uuid} `)).resolves.toBe(uuid);
    await expect(base.mediaForCloud('media_1700000000000_zzzzzz.webp')).resolves.toBeNull();
    await expect(base.mediaForCloud('')).resolves.toBeNull();
  });
});
