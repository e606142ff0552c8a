// The catalog operations, the same in all three engines: the stock a saved variant sets, deletes that
// cascade, and searches that fold Persian typed on an Arabic keyboard.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useInventoryEngines, type InventoryEngine } from '../../tests/support/inventory-engines';
import { normalizeId, type StoredRecord } from '../store/records';
import { isSyncable } from '../woocommerce/woocommerce-view';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));

const { shop, engines: ENGINES } = useInventoryEngines();

/** The fake service lives through the whole file, so every test works on ids of its own. */
let nextId = 1000;
const freshId = () => nextId++;

const of = (records: StoredRecord[], field: string, id: unknown) => records.filter((r) => normalizeId(r[field]) === normalizeId(id));

// [case, on hand before (null: a new variant), stock_quantity given, on hand after, movement booked]
const STOCK_CASES: Array<[string, number | null, unknown, number, { quantity: number; reference: string } | null]> = [
  ['a new variant with 5 books its opening stock', null, 5, 5, { quantity: 5, reference: 'INIT' }],
  ['raising 5 to 8 books an adjustment to 8', 5, 8, 8, { quantity: 8, reference: 'ADJ' }],
  ['lowering 8 to 0 books an adjustment to 0', 8, 0, 0, { quantity: 0, reference: 'ADJ' }],
  ['the same quantity again books nothing', 8, 8, 8, null],
  ['a negative quantity is stored as 0', 6, -4, 0, { quantity: 0, reference: 'ADJ' }],
  ['a quantity that is not a number counts 0', 3, 'many', 0, { quantity: 0, reference: 'ADJ' }],
];

