// The label screen's selection, kept apart from the screen: a map from variant id to the variant as a page
// of the list gave it and its copies, so the labels of variants chosen on other pages or searches print
// without reading the catalog again.
import { normalizeId, type StoredRecord } from '../store/records';
import type { LabelItem } from './labelSheet';

export interface Chosen {
  variant: StoredRecord;
  copies: number;
}

export type Selection = ReadonlyMap<number, Chosen>;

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

/** The store's options for a page of the variants the filters keep, in the order they were made. */
export function variantPageOptions(filters: LabelFilters, page: number, limit: number, organizationId?: unknown): Record<string, unknown> {
  const search = filters.search.trim();
  return {
    ...(organizationId !== undefined ? { organization_id: organizationId } : {}),
    page,
    limit,
    sort: 'id',
    ...(search ? { search } : {}),
    ...(filters.productId !== null ? { product_id: filters.productId } : {}),
    ...(filters.brandId !== null ? { brand_id: filters.brandId } : {}),
    ...(filters.categoryId !== null ? { category_id: filters.categoryId } : {}),
  };
}

/** The selection with a variant's copies set; 0 or less removes it. */
export function withCopies(selection: Selection, variant: StoredRecord, copies: number): Map<number, Chosen> {
  const next = new Map(selection);
  if (copies > 0) next.set(variantId(variant), { variant, copies });
  else next.delete(variantId(variant));
  return next;
}

export function toggled(selection: Selection, variant: StoredRecord): Map<number, Chosen> {
  return withCopies(selection, variant, selection.has(variantId(variant)) ? 0 : 1);
}

/** Every given variant not yet selected gets one copy; the selected keep theirs. */
export function withAllSelected(selection: Selection, variants: readonly StoredRecord[]): Map<number, Chosen> {
  const next = new Map(selection);
  for (const v of variants) if (!next.has(variantId(v))) next.set(variantId(v), { variant: v, copies: 1 });
  return next;
}

/** Every given variant gets as many copies as it has in stock, at least one. */
export function withStockCopies(selection: Selection, variants: readonly StoredRecord[]): Map<number, Chosen> {
  const next = new Map(selection);
  for (const v of variants) {
    const stock = Math.floor(Number(v.stock_quantity) || 0);
    next.set(variantId(v), { variant: v, copies: stock >= 1 ? stock : 1 });
  }
  return next;
}

/** The selection with a variant's record replaced (a new barcode), its copies kept. */
export function withRecord(selection: Selection, variant: StoredRecord): Selection {
  const held = selection.get(variantId(variant));
  if (!held) return selection;
  return new Map(selection).set(variantId(variant), { ...held, variant });
}

/** Labels the selection asks for. */
export function selectedLabelCount(selection: Selection): number {
  let count = 0;
  for (const { copies } of selection.values()) count += copies;
  return count;
}

/** The lowest selected variant id: the first label to print. */
export function firstSelected(selection: Selection): Chosen | undefined {
  let first: number | undefined;
  for (const id of selection.keys()) if (first === undefined || id < first) first = id;
  return first === undefined ? undefined : selection.get(first);
}

/** The colour and size records of a variant. */
export function labelItemOf(variant: StoredRecord, colors: ReadonlyMap<number | undefined, StoredRecord>, sizes: ReadonlyMap<number | undefined, StoredRecord>): LabelItem {
  return { variant, color: colors.get(refId(variant.color_id)) ?? null, size: sizes.get(refId(variant.size_id)) ?? null };
}

/** The print job's items in order of variant id, whatever order they were chosen in. */
export function printItems(selection: Selection, colors: ReadonlyMap<number | undefined, StoredRecord>, sizes: ReadonlyMap<number | undefined, StoredRecord>): Array<{ item: LabelItem; copies: number }> {
  return [...selection.entries()].sort(([a], [b]) => a - b).map(([, { variant, copies }]) => ({ item: labelItemOf(variant, colors, sizes), copies }));
}
