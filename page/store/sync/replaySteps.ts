// Which adapter operation replays a queued change of each collection, and in which order.
import type { CollectionName } from '../collections';
import type { StorageAdapter } from '../adapter/operations';

type Operation = keyof StorageAdapter;

export interface ReplayStep {
  save?: Operation;
  remove?: Operation;
}

/** Every collection the cloud stores queue has a step for each action they queue. */
export const REPLAY_STEPS: Partial<Record<CollectionName, ReplayStep>> = {
  organizations: { save: 'saveOrganization' },
  organization_users: { save: 'saveOrganizationUser', remove: 'deleteOrganizationUser' },
  categories: { save: 'saveCategory', remove: 'deleteCategory' },
  collections: { save: 'saveCollection', remove: 'deleteCollection' },
  brands: { save: 'saveBrand', remove: 'deleteBrand' },
  seasons: { save: 'saveSeason', remove: 'deleteSeason' },
  colors: { save: 'saveColor', remove: 'deleteColor' },
  sizes: { save: 'saveSize', remove: 'deleteSize' },
  size_groups: { save: 'saveSizeGroup', remove: 'deleteSizeGroup' },
  products: { save: 'saveProduct', remove: 'deleteProduct' },
  product_variants: { save: 'saveVariant', remove: 'deleteVariant' },
  warehouses: { save: 'saveWarehouse', remove: 'deleteWarehouse' },
  warehouse_locations: { save: 'saveLocation', remove: 'deleteLocation' },
  inventory_movements: { save: 'recordMovement' },
  stock_transfers: { save: 'saveStockTransfer', remove: 'deleteStockTransfer' },
  customers: { save: 'saveCustomer', remove: 'deleteCustomer' },
  orders: { save: 'saveOrder', remove: 'deleteOrder' },
  pos_shifts: { save: 'savePosShift', remove: 'deletePosShift' },
  suppliers: { save: 'saveSupplier', remove: 'deleteSupplier' },
  purchase_orders: { save: 'savePurchaseOrder', remove: 'deletePurchaseOrder' },
  expense_categories: { save: 'saveExpenseCategory', remove: 'deleteExpenseCategory' },
  expenses: { save: 'saveExpense', remove: 'deleteExpense' },
  person_transactions: { save: 'savePersonTransaction', remove: 'deletePersonTransaction' },
  financial_accounts: { save: 'saveFinancialAccount', remove: 'deleteFinancialAccount' },
  treasury_transactions: { save: 'saveTreasuryTransaction', remove: 'deleteTreasuryTransaction' },
  cheques: { save: 'saveCheque', remove: 'deleteCheque' },
  landed_costs: { save: 'saveLandedCost', remove: 'deleteLandedCost' },
  landed_cost_allocations: { save: 'saveLandedCostAllocation' },
  woocommerce_settings: { save: 'saveWooCommerceSettings' },
  raw_materials: { save: 'saveRawMaterial', remove: 'deleteRawMaterial' },
  bill_of_materials: { save: 'saveBillOfMaterials', remove: 'deleteBillOfMaterials' },
  contractors: { save: 'saveContractor', remove: 'deleteContractor' },
  production_orders: { save: 'saveProductionOrder', remove: 'deleteProductionOrder' },
};

const PRIORITY: Partial<Record<CollectionName, number>> = {
  expense_categories: 1,
  categories: 1,
  financial_accounts: 1,
  warehouses: 1,
  suppliers: 1,
  customers: 1,
  brands: 1,
  collections: 1,
  seasons: 1,
  colors: 1,
  sizes: 1,
  size_groups: 1,
  products: 2,
  product_variants: 3,
  expenses: 4,
  orders: 4,
  purchase_orders: 4,
  treasury_transactions: 4,
  person_transactions: 4,
  cheques: 4,
  landed_costs: 4,
  landed_cost_allocations: 5,
};

export function replayPriority(collection: string): number {
  return PRIORITY[collection as CollectionName] ?? 10;
}
