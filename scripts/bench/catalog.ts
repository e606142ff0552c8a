// Catalog benchmark: the product list, its pages and searches, the variants list's pages and searches,
// the variant picker's filter, and a variant saved with its stock, in the SQLite engine (through the
// real-SQLite bridge double) with 10,000 products and 100,000 variants.
//
//   npx jiti scripts/bench/catalog.ts
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { ACTIVE_ORG_KEY } from '../../page/store/records';
import { filterPicker, pickerIndex } from '../../page/catalog/variantPicker';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { shopRecords, type ShopSize } from './shop-data';
import { buildDatabase, openSqlite } from './shop-storage';

const SIZE: ShopSize = { products: 10_000, orders: 0, movements: 0 };

const storage = new QuotaStorage(4 * 1024 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage });
storage.setItem(ACTIVE_ORG_KEY, '1');

const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-catalog-'));
try {
  const variants = buildDatabase(directory, shopRecords(SIZE)).get('product_variants') ?? 0;
  const { store, close } = await openSqlite(directory);
  const adapter = new SqliteStorageAdapter(store) as unknown as StorageAdapter;
  console.log(`Catalog benchmark (Node ${process.version}), SQLite engine: ${SIZE.products.toLocaleString('en')} products, ${variants.toLocaleString('en')} variants and stock records`);
  await measure('a page of 25 products with their totals (page 1)', 20, () => adapter.getPaginatedProducts({ organization_id: 1, page: 1, limit: 25 }));
  await measure('a page of 25 products deep in the list (page 300)', 20, () => adapter.getPaginatedProducts({ organization_id: 1, page: 300, limit: 25 }));
  await measure('a page of one category and status', 20, (run) => adapter.getPaginatedProducts({ organization_id: 1, category_id: (run % 40) + 1, status: 'draft', limit: 25 }));
  await measure('a page of a search by SKU', 5, (run) => adapter.getPaginatedProducts({ organization_id: 1, search: `SKU-${100000 + 17 * run + 3}`, limit: 25 }));
  await measure('a page of a search by two Persian words (250 products)', 5, () => adapter.getPaginatedProducts({ organization_id: 1, search: 'پیراهن مردانه', limit: 25 }));
  await measure('a page of a search by a Persian word (1,000 products)', 5, () => adapter.getPaginatedProducts({ organization_id: 1, search: 'پیراهن', limit: 25 }));
  await measure('a page of a search by a word of every title (reads all)', 5, () => adapter.getPaginatedProducts({ organization_id: 1, search: 'مدل', limit: 25 }));
  await measure('the whole product list with totals', 5, () => adapter.getProducts({ organization_id: 1 }));
  await measure('variants list: a page of 25 (page 1)', 20, () => adapter.getPaginatedVariants({ organization_id: 1, page: 1, limit: 25 }));
  await measure('variants list: a page deep in the list (page 3,000)', 20, () => adapter.getPaginatedVariants({ organization_id: 1, page: 3000, limit: 25 }));
  await measure('variants list: a search keystroke by SKU', 5, (run) => adapter.getPaginatedVariants({ organization_id: 1, search: `sku-${100000 + 17 * run + 3}`, limit: 25 }));
  await measure('variants list: a search by a Persian title word', 5, () => adapter.getPaginatedVariants({ organization_id: 1, search: 'پیراهن', limit: 25 }));
  let all: Awaited<ReturnType<StorageAdapter['getVariants']>> = [];
  await measure('every variant with its read-time fields (a picker\'s list)', 3, async () => {
    all = await adapter.getVariants({ organization_id: 1 });
  });
  let index = pickerIndex(all, [], 'محصول');
  await measure(`variant picker: folding ${all.length.toLocaleString('en')} variants once`, 5, async () => {
    index = pickerIndex(all, [], 'محصول');
  });
  await measure('variant picker: one keystroke (part of a barcode)', 20, async (run) => filterPicker(index, `${String(100000000 + 4000 * run + 7).slice(-6)}`));
  await measure('variant picker: one keystroke (a Persian title word)', 20, async () => filterPicker(index, 'شلوار'));
  await measure('a product by id with its totals', 20, (run) => adapter.getProductById(run * 97 + 1));
  await measure('the variants of one product', 20, (run) => adapter.getVariantsByProductId(run * 97 + 1));
  await measure('a variant saved with a new stock quantity', 20, (run) =>
    adapter.saveVariant({ id: run * 131 + 1, organization_id: 1, product_id: Math.ceil((run * 131 + 1) / 10), stock_quantity: 40 + run }, 1),
  );
  await measure('a product deleted with its variants and stock', 10, (run) => adapter.deleteProduct(SIZE.products - run));
  close();
} finally {
  setBridgeTransport(null);
  rmSync(directory, { recursive: true, force: true });
}
