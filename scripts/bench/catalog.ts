// Catalog benchmark: the product list, its pages and searches, the variants list's pages and searches,
// the label screen's pages, the variant picker's filter, a variant saved with its stock, and the product editor of a product with
// 60 variants (its reads on opening, a title-only save, drawing its table), in the SQLite engine (through
// the real-SQLite bridge double) with 10,000 products and 100,000 variants.
//
//   npx jiti scripts/bench/catalog.ts
import '../../page/shell/domainStores';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { ACTIVE_ORG_KEY, type StoredRecord } from '../../page/store/records';
import { filterPicker, pickerIndex } from '../../page/catalog/variantPicker';
import { loadEditedProduct, loadEditorLists } from '../../page/catalog/editor/editorLoad';
import { rowsFromVariants } from '../../page/catalog/editor/editorRows';
import { EMPTY_PRODUCT_FORM } from '../../page/catalog/editor/productForm';
import { saveProductEdit } from '../../page/catalog/editor/saveProductEdit';
import type { EditorLists } from '../../page/catalog/editor/editorLoad';
import type { EditorRow } from '../../page/catalog/editor/editorRows';
import { createJiti } from 'jiti';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { shopRecords, type ShopSize } from './shop-data';
import { buildDatabase, openSqlite, sqliteLibrary } from './shop-storage';

const SIZE: ShopSize = { products: 10_000, orders: 0, movements: 0 };

const storage = new QuotaStorage(4 * 1024 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage });
storage.setItem(ACTIVE_ORG_KEY, '1');

/** The editor of a product with 6 colours × 10 sizes: saved in one unit, opened, saved again unchanged. */
async function productEditor(adapter: StorageAdapter): Promise<void> {
  const colors = await Promise.all(Array.from({ length: 6 }, (_, i) => adapter.saveColor({ organization_id: 1, name: `رنگ ${i + 1}`, hex: '#112233' })));
  const sizes = await Promise.all(Array.from({ length: 10 }, (_, i) => adapter.saveSize({ organization_id: 1, name: `سایز ${i + 1}` })));
  const matrix: StoredRecord[] = colors.flatMap((c, ci) => sizes.map((z, zi) => ({ color_id: c.id, size_id: z.id, sku: `PLM-BENCH-${ci}-${zi}`, price: 900_000, stock_quantity: 3 })));
  const ids: unknown[] = [];
  await measure('a product saved with 60 variants and stock (one unit)', 5, async (run) => {
    ids.push((await adapter.saveProductWithVariants({ organization_id: 1, title: `کت بنچ ${run}` }, matrix.map((v) => ({ ...v, sku: `${String(v.sku)}-${run}` })), 1)).id);
  });
  const productId = Number(ids[0]);
  const open = async () => {
    const [lists, edited] = await Promise.all([loadEditorLists(adapter, 1), loadEditedProduct(adapter, productId)]);
    await adapter.getWarehouseLocations({ warehouse_id: lists.warehouses[0]?.id });
    return { lists, edited: edited! };
  };
  await measure('opening the editor of a 60-variant product (its reads)', 20, open);
  const { lists, edited } = await open();
  const rows = rowsFromVariants(edited.variants, 1);
  const everyFlag = { canEditProducts: true };
  const progress = { productSaved: () => undefined, rowSaved: () => undefined, variantDeleted: () => undefined };
  await measure('a title-only save in the editor, 60 variants', 10, (run) =>
    saveProductEdit(adapter, everyFlag, { form: { ...EMPTY_PRODUCT_FORM, title: `کت بنچ ${run}` }, rows, deleteIds: [], productId, organizationId: 1, warehouses: lists.warehouses }, progress),
  );
  await drawVariantTable(rows, lists);
}

/**
 * Draws the editor's variant chips and table of 60 rows in happy-dom (a DOM without layout or paint,
 * slower than a browser's): an upper bound of the React work of opening the editor.
 */
async function drawVariantTable(rows: EditorRow[], lists: EditorLists): Promise<void> {
  const { Window } = await import('happy-dom');
  const dom = new Window({ url: 'http://localhost/' });
  for (const name of ['window', 'document', 'navigator', 'HTMLElement', 'HTMLInputElement', 'HTMLSelectElement', 'Node', 'Event', 'CustomEvent', 'MutationObserver', 'getComputedStyle']) {
    Object.defineProperty(globalThis, name, { value: (dom as unknown as Record<string, unknown>)[name], configurable: true, writable: true });
  }
  const jiti = createJiti(import.meta.url, { jsx: { runtime: 'automatic' } });
  const { createElement, Fragment } = await import('react');
  const { createRoot } = await import('react-dom/client');
  const { flushSync } = await import('react-dom');
  const { I18nProvider } = await jiti.import<typeof import('../../page/i18n')>('../../page/i18n');
  const { VariantStockTable } = await jiti.import<typeof import('../../page/catalog/editor/VariantStockTable')>('../../page/catalog/editor/VariantStockTable');
  const { VariantSelectionPanel } = await jiti.import<typeof import('../../page/catalog/editor/VariantSelectionPanel')>('../../page/catalog/editor/VariantSelectionPanel');
  const none = () => undefined;
  const ids = (records: StoredRecord[]) => records.map((r) => Number(r.id));
  const section = createElement(
    I18nProvider,
    null,
    createElement(
      Fragment,
      null,
      createElement(VariantSelectionPanel, {
        colors: lists.colors, sizes: lists.sizes, selectedColorIds: ids(lists.colors), selectedSizeIds: ids(lists.sizes), colorSearch: '', setColorSearch: none,
        sizeSearch: '', setSizeSearch: none, onToggleColor: none, onToggleSize: none, onSelectAllColors: none, onDeselectAllColors: none,
        onSelectAllSizes: none, onDeselectAllSizes: none, onOpenAddColor: none, onOpenAddSize: none,
      }),
      createElement(VariantStockTable, {
        rows, colors: lists.colors, sizes: lists.sizes, warehouses: lists.warehouses, locations: [], warehouseId: 1, setWarehouseId: none,
        setLocationId: none, currency: 'TOMAN', onUpdateVariantRow: none, onDeleteVariantRow: none, onApplyBulkValues: none,
      }),
    ),
  );
  await measure('drawing its chips and 60-row table (happy-dom)', 10, async () => {
    const host = dom.document.createElement('div');
    dom.document.body.appendChild(host as never);
    const root = createRoot(host as never);
    flushSync(() => root.render(section));
    if (host.querySelectorAll('tr').length !== rows.length + 1) throw new Error('the table was not drawn');
    root.unmount();
    host.remove();
  });
  await dom.happyDOM.close();
}

