// The cloud catalog store against the fake service: pictures uploaded before the record, variants the
// service lost, attribute writes kept and queued, and every request scoped to the organization.
import 'fake-indexeddb/auto';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startFakeCloud, type FakeCloud, type FakeRequest } from '../../tests/fake-cloud/server.mjs';
import { seedShop, signedInClient } from '../../tests/support/cloud';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import type { StoredStep } from './catalog-operations';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { isDesktopHost } from '../store/host';
import type { MediaManager } from '../store/media/MediaManager';
import { ACTIVE_ORG_KEY, TEMPORARY_ID_FLOOR, type StoredRecord } from '../store/records';
import { IncompleteSaveError } from '../store/errors';
import { SyncManager } from '../store/sync/SyncManager';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));

const ASSET = '2b0f4d6e-8c1a-4e7b-9f3d-5a6b7c8d9e0f';
const NEW_ASSET = '7c9e6679-7425-40de-944b-e07fc1f90ae7';

let fake: FakeCloud;
let orgId: number;
let otherOrg: number;

beforeAll(async () => {
  fake = await startFakeCloud();
  orgId = seedShop(fake).org.id;
  otherOrg = fake.control.addOrganization({ name: 'فروشگاه دیگر', slug: 'other' }).id;
});
afterAll(() => fake.stop());

let adapter: StorageAdapter;
let upload: ReturnType<typeof vi.fn>;

beforeEach(() => {
  fake.control.clearFaults();
  fake.control.setDown(false);
  fake.control.clearRequests();
  vi.mocked(isDesktopHost).mockReturnValue(false);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  localStorage.setItem(ACTIVE_ORG_KEY, String(orgId));
  upload = vi.fn(async (ref: string) => (ref.startsWith('media_') ? null : ref));
  const media = { uploadMediaRefToCloud: upload } as unknown as MediaManager;
  const base = new CloudStorageBase({ client: signedInClient(fake), localAdapter: new LocalStorageAdapter(), media });
  adapter = new CloudDirectusAdapter({ base }) as unknown as StorageAdapter;
});
afterEach(() => vi.restoreAllMocks());

let nextId = 5000;
const freshId = () => nextId++;

const bodies = (path: RegExp, method: string) => fake.control.requestsTo(path, method).map((r) => r.body as Record<string, unknown>);

describe('pictures', () => {
  it('leaves a picture whose upload failed out of the request, so the service keeps its own', async () => {
    const id = freshId();
    fake.control.seed('products', [{ id, organization_id: orgId, title: 'کت', main_image: ASSET }]);
    await adapter.saveProduct({ id, organization_id: orgId, title: 'کت بلند', main_image: 'media_1765000000000_abc123.webp' });
    expect(bodies(/\/items\/products/, 'PATCH')[0]).not.toHaveProperty('main_image');
    expect(fake.control.items('products').find((p) => p.id === id)).toMatchObject({ title: 'کت بلند', main_image: ASSET });
  });

  it('creates a product without the picture whose upload failed, and sends an uploaded one by its asset id', async () => {
    const failed = await adapter.saveProduct({ organization_id: orgId, title: 'شال', main_image: 'media_1765000000000_abc123.webp' });
    expect(failed.main_image ?? null).toBeNull();
    upload.mockResolvedValueOnce(NEW_ASSET);
    await adapter.saveVariant({ organization_id: orgId, product_id: failed.id, sku: 'PLM-SH-1', image: 'media_1765000000001_def456.webp' });
    expect(bodies(/\/items\/product_variants/, 'POST')[0]).toMatchObject({ image: NEW_ASSET, color_id: null, size_id: null, price: 0, status: 'published' });
  });

  it('clears a picture given as empty', async () => {
    const id = freshId();
    fake.control.seed('products', [{ id, organization_id: orgId, title: 'کت', main_image: ASSET }]);
    await adapter.saveProduct({ id, main_image: '' });
    expect(fake.control.items('products').find((p) => p.id === id)?.main_image).toBeNull();
  });
});

