// The desktop catalog's lists cost a fixed number of bridge calls, however many rows the page shows:
// one for the page and its total, set reads for the figures, never a read per row.
import { afterEach, expect, it } from 'vitest';
import { makeSqliteEngine } from '../../tests/support/store-engines';
import { SqliteStorageAdapter } from '../store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import type { StoredRecord } from '../store/records';
import { sellableUnits } from '../pos/sale-cart';

let dispose = () => undefined as void;
afterEach(() => dispose());

it.each([
  ['products, first page', (a: StorageAdapter) => a.getPaginatedProducts({ organization_id: 1, page: 1, limit: 25 }), 2],
  ['products, a search', (a: StorageAdapter) => a.getPaginatedProducts({ organization_id: 1, search: 'پیراهن', limit: 25 }), 2],
  ['variants, first page', (a: StorageAdapter) => a.getPaginatedVariants({ organization_id: 1, page: 1, limit: 25 }), 2],
  // A word of a trigram or more is counted first, up to a limit, to choose how the page is read.
  ['variants, colour and size words', (a: StorageAdapter) => a.getPaginatedVariants({ organization_id: 1, search: 'مشکی M', limit: 25 }), 3],
  ['variants, short words only', (a: StorageAdapter) => a.getPaginatedVariants({ organization_id: 1, search: 'شک M', limit: 25 }), 2],
  // The till's page: each variant's stock in its warehouse comes with the page's own reads.
  ['variants, a search with the stock in a warehouse', (a: StorageAdapter) => a.getPaginatedVariants({ organization_id: 1, search: 'مشکی M', limit: 25, totalCap: 100, warehouse_id: 1 }), 3],
  // The label screen's page: the same search, oldest first.
  ['variants, a search in the order made', (a: StorageAdapter) => a.getPaginatedVariants({ organization_id: 1, search: 'مشکی M', limit: 25, sort: 'id' }), 3],
])('%s: a page of 25 in a fixed number of bridge calls', async (name, read, calls) => {
  const engine = await makeSqliteEngine();
  dispose = engine.dispose;
  await engine.store.unitOfWork((u) => {
    u.put('colors', { id: 1, organization_id: 1, name: 'مشکی' });
    u.put('sizes', { id: 1, organization_id: 1, name: 'M' });
    for (let p = 1; p <= 30; p++) {
      u.put('products', { id: p, organization_id: 1, title: `پیراهن ${p}` });
      for (let v = 0; v < 3; v++) {
        const id = p * 10 + v;
        u.put('product_variants', { id, organization_id: 1, product_id: p, sku: `SH-${id}`, color_id: 1, size_id: 1 });
        u.put('inventory_items', { id, organization_id: 1, variant_id: id, warehouse_id: 1, quantity: 2 });
      }
    }
  });
  const adapter = new SqliteStorageAdapter(engine.store) as unknown as StorageAdapter;
  // The local copies of the setup's writes are written on a timer; count only the read's own calls.
  await engine.store.flushMirrors();
  engine.bridge.calls.clear();
  const page = await read(adapter);
  expect([page.items.length, page.totalCount]).toEqual([25, name.startsWith('products') ? 30 : 90]);
  expect(engine.bridge.calls.get('plugin:sql|select')).toBe(calls);
  if (name.startsWith('products')) expect(page.items[0]).toMatchObject({ id: 30, variants_count: 3, total_stock: 6 });
  if (name.endsWith('order made')) expect(page.items.map((v) => v.id).slice(0, 2)).toEqual([10, 11]);
  if (name.endsWith('warehouse')) expect(page.items.every((v) => (v.warehouse_item as StoredRecord).quantity === 2)).toBe(true);
});

it('a search that finds nothing answers its empty first page without a second count', async () => {
  const engine = await makeSqliteEngine();
  dispose = engine.dispose;
  await engine.store.unitOfWork((u) => {
    u.put('products', { id: 1, organization_id: 1, title: 'پیراهن مردانه' });
    u.put('product_variants', { id: 10, organization_id: 1, product_id: 1, sku: 'SH-10' });
  });
  const adapter = new SqliteStorageAdapter(engine.store) as unknown as StorageAdapter;
  await engine.store.flushMirrors();
  for (const [search, calls] of [['ابریشم', 2], ['پیراهن زنانه', 2], ['زن', 1]] as const) {
    engine.bridge.calls.clear();
    const page = await adapter.getPaginatedVariants({ organization_id: 1, search, limit: 25, totalCap: 100 });
    expect([search, page.items, page.totalCount, engine.bridge.calls.get('plugin:sql|select')]).toEqual([search, [], 0, calls]);
  }
});

it("a scan's lookup gives the variant and its stock in the selected warehouse in one bridge call", async () => {
  const engine = await makeSqliteEngine();
  dispose = engine.dispose;
  await engine.store.unitOfWork((u) => {
    u.put('products', { id: 1, organization_id: 1, title: 'پیراهن' });
    u.put('product_variants', { id: 10, organization_id: 1, product_id: 1, sku: 'SH-10', barcode: '6260010' });
    u.put('product_variants', { id: 11, organization_id: 1, product_id: 1, sku: 'SH-11' });
    u.put('inventory_items', { id: 1, organization_id: 1, variant_id: 10, warehouse_id: 1, quantity: 9 });
    u.put('inventory_items', { id: 2, organization_id: 1, variant_id: '10', warehouse_id: 2, quantity: 7, reserved_quantity: 2, damaged_quantity: 1 });
    // One code carried by variants of two products (one naming its product as text), one without stock.
    u.put('products', { id: 2, organization_id: 1, title: 'شلوار' });
    u.put('product_variants', { id: 12, organization_id: 1, product_id: 1, sku: 'DUO-1' });
    u.put('product_variants', { id: 20, organization_id: 1, product_id: '2', sku: 'PN-20', barcode: 'duo-1' });
    u.put('inventory_items', { id: 3, organization_id: 1, variant_id: '20', warehouse_id: 1, quantity: 5 });
  });
  const adapter = new SqliteStorageAdapter(engine.store) as unknown as StorageAdapter;
  await engine.store.flushMirrors();
  // [code, warehouse, the stock record's id there (null: none)]
  const cases: Array<[string, number, number | null]> = [
    ['sh-10', 2, 2],
    ['۶۲۶۰۰۱۰', 1, 1],
    ['SH-11', 2, null],
  ];
  for (const [code, warehouse, item] of cases) {
    engine.bridge.calls.clear();
    const [variant] = await adapter.findVariantsByCode(code, { organization_id: 1, warehouse_id: warehouse });
    expect(engine.bridge.calls.get('plugin:sql|select')).toBe(1);
    const alone = await adapter.getInventoryItem!(variant!.id, warehouse);
    expect([(variant!.warehouse_item as { id?: number } | null)?.id ?? null, alone?.id ?? null]).toEqual([item, item]);
    expect(sellableUnits(variant!.warehouse_item as StoredRecord | null)).toBe(sellableUnits(alone));
  }
  expect((await adapter.findVariantsByCode('SH-10', { organization_id: 1 }))[0]).not.toHaveProperty('warehouse_item');
  engine.bridge.calls.clear();
  const both = await adapter.findVariantsByCode('Duo-1', { organization_id: 1, warehouse_id: 1 });
  expect(engine.bridge.calls.get('plugin:sql|select')).toBe(1);
  expect(both.map((v) => [v.id, v.product_title, v.stock_quantity, (v.warehouse_item as { id?: number } | null)?.id ?? null])).toEqual([
    [12, 'پیراهن', 0, null],
    [20, 'شلوار', 5, 3],
  ]);
});
