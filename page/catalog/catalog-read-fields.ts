// Fields computed when catalog records are read: a product's variant count and stock, a variant's
// product title, colour and size names and stock. Every engine computes them here.
import { matchesSearch } from '../i18n/searchFolding';
import { normalizeId, type StoredRecord } from '../store/records';
import { firstStored } from '../inventory/stock-rule';
import { NO_NAME, UNKNOWN_PRODUCT_TITLE } from './catalog-records';

type R = StoredRecord;

/** A stored quantity as the totals read it: a non-number counts 0. */
const counted = (value: unknown) => {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) && value !== null && value !== '' && typeof value !== 'boolean' ? n : 0;
};

const idOf = (record: R) => normalizeId(record.id) ?? Number(record.id);

/** On-hand stock per variant, summed over every warehouse. */
export function stockByVariant(stock: readonly R[]): Map<number, number> {
  const sums = new Map<number, number>();
  for (const record of stock) {
    const variant = normalizeId(record.variant_id);
    if (variant === undefined) continue;
    sums.set(variant, (sums.get(variant) ?? 0) + counted(record.quantity));
  }
  return sums;
}

/**
 * The variant's stock record in one warehouse (null: none), as a single stock read gives it; the first
 * of several, in id order.
 */
export function stockItemIn(stock: readonly R[], variantId: unknown, warehouseId: unknown): R | null {
  const variant = normalizeId(variantId);
  const warehouse = normalizeId(warehouseId);
  return firstStored(stock.filter((r) => normalizeId(r.variant_id) === variant && normalizeId(r.warehouse_id) === warehouse)) ?? null;
}

/** On-hand stock per variant and warehouse: variant id → { warehouse id: quantity }. */
export function stockByWarehouse(stock: readonly R[]): Map<number, Record<number, number>> {
  const out = new Map<number, Record<number, number>>();
  for (const record of stock) {
    const variant = normalizeId(record.variant_id);
    const warehouse = normalizeId(record.warehouse_id);
    if (variant === undefined || warehouse === undefined) continue;
    const held = out.get(variant) ?? {};
    held[warehouse] = (held[warehouse] ?? 0) + counted(record.quantity);
    out.set(variant, held);
  }
  return out;
}

export function variantsByProduct(variants: readonly R[]): Map<number, R[]> {
  const groups = new Map<number, R[]>();
  for (const variant of variants) {
    const product = normalizeId(variant.product_id);
    if (product === undefined) continue;
    const group = groups.get(product);
    if (group) group.push(variant);
    else groups.set(product, [variant]);
  }
  return groups;
}

export function byId(records: readonly R[]): Map<number, R> {
  const map = new Map<number, R>();
  for (const record of records) {
    const id = normalizeId(record.id);
    if (id !== undefined && !map.has(id)) map.set(id, record);
  }
  return map;
}

/** The product with `variants_count` and `total_stock` in place of anything stored. */
export function withProductTotals(product: R, variantsOf: Map<number, R[]>, stock: Map<number, number>): R {
  const id = idOf(product);
  const variants = variantsOf.get(id) ?? [];
  let total = 0;
  for (const variant of variants) total += stock.get(normalizeId(variant.id) ?? -1) ?? 0;
  return { ...product, id, variants_count: variants.length, total_stock: total };
}

export interface VariantLookups {
  products: Map<number, R>;
  colors: Map<number, R>;
  sizes: Map<number, R>;
  stock: Map<number, number>;
}

/** Normalised references and the read-time names and stock of a variant. */
export function describeVariant(variant: R, lookups: VariantLookups): R {
  const id = idOf(variant);
  const productId = normalizeId(variant.product_id);
  const colorId = normalizeId(variant.color_id);
  const sizeId = normalizeId(variant.size_id);
  const { color_id: _c, size_id: _s, ...rest } = variant;
  const product = productId === undefined ? undefined : lookups.products.get(productId);
  const color = colorId === undefined ? undefined : lookups.colors.get(colorId);
  const size = sizeId === undefined ? undefined : lookups.sizes.get(sizeId);
  return {
    ...rest,
    id,
    product_id: productId ?? Number(variant.product_id ?? 0),
    ...(colorId !== undefined ? { color_id: colorId } : {}),
    ...(sizeId !== undefined ? { size_id: sizeId } : {}),
    product_title: variantProductTitle(variant, product),
    color_name: nameOr(color?.name, variant.color_name, NO_NAME),
    size_name: nameOr(size?.name, variant.size_name, NO_NAME),
    stock_quantity: lookups.stock.get(id) ?? 0,
    // Where the product was read with its picture, a variant without one can show it.
    ...(typeof product?.main_image === 'string' && product.main_image !== '' ? { product_main_image: product.main_image } : {}),
  };
}

/** The title a variant reads with: its product's, else its own carried one, else the fallback. */
export function variantProductTitle(variant: R, product: R | undefined): string {
  return nameOr(product?.title, variant.product_title, UNKNOWN_PRODUCT_TITLE);
}

function nameOr(found: unknown, own: unknown, fallback: string): string {
  if (typeof found === 'string' && found !== '') return found;
  if (typeof own === 'string' && own !== '') return own;
  return fallback;
}

/** The name of a reference that may be text, an expanded record or an id to look up. */
function referenceName(value: unknown, lookup?: Map<number, R>): string | undefined {
  if (typeof value === 'string' && normalizeId(value) === undefined) return value;
  if (value && typeof value === 'object' && typeof (value as R).name === 'string') return (value as R).name as string;
  const id = normalizeId(value);
  const name = id === undefined ? undefined : lookup?.get(id)?.name;
  return typeof name === 'string' ? name : undefined;
}

export interface SearchLookups {
  brands?: Map<number, R>;
  categories?: Map<number, R>;
  collections?: Map<number, R>;
  seasons?: Map<number, R>;
  colors?: Map<number, R>;
  sizes?: Map<number, R>;
}

/** Every text a product search looks at: the product's own fields, its attributes and its variants. */
export function productSearchTexts(product: R, variants: readonly R[], lookups: SearchLookups): unknown[] {
  const brand = referenceName(product.brand, lookups.brands) ?? referenceName(product.brand_id, lookups.brands);
  const texts: unknown[] = [
    product.title, product.slug, product.sku, product.barcode, product.code, product.description, product.tags, brand,
    referenceName(product.category_id, lookups.categories),
    referenceName(product.collection_id, lookups.collections),
    referenceName(product.season_id, lookups.seasons),
  ];
  for (const variant of variants) {
    const color = referenceName(variant.color_id, lookups.colors) ?? variant.color_name;
    const size = referenceName(variant.size_id, lookups.sizes) ?? variant.size_name;
    texts.push([variant.sku, variant.barcode, color, size].filter((t) => t !== undefined && t !== null).join(' '));
  }
  return texts;
}

export function productMatches(search: string, product: R, variants: readonly R[], lookups: SearchLookups): boolean {
  return matchesSearch(search.trim(), ...productSearchTexts(product, variants, lookups));
}
