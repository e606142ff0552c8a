// The catalog records: products, their variants, the attribute collections and the size guides, with
// the values a store fills in when a record is created without them.
import type { CollectionName } from '../store/collections';
import { normalizeId, type StoredRecord } from '../store/records';
import { storedCode } from './variant-codes';

export const PRODUCT_STATUSES = ['published', 'draft', 'archived'] as const;
export const VARIANT_STATUSES = ['published', 'draft'] as const;
export const RECORD_STATUSES = ['active', 'inactive'] as const;
export const SIZE_GROUP_CATEGORIES = ['apparel', 'shoes', 'accessories', 'other'] as const;

export type ProductStatus = (typeof PRODUCT_STATUSES)[number];
export type VariantStatus = (typeof VARIANT_STATUSES)[number];

/** Window event that tells open screens products changed; detail `{ updatedId }` or `{ deletedId }`. */
export const PRODUCTS_CHANGED_EVENT = 'pelmora_products_changed';

export type ProductsChangedDetail = { updatedId: unknown } | { deletedId: unknown };

export function announceProductsChanged(detail: ProductsChangedDetail): void {
  if (typeof window === 'undefined') return;
  window.dispatchEvent(new CustomEvent(PRODUCTS_CHANGED_EVENT, { detail }));
}

export const ATTRIBUTE_COLLECTIONS = ['categories', 'collections', 'seasons', 'colors', 'size_groups', 'sizes', 'brands'] as const;
export type AttributeCollection = (typeof ATTRIBUTE_COLLECTIONS)[number];

export const SIZE_GUIDE_COLLECTIONS = ['size_guide_templates', 'size_guide_measurements', 'size_guide_values'] as const;
export type SizeGuideCollection = (typeof SIZE_GUIDE_COLLECTIONS)[number];

export const UNKNOWN_PRODUCT_TITLE = 'محصول';
export const NO_NAME = '-';
export const DEFAULT_HEX = '#000000';

/** Defaults of a new attribute or size-guide record (before the organization and the caller's fields). */
export const NEW_RECORD_DEFAULTS: Record<AttributeCollection | SizeGuideCollection, StoredRecord> = {
  categories: { name: 'دسته‌بندی جدید', status: 'active' },
  collections: { name: 'کالکشن جدید', status: 'active' },
  seasons: { name: 'فصل جدید', status: 'active' },
  colors: { name: 'رنگ جدید', hex: DEFAULT_HEX, status: 'active' },
  size_groups: { name: 'گروه سایز جدید', category: 'apparel', status: 'active' },
  sizes: { name: 'سایز جدید', status: 'active' },
  brands: { name: 'برند جدید', status: 'active' },
  size_guide_templates: { name: 'قالب راهنمای سایز جدید', type: 'apparel', unit: 'cm', status: 'active' },
  size_guide_measurements: { template_id: 1, name: 'اندازه جدید', type: 'width', unit: 'cm', status: 'active' },
  size_guide_values: { template_id: 1, size_id: 1, measurement_id: 1, value: 0 },
};

/** Size-guide measurements and values belong to their template's organization and carry none. */
export const WITHOUT_ORGANIZATION: ReadonlySet<CollectionName> = new Set(['size_guide_measurements', 'size_guide_values']);

/** Fields computed at read time; a stored value is never trusted and never sent. */
export const PRODUCT_READ_FIELDS = ['variants_count', 'total_stock'] as const;
export const VARIANT_READ_FIELDS = ['product_title', 'color_name', 'size_name', 'stock_quantity', 'warehouse_stock', 'product_main_image'] as const;

export const PRODUCT_REFERENCES = ['category_id', 'brand_id', 'collection_id', 'season_id', 'size_guide_template_id'] as const;

export type AttributeUser = { readonly collection: 'product_variants' | 'products' | 'sizes' | 'categories'; readonly field: string };

