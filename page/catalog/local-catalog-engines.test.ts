// The two local catalog stores: writes that land together or not at all, the warehouse a first stock
// goes to, defaults of new records, size guides and the paged product list.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { localInventory, sqliteInventory, type InventoryEngine } from '../../tests/support/inventory-engines';
import { fillStorageFor } from '../../tests/support/store-engines';
import type { StoredRecord } from '../store/records';
import type { CollectionName } from '../store/collections';
import { clockSku } from './variant-codes';
import { matchesVariantSearch } from './variant-list-search';

const ORG = 3;

type Local = InventoryEngine & { refuse(collection: CollectionName): void };

const LOCAL_ENGINES: Array<[string, () => Promise<Local>]> = [
  [
    'SQLite',
    async () => {
      const engine = await sqliteInventory(ORG);
      return { ...engine, refuse: (c) => engine.refuseWrites(c) };
    },
  ],
  [
    'localStorage',
    async () => {
      const engine = await localInventory(ORG);
      const undo: Array<() => void> = [];
      return { ...engine, refuse: (c) => undo.push(fillStorageFor(`pelmora_db_${c}`)), dispose: () => undo.forEach((u) => u()) };
    },
  ],
];

const COLLECTIONS: CollectionName[] = ['products', 'product_variants', 'inventory_items', 'inventory_movements', 'warehouses'];

async function snapshot(engine: InventoryEngine): Promise<Record<string, StoredRecord[]>> {
  return Object.fromEntries(await Promise.all(COLLECTIONS.map(async (c) => [c, await engine.all(c)])));
}

