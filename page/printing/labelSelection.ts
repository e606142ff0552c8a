// The label screen's filters and selection, kept apart from the screen so that 50,000 variants stay quick:
// the selection is a map from variant id to copies, and the label list is never spelled out here.
import { matchesSearch } from '../i18n/searchFolding';
import { normalizeId, type StoredRecord } from '../store/records';
import type { LabelItem } from './labelSheet';

export type Selection = ReadonlyMap<number, number>;

export interface LabelFilters {
  search: string;
  /** A record id, or null for "all". */
  productId: number | null;
  brandId: number | null;
  categoryId: number | null;
}

export const NO_FILTERS: LabelFilters = { search: '', productId: null, brandId: null, categoryId: null };

/** The id of a reference that may be a number or an expanded record. */
export const refId = (value: unknown): number | undefined =>
  value !== null && typeof value === 'object' ? normalizeId((value as StoredRecord).id) : normalizeId(value);

export const variantId = (variant: StoredRecord) => normalizeId(variant.id) ?? -1;

/** The variants the filters keep, in the order of the list. */
export function filterVariants(variants: readonly StoredRecord[], products: readonly StoredRecord[], filters: LabelFilters): StoredRecord[] {
  const search = filters.search.trim();
  const productsById = new Map(products.map((p) => [normalizeId(p.id), p]));
  return variants.filter((v) => {
    if (filters.productId !== null && refId(v.product_id) !== filters.productId) return false;
    if (filters.brandId !== null || filters.categoryId !== null) {
      const product = productsById.get(refId(v.product_id));
      if (!product) return false;
      if (filters.brandId !== null && refId(product.brand_id) !== filters.brandId) return false;
      if (filters.categoryId !== null && refId(product.category_id) !== filters.categoryId) return false;
    }
    return search === '' || matchesSearch(search, v.sku, v.barcode, v.product_title, v.color_name, v.size_name);
  });
}

/** The selection with a variant's copies set; 0 or less removes it. */
export function withCopies(selection: Selection, id: number, copies: number): Map<number, number> {
  const next = new Map(selection);
  if (copies > 0) next.set(id, copies);
  else next.delete(id);
  return next;
}

export function toggled(selection: Selection, id: number): Map<number, number> {
  return withCopies(selection, id, selection.has(id) ? 0 : 1);
}

/** Every shown variant not yet selected gets one copy; the selected keep theirs. */
export function withAllSelected(selection: Selection, shown: readonly StoredRecord[]): Map<number, number> {
  const next = new Map(selection);
  for (const v of shown) if (!next.has(variantId(v))) next.set(variantId(v), 1);
  return next;
}

/** Every shown variant gets as many copies as it has in stock, at least one. */
export function withStockCopies(selection: Selection, shown: readonly StoredRecord[]): Map<number, number> {
  const next = new Map(selection);
  for (const v of shown) {
    const stock = Math.floor(Number(v.stock_quantity) || 0);
    next.set(variantId(v), stock >= 1 ? stock : 1);
  }
  return next;
}

/** Labels the selection asks for, counting only variants that are loaded. */
export function selectedLabelCount(selection: Selection, loaded: ReadonlySet<number>): number {
  let count = 0;
  for (const [id, copies] of selection) if (loaded.has(id)) count += copies;
  return count;
}

/** The colour and size records of a variant. */
export function labelItemOf(variant: StoredRecord, colors: ReadonlyMap<number | undefined, StoredRecord>, sizes: ReadonlyMap<number | undefined, StoredRecord>): LabelItem {
  return { variant, color: colors.get(refId(variant.color_id)) ?? null, size: sizes.get(refId(variant.size_id)) ?? null };
}
