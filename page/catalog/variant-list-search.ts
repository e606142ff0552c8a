// The variants list's search, as both the store and the screen apply it: the SKU or the product title
// in lower case holds the search in lower case, or the barcode holds it as typed. Letters are not folded.
import type { StoredRecord } from '../store/records';

const text = (value: unknown) => (typeof value === 'string' || typeof value === 'number' ? String(value) : '');

/** A blank search keeps every variant. */
export function matchesVariantSearch(variant: StoredRecord, search: string): boolean {
  if (search.trim() === '') return true;
  const needle = search.toLowerCase();
  return text(variant.sku).toLowerCase().includes(needle) || text(variant.barcode).includes(search) || text(variant.product_title).toLowerCase().includes(needle);
}