describe.each(LOCAL_ENGINES)('%s catalog store', (name, make) => {
  let engine: Local;
  beforeEach(async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    engine = await make();
  });
  afterEach(() => {
    engine.dispose();
    vi.restoreAllMocks();
  });

  describe('writes that land together or not at all', () => {
    it.each<[string, CollectionName]>([
      ['the variants', 'product_variants'],
      ['the stock records', 'inventory_items'],
      ['the movements', 'inventory_movements'],
    ])('a product with its variants leaves nothing when writing %s fails', async (_what, broken) => {
      await engine.seed('warehouses', [{ id: 1, organization_id: ORG, name: 'انبار' }]);
      const before = await snapshot(engine);
      engine.refuse(broken);
      const variants = [
        { sku: 'PLM-1', color_id: 1, stock_quantity: 4 },
        { sku: 'PLM-2', color_id: 2, stock_quantity: 6 },
      ];
      await expect(engine.adapter.saveProductWithVariants({ organization_id: ORG, title: 'مانتو' }, variants)).rejects.toThrow();
      expect(await snapshot(engine)).toEqual(before);
    });

    it('stores a product with its variants and their opening stock', async () => {
      const saved = await engine.adapter.saveProductWithVariants({ organization_id: ORG, title: 'مانتو' }, [
        { sku: 'PLM-1', stock_quantity: 4 },
        { sku: 'PLM-2', stock_quantity: 6 },
      ]);
      const variants = await engine.adapter.getVariantsByProductId(saved.id);
      expect(variants.map((v) => [v.sku, v.stock_quantity, v.product_title])).toEqual([
        ['PLM-1', 4, 'مانتو'],
        ['PLM-2', 6, 'مانتو'],
      ]);
    });

    it('a variant whose stock cannot be written is not saved either', async () => {
      engine.refuse('inventory_movements');
      await expect(engine.adapter.saveVariant({ organization_id: ORG, product_id: 1, sku: 'PLM-9', stock_quantity: 3 })).rejects.toThrow();
      expect(await engine.all('product_variants')).toEqual([]);
    });
  });

  describe('a product saved with its dropped variants', () => {
    const seedProduct = async () => {
      await engine.seed('warehouses', [
        { id: 1, organization_id: ORG, name: 'انبار یک' },
        { id: 2, organization_id: ORG, name: 'انبار دو' },
      ]);
      await engine.seed('products', [
        { id: 1, organization_id: ORG, title: 'کت' },
        { id: 2, organization_id: ORG, title: 'شلوار' },
      ]);
      await engine.seed('product_variants', [
        { id: 1, organization_id: ORG, product_id: 1, sku: 'PLM-A' },
        { id: 2, organization_id: ORG, product_id: 1, sku: 'PLM-B' },
        { id: 3, organization_id: ORG, product_id: 2, sku: 'PLM-OTHER' },
      ]);
      await engine.seed('inventory_items', [
        { id: 1, organization_id: ORG, variant_id: 1, warehouse_id: 1, quantity: 5 },
        { id: 2, organization_id: ORG, variant_id: 1, warehouse_id: 2, quantity: 7 },
        { id: 3, organization_id: ORG, variant_id: 2, warehouse_id: 2, quantity: 1 },
      ]);
    };

    it('deletes the dropped variants of that product only, with the rest, and reports each stored record after the commit', async () => {
      await seedProduct();
      const steps: string[] = [];
      await engine.adapter.saveProductWithVariants({ id: 1, organization_id: ORG, title: 'کت بلند' }, [{ id: 1, sku: 'PLM-A' }, { sku: 'PLM-C' }], 1, undefined, {
        deleteVariantIds: [2, '2', 3, 1],
        onStored: (step) => steps.push(step.kind === 'deleted' ? `deleted ${String(step.id)}` : step.kind === 'variant' ? `variant ${step.index} ${String(step.record.id)}` : step.kind),
      });
      expect((await engine.all('product_variants')).map((v) => v.sku).sort()).toEqual(['PLM-A', 'PLM-C', 'PLM-OTHER']);
      expect((await engine.all('inventory_items')).map((r) => r.variant_id)).toEqual([1, 1]);
      expect(steps).toEqual(['product', 'deleted 2', 'variant 0 1', 'variant 1 4']);
    });

    it('keeps the dropped variants and reports nothing when the save fails', async () => {
      await seedProduct();
      const before = await snapshot(engine);
      engine.refuse('products');
      const onStored = vi.fn();
      await expect(engine.adapter.saveProductWithVariants({ id: 1, organization_id: ORG, title: 'کت بلند' }, [{ sku: 'PLM-C' }], 1, undefined, { deleteVariantIds: [2], onStored })).rejects.toThrow();
      expect(await snapshot(engine)).toEqual(before);
      expect(onStored).not.toHaveBeenCalled();
    });

    it("reads each variant's stock per warehouse besides its total", async () => {
      await seedProduct();
      const variants = await engine.adapter.getVariantsByProductId(1);
      expect(variants.map((v) => [v.stock_quantity, v.warehouse_stock])).toEqual([
        [12, { 1: 5, 2: 7 }],
        [1, { 2: 1 }],
      ]);
      await engine.adapter.saveVariant({ ...variants[0], price: 9 });
      expect((await engine.all('product_variants')).find((v) => v.id === 1)).not.toHaveProperty('warehouse_stock');
    });
  });

  describe('the warehouse of a first stock', () => {
    it('creates the main warehouse when the organization has none', async () => {
      await engine.seed('warehouses', [{ id: 5, organization_id: ORG + 1, name: 'انبار دیگران' }]);
      const variant = await engine.adapter.saveVariant({ organization_id: ORG, product_id: 1, sku: 'PLM-1', stock_quantity: 10 }, 5);
      const own = (await engine.all('warehouses')).filter((w) => w.organization_id === ORG);
      expect(own).toEqual([expect.objectContaining({ name: 'انبار مرکزی', code: name === 'SQLite' ? 'MAIN-WH' : 'MAIN', type: 'warehouse', status: 'active' })]);
      const [stock] = await engine.all('inventory_items');
      expect(stock).toMatchObject({ variant_id: variant.id, warehouse_id: own[0]!.id, quantity: 10, available_quantity: 10, reorder_point: 5, safety_stock: 2 });
    });

    it("takes the organization's first warehouse when the given one is another organization's", async () => {
      await engine.seed('warehouses', [
        { id: 5, organization_id: ORG + 1, name: 'انبار دیگران' },
        { id: 6, organization_id: ORG, name: 'انبار اصلی' },
      ]);
      const variant = await engine.adapter.saveVariant({ organization_id: ORG, product_id: 1, sku: 'PLM-1', stock_quantity: 2 }, 5);
      expect((await engine.all('inventory_items')).map((s) => [s.variant_id, s.warehouse_id])).toEqual([[variant.id, 6]]);
    });

    it('keeps reserved and damaged units out of the available stock, never below 0', async () => {
      await engine.seed('warehouses', [{ id: 6, organization_id: ORG, name: 'انبار اصلی' }]);
      await engine.seed('product_variants', [{ id: 9, organization_id: ORG, product_id: 1, sku: 'PLM-9' }]);
      await engine.seed('inventory_items', [{ id: 1, organization_id: ORG, variant_id: 9, warehouse_id: 6, quantity: 5, reserved_quantity: 2, damaged_quantity: 1 }]);
      await engine.adapter.saveVariant({ id: 9, organization_id: ORG, product_id: 1, sku: 'PLM-9', stock_quantity: 2 }, 6);
      expect(await engine.all('inventory_items')).toEqual([expect.objectContaining({ quantity: 2, available_quantity: 0 })]);
    });
  });

  describe('new records', () => {
    it('draws another SKU when the one from the clock is taken in the organization', async () => {
      vi.spyOn(Date, 'now').mockReturnValue(1_765_000_123_456);
      await engine.seed('product_variants', [{ id: 1, organization_id: ORG, product_id: 1, sku: clockSku(1_765_000_123_456) }]);
      const a = await engine.adapter.saveVariant({ organization_id: ORG, product_id: 1 });
      const b = await engine.adapter.saveVariant({ organization_id: ORG, product_id: 1 });
      expect(new Set([clockSku(1_765_000_123_456), a.sku, b.sku]).size).toBe(3);
      expect(a.sku).toMatch(/^SKU-\d{6}$/);
    });

    it('creates a category saved with id 0 and stores an empty season date as null', async () => {
      await engine.seed('categories', [{ id: 1, organization_id: ORG, name: 'کفش' }]);
      const category = await engine.adapter.saveCategory({ id: 0, organization_id: ORG, name: 'کیف' });
      expect(category.id).toBe(2);
      const season = await engine.adapter.saveSeason({ organization_id: ORG, name: 'بهار', code: ' SP ', start_date: '2026-03-21', end_date: ' ' });
      expect(season).toMatchObject({ code: 'SP', start_date: '2026-03-21', end_date: null, status: 'active' });
    });

    it('keeps fields an update does not give, and the image rule on products', async () => {
      const product = await engine.adapter.saveProduct({ organization_id: ORG, title: 'کت', main_image: 'media_1_abcdef.webp', tags: 'زمستان' });
      expect(product).toMatchObject({ status: 'published', ...(name === 'SQLite' ? { slug: `prod-${String(product.id)}` } : {}) });
      const renamed = await engine.adapter.saveProduct({ id: product.id, title: 'کت بلند' });
      expect(renamed).toMatchObject({ title: 'کت بلند', tags: 'زمستان', main_image: 'media_1_abcdef.webp' });
      expect(await engine.adapter.saveProduct({ id: product.id, main_image: '' })).toMatchObject({ main_image: null });
    });
  });

  describe('a searched page finds what the whole list finds', () => {
    beforeEach(async () => {
      await engine.seed('brands', [{ id: 1, organization_id: ORG, name: 'Zara' }]);
      await engine.seed('sizes', [{ id: 1, organization_id: ORG, name: 'XL' }, { id: 2, organization_id: ORG, name: 'S' }]);
      await engine.seed('colors', [{ id: 1, organization_id: ORG, name: 'مشکی' }]);
      await engine.seed('products', [
        { id: 1, organization_id: ORG, title: 'مانتو مدل ۱۲۴', brand_id: 1 },
        { id: 2, organization_id: ORG, title: 'کت تک', brand_id: '1' },
        { id: 3, organization_id: ORG, title: 'شلوار', code: 'PX-77' },
        { id: 4, organization_id: ORG + 1, title: 'مانتو دیگران ۱۲۴' },
      ]);
      await engine.seed('product_variants', [
        { id: 1, organization_id: ORG, product_id: 1, sku: 'PLM-MN-124-XL', size_id: 1, color_id: 1 },
        { id: 2, organization_id: ORG, product_id: 2, sku: 'PLM-KT-9', barcode: '6260000000017', size_id: '2' },
        { id: 3, organization_id: ORG, product_id: '3', sku: 'plm_sh_5', size_name: 'XXL' },
      ]);
    });

    it.each(['124', 'zara', 'xl', 'plm kt', 'PLM-SH-5', 'px 77', '6260000000017', 'zara s', 'مشکی xl', 'كت', 'plm 124 مانتو', 'xxl', 'nothing'])(
      'for "%s"',
      async (search) => {
        const listed = await engine.adapter.getProducts({ organization_id: ORG, search });
        const whole = [...listed].sort((a, b) => Number(b.id) - Number(a.id)).map((p) => [p.id, p.variants_count]);
        const page = await engine.adapter.getPaginatedProducts({ organization_id: ORG, search, limit: 50 });
        expect(page.items.map((p) => [p.id, p.variants_count])).toEqual(whole);
        expect(page.totalCount).toBe(whole.length);
      },
    );

    it('finds the expected products', async () => {
      const ids = async (search: string) => (await engine.adapter.getPaginatedProducts({ organization_id: ORG, search })).items.map((p) => p.id);
      expect(await ids('124')).toEqual([1]);
      expect(await ids('zara')).toEqual([2, 1]);
      expect(await ids('xl')).toEqual([3, 1]);
      expect(await ids('zara s')).toEqual([2]);
    });
  });

  describe('a searched variants page finds what the rule finds over every variant', () => {
    beforeEach(async () => {
      await engine.seed('colors', [{ id: 1, organization_id: ORG, name: 'مشکی' }]);
      await engine.seed('sizes', [{ id: 1, organization_id: ORG, name: 'XL' }]);
      await engine.seed('products', [
        { id: 1, organization_id: ORG, title: 'مانتو مدل ۱۲۴' },
        { id: 2, organization_id: ORG, title: 'کت تک' },
        { id: 3, organization_id: ORG, title: '' },
        { id: 4, organization_id: ORG + 1, title: 'مانتو دیگران' },
      ]);
      await engine.seed('product_variants', [
        { id: 1, organization_id: ORG, product_id: 1, sku: 'PLM-MN-124', color_id: 1, size_id: '1' },
        { id: 2, organization_id: ORG, product_id: 2, sku: 'PLM-KT-9', barcode: '6260000000017', color_id: 1 },
        { id: 3, organization_id: ORG, product_id: '3', sku: 'plm_sh_5', size_name: 'XXL' },
        { id: 4, organization_id: ORG, product_id: 99, barcode: 6260000000099 },
        { id: 5, organization_id: ORG + 1, product_id: 4, sku: 'PLM-OTHER' },
        { id: 6, organization_id: ORG, product_id: '2', sku: 'KT-2', product_title: 'Old coat' },
      ]);
    });

    it.each(['plm', 'PLM-KT', '0000017', '۰۰۰۰۰۱۷', '0000000099', 'مانتو', 'كت', 'کت', 'تک', 'SH_5', 'xxl', 'xl', 'مشکی xl', 'مشكي ۱۲۴', 'nothing'])('for "%s"', async (search) => {
      const every = await engine.adapter.getVariants({ organization_id: ORG });
      const expected = every.filter((v) => matchesVariantSearch(v, search)).map((v) => v.id).sort((a, b) => Number(b) - Number(a));
      const page = await engine.adapter.getPaginatedVariants({ organization_id: ORG, search, limit: 50 });
      expect(page.items.map((v) => v.id)).toEqual(expected);
      expect(page.totalCount).toBe(expected.length);
    });

    it('finds the expected variants', async () => {
      const ids = async (search: string) => (await engine.adapter.getPaginatedVariants({ organization_id: ORG, search })).items.map((v) => v.id);
      expect(await ids('plm')).toEqual([3, 2, 1]);
      expect(await ids('مانتو')).toEqual([1]);
      expect(await ids('0000000099')).toEqual([4]);
      // Colour and size words together, a code in Persian digits, Arabic kaf and yeh.
      expect(await ids('مشکی xl')).toEqual([1]);
      expect(await ids('xl')).toEqual([3, 1]);
      expect(await ids('مشكي ۱۲۴')).toEqual([1]);
      expect(await ids('plm ۶۲۶۰۰۰۰۰۰۰۰۱۷')).toEqual([2]);
    });
  });

  describe('size guides', () => {
    it('reads values stored as exact decimals and keeps measurements of a deleted template', async () => {
      const template = await engine.adapter.saveSizeGuideTemplate({ organization_id: ORG, name: 'پیراهن مردانه' });
      expect(template).toMatchObject({ type: 'apparel', unit: 'cm', status: 'active' });
      const chest = await engine.adapter.saveSizeGuideMeasurement({ template_id: template.id, name: 'دور سینه', code: 'chest' });
      await engine.seed('size_guide_values', [{ id: 1, template_id: template.id, size_id: 2, measurement_id: chest.id, value_exact: 92.5 }]);
      expect((await engine.adapter.getSizeGuideValues(template.id)).map((v) => v.value)).toEqual([92.5]);
      await engine.adapter.deleteSizeGuideTemplate(template.id);
      expect(await engine.adapter.getSizeGuideMeasurements(template.id)).toHaveLength(1);
      expect(chest.organization_id).toBeUndefined();
    });
  });

  describe('paged product list', () => {
    beforeEach(async () => {
      const products = Array.from({ length: 30 }, (_, i) => ({
        id: i + 1,
        organization_id: i < 28 ? ORG : ORG + 1,
        title: `محصول ${i + 1}`,
        category_id: i % 3 === 0 ? 7 : 8,
        status: i % 5 === 0 ? 'draft' : 'published',
      }));
      await engine.seed('products', products);
      await engine.seed('product_variants', [
        { id: 1, organization_id: ORG, product_id: 28, sku: 'PLM-28-A' },
        { id: 2, organization_id: ORG, product_id: 28, sku: 'PLM-28-B' },
      ]);
      await engine.seed('inventory_items', [
        { id: 1, organization_id: ORG, variant_id: 1, warehouse_id: 1, quantity: 4 },
        { id: 2, organization_id: ORG, variant_id: 2, warehouse_id: 1, quantity: 'x' },
      ]);
    });

    it('pages the organization newest first with the totals of the products on the page', async () => {
      const page = await engine.adapter.getPaginatedProducts({ organization_id: ORG, page: 1, limit: 10 });
      expect(page).toMatchObject({ totalCount: 28, totalPages: 3, page: 1, pageSize: 10 });
      expect(page.items.map((p) => p.id)).toEqual([28, 27, 26, 25, 24, 23, 22, 21, 20, 19]);
      expect(page.items[0]).toMatchObject({ variants_count: 2, total_stock: 4 });
      expect(page.items[1]).toMatchObject({ variants_count: 0, total_stock: 0 });
    });

    it('filters by category and status, and by a search', async () => {
      const drafts = await engine.adapter.getPaginatedProducts({ organization_id: ORG, category_id: '7', status: 'draft', limit: 25 });
      expect(drafts.items.map((p) => p.id)).toEqual([16, 1]);
      const all = await engine.adapter.getPaginatedProducts({ organization_id: ORG, status: 'all', limit: 25, page: 2 });
      expect(all.items.map((p) => p.id)).toEqual([3, 2, 1]);
      const searched = await engine.adapter.getPaginatedProducts({ organization_id: ORG, search: 'plm 28 b', limit: 5 });
      expect(searched.items.map((p) => [p.id, p.variants_count])).toEqual([[28, 2]]);
      expect(searched.totalCount).toBe(1);
    });
  });
});