const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-catalog-'));
try {
  const variants = buildDatabase(directory, shopRecords(SIZE)).get('product_variants') ?? 0;
  console.log(`Catalog benchmark (Node ${process.version}), SQLite engine on ${await sqliteLibrary()}: ${SIZE.products.toLocaleString('en')} products, ${variants.toLocaleString('en')} variants and stock records`);
  let opened: Awaited<ReturnType<typeof openSqlite>> | undefined;
  await measure('first start: the store opened, its search tables filled', 1, async () => {
    opened = await openSqlite(directory);
  });
  const { store, close } = opened!;
  const adapter = new SqliteStorageAdapter(store) as unknown as StorageAdapter;
  await measure('a page of 25 products with their totals (page 1)', 20, () => adapter.getPaginatedProducts({ organization_id: 1, page: 1, limit: 25 }));
  await measure('a page of 25 products deep in the list (page 300)', 20, () => adapter.getPaginatedProducts({ organization_id: 1, page: 300, limit: 25 }));
  await measure('a page of one category and status', 20, (run) => adapter.getPaginatedProducts({ organization_id: 1, category_id: (run % 40) + 1, status: 'draft', limit: 25 }));
  await measure('a page of a search by SKU', 5, (run) => adapter.getPaginatedProducts({ organization_id: 1, search: `SKU-${100000 + 17 * run + 3}`, limit: 25 }));
  await measure('a page of a search by two Persian words (250 products)', 5, () => adapter.getPaginatedProducts({ organization_id: 1, search: 'پیراهن مردانه', limit: 25 }));
  await measure('a page of a search by a Persian word (1,000 products)', 5, () => adapter.getPaginatedProducts({ organization_id: 1, search: 'پیراهن', limit: 25 }));
  for (const typed of ['پ', 'پی', 'پیر', 'پیراهن']) {
    await measure(`a page of a search, keystroke "${typed}"`, 5, () => adapter.getPaginatedProducts({ organization_id: 1, search: typed, limit: 25 }));
  }
  await measure('a page of a search by a word of every title', 5, () => adapter.getPaginatedProducts({ organization_id: 1, search: 'مدل', limit: 25 }));
  await measure('the whole product list with totals', 5, () => adapter.getProducts({ organization_id: 1 }));
  await measure('variants list: a page of 25 (page 1)', 20, () => adapter.getPaginatedVariants({ organization_id: 1, page: 1, limit: 25 }));
  await measure('variants list: a page deep in the list (page 3,000)', 20, () => adapter.getPaginatedVariants({ organization_id: 1, page: 3000, limit: 25 }));
  await measure('variants list: a search keystroke by SKU', 5, (run) => adapter.getPaginatedVariants({ organization_id: 1, search: `sku-${100000 + 17 * run + 3}`, limit: 25 }));
  await measure('variants list: a search by a Persian title word', 5, () => adapter.getPaginatedVariants({ organization_id: 1, search: 'پیراهن', limit: 25 }));
  await measure('variants list: a search by colour and size', 5, () => adapter.getPaginatedVariants({ organization_id: 1, search: 'مشکی XL', limit: 25 }));
  const label = (options: Record<string, unknown>) => adapter.getPaginatedVariants({ organization_id: 1, sort: 'id', limit: 25, ...options });
  await measure('label screen: a page in the order made (page 1)', 20, () => label({ page: 1 }));
  await measure('label screen: a page deep in the list (page 3,000)', 20, () => label({ page: 3000 }));
  await measure('label screen: a page of a category (2,500 variants)', 20, (run) => label({ category_id: (run % 40) + 1 }));
  await measure('label screen: a page of a brand and a category', 20, (run) => label({ brand_id: (run % 12) + 1, category_id: (run % 40) + 1 }));
  await measure('label screen: a search by a Persian title word', 5, () => label({ search: 'پیراهن' }));
  await measure('label screen: select all of a category and brand (every match, one read)', 5, (run) => label({ brand_id: (run % 12) + 1, category_id: (run % 40) + 1, limit: 5000 }));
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
  await productEditor(adapter);
  close();
} finally {
  setBridgeTransport(null);
  rmSync(directory, { recursive: true, force: true });
}
