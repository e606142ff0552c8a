// What the product editor reads when it opens: the organization's lists, and the edited product with
// its variants (each with its stock per warehouse).
import type { StorageAdapter } from '../../store/adapter/operations';
import type { StoredRecord } from '../../store/records';

export interface EditorLists {
  brands: StoredRecord[];
  categories: StoredRecord[];
  collections: StoredRecord[];
  seasons: StoredRecord[];
  colors: StoredRecord[];
  sizes: StoredRecord[];
  warehouses: StoredRecord[];
  templates: StoredRecord[];
}

export const EMPTY_LISTS: EditorLists = { brands: [], categories: [], collections: [], seasons: [], colors: [], sizes: [], warehouses: [], templates: [] };

/** The lists the editor offers, asked for all at once. */
export async function loadEditorLists(adapter: StorageAdapter, organizationId: unknown): Promise<EditorLists> {
  const scope = { organization_id: organizationId };
  const [brands, categories, collections, seasons, colors, sizes, warehouses, templates] = await Promise.all([
    adapter.getBrands(scope),
    adapter.getCategories(scope),
    adapter.getCollections(scope),
    adapter.getSeasons(scope),
    adapter.getColors(scope),
    adapter.getSizes(scope),
    adapter.getWarehouses(scope),
    adapter.getSizeGuideTemplates(scope),
  ]);
  return { brands, categories, collections, seasons, colors, sizes, warehouses, templates: templates ?? [] };
}

/** The product and its variants; null when the product is not found. */
export async function loadEditedProduct(adapter: StorageAdapter, productId: number): Promise<{ product: StoredRecord; variants: StoredRecord[] } | null> {
  const product = await adapter.getProductById(productId);
  if (!product) return null;
  return { product, variants: await adapter.getVariantsByProductId(productId) };
}
