// The figures of a product's variants dialog: each variant's stock from the organization's stock
// records (every warehouse), the product's total, and the price and cost texts.
import { formatCurrency, type CurrencyCode } from '../../i18n';
import { normalizeId, type StoredRecord } from '../../store/records';
import { stockByVariant } from '../catalog-read-fields';

export interface VariantFigures {
  stockOf(variant: StoredRecord): number;
  total: number;
}

export function variantFigures(variants: readonly StoredRecord[], stockRecords: readonly StoredRecord[]): VariantFigures {
  const sums = stockByVariant(stockRecords);
  const stockOf = (variant: StoredRecord) => sums.get(normalizeId(variant.id) ?? -1) ?? 0;
  return { stockOf, total: variants.reduce((sum, v) => sum + stockOf(v), 0) };
}

/** A price of 0 or none shows "-": a variant without a selling price is not sold for nothing. */
export function sellingPriceText(variant: StoredRecord, currency: CurrencyCode, persian: boolean): string {
  return Number(variant.price) ? formatCurrency(variant.price, currency, persian) : '-';
}

/** A cost of 0 is a cost; only a variant without `cost` and `cost_price` shows "-". */
export function costText(variant: StoredRecord, currency: CurrencyCode, persian: boolean): string {
  return formatCurrency(variant.cost ?? variant.cost_price, currency, persian);
}
