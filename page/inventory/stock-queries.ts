// What the stock list filters on, computed where the records are: the low-stock rule and the variants a
// search finds (by SKU, barcode or product title, as the variants list searches).
import type { AtOrBelow, RecordStore } from '../store/record-store';
import { normalizeId } from '../store/records';
import { DEFAULT_REORDER_POINT, DEFAULT_SAFETY_STOCK } from './inventory-records';

/** Low: on hand at or below the reorder point or the safety stock, a threshold of 0 or none counting as 5 and 2. */
export const LOW_STOCK_RULE: AtOrBelow = {
  field: 'quantity',
  limits: [
    { field: 'reorder_point', fallback: DEFAULT_REORDER_POINT },
    { field: 'safety_stock', fallback: DEFAULT_SAFETY_STOCK },
  ],
};

/** Ids of the organization's variants the search finds, through the engine's search (SKU, barcode, colour, size, title). */
export async function variantIdsOfSearch(engine: RecordStore, search: string, organizationId?: number): Promise<number[]> {
  const found = await engine.queryPage('product_variants', { organizationId, searched: search, limit: Number.MAX_SAFE_INTEGER });
  return found.items.map((v) => normalizeId(v.id)).filter((id): id is number => id !== undefined);
}
