// What the products list asks of the store. The store pages, searches and filters by category itself;
// brand, collection, season and colour are applied here over the organization's whole searched list.
// The export always takes every product of the current search and filters, never only the page shown.
import type { StorageAdapter } from '../../store/adapter/operations';
import { normalizeId, type StoredRecord } from '../../store/records';

export interface ProductFilters {
  categoryId: string;
  brandName: string;
  collectionId: string;
  seasonId: string;
  colorId: string;
}

export const NO_FILTERS: ProductFilters = { categoryId: '', brandName: '', collectionId: '', seasonId: '', colorId: '' };

export interface ProductQuery {
  organizationId: unknown;
  search: string;
  filters: ProductFilters;
  page: number;
  pageSize: number;
}

export interface ProductLookups {
  brands: readonly StoredRecord[];
  /** Only needed for the colour filter. */
  variants?: readonly StoredRecord[];
}

export type ProductListStore = Pick<StorageAdapter, 'getProducts' | 'getPaginatedProducts' | 'getVariants'>;

/** Filters the store cannot apply to a page. */
export function needsWholeList(filters: ProductFilters): boolean {
  return filters.brandName !== '' || filters.collectionId !== '' || filters.seasonId !== '' || filters.colorId !== '';
}

export function anyFilter(search: string, filters: ProductFilters): boolean {
  return search.trim() !== '' || Object.values(filters).some((value) => value !== '');
}

/** The product's brand name: its text, an expanded record's name, or the name of the brand its id names. */
export function brandNameOf(product: StoredRecord, brands: readonly StoredRecord[]): string {
  if (typeof product.brand === 'string' && product.brand !== '') return product.brand;
  for (const field of ['brand', 'brand_id'] as const) {
    const value = product[field];
    if (value && typeof value === 'object' && typeof (value as StoredRecord).name === 'string') return (value as StoredRecord).name as string;
  }
  const id = normalizeId(product.brand_id);
  const brand = id === undefined ? undefined : brands.find((b) => normalizeId(b.id) === id);
  return typeof brand?.name === 'string' ? brand.name : '';
}

const sameRef = (value: unknown, chosen: string) => String(normalizeId(value) ?? '') === chosen;

/** The products that pass every set filter. */
export function filterProducts(products: readonly StoredRecord[], filters: ProductFilters, lookups: ProductLookups): StoredRecord[] {
  const colored = filters.colorId === '' ? null : coloredProducts(lookups.variants ?? [], filters.colorId);
  return products.filter(
    (p) =>
      (filters.categoryId === '' || sameRef(p.category_id, filters.categoryId)) &&
      (filters.brandName === '' || brandNameOf(p, lookups.brands) === filters.brandName) &&
      (filters.collectionId === '' || sameRef(p.collection_id, filters.collectionId)) &&
      (filters.seasonId === '' || sameRef(p.season_id, filters.seasonId)) &&
      (colored === null || colored.has(normalizeId(p.id) ?? -1)),
  );
}

function coloredProducts(variants: readonly StoredRecord[], colorId: string): Set<number> {
  const ids = new Set<number>();
  for (const v of variants) if (sameRef(v.color_id, colorId)) ids.add(normalizeId(v.product_id) ?? -1);
  return ids;
}

const listOptions = (query: ProductQuery) => {
  const search = query.search.trim();
  return search === '' ? { organization_id: query.organizationId } : { organization_id: query.organizationId, search };
};

/** Every product of the search and filters (the export's list and the whole-list mode). */
export async function allMatchingProducts(store: ProductListStore, query: ProductQuery, brands: readonly StoredRecord[]): Promise<StoredRecord[]> {
  const [products, variants] = await Promise.all([
    store.getProducts(listOptions(query)),
    query.filters.colorId === '' ? [] : store.getVariants({ organization_id: query.organizationId }),
  ]);
  return filterProducts(products, query.filters, { brands, variants });
}

export interface ProductPage {
  items: StoredRecord[];
  total: number;
}

/** One page of the list. */
export async function loadProductPage(store: ProductListStore, query: ProductQuery, brands: readonly StoredRecord[]): Promise<ProductPage> {
  const start = (query.page - 1) * query.pageSize;
  if (needsWholeList(query.filters)) {
    const all = await allMatchingProducts(store, query, brands);
    return { items: all.slice(start, start + query.pageSize), total: all.length };
  }
  const options = { ...listOptions(query), page: query.page, limit: query.pageSize, ...(query.filters.categoryId ? { category_id: Number(query.filters.categoryId) } : {}) };
  const page = await store.getPaginatedProducts(options);
  return { items: page.items, total: page.totalCount ?? page.items.length };
}

export function pageCount(total: number, pageSize: number): number {
  return Math.max(1, Math.ceil(total / pageSize));
}
