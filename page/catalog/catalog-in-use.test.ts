// Catalog records others depend on, the same in all three engines: an attribute in use is never deleted,
// and codes typed with Persian or Arabic digits are stored so that a scanner and either digit set find them.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useInventoryEngines, type InventoryEngine } from '../../tests/support/inventory-engines';
import type { StorageAdapter } from '../store/adapter/operations';
import type { CollectionName } from '../store/collections';
import { RecordInUseError } from '../store/errors';
import { normalizeId, type StoredRecord } from '../store/records';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));

const { shop, engines: ENGINES } = useInventoryEngines();

let nextId = 7000;
const freshId = () => nextId++;

type Delete = (adapter: StorageAdapter, id: number) => Promise<boolean>;

// [attribute, the users' collection, their reference field, the attribute's delete]
const IN_USE: Array<[CollectionName, CollectionName, string, Delete]> = [
  ['colors', 'product_variants', 'color_id', (a, id) => a.deleteColor(id)],
  ['sizes', 'product_variants', 'size_id', (a, id) => a.deleteSize(id)],
  ['size_groups', 'sizes', 'size_group_id', (a, id) => a.deleteSizeGroup(id)],
  ['categories', 'products', 'category_id', (a, id) => a.deleteCategory(id)],
  ['categories', 'categories', 'parent_id', (a, id) => a.deleteCategory(id)],
  ['brands', 'products', 'brand_id', (a, id) => a.deleteBrand(id)],
  ['collections', 'products', 'collection_id', (a, id) => a.deleteCollection(id)],
  ['seasons', 'products', 'season_id', (a, id) => a.deleteSeason(id)],
];

describe.each(ENGINES)('the %s engine', (_name, make) => {
  let engine: InventoryEngine;
  beforeEach(async () => {
    engine = await make();
  });
  afterEach(() => engine.dispose());

  const held = async (collection: CollectionName, id: number) => (await engine.all(collection)).some((r) => normalizeId(r.id) === id);

  it.each(IN_USE)('keeps a record of %s that %s refer to by %s, saying how many, and deletes it once none does', async (collection, users, field, remove) => {
    const id = freshId();
    await engine.seed(collection, [{ id, organization_id: shop.orgId, name: 'در استفاده', status: 'active' }]);
    // Five users, one of them holding the reference as text, as older records do.
    const userIds = [freshId(), freshId(), freshId(), freshId(), freshId()];
    await engine.seed(
      users,
      userIds.map((userId, i): StoredRecord => ({ id: userId, organization_id: shop.orgId, name: `کاربر ${i}`, title: `کاربر ${i}`, sku: `U-${userId}`, [field]: i === 0 ? String(id) : id })),
    );

    const refusal = await remove(engine.adapter, id).then(
      () => null,
      (error: unknown) => error,
    );
    expect(refusal).toBeInstanceOf(RecordInUseError);
    expect(refusal).toMatchObject({ usedBy: users, count: 5 });
    expect(await held(collection, id)).toBe(true);

    // Freed of its users it goes.
    for (const userId of userIds) {
      await engine.seed(users, [{ id: userId, organization_id: shop.orgId, name: 'آزاد', title: 'آزاد', sku: `U-${userId}`, [field]: null }]);
    }
    await remove(engine.adapter, id);
    expect(await held(collection, id)).toBe(false);
  });

  it('stores a variant\'s codes with Latin digits, whatever digits they were typed in', async () => {
    const product = freshId();
    await engine.seed('products', [{ id: product, organization_id: shop.orgId, title: 'کفش چرم', status: 'published' }]);
    const saved = await engine.adapter.saveVariant({ organization_id: shop.orgId, product_id: product, sku: ' PLM-KAFSH-BLK-۳۶ ', barcode: '٦٢٦١٢٣٤٥٦٧٨٩' });
    const stored = (await engine.all('product_variants')).find((v) => normalizeId(v.id) === normalizeId(saved.id));
    expect([stored?.sku, stored?.barcode]).toEqual(['PLM-KAFSH-BLK-36', '626123456789']);
  });
});

// The local engines search products on the device: the same code is found in both digit sets, and
// letters typed with the Arabic kaf and yeh find the Persian ones.
describe.each(ENGINES.slice(0, 2))('searching products by code in the %s engine', (_name, make) => {
  let engine: InventoryEngine;
  let product: number;
  beforeEach(async () => {
    engine = await make();
    product = freshId();
    await engine.seed('products', [
      { id: product, organization_id: shop.orgId, title: 'کفش کتانی', status: 'published' },
      { id: freshId(), organization_id: shop.orgId, title: 'کیف چرم', status: 'published' },
    ]);
    await engine.seed('product_variants', [
      { id: freshId(), organization_id: shop.orgId, product_id: product, sku: 'PLM-KTNI-BLK-36', barcode: '626987654321' },
      { id: freshId(), organization_id: shop.orgId, product_id: product, sku: 'PLM-KTNI-BLK-38', barcode: '626111111111' },
    ]);
  });
  afterEach(() => engine.dispose());

  it.each(['PLM-KTNI-BLK-36', 'PLM-KTNI-BLK-۳۶', 'plm-ktni-blk-٣٦', '۶۲۶۹۸۷۶۵۴۳۲۱', '626987654321', 'كفش كتاني', 'کفش کتانی'])('"%s" finds the product', async (search) => {
    const page = await engine.adapter.getPaginatedProducts({ organization_id: shop.orgId, search, limit: 20 });
    expect(page.items.map((p) => normalizeId(p.id))).toEqual([product]);
  });
});
