// The variants list's search as the screen applies it to a described variant: every folded word is in its
// SKU, barcode, colour, size or product title. The stores find the same through the search texts.
import { matchesSearch } from '../i18n/searchFolding';
import type { StoredRecord } from '../store/records';

/** A blank search keeps every variant. */
export function matchesVariantSearch(variant: StoredRecord, search: string): boolean {
  return matchesSearch(search.trim(), variant.sku, variant.barcode, variant.color_name, variant.size_name, variant.product_title);
}
