// The till's scan: a code finds the variant whose SKU or barcode it is, ignoring case, blanks and the digit
// set, in all three engines; a part of a code finds nothing. The SQLite store finds it through an index.
import 'fake-indexeddb/auto';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useInventoryEngines, type InventoryEngine } from '../../tests/support/inventory-engines';
import { makeSqliteEngine } from '../../tests/support/store-engines';
import { setBridgeTransport, type BridgeRequest } from '../platform/bridge';
import { SqliteCatalogStorage } from './sqlite-catalog-storage';
import { sellableUnits } from '../pos/sale-cart';
import { firstStored } from '../inventory/stock-rule';
import { normalizeId, type StoredRecord } from '../store/records';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));

const { shop, engines: ENGINES } = useInventoryEngines();

const persian = (text: string) => text.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));
let nextId = 5000;

describe.each(ENGINES)('scanning a code in the %s engine', (_name, make) => {
  let engine: InventoryEngine;
  let shirt: number;
  let coat: number;
  let shirtSku: string;
  let coatBarcode: string;
  afterEach(() => engine?.dispose());

  async function seed() {
    engine = await make();
    const product = nextId++;
    shirt = nextId++;
    coat = nextId++;
    shirtSku = `PLM-SH-${shirt}`;
    coatBarcode = `626${coat}123`;
    await engine.seed('products', [{ id: product, organization_id: shop.orgId, title: 'پیراهن کتان', status: 'published' }]);
    await engine.seed('product_variants', [
      { id: shirt, organization_id: shop.orgId, product_id: product, sku: shirtSku, barcode: `626${shirt}999`, price: 150000 },
      { id: coat, organization_id: shop.orgId, product_id: product, sku: `PLM-KT-${coat}`, barcode: coatBarcode, price: 900000 },
    ]);
  }

  it.each([
    ['the SKU as stored', () => shirtSku, 'shirt'],
    ['the SKU in lower case with blanks around it', () => `  ${shirtSku.toLowerCase()} `, 'shirt'],
    ['the barcode in Persian digits', () => persian(coatBarcode), 'coat'],
    ['the SKU with its digits in Persian', () => persian(shirtSku), 'shirt'],
    ['a part of a barcode', () => coatBarcode.slice(0, 6), 'none'],
    ['a code no variant carries', () => 'NO-SUCH-CODE', 'none'],
    ['nothing but blanks', () => '   ', 'none'],
  ])('%s', async (_case, code, expected) => {
    await seed();
    const found = (await engine.adapter.findVariantsByCode(code(), { organization_id: shop.orgId })).map((v) => v.id);
    expect(found).toEqual(expected === 'none' ? [] : [expected === 'shirt' ? shirt : coat]);
    if (found.length) expect((await engine.adapter.findVariantsByCode(code(), { organization_id: shop.orgId }))[0]!.product_title).toBe('پیراهن کتان');
  });

  // The scan's lookup and the grid's search page: each variant's stock record in the warehouse, from their own read.
  it.each<[string, (warehouse: number) => Promise<StoredRecord[]>]>([
    ['a scan', (warehouse) => engine.adapter.findVariantsByCode(shirtSku, { organization_id: shop.orgId, warehouse_id: warehouse })],
    ['a search page', async (warehouse) => (await engine.adapter.getPaginatedVariants({ organization_id: shop.orgId, search: 'کتان', limit: 10, totalCap: 20, warehouse_id: warehouse })).items],
  ])('with a warehouse, %s gives each variant its stock record there as a stock read gives it', async (_read, read) => {
    await seed();
    const [here, there] = [nextId++, nextId++];
    await engine.seed('inventory_items', [
      { id: nextId++, organization_id: shop.orgId, variant_id: shirt, warehouse_id: here, quantity: 9, reserved_quantity: 2, damaged_quantity: 1 },
      { id: nextId++, organization_id: shop.orgId, variant_id: String(shirt), warehouse_id: there, quantity: 4 },
      { id: nextId++, organization_id: shop.orgId, variant_id: coat, warehouse_id: there, quantity: 6, damaged_quantity: 6 },
      // A second record of one variant in one warehouse: every read takes the first one stored.
      { id: nextId++, organization_id: shop.orgId, variant_id: shirt, warehouse_id: here, quantity: 1 },
    ]);
    for (const warehouse of [here, there, nextId++]) {
      const variants = await read(warehouse);
      expect(variants.length).toBeGreaterThan(0);
      for (const variant of variants) {
        // The till's own read of one variant's stock, where the store has none by id.
        const alone = engine.adapter.getInventoryItem
          ? await engine.adapter.getInventoryItem(variant.id, warehouse)
          : firstStored(await engine.adapter.getInventoryItems({ organization_id: shop.orgId, warehouse_id: warehouse, variant_id: variant.id }));
        expect(variant).toHaveProperty('warehouse_item');
        expect(sellableUnits(variant.warehouse_item as StoredRecord | null)).toBe(sellableUnits(alone));
        expect(normalizeId((variant.warehouse_item as StoredRecord | null)?.id) ?? null).toBe(normalizeId(alone?.id) ?? null);
      }
    }
    // Without a warehouse the answer carries no stock record.
    expect((await engine.adapter.getPaginatedVariants({ organization_id: shop.orgId, search: 'کتان', limit: 10 })).items[0]).not.toHaveProperty('warehouse_item');
  });
});