describe('products and variants report their failures', () => {
  it('creates a variant again when the service no longer has it', async () => {
    const lost = freshId();
    fake.control.fail({ path: new RegExp(`/items/product_variants/${lost}`), method: 'PATCH', status: 404, message: 'Item not found', times: 1 });
    const saved = await adapter.saveVariant({ id: lost, organization_id: orgId, product_id: 1, sku: `PLM-LOST-${lost}`, stock_quantity: 2 });
    expect(saved.id).not.toBe(lost);
    expect(fake.control.items('product_variants').filter((v) => v.sku === `PLM-LOST-${lost}`).map((v) => v.id)).toEqual([saved.id]);
    expect(saved.stock_quantity).toBe(2);
  });

  it('reports each stored record at once, so a save repeated after a failure half-way updates them', async () => {
    const tag = freshId();
    const variants: StoredRecord[] = [1, 2, 3].map((n) => ({ sku: `PLM-RT-${tag}-${n}` }));
    let product: StoredRecord = { organization_id: orgId, title: `کت ${tag}` };
    let refused = false;
    const keep = (step: StoredStep) => {
      if (step.kind === 'product') product = { ...product, id: step.record.id };
      if (step.kind !== 'variant') return;
      variants[step.index] = { ...variants[step.index], id: step.record.id };
      // The service refuses the third variant once.
      if (step.index !== 1 || refused) return;
      refused = true;
      fake.control.fail({ path: /\/items\/product_variants$/, method: 'POST', status: 500, message: 'Service unavailable', times: 1 });
    };
    await expect(adapter.saveProductWithVariants(product, variants, undefined, undefined, { onStored: keep })).rejects.toThrow();
    await adapter.saveProductWithVariants(product, variants, undefined, undefined, { onStored: keep });
    expect(fake.control.items('products').filter((p) => p.title === `کت ${tag}`)).toHaveLength(1);
    expect(fake.control.items('product_variants').filter((v) => String(v.sku).startsWith(`PLM-RT-${tag}`)).map((v) => v.sku).sort()).toEqual(variants.map((v) => v.sku));
  });

  it('deletes the dropped variants in the save, reports one that fails and goes on', async () => {
    const product = freshId();
    const [kept, dropped, stuck] = [freshId(), freshId(), freshId()];
    fake.control.seed('products', [{ id: product, organization_id: orgId, title: 'پالتو' }]);
    fake.control.seed('product_variants', [kept, dropped, stuck].map((id) => ({ id, organization_id: orgId, product_id: product, sku: `PLM-D-${id}` })));
    fake.control.fail({ path: new RegExp(`/items/product_variants/${stuck}`), method: 'DELETE', status: 500, message: 'Service unavailable' });
    const steps: StoredStep[] = [];
    await adapter.saveProductWithVariants({ id: product, organization_id: orgId, title: 'پالتو' }, [{ id: kept, sku: `PLM-D-${kept}` }], undefined, undefined, {
      deleteVariantIds: [dropped, stuck, kept],
      onStored: (step) => steps.push(step),
    });
    expect(fake.control.items('product_variants').filter((v) => v.product_id === product).map((v) => v.id).sort()).toEqual([kept, stuck].sort());
    expect(steps.map((s) => s.kind)).toEqual(['product', 'deleted', 'deleteFailed', 'variant']);
  });

  it('rejects a variant delete whose movement delete fails, and keeps the product of that variant', async () => {
    const product = freshId();
    const variant = freshId();
    fake.control.seed('products', [{ id: product, organization_id: orgId, title: 'شال' }]);
    fake.control.seed('product_variants', [{ id: variant, organization_id: orgId, product_id: product, sku: `PLM-M-${variant}` }]);
    fake.control.seed('inventory_movements', [{ organization_id: orgId, variant_id: String(variant), warehouse_id: 1, type: 'purchase', quantity: 2 }]);
    fake.control.fail({ path: /\/items\/inventory_movements\/\d+/, method: 'DELETE', status: 500, message: 'Service unavailable' });
    await expect(adapter.deleteVariant(variant)).rejects.toThrow('Service unavailable');
    await expect(adapter.deleteProduct(product)).rejects.toThrow('Service unavailable');
    expect(fake.control.items('products').some((p) => p.id === product)).toBe(true);
    expect(fake.control.items('product_variants').some((v) => v.id === variant)).toBe(true);
  });

  it('rejects a product save when the service is down and keeps nothing locally', async () => {
    fake.control.setDown(true);
    await expect(adapter.saveProduct({ organization_id: orgId, title: 'کت' })).rejects.toThrow();
    expect(localStorage.getItem('pelmora_db_products') ?? '[]').toBe('[]');
  });

  it('a failed stock step keeps the variant, queues the step and tells the caller the save is incomplete', async () => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    fake.control.fail({ path: /\/items\/inventory_movements/, method: 'POST', status: 400, message: 'Invalid payload', times: 1 });
    const sku = `PLM-S-${freshId()}`;
    const failure = await adapter.saveVariant({ organization_id: orgId, product_id: 1, sku, stock_quantity: 3 }, 2).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(IncompleteSaveError);
    const stored = (failure as IncompleteSaveError).record;
    expect(fake.control.items('product_variants').filter((v) => v.sku === sku)).toEqual([expect.objectContaining({ id: stored.id })]);
    expect(await SyncManager.getQueue()).toEqual([
      expect.objectContaining({ collection: 'inventory_movements', payload: expect.objectContaining({ variant_id: stored.id, type: 'adjustment', quantity: 3, warehouse_id: 2 }) }),
    ]);
    await SyncManager.syncLocalToCloud(adapter);
    expect(fake.control.items('inventory_items').filter((r) => r.variant_id === stored.id)).toEqual([expect.objectContaining({ quantity: 3 })]);
    expect(await SyncManager.getQueue()).toEqual([]);
  });
});

