// What the stock list filters on, computed where the records are: the low-stock rule and the variants a
// search finds (by SKU, barcode or product title, as the variants list searches).
import { variantProductTitle } from '../catalog/catalog-read-fields';
import type { FindAny } from '../catalog/product-search-prefilter';
import { matchesVariantSearch, searchedVariantIds } from '../catalog/variant-list-search';
import type { AtOrBelow, RecordStore } from '../store/record-store';
import { normalizeId, type StoredRecord } from '../store/records';
import { DEFAULT_REORDER_POINT, DEFAULT_SAFETY_STOCK } from './inventory-records';

/** Low: on hand at or below the reorder point or the safety stock, a threshold of 0 or none counting as 5 and 2. */
export const LOW_STOCK_RULE: AtOrBelow = {
  field: 'quantity',
  limits: [
    { field: 'reorder_point', fallback: DEFAULT_REORDER_POINT },
    { field: 'safety_stock', fallback: DEFAULT_SAFETY_STOCK },
  ],
};

type Searchable = RecordStore & { findAny?: FindAny };

/** Ids of the organization's variants the search finds; the database answers when it can, else the lists. */
export async function variantIdsOfSearch(engine: Searchable, search: string, organizationId?: number): Promise<number[]> {
  if (engine.findAny) {
    const found = await searchedVariantIds((...query) => engine.findAny!(...query), search, organizationId);
    if (found) return found;
  }
  const [variants, products] = await Promise.all([engine.getItems('product_variants', organizationId), engine.getItems('products', organizationId)]);
  const byId = new Map<number | undefined, StoredRecord>(products.map((p) => [normalizeId(p.id), p]));
  return variants
    .filter((v) => matchesVariantSearch({ ...v, product_title: variantProductTitle(v, byId.get(normalizeId(v.product_id))) }, search))
    .map((v) => normalizeId(v.id))
    .filter((id): id is number => id !== undefined);
}
