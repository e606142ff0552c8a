// Display fields the lists add to stock records and movements: names of the variant, product,
// colour, size, warehouse and location.
import { matchesSearch } from '../i18n/searchFolding';
import { normalizeId, type StoredRecord } from '../store/records';
import { CENTRAL_WAREHOUSE_NAME, UNKNOWN_PRODUCT_TITLE } from './inventory-records';

type R = StoredRecord;

export interface StockLookups {
  variants?: readonly R[];
  products?: readonly R[];
  colors?: readonly R[];
  sizes?: readonly R[];
  warehouses?: readonly R[];
  locations?: readonly R[];
}

function indexById(records: readonly R[] = []): Map<number, R> {
  const map = new Map<number, R>();
  for (const record of records) {
    const id = normalizeId(record.id);
    if (id !== undefined && !map.has(id)) map.set(id, record);
  }
  return map;
}

/** The listed record a reference points at, else the embedded record itself. */
function resolve(index: Map<number, R>, reference: unknown): R | undefined {
  const id = normalizeId(reference);
  const listed = id === undefined ? undefined : index.get(id);
  if (listed) return listed;
  return reference && typeof reference === 'object' ? (reference as R) : undefined;
}

const text = (value: unknown): string | undefined =>
  value === null || value === undefined || value === '' ? undefined : String(value);

export function stockDescriber(lookups: StockLookups) {
  const variants = indexById(lookups.variants);
  const products = indexById(lookups.products);
  const colors = indexById(lookups.colors);
  const sizes = indexById(lookups.sizes);
  const warehouses = indexById(lookups.warehouses);
  const locations = indexById(lookups.locations);
  const variantOf = (record: R) => resolve(variants, record.variant_id);
  const warehouseName = (reference: unknown) => text(resolve(warehouses, reference)?.name);

  return {
    warehouseName,
    /**
     * A stock record with sku, product_title, color_name, size_name, warehouse_name and location_name, and
     * the variant's barcode, price, picture and colour's hex when it has them: the overview and its sheet need no
     * variant list of their own.
     */
    stock(record: R): R {
      const variant = variantOf(record);
      const variantId = normalizeId(record.variant_id);
      const hex = text(resolve(colors, variant?.color_id)?.hex);
      return {
        ...record,
        sku: text(variant?.sku) ?? (variantId !== undefined ? `SKU-${variantId}` : '-'),
        product_title: text(resolve(products, variant?.product_id)?.title) ?? text(variant?.product_title) ?? UNKNOWN_PRODUCT_TITLE,
        color_name: text(resolve(colors, variant?.color_id)?.name) ?? text(variant?.color_name) ?? '-',
        size_name: text(resolve(sizes, variant?.size_id)?.name) ?? text(variant?.size_name) ?? '-',
        warehouse_name: warehouseName(record.warehouse_id) ?? CENTRAL_WAREHOUSE_NAME,
        location_name: text(resolve(locations, record.location_id)?.name) ?? '-',
        ...(hex ? { color_hex: hex } : {}),
        ...(text(variant?.barcode) ? { barcode: variant!.barcode } : {}),
        ...(text(variant?.image) ? { image: variant!.image } : {}),
        ...(variant?.price !== undefined && variant.price !== null && variant.price !== '' ? { price: variant.price } : {}),
      };
    },
    /** A movement with sku and warehouse_name (the movement's own as given by its writer come second). */
    movement(record: R): R {
      const variantId = normalizeId(record.variant_id);
      return {
        ...record,
        sku: text(variantOf(record)?.sku) ?? text(record.sku) ?? (variantId !== undefined ? `VAR-#${variantId}` : '-'),
        warehouse_name: warehouseName(record.warehouse_id) ?? text(record.warehouse_name) ?? CENTRAL_WAREHOUSE_NAME,
      };
    },
  };
}

/** Newest first by created_at; movements without one last. */
export function newestFirst(records: readonly R[]): R[] {
  const time = (r: R) => (typeof r.created_at === 'string' && r.created_at ? Date.parse(r.created_at) || 0 : -Infinity);
  return [...records].sort((a, b) => time(b) - time(a) || Number(b.id) - Number(a.id));
}

/** Whether a stored reference folds to the wanted id (a missing option keeps every record). */
export function sameReference(stored: unknown, wanted: unknown): boolean {
  if (wanted === undefined || wanted === null || wanted === '') return true;
  const id = normalizeId(wanted);
  return id !== undefined && normalizeId(stored) === id;
}

/** Name, code or address holds every word of the search, in either digit set. */
export function matchesNameOrCode(record: R, search: unknown): boolean {
  return matchesSearch(search, record.name, record.code, record.address);
}

/** A transfer the search finds by its number, its warehouses' names or its note, in either digit set. */
export function transferMatches(transfer: R, search: unknown): boolean {
  return matchesSearch(search, transfer.transfer_number, transfer.from_warehouse_name, transfer.to_warehouse_name, transfer.notes);
}

/** The ids the references name, each as number and text (as stored records may hold either). */
export function idsOf(references: readonly unknown[]): Array<number | string> {
  const ids = [...new Set(references.map((r) => normalizeId(r)).filter((id): id is number => id !== undefined))];
  return ids.flatMap((id) => [id, String(id)]);
}

/** A transfer line with its variant's SKU and product title, when the variant is among those read. */
export function withVariantNames(line: R, variants: readonly R[], products: readonly R[]): R {
  const variant = resolve(indexById(variants), line.variant_id);
  if (!variant) return line;
  const product = resolve(indexById(products), variant.product_id);
  const title = text(product?.title) ?? text(variant.product_title);
  return { ...line, ...(text(variant.sku) ? { variant_sku: variant.sku } : {}), ...(title ? { product_title: title } : {}) };
}
