// Which collections travel between the local store and the cloud service, parents before the records
// that refer to them, and how a child that carries no organization is found in the service.
import type { CollectionName } from '../store/collections';

/**
 * Collections carried, in an order where every record's references point backwards. Members stay
 * (a member needs a service user, and passwords never travel); feedbacks belong to no organization.
 */
export const CARRIED: readonly CollectionName[] = [
  'categories',
  'brands',
  'seasons',
  'collections',
  'colors',
  'size_groups',
  'sizes',
  'warehouses',
  'warehouse_locations',
  'size_guide_templates',
  'size_guide_measurements',
  'size_guide_values',
  'products',
  'product_variants',
  'customers',
  'suppliers',
  'financial_accounts',
  'expense_categories',
  'raw_materials',
  'pos_shifts',
  'orders',
  'order_items',
  'purchase_orders',
  'purchase_order_items',
  'stock_transfers',
  'stock_transfer_items',
  'expenses',
  'landed_costs',
  'landed_cost_allocations',
  'bill_of_materials',
  'bom_items',
  'contractors',
  'production_orders',
  'production_order_items',
  'production_stages',
  'contractor_transactions',
  'raw_material_movements',
  'person_transactions',
  'treasury_transactions',
  'cheques',
  'inventory_items',
  'inventory_movements',
  'woocommerce_settings',
  'woocommerce_mappings',
  'woocommerce_logs',
];

/** Children the service keeps without an organization: they are read through their parent's. */
export const CLOUD_PARENT: Partial<Record<CollectionName, string>> = {
  warehouse_locations: 'warehouse_id',
  size_guide_measurements: 'template_id',
  size_guide_values: 'template_id',
  landed_cost_allocations: 'landed_cost_id',
  bom_items: 'bom_id',
  production_order_items: 'production_order_id',
  production_stages: 'production_order_id',
};

/** Fields the service fills itself, or the page computes; never sent. Dates are sent: an order keeps its day. */
export const NOT_SENT = new Set(['id', 'user_created', 'user_updated', 'variants_count', 'total_stock']);