describe.each(ENGINES)("the till's grid in the %s engine", (_name, make) => {
  let engine: InventoryEngine;
  afterEach(() => engine?.dispose());

  it('narrows the variants to a category, with or without a search', async () => {
    engine = await make();
    const [shirts, coats, shirt, coat, otherCoat] = [nextId++, nextId++, nextId++, nextId++, nextId++];
    const [category, otherCategory] = [nextId++, nextId++];
    await engine.seed('products', [
      { id: shirts, organization_id: shop.orgId, title: 'پیراهن', category_id: category, status: 'published' },
      { id: coats, organization_id: shop.orgId, title: 'کت', category_id: String(otherCategory), status: 'published' },
    ]);
    await engine.seed('product_variants', [
      { id: shirt, organization_id: shop.orgId, product_id: shirts, sku: `CAT-${shirt}` },
      { id: coat, organization_id: shop.orgId, product_id: coats, sku: `CAT-${coat}` },
      { id: otherCoat, organization_id: shop.orgId, product_id: String(coats), sku: `CAT-${otherCoat}` },
    ]);
    const ids = async (category_id: number, search = '') =>
      (await engine.adapter.getPaginatedVariants({ organization_id: shop.orgId, category_id, search, limit: 100 })).items.map((v) => v.id).sort();
    expect(await ids(category)).toEqual([shirt]);
    expect(await ids(otherCategory)).toEqual([coat, otherCoat].sort());
    expect(await ids(otherCategory, `CAT-${coat}`)).toEqual([coat]);
    expect(await ids(nextId++)).toEqual([]);
  });
});

