// The desktop catalog's lists cost a fixed number of bridge calls, however many rows the page shows:
// one for the page and its total, set reads for the figures, never a read per row.
import { afterEach, expect, it } from 'vitest';
import { makeSqliteEngine } from '../../tests/support/store-engines';
import { SqliteStorageAdapter } from '../store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';

let dispose = () => undefined as void;
afterEach(() => dispose());

it.each([
  ['products, first page', (a: StorageAdapter) => a.getPaginatedProducts({ organization_id: 1, page: 1, limit: 25 }), 2],
  ['products, a search', (a: StorageAdapter) => a.getPaginatedProducts({ organization_id: 1, search: 'پیراهن', limit: 25 }), 2],
  ['variants, first page', (a: StorageAdapter) => a.getPaginatedVariants({ organization_id: 1, page: 1, limit: 25 }), 2],
  // A word of a trigram or more is counted first, up to a limit, to choose how the page is read.
  ['variants, colour and size words', (a: StorageAdapter) => a.getPaginatedVariants({ organization_id: 1, search: 'مشکی M', limit: 25 }), 3],
  ['variants, short words only', (a: StorageAdapter) => a.getPaginatedVariants({ organization_id: 1, search: 'شک M', limit: 25 }), 2],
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
});