describe.each(ENGINES)('catalog in the %s engine', (_name, make) => {
  let engine: InventoryEngine;
  beforeEach(async () => {
    engine = await make();
  });
  afterEach(() => engine.dispose());

  async function shopWithWarehouse(): Promise<{ warehouse: number; product: number }> {
    const warehouse = freshId();
    const product = freshId();
    await engine.seed('warehouses', [{ id: warehouse, organization_id: shop.orgId, name: 'شعبه ونک', status: 'active' }]);
    await engine.seed('products', [{ id: product, organization_id: shop.orgId, title: 'پیراهن کتان', status: 'published' }]);
    return { warehouse, product };
  }

  it.each(STOCK_CASES)('saveVariant: %s', async (_case, held, given, after, movement) => {
    const { warehouse, product } = await shopWithWarehouse();
    let variantId: number | undefined;
    if (held !== null) {
      variantId = freshId();
      await engine.seed('product_variants', [{ id: variantId, organization_id: shop.orgId, product_id: product, sku: `SKU-${variantId}` }]);
      await engine.seed('inventory_items', [
        { id: freshId(), organization_id: shop.orgId, variant_id: variantId, warehouse_id: warehouse, quantity: held, reserved_quantity: 0, damaged_quantity: 0, available_quantity: held },
      ]);
    }
    const saved = await engine.adapter.saveVariant(
      { ...(variantId ? { id: variantId } : {}), organization_id: shop.orgId, product_id: product, sku: `SKU-T${freshId()}`, price: 450000, stock_quantity: given },
      warehouse,
    );
    expect(saved.stock_quantity).toBe(after);
    const id = normalizeId(saved.id)!;

    const stock = of(await engine.all('inventory_items'), 'variant_id', id);
    expect(stock).toHaveLength(1);
    expect(stock[0]).toMatchObject({ quantity: after, available_quantity: after });
    expect(normalizeId(stock[0]!.warehouse_id)).toBe(warehouse);

    const journal = of(await engine.all('inventory_movements'), 'variant_id', id);
    if (!movement) return expect(journal).toEqual([]);
    expect(journal).toHaveLength(1);
    expect(journal[0]).toMatchObject({ type: 'adjustment', quantity: movement.quantity, reference_type: 'manual', reference_id: `${movement.reference}-${id}` });
  });

  it('saveVariant sets the stock on the first stored of two stock records, whichever went in first', async () => {
    const { warehouse, product } = await shopWithWarehouse();
    const variantId = freshId();
    const [first, later] = [freshId(), freshId()];
    await engine.seed('product_variants', [{ id: variantId, organization_id: shop.orgId, product_id: product, sku: `SKU-${variantId}` }]);
    await engine.seed('inventory_items', [
      { id: later, organization_id: shop.orgId, variant_id: variantId, warehouse_id: warehouse, quantity: 8, reserved_quantity: 0, damaged_quantity: 0, available_quantity: 8 },
      { id: first, organization_id: shop.orgId, variant_id: variantId, warehouse_id: warehouse, quantity: 5, reserved_quantity: 0, damaged_quantity: 0, available_quantity: 5 },
    ]);
    const saved = await engine.adapter.saveVariant({ id: variantId, organization_id: shop.orgId, product_id: product, sku: `SKU-${variantId}`, stock_quantity: 8 }, warehouse);
    expect(saved.stock_quantity).toBe(8);
    const held = new Map(of(await engine.all('inventory_items'), 'variant_id', variantId).map((r) => [Number(r.id), r.quantity]));
    expect([held.get(first), held.get(later)]).toEqual([8, 8]);
  });

  it('saveVariant without a stock quantity touches no stock, and a variant saved without colour loses it', async () => {
    const { product } = await shopWithWarehouse();
    const first = await engine.adapter.saveVariant({ organization_id: shop.orgId, product_id: product, sku: `SKU-C${freshId()}`, color_id: 7, size_id: 3 });
    await engine.adapter.saveVariant({ id: first.id, organization_id: shop.orgId, product_id: product, sku: first.sku, size_id: 3, price: 10 });
    const [read] = (await engine.adapter.getVariantsByProductId(product)).filter((v) => v.id === normalizeId(first.id));
    expect(read).toMatchObject({ size_id: 3, color_name: '-', stock_quantity: 0, product_title: 'پیراهن کتان' });
    expect(read!.color_id).toBeUndefined();
    expect(of(await engine.all('inventory_items'), 'variant_id', first.id)).toEqual([]);
  });

  it('reads a product total over its variants and warehouses', async () => {
    const { warehouse, product } = await shopWithWarehouse();
    const a = await engine.adapter.saveVariant({ organization_id: shop.orgId, product_id: product, sku: `SKU-A${freshId()}`, stock_quantity: 5 }, warehouse);
    await engine.adapter.saveVariant({ organization_id: shop.orgId, product_id: product, sku: `SKU-B${freshId()}`, stock_quantity: 0 }, warehouse);
    await engine.seed('inventory_items', [{ id: freshId(), organization_id: shop.orgId, variant_id: normalizeId(a.id), warehouse_id: freshId(), quantity: 3 }]);
    const [listed] = (await engine.adapter.getProducts({ organization_id: shop.orgId })).filter((p) => p.id === product);
    expect(listed).toMatchObject({ variants_count: 2, total_stock: 8 });
  });

  it('deletes a product with its variants and their stock, and leaves other products alone', async () => {
    const { warehouse, product } = await shopWithWarehouse();
    const other = freshId();
    await engine.seed('products', [{ id: other, organization_id: shop.orgId, title: 'شلوار جین' }]);
    const doomed = await engine.adapter.saveVariant({ organization_id: shop.orgId, product_id: product, sku: `SKU-D${freshId()}`, stock_quantity: 4 }, warehouse);
    const kept = await engine.adapter.saveVariant({ organization_id: shop.orgId, product_id: other, sku: `SKU-K${freshId()}`, stock_quantity: 2 }, warehouse);

    await expect(engine.adapter.deleteProduct(product)).resolves.toBe(true);

    expect(of(await engine.all('products'), 'id', product)).toEqual([]);
    expect(of(await engine.all('product_variants'), 'id', doomed.id)).toEqual([]);
    expect(of(await engine.all('inventory_items'), 'variant_id', doomed.id)).toEqual([]);
    expect(of(await engine.all('product_variants'), 'id', kept.id)).toHaveLength(1);
    expect(of(await engine.all('inventory_items'), 'variant_id', kept.id)).toHaveLength(1);
    const journal = of(await engine.all('inventory_movements'), 'variant_id', doomed.id);
    // The desktop journal keeps the history of a deleted variant; the others remove it with the variant.
    expect(journal).toHaveLength(_name === 'SQLite' ? 1 : 0);
  });

  it('pages the variants list newest first, searching SKU, barcode and product title, with the product picture', async () => {
    const { warehouse, product } = await shopWithWarehouse();
    const token = `Zq${freshId()}`;
    const titled = freshId();
    await engine.seed('products', [{ id: titled, organization_id: shop.orgId, title: `Kimono ${token}`, main_image: 'media_1765000000000_abc123.webp' }]);
    const ids = [freshId(), freshId(), freshId(), freshId()];
    await engine.seed('product_variants', [
      { id: ids[0], organization_id: shop.orgId, product_id: product, sku: `${token.toUpperCase()}-1`, barcode: '6260000' },
      { id: ids[1], organization_id: shop.orgId, product_id: product, sku: `${token.toUpperCase()}-2`, barcode: `626${ids[1]}55` },
      { id: ids[2], organization_id: shop.orgId, product_id: titled, sku: `OTHER-${ids[2]}` },
      { id: ids[3], organization_id: shop.orgId, product_id: product, barcode: `626${ids[3]}55` },
    ]);
    await engine.seed('inventory_items', [
      { id: freshId(), organization_id: shop.orgId, variant_id: ids[1], warehouse_id: warehouse, quantity: 3 },
      { id: freshId(), organization_id: shop.orgId, variant_id: String(ids[1]), warehouse_id: freshId(), quantity: 2 },
    ]);
    const page = (search: string, number = 1, limit = 25) => engine.adapter.getPaginatedVariants({ organization_id: shop.orgId, search, page: number, limit });

    const newest = await page('', 1, 1);
    expect(newest.items.map((v) => v.id)).toEqual([ids[3]]);
    expect(newest.totalCount).toBeGreaterThanOrEqual(4);

    const first = await page(token.toLowerCase(), 1, 2);
    expect([first.items.map((v) => v.id), first.totalCount, first.totalPages]).toEqual([[ids[2], ids[1]], 3, 2]);
    expect(first.items[1]).toMatchObject({ product_title: 'پیراهن کتان', stock_quantity: 5 });
    expect(first.items[0]).toMatchObject({ product_title: `Kimono ${token}`, stock_quantity: 0, product_main_image: 'media_1765000000000_abc123.webp' });
    expect(first.items[1]).not.toHaveProperty('product_main_image');
    expect((await page(token.toLowerCase(), 2, 2)).items.map((v) => v.id)).toEqual([ids[0]]);

    // The middle of a barcode, and a variant without SKU does not break the search.
    expect((await page(`${ids[3]}55`)).items.map((v) => v.id)).toEqual([ids[3]]);
    expect((await page(`${token} ابریشم`)).totalCount).toBe(0);
  });

  it('counts the variants and those carrying a code (a SKU, else a barcode) without reading them', async () => {
    const { product } = await shopWithWarehouse();
    const before = await engine.adapter.countVariantsWithCode({ organization_id: shop.orgId });
    // [sku, barcode, carries a code]
    const cases: Array<[unknown, unknown, boolean]> = [
      ['A-1', undefined, true],
      ['A-2', '626001', true],
      ['', '626002', true],
      [undefined, '626003', true],
      [' A-3', undefined, true],
      [null, ' 626004', true],
      [null, '', false],
      ['', '', false],
      [undefined, undefined, false],
      ['', '   ', false],
      // A SKU of spaces hides the barcode: the shop is sent neither.
      ['   ', '626005', false],
    ];
    await engine.seed('product_variants', cases.map(([sku, barcode]) => ({
      id: freshId(), organization_id: shop.orgId, product_id: product, ...(sku === undefined ? {} : { sku }), ...(barcode === undefined ? {} : { barcode }),
    })));
    const after = await engine.adapter.countVariantsWithCode({ organization_id: shop.orgId });
    expect({ all: after.all - before.all, withCode: after.withCode - before.withCode }).toEqual({ all: cases.length, withCode: cases.filter((c) => c[2]).length });
    // The page's badge and the service's matching read the same rule.
    expect(cases.map(([sku, barcode]) => isSyncable({ sku, barcode }))).toEqual(cases.map((c) => c[2]));
  });

  it('counts a capped variant page no further than the cap, and exactly below it', async () => {
    const { product } = await shopWithWarehouse();
    const token = `Cap${freshId()}`;
    const ids = [freshId(), freshId(), freshId()];
    await engine.seed('product_variants', ids.map((id) => ({ id, organization_id: shop.orgId, product_id: product, sku: `${token}-${id}` })));
    const page = (totalCap?: number) => engine.adapter.getPaginatedVariants({ organization_id: shop.orgId, search: token, page: 1, limit: 1, ...(totalCap ? { totalCap } : {}) });
    const exact = await page();
    expect([exact.items.map((v) => v.id), exact.totalCount, exact.totalIsCapped]).toEqual([[ids[2]], 3, undefined]);
    expect(await page(3)).toEqual(exact);
    const capped = await page(2);
    expect([capped.items, capped.totalCount, capped.totalPages, capped.totalIsCapped]).toEqual([exact.items, 2, 2, true]);
  });

  describe('product search', () => {
    let coat: number;
    let shirt: number;
    let redCoat: number;
    let plainCoat: number;
    beforeEach(async () => {
      const red = freshId();
      const large = freshId();
      const category = freshId();
      redCoat = freshId();
      plainCoat = freshId();
      coat = freshId();
      shirt = freshId();
      await engine.seed('colors', [{ id: red, organization_id: shop.orgId, name: 'قرمز', hex: '#ff0000' }]);
      await engine.seed('sizes', [{ id: large, organization_id: shop.orgId, name: 'XL' }]);
      await engine.seed('categories', [{ id: category, organization_id: shop.orgId, name: 'پوشاک زمستانی' }]);
      await engine.seed('products', [
        { id: coat, organization_id: shop.orgId, title: 'کت پشمی', category_id: category },
        { id: shirt, organization_id: shop.orgId, title: 'پیراهن نخی' },
      ]);
      await engine.seed('product_variants', [
        { id: redCoat, organization_id: shop.orgId, product_id: coat, sku: `PLM-KT-${coat}`, barcode: `626${coat}77`, color_id: red, size_id: large },
        { id: plainCoat, organization_id: shop.orgId, product_id: coat, sku: `PLM-KT-${coat}-B`, color_id: red },
        { id: freshId(), organization_id: shop.orgId, product_id: shirt, sku: `PLM-SH-${shirt}`, barcode: `626${shirt}88` },
      ]);
    });

    // The whole list and a page of it find the same.
    const found = async (search: string) => {
      const listed = (await engine.adapter.getProducts({ organization_id: shop.orgId, search })).map((p) => p.id).filter((id) => id === coat || id === shirt);
      const paged = (await engine.adapter.getPaginatedProducts({ organization_id: shop.orgId, search, limit: 100 })).items.map((p) => p.id).filter((id) => id === coat || id === shirt);
      expect(paged).toEqual(listed);
      return listed;
    };

    it.each([
      ['a SKU written with hyphens', () => `plm kt ${coat}`, 'coat'],
      ['a barcode', () => `626${shirt}88`, 'shirt'],
      ['a colour name the variant does not carry', () => 'قرمز', 'coat'],
      ['a category name typed with Arabic kaf and yeh', () => 'زمستاني پوشاك', 'coat'],
      ['a title typed with Arabic kaf', () => 'كت', 'coat'],
      ['words from the product and its variant together', () => `پشمی ${coat}`, 'coat'],
      ['a colour and a size', () => 'قرمز xl', 'coat'],
      ['a barcode typed in Persian digits', () => `۶۲۶${coat}۷۷`.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d))), 'coat'],
      ['a title typed with Arabic yeh', () => 'پيراهن', 'shirt'],
    ])('finds by %s', async (_what, query, expected) => {
      expect(await found(query())).toEqual([expected === 'coat' ? coat : shirt]);
    });

    it('finds nothing for a word no product holds', async () => {
      expect(await found('ابریشم')).toEqual([]);
    });

    it('finds variants by colour and size words, with Arabic letters and Persian digits', async () => {
      // The service lives through the file: only this test's variants count.
      const variants = async (search: string) =>
        (await engine.adapter.getPaginatedVariants({ organization_id: shop.orgId, search, limit: 100 })).items.map((v) => v.id).filter((id) => id === redCoat || id === plainCoat);
      expect(await variants('قرمز XL')).toEqual([redCoat]);
      expect(await variants(`كت ${coat}`.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d))))).toEqual([plainCoat, redCoat]);
    });
  });
});