describe.each(ENGINES)("the label screen's list in the %s engine", (_name, make) => {
  let engine: InventoryEngine;
  afterEach(() => engine?.dispose());

  it('narrows to a product, brand or category, searches, and pages in the order the variants were made', async () => {
    engine = await make();
    const [shirts, jeans, lost, a, b, c, d] = [nextId++, nextId++, nextId++, nextId++, nextId++, nextId++, nextId++];
    const [brand, otherBrand, category] = [nextId++, nextId++, nextId++];
    await engine.seed('products', [
      { id: shirts, organization_id: shop.orgId, title: `پيراهن ${shirts}`, brand_id: brand, category_id: category, status: 'published' },
      { id: jeans, organization_id: shop.orgId, title: 'Jeans', brand_id: String(otherBrand), category_id: category, status: 'published' },
      { id: lost, organization_id: shop.orgId, title: 'Lost', status: 'published' },
    ]);
    await engine.seed('product_variants', [
      { id: a, organization_id: shop.orgId, product_id: shirts, sku: `LBL-${a}` },
      { id: b, organization_id: shop.orgId, product_id: String(jeans), sku: `LBL-${b}` },
      { id: c, organization_id: shop.orgId, product_id: lost, sku: `LBL-${c}` },
      { id: d, organization_id: shop.orgId, product_id: shirts, sku: `LBL-${d}` },
    ]);
    const ids = async (options: Record<string, unknown>, page = 1, limit = 100) =>
      (await engine.adapter.getPaginatedVariants({ organization_id: shop.orgId, sort: 'id', page, limit, ...options })).items.map((v) => v.id);
    const cases: Array<[Record<string, unknown>, number[]]> = [
      [{ search: 'LBL' }, [a, b, c, d]],
      // A title stored with the Arabic yeh, typed with the Persian one.
      [{ search: `پیراهن ${shirts}` }, [a, d]],
      [{ product_id: jeans }, [b]],
      [{ brand_id: otherBrand }, [b]],
      [{ category_id: category }, [a, b, d]],
      [{ category_id: category, brand_id: brand, search: `LBL-${d}` }, [d]],
      [{ product_id: jeans, brand_id: brand }, []],
    ];
    for (const [options, found] of cases) expect([options, await ids(options)]).toEqual([options, found]);
    const second = await engine.adapter.getPaginatedVariants({ organization_id: shop.orgId, sort: 'id', search: 'LBL', page: 2, limit: 3 });
    expect([second.items.map((v) => v.id), second.totalCount]).toEqual([[d], 4]);
    // Without the order asked, the newest first, as the other lists show them.
    expect(await ids({ search: 'LBL', sort: undefined })).toEqual([d, c, b, a]);
  });
});

describe('the SQLite lookup', () => {
  it('walks the code indexes, not the table', async () => {
    const engine = await makeSqliteEngine();
    try {
      const catalog = new SqliteCatalogStorage(engine.store);
      await catalog.findVariantsByCode('X-1', { organization_id: 1 });
      const plan = engine.bridge
        .database('pelmora.db')
        .prepare(`EXPLAIN QUERY PLAN SELECT data FROM product_variants WHERE (lower(json_extract(data, '$.sku')) = 'x' OR lower(json_extract(data, '$.barcode')) = 'x') AND (+organization_id = 1 OR +organization_id IS NULL OR +organization_id = 0)`)
        .all()
        .map((row) => String((row as { detail: string }).detail))
        .join('\n');
      expect(plan).toMatch(/idx_product_variants_sku_code/);
      expect(plan).toMatch(/idx_product_variants_barcode_code/);
      expect(plan).not.toMatch(/SCAN product_variants/);
    } finally {
      engine.dispose();
    }
  });

  it("reads the variants' products and stock records through their indexes too", async () => {
    const engine = await makeSqliteEngine();
    const selects: BridgeRequest[] = [];
    setBridgeTransport(async (request) => {
      if (request.command === 'plugin:sql|select') selects.push(request);
      return engine.bridge.transport(request);
    });
    try {
      const catalog = new SqliteCatalogStorage(engine.store);
      await catalog.findVariantsByCode('X-1', { organization_id: 1 });
      expect(selects).toHaveLength(1);
      const [scan] = selects as [BridgeRequest];
      const body = scan.body as { query: string };
      const plan = (await engine.bridge.transport({ ...scan, body: { ...body, query: `EXPLAIN QUERY PLAN ${body.query}` } })) as Array<{ detail: string }>;
      const details = plan.map((row) => row.detail).join('\n');
      expect(details).toMatch(/SEARCH products USING INTEGER PRIMARY KEY/);
      expect(details).toMatch(/SEARCH inventory_items USING (COVERING )?INDEX idx_inventory_items_stock/);
      expect(details).not.toMatch(/SCAN (products|inventory_items|product_variants)\b/);
    } finally {
      engine.dispose();
    }
  });
});
