// A shop seeded while the demo catalog was stored as "active" is published at the next start, in every
// engine: the database, the localStorage copies (also the cloud engine's device copy) and the cloud
// service; other products keep their status.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { startFakeCloud, type FakeCloud } from '../../tests/fake-cloud/server.mjs';
import { seedShop, signedInClient } from '../../tests/support/cloud';
import { createSqliteBridge } from '../../tests/support/sqlite-bridge';
import { makeSqliteEngine } from '../../tests/support/store-engines';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { isDesktopHost } from '../store/host';
import { LocalCollectionStore } from '../store/local-collection-store';
import { ACTIVE_ORG_KEY, type StoredRecord } from '../store/records';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));

/** An older shop: demo products and variants as "active", the shop's own active product, a demo code still a draft. */
const OLDER_SHOP = (org: number): Array<['products' | 'product_variants', StoredRecord]> => [
  ['products', { id: 1, organization_id: org, code: 'PRD-1001', title: 'پالتو', status: 'active' }],
  ['products', { id: 2, organization_id: org, code: 'MY-1', title: 'own', status: 'active' }],
  ['products', { id: 3, organization_id: org, code: 'PRD-1002', title: 'draft', status: 'draft' }],
  ['product_variants', { id: 1, organization_id: org, product_id: 1, sku: 'COAT-BLK-M', status: 'active' }],
  ['product_variants', { id: 2, organization_id: org, product_id: 2, sku: 'MY-1-S', status: 'active' }],
];
const MENDED = { products: [[1, 'published'], [2, 'active'], [3, 'draft']], product_variants: [[1, 'published'], [2, 'active']] };

const statuses = (rows: StoredRecord[]) => rows.map((r) => [Number(r.id), r.status]).sort((a, b) => Number(a[0]) - Number(b[0]));

describe('the demo catalog of an older shop', () => {
  it('is published when the database opens, and nothing else is', async () => {
    const bridge = createSqliteBridge();
    const first = await makeSqliteEngine(bridge);
    await first.store.unitOfWork((unit) => {
      for (const [collection, record] of OLDER_SHOP(1)) unit.put(collection, record);
    });
    first.store.dispose();
    const second = await makeSqliteEngine(bridge);
    expect({ products: statuses(await second.store.getItems('products')), product_variants: statuses(await second.store.getItems('product_variants')) }).toEqual(MENDED);
    second.dispose();
  });

  it('is published in the localStorage copies before the catalog first answers', async () => {
    vi.mocked(isDesktopHost).mockReturnValue(false);
    const store = new LocalCollectionStore();
    await store.unitOfWork((unit) => {
      for (const [collection, record] of OLDER_SHOP(1)) unit.put(collection, record);
    });
    const adapter = new LocalStorageAdapter(store) as unknown as StorageAdapter;
    localStorage.setItem(ACTIVE_ORG_KEY, '1');
    const products = (await adapter.getProducts({ organization_id: 1 })) as StoredRecord[];
    expect(statuses(products)).toEqual(MENDED.products);
    expect(statuses(await store.getItems('product_variants'))).toEqual(MENDED.product_variants);
  });

  describe('in the cloud service', () => {
    let fake: FakeCloud;
    let org: number;
    beforeAll(async () => {
      fake = await startFakeCloud();
      org = seedShop(fake).org.id as number;
    });
    afterAll(() => fake.stop());

    it('is published when the catalog store starts, with one read and one change per table, and nothing else is', async () => {
      vi.mocked(isDesktopHost).mockReturnValue(false);
      const other = fake.control.addOrganization({ name: 'دیگری', slug: 'other' }).id as number;
      for (const [collection, record] of OLDER_SHOP(org)) fake.control.seed(collection, [record]);
      fake.control.seed('products', [{ id: 9, organization_id: other, code: 'PRD-1001', title: 'not mine', status: 'active' }]);
      localStorage.setItem(ACTIVE_ORG_KEY, String(org));
      const base = new CloudStorageBase({ client: signedInClient(fake), localAdapter: new LocalStorageAdapter() });
      const adapter = new CloudDirectusAdapter({ base }) as unknown as StorageAdapter;
      fake.control.clearRequests();
      await adapter.getCategories({ organization_id: org });
      await vi.waitFor(() => expect(statuses(fake.control.items('product_variants'))).toEqual(MENDED.product_variants));
      expect(statuses(fake.control.items('products'))).toEqual([...MENDED.products, [9, 'active']]);
      expect(fake.control.requestsTo(/^\/items\/(products|product_variants)$/, 'PATCH').map((r) => [r.path, r.body])).toEqual(
        expect.arrayContaining([['/items/products', { keys: [1], data: { status: 'published' } }], ['/items/product_variants', { keys: [1], data: { status: 'published' } }]]),
      );
      // Once per organization and start: a second store asks nothing more.
      const asked = () => fake.control.requestsTo(/^\/items\/(products|product_variants)$/, 'GET').filter((r) => decodeURIComponent(r.query).includes('"active"'));
      expect(asked()).toHaveLength(2);
      fake.control.clearRequests();
      await (new CloudDirectusAdapter({ base }) as unknown as StorageAdapter).getCategories({ organization_id: org });
      expect(asked()).toEqual([]);
    });
  });
});