describe('the variants of a product', () => {
  it('read their stock per warehouse besides the total, and a save never stores that split', async () => {
    const product = freshId();
    const variant = freshId();
    fake.control.seed('products', [{ id: product, organization_id: orgId, title: 'کاپشن' }]);
    fake.control.seed('product_variants', [{ id: variant, organization_id: orgId, product_id: product, sku: `PLM-W-${variant}` }]);
    fake.control.seed('inventory_items', [
      { id: freshId(), organization_id: orgId, variant_id: variant, warehouse_id: 1, quantity: 5 },
      { id: freshId(), organization_id: orgId, variant_id: variant, warehouse_id: 2, quantity: 7 },
    ]);
    const [read] = await adapter.getVariantsByProductId(product);
    expect(read).toMatchObject({ stock_quantity: 12, warehouse_stock: { 1: 5, 2: 7 } });
    await adapter.saveVariant({ ...read, price: 9 });
    const sent = bodies(new RegExp(`/items/product_variants/${variant}`), 'PATCH');
    expect(sent).toEqual([expect.objectContaining({ price: 9 })]);
    expect(sent[0]).not.toHaveProperty('warehouse_stock');
  });
});

describe('attribute records', () => {
  it('keeps a colour locally with a temporary id and queues its creation when the service is down', async () => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    await SyncManager.clearQueue();
    fake.control.setDown(true);
    const color = await adapter.saveColor({ organization_id: orgId, name: 'سرمه‌ای', hex: '#1f2a44' });
    expect(Number(color.id)).toBeGreaterThanOrEqual(TEMPORARY_ID_FLOOR);
    expect(color).toMatchObject({ name: 'سرمه‌ای', status: 'active' });
    expect(await SyncManager.getQueue()).toEqual([expect.objectContaining({ action: 'CREATE', collection: 'colors', payload: expect.objectContaining({ id: color.id }) })]);
    expect(await adapter.getColors({ organization_id: orgId })).toEqual([expect.objectContaining({ id: color.id })]);
  });
});

describe('scope of the requests', () => {
  const filterOf = (request: FakeRequest) => new URLSearchParams(request.query).get('filter') ?? '';

  it('asks every list for the organization and drops records of another one', async () => {
    const product = freshId();
    fake.control.seed('products', [
      { id: product, organization_id: orgId, title: 'کیف چرمی' },
      { id: freshId(), organization_id: otherOrg, title: 'کیف دیگران' },
    ]);
    fake.control.seed('product_variants', [{ id: freshId(), organization_id: orgId, product_id: String(product), sku: 'PLM-KIF' }]);
    fake.control.setOption('leakOtherOrganizations', true);
    try {
      fake.control.clearRequests();
      const titles = (await adapter.getProducts({ organization_id: orgId, search: 'کیف' })).map((p) => p.title);
      const variants = await adapter.getVariantsByProductId(product);
      await adapter.getVariants({ organization_id: orgId });
      expect(titles).toEqual(['کیف چرمی']);
      expect(variants.map((v) => [v.sku, v.product_id, v.product_title])).toEqual([['PLM-KIF', product, 'کیف چرمی']]);
    } finally {
      fake.control.setOption('leakOtherOrganizations', false);
    }
    const lists = fake.control.requests.filter((r) => r.method === 'GET' && r.path.startsWith('/items/'));
    expect(lists.length).toBeGreaterThan(5);
    for (const request of lists) expect(filterOf(request)).toContain(`"organization_id":{"_eq":${orgId}}`);
  });

  it("reads size-guide measurements only of the organization's templates", async () => {
    const own = freshId();
    const foreign = freshId();
    fake.control.seed('size_guide_templates', [
      { id: own, organization_id: orgId, name: 'پیراهن' },
      { id: foreign, organization_id: otherOrg, name: 'دیگران' },
    ]);
    fake.control.seed('size_guide_measurements', [
      { id: freshId(), template_id: own, name: 'دور سینه' },
      { id: freshId(), template_id: foreign, name: 'قد' },
    ]);
    expect((await adapter.getSizeGuideMeasurements()).map((m) => m.name)).toEqual(['دور سینه']);
    expect(await adapter.getSizeGuideMeasurements(foreign)).toEqual([]);
  });
});
