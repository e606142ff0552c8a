// Which collection a reference field names, so records given fresh ids take their references along.
import { isCollectionName, type CollectionName } from '../store/collections';
import type { StoredRecord } from '../store/records';

const FIELDS: Readonly<Record<string, CollectionName>> = {
  product_id: 'products',
  variant_id: 'product_variants',
  product_variant_id: 'product_variants',
  order_id: 'orders',
  order_item_id: 'order_items',
  warehouse_id: 'warehouses',
  from_warehouse_id: 'warehouses',
  to_warehouse_id: 'warehouses',
  target_warehouse_id: 'warehouses',
  location_id: 'warehouse_locations',
  customer_id: 'customers',
  default_customer_id: 'customers',
  supplier_id: 'suppliers',
  purchase_order_id: 'purchase_orders',
  purchase_order_item_id: 'purchase_order_items',
  transfer_id: 'stock_transfers',
  template_id: 'size_guide_templates',
  size_guide_template_id: 'size_guide_templates',
  measurement_id: 'size_guide_measurements',
  size_id: 'sizes',
  size_group_id: 'size_groups',
  color_id: 'colors',
  brand_id: 'brands',
  season_id: 'seasons',
  collection_id: 'collections',
  category_id: 'categories',
  account_id: 'financial_accounts',
  financial_account_id: 'financial_accounts',
  source_account_id: 'financial_accounts',
  destination_account_id: 'financial_accounts',
  target_account_id: 'financial_accounts',
  shift_id: 'pos_shifts',
  pos_shift_id: 'pos_shifts',
  landed_cost_id: 'landed_costs',
  expense_id: 'expenses',
  cheque_id: 'cheques',
  person_transaction_id: 'person_transactions',
  treasury_transaction_id: 'treasury_transactions',
  bom_id: 'bill_of_materials',
  raw_material_id: 'raw_materials',
  material_id: 'raw_materials',
  contractor_id: 'contractors',
  production_order_id: 'production_orders',
};

/** Where a field means another collection than in general. */
const IN_COLLECTION: Partial<Record<CollectionName, Readonly<Record<string, CollectionName>>>> = {
  expenses: { category_id: 'expense_categories' },
  expense_categories: { parent_id: 'expense_categories' },
};

/** What a stock, money or ledger entry's `reference_type` names. */
const REFERENCE_TYPES: Readonly<Record<string, CollectionName>> = {
  order: 'orders',
  purchase_order: 'purchase_orders',
  transfer: 'stock_transfers',
  stock_transfer: 'stock_transfers',
  expense: 'expenses',
  cheque: 'cheques',
  landed_cost: 'landed_costs',
  production_order: 'production_orders',
  pos_shift: 'pos_shifts',
};

/** The collection a field of a record of `collection` refers to, if it is a reference. */
export function referencedCollection(collection: CollectionName, field: string, record: StoredRecord): CollectionName | undefined {
  if (field === 'reference_id') return REFERENCE_TYPES[String(record.reference_type ?? '')];
  const special = IN_COLLECTION[collection]?.[field];
  if (special) return special;
  if (field === 'parent_id') return collection;
  if (FIELDS[field]) return FIELDS[field];
  if (!field.endsWith('_id') || field === 'organization_id') return undefined;
  // Fields of collections added later: "<thing>_id" names "<thing>s" or "<thing>es".
  const stem = field.slice(0, -3);
  for (const name of [`${stem}s`, `${stem}es`]) if (isCollectionName(name)) return name;
  return undefined;
}

/** A reference with its id replaced, kept in the form it was stored in (number, text, expanded record). */
export function withReference(value: unknown, id: number): unknown {
  if (typeof value === 'string') return String(id);
  if (value && typeof value === 'object' && !Array.isArray(value)) return { ...(value as object), id };
  return id;
}
