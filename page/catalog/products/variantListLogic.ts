// The variants list: search, paging and the record a variant's edit dialog saves.
import { normalizeId, type StoredRecord } from '../../store/records';
import { storedCode } from '../variant-codes';

export { matchesVariantSearch } from '../variant-list-search';

export function pageOf<T>(rows: readonly T[], page: number, pageSize: number): T[] {
  const start = (page - 1) * pageSize;
  return rows.slice(start, start + pageSize);
}

export interface VariantForm {
  sku: string;
  barcode: string;
  price: string;
  cost: string;
  image: string;
  color_id: string;
  size_id: string;
}

const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));

export function variantFormOf(variant: StoredRecord): VariantForm {
  const ref = (value: unknown) => text(normalizeId(value));
  return {
    sku: text(variant.sku),
    barcode: text(variant.barcode),
    price: text(variant.price),
    cost: text(variant.cost ?? variant.cost_price),
    image: text(variant.image),
    color_id: ref(variant.color_id),
    size_id: ref(variant.size_id),
  };
}

const numberOr0 = (typed: string) => {
  const value = Number(typed);
  return typed.trim() === '' || !Number.isFinite(value) ? 0 : value;
};

/**
 * The record the dialog saves. Stock is not part of it: a variant's shown stock is its total over every
 * warehouse, and writing that total into one warehouse would change it; stock moves through inventory.
 */
export function variantRecordOf(variant: StoredRecord, form: VariantForm, activeOrganizationId: unknown): StoredRecord {
  const record: StoredRecord = {
    id: variant.id,
    organization_id: variant.organization_id ?? normalizeId(activeOrganizationId),
    product_id: variant.product_id,
    sku: storedCode(form.sku) || variant.sku,
    barcode: storedCode(form.barcode),
    price: numberOr0(form.price),
    cost: numberOr0(form.cost),
  };
  // A variant without colour or size is saved without them, so the choice "none" clears the stored one.
  if (form.color_id) record.color_id = Number(form.color_id);
  if (form.size_id) record.size_id = Number(form.size_id);
  if (form.image.trim()) record.image = form.image.trim();
  return record;
}