/** The records that refer to an attribute: while one does, the attribute is not deleted. */
export const ATTRIBUTE_USERS: Record<AttributeCollection, readonly AttributeUser[]> = {
  colors: [{ collection: 'product_variants', field: 'color_id' }],
  sizes: [{ collection: 'product_variants', field: 'size_id' }],
  size_groups: [{ collection: 'sizes', field: 'size_group_id' }],
  categories: [
    { collection: 'products', field: 'category_id' },
    { collection: 'categories', field: 'parent_id' },
  ],
  brands: [{ collection: 'products', field: 'brand_id' }],
  collections: [{ collection: 'products', field: 'collection_id' }],
  seasons: [{ collection: 'products', field: 'season_id' }],
};

/** Texts of the stock movements a variant save writes. */
export const STOCK_NOTES = {
  initial: 'موجودی اولیه هنگام ایجاد متغیر کالا',
  raised: 'افزایش موجودی در ویرایش متغیر',
  lowered: 'کاهش موجودی در ویرایش متغیر',
} as const;

/** The main warehouse a variant's first stock creates when its organization has none. */
export const MAIN_WAREHOUSE_NAME = 'انبار مرکزی';

/** The on-hand stock a save asks for: not below 0, a non-number counts 0; null when none is given. */
export function requestedStock(value: unknown): number | null {
  if (value === undefined || value === null) return null;
  const n = Number(value);
  return Number.isFinite(n) ? Math.max(0, n) : 0;
}

/** References folded to plain numbers; an empty one becomes absent (or null where the caller keeps it). */
export function foldReferences<T extends StoredRecord>(record: T, fields: readonly string[]): T {
  const copy: StoredRecord = { ...record };
  for (const field of fields) {
    if (!(field in copy)) continue;
    const id = normalizeId(copy[field]);
    if (id !== undefined) copy[field] = id;
    else if (copy[field] === '' || copy[field] === undefined) delete copy[field];
  }
  return copy as T;
}

/** The image rule: not given keeps the stored one; empty text or null clears it. */
export function withImageRule(merged: StoredRecord, given: StoredRecord, field: 'main_image' | 'image', stored: StoredRecord | null): StoredRecord {
  if (!(field in given)) {
    if (stored && field in stored) return { ...merged, [field]: stored[field] };
    return merged;
  }
  const value = given[field];
  return value === '' || value === null || value === undefined ? { ...merged, [field]: null } : merged;
}

/** A season's code trimmed (null when empty) and its empty dates stored as null. */
export function cleanSeason(season: StoredRecord): StoredRecord {
  const copy = { ...season };
  if ('code' in copy) copy.code = typeof copy.code === 'string' ? copy.code.trim() || null : (copy.code ?? null);
  for (const field of ['start_date', 'end_date']) {
    if (field in copy && (copy[field] === undefined || copy[field] === null || String(copy[field]).trim() === '')) copy[field] = null;
  }
  return copy;
}

/** A variant's given SKU and barcode as stored (Latin digits, trimmed); fields not given stay absent. */
export function withStoredCodes<T extends StoredRecord>(variant: T): T {
  const copy: StoredRecord = { ...variant };
  for (const field of ['sku', 'barcode']) {
    if (typeof copy[field] === 'string') copy[field] = storedCode(copy[field]);
  }
  return copy as T;
}

export function without<T extends StoredRecord>(record: T, fields: readonly string[]): T {
  const copy = { ...record };
  for (const field of fields) delete copy[field];
  return copy;
}

/** The distinct whole positive ids to delete that none of the saved variants carries. */
export function droppedIds(ids: readonly unknown[] | undefined, kept: readonly StoredRecord[]): number[] {
  const whole = (value: unknown) => {
    const id = normalizeId(value);
    return id !== undefined && Number.isInteger(id) ? id : undefined;
  };
  const carried = new Set(kept.map((v) => whole(v.id)).filter((id) => id !== undefined));
  const out = new Set<number>();
  for (const raw of ids ?? []) {
    const id = whole(raw);
    if (id !== undefined && !carried.has(id)) out.add(id);
  }
  return [...out];
}
