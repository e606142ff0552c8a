// The record sets every engine knows, in the order the database creates, copies and reloads them.
export const COLLECTIONS = [
  'organizations',
  'organization_users',
  'categories',
  'collections',
  'seasons',
  'colors',
  'size_groups',
  'sizes',
  'brands',
  'products',
  'product_variants',
  'warehouses',
  'warehouse_locations',
  'inventory_items',
  'inventory_movements',
  'customers',
  'orders',
  'order_items',
  'suppliers',
  'purchase_orders',
  'purchase_order_items',
  'stock_transfers',
  'stock_transfer_items',
  'size_guide_templates',
  'size_guide_measurements',
  'size_guide_values',
  'expense_categories',
  'expenses',
  'person_transactions',
  'financial_accounts',
  'treasury_transactions',
  'cheques',
  'landed_costs',
  'landed_cost_allocations',
  'pos_shifts',
  'woocommerce_settings',
  'woocommerce_logs',
  'woocommerce_mappings',
  'feedbacks',
  'raw_materials',
  'bill_of_materials',
  'bom_items',
  'contractors',
  'production_orders',
  'production_order_items',
  'production_stages',
  'contractor_transactions',
  'raw_material_movements',
] as const;

export type CollectionName = (typeof COLLECTIONS)[number];

const KNOWN = new Set<string>(COLLECTIONS);

export function isCollectionName(name: string): name is CollectionName {
  return KNOWN.has(name);
}

/** Collections whose records carry no organization, with the reference to the parent record that does. */
export const PARENT_OWNED_COLLECTIONS: Partial<Record<CollectionName, string>> = {
  warehouse_locations: 'warehouse_id',
  size_guide_measurements: 'template_id',
  size_guide_values: 'template_id',
};

/** localStorage key of a collection's copy. */
export const COPY_KEY_PREFIX = 'pelmora_db_';
export const copyKey = (collection: CollectionName): string => COPY_KEY_PREFIX + collection;

/** Collections whose records carry a reference type and id, so an effect can be booked once. */
export const REFERENCED_COLLECTIONS = ['inventory_movements', 'treasury_transactions', 'person_transactions', 'contractor_transactions', 'raw_material_movements'] as const;
