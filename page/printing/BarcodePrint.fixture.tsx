// Browser-test fixture: the signed-in shell on the device's own data, where the label screen is reached
// through the sidebar as a shop owner reaches it. With "?variants=N" (the benchmark) the catalog reads
// answer N generated variants instead of the stored ones, a page at a time as a store does.
import type { PageOptions, StorageAdapter } from '../store/adapter/operations';
import { matchesSearch } from '../i18n/searchFolding';
import { paginate } from '../store/paging';
import { storageManager } from '../store/storage';

function answerGeneratedCatalog(count: number): void {
  const products = Array.from({ length: Math.ceil(count / 20) }, (_, i) => ({ id: i + 1, organization_id: 1, title: `پیراهن مدل ${i + 1}`, brand_id: (i % 7) + 1, category_id: (i % 5) + 1 }));
  const colors = Array.from({ length: 5 }, (_, i) => ({ id: i + 1, organization_id: 1, name: `رنگ ${i + 1}`, hex: '#334455' }));
  const sizes = Array.from({ length: 4 }, (_, i) => ({ id: i + 1, organization_id: 1, name: ['S', 'M', 'L', 'XL'][i] }));
  const variants = Array.from({ length: count }, (_, i) => ({
    id: i + 1,
    organization_id: 1,
    product_id: Math.floor(i / 20) + 1,
    product_title: `پیراهن مدل ${Math.floor(i / 20) + 1}`,
    color_id: (i % 5) + 1,
    size_id: (i % 4) + 1,
    sku: `SH-${String(i + 1).padStart(6, '0')}`,
    barcode: i % 10 === 0 ? '' : `626${String(i + 1).padStart(9, '0')}0`,
    price: 250_000 + (i % 50) * 1000,
    stock_quantity: i % 9,
  }));
  const named = (name: string) => Array.from({ length: 7 }, (_, i) => ({ id: i + 1, organization_id: 1, name: `${name} ${i + 1}` }));
  const answers: Partial<Record<keyof StorageAdapter, (options: PageOptions) => Promise<unknown>>> = {
    getVariants: async () => variants,
    getPaginatedVariants: async (options: PageOptions) => {
      const search = String(options.search ?? '');
      const product = (id: number) => products[id - 1]!;
      const kept = variants.filter(
        (v) =>
          (options.product_id === undefined || v.product_id === options.product_id) &&
          (options.brand_id === undefined || product(v.product_id).brand_id === options.brand_id) &&
          (options.category_id === undefined || product(v.product_id).category_id === options.category_id) &&
          matchesSearch(search, v.sku, v.barcode, v.product_title),
      );
      return paginate(kept, options);
    },
    getPaginatedProducts: async (options: PageOptions) => paginate(products.filter((p) => matchesSearch(String(options.search ?? ''), p.title)), options),
    getProducts: async () => products,
    getColors: async () => colors,
    getSizes: async () => sizes,
    getBrands: async () => named('برند'),
    getCategories: async () => named('دسته'),
  };
  const stored = storageManager.getAdapter.bind(storageManager);
  storageManager.getAdapter = () => new Proxy(stored(), { get: (adapter, name, receiver) => answers[name as keyof StorageAdapter] ?? Reflect.get(adapter, name, receiver) });
}

const generated = Number(new URLSearchParams(location.search).get('variants'));
if (generated > 0) answerGeneratedCatalog(generated);

// The page's own print service, for a test that starts two prints at once.
import { printHtml } from './printService';
(window as unknown as { __pelmoraPrintHtml: typeof printHtml }).__pelmoraPrintHtml = printHtml;

export { default } from '../catalog/attributes/AttributeScreens.fixture';
