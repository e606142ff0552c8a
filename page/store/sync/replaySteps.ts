// What the replay knows of each queued collection: the adapter operations that replay it, the fields
// that point at other records (so an id drawn offline is replaced by the service's once its record
// lands), and the child records that travel with a parent's entry. A domain that queues changes adds
// its collections here; see README.md in this folder.
import type { CollectionName } from '../collections';
import type { StorageAdapter } from '../adapter/operations';
import type { StoredRecord } from '../records';

type Operation = keyof StorageAdapter;

/** The collection a reference field points at; a function for references whose kind is in another field. */
export type ReferenceTarget = CollectionName | ((record: StoredRecord) => CollectionName | undefined);
export type References = Readonly<Record<string, ReferenceTarget>>;

export interface ChildKind {
  /** Where the children are kept in the local copies. */
  collection: CollectionName;
  /** The child's field that names its parent. */
  parent: string;
  references?: References;
}

export interface ReplayStep {
  save?: Operation;
  remove?: Operation;
  references?: References;
  /** Per child argument of the save operation. */
  children?: readonly ChildKind[];
  /** The document number that names a record for good: a creation finds a record the service holds under it. */
  key?: string;
}

/** A movement's, a payment's or a ledger entry's "stock reference": the document it was booked under. */
const REFERENCE_KINDS: Record<string, CollectionName> = {
  order: 'orders',
  transfer: 'stock_transfers',
  stock_transfer: 'stock_transfers',
  purchase_order: 'purchase_orders',
  production_order: 'production_orders',
  expense: 'expenses',
  cheque: 'cheques',
};
const documentOf = (record: StoredRecord) => REFERENCE_KINDS[String(record.reference_type ?? '')];

const LINE_REFERENCES: References = { variant_id: 'product_variants', product_id: 'products' };
const WAREHOUSE: References = { warehouse_id: 'warehouses' };
const PARTY: References = { customer_id: 'customers', supplier_id: 'suppliers' };
const DOCUMENTS: References = { order_id: 'orders', purchase_order_id: 'purchase_orders' };

export const REPLAY_STEPS: Partial<Record<CollectionName, ReplayStep>> = {
  organizations: { save: 'saveOrganization' },
  organization_users: { save: 'saveOrganizationUser', remove: 'deleteOrganizationUser' },
  categories: { save: 'saveCategory', remove: 'deleteCategory', references: { parent_id: 'categories' } },
  collections: { save: 'saveCollection', remove: 'deleteCollection' },
  brands: { save: 'saveBrand', remove: 'deleteBrand' },
  seasons: { save: 'saveSeason', remove: 'deleteSeason' },
  colors: { save: 'saveColor', remove: 'deleteColor' },
  sizes: { save: 'saveSize', remove: 'deleteSize', references: { size_group_id: 'size_groups' } },
  size_groups: { save: 'saveSizeGroup', remove: 'deleteSizeGroup' },
  products: {
    save: 'saveProduct',
    remove: 'deleteProduct',
    references: {
      category_id: 'categories',
      brand_id: 'brands',
      collection_id: 'collections',
      season_id: 'seasons',
      size_guide_template_id: 'size_guide_templates',
    },
  },
  product_variants: {
    save: 'saveVariant',
    remove: 'deleteVariant',
    references: { product_id: 'products', color_id: 'colors', size_id: 'sizes' },
  },
  warehouses: { save: 'saveWarehouse', remove: 'deleteWarehouse' },
  warehouse_locations: { save: 'saveLocation', remove: 'deleteLocation', references: WAREHOUSE },
  inventory_movements: {
    save: 'recordMovement',
    references: { ...LINE_REFERENCES, ...WAREHOUSE, location_id: 'warehouse_locations', reference_id: documentOf },
  },
  stock_transfers: {
    save: 'saveStockTransfer',
    remove: 'deleteStockTransfer',
    references: { from_warehouse_id: 'warehouses', to_warehouse_id: 'warehouses' },
    children: [{ collection: 'stock_transfer_items', parent: 'transfer_id', references: LINE_REFERENCES }],
    key: 'transfer_number',
  },
  customers: { save: 'saveCustomer', remove: 'deleteCustomer' },
  orders: {
    save: 'saveOrder',
    remove: 'deleteOrder',
    references: { customer_id: 'customers', shift_id: 'pos_shifts', pos_shift_id: 'pos_shifts', financial_account_id: 'financial_accounts', ...WAREHOUSE },
    children: [{ collection: 'order_items', parent: 'order_id', references: LINE_REFERENCES }],
    key: 'sale_key',
  },
  pos_shifts: { save: 'savePosShift', remove: 'deletePosShift', references: WAREHOUSE },
  suppliers: { save: 'saveSupplier', remove: 'deleteSupplier' },
  purchase_orders: {
    save: 'savePurchaseOrder',
    remove: 'deletePurchaseOrder',
    references: { supplier_id: 'suppliers', ...WAREHOUSE },
    children: [{ collection: 'purchase_order_items', parent: 'purchase_order_id', references: LINE_REFERENCES }],
    key: 'purchase_number',
  },
  expense_categories: { save: 'saveExpenseCategory', remove: 'deleteExpenseCategory' },
  expenses: {
    save: 'saveExpense',
    remove: 'deleteExpense',
    references: { category_id: 'expense_categories', account_id: 'financial_accounts' },
  },
  person_transactions: {
    save: 'savePersonTransaction',
    remove: 'deletePersonTransaction',
    references: { ...PARTY, ...DOCUMENTS, financial_account_id: 'financial_accounts', reference_id: documentOf },
  },
  financial_accounts: { save: 'saveFinancialAccount', remove: 'deleteFinancialAccount', references: WAREHOUSE },
  treasury_transactions: {
    save: 'saveTreasuryTransaction',
    remove: 'deleteTreasuryTransaction',
    references: {
      source_account_id: 'financial_accounts',
      destination_account_id: 'financial_accounts',
      expense_id: 'expenses',
      person_transaction_id: 'person_transactions',
      order_id: 'orders',
      reference_id: documentOf,
    },
  },
  cheques: { save: 'saveCheque', remove: 'deleteCheque', references: { ...PARTY, target_account_id: 'financial_accounts' } },
  landed_costs: { save: 'saveLandedCost', remove: 'deleteLandedCost', references: { purchase_order_id: 'purchase_orders' } },
  landed_cost_allocations: {
    save: 'saveLandedCostAllocation',
    references: { landed_cost_id: 'landed_costs', ...LINE_REFERENCES },
  },
  woocommerce_settings: { save: 'saveWooCommerceSettings' },
  woocommerce_logs: { save: 'addWooCommerceLog' },
  woocommerce_mappings: { save: 'saveIntegrationMapping' },
  size_guide_templates: { save: 'saveSizeGuideTemplate', remove: 'deleteSizeGuideTemplate' },
  size_guide_measurements: { save: 'saveSizeGuideMeasurement', remove: 'deleteSizeGuideMeasurement', references: { template_id: 'size_guide_templates' } },
  size_guide_values: {
    save: 'saveSizeGuideValue',
    remove: 'deleteSizeGuideValue',
    references: { template_id: 'size_guide_templates', measurement_id: 'size_guide_measurements', size_id: 'sizes' },
  },
  raw_materials: { save: 'saveRawMaterial', remove: 'deleteRawMaterial' },
  bill_of_materials: {
    save: 'saveBillOfMaterials',
    remove: 'deleteBillOfMaterials',
    references: { ...LINE_REFERENCES, raw_material_id: 'raw_materials' },
    children: [{ collection: 'bom_items', parent: 'bom_id', references: { raw_material_id: 'raw_materials' } }],
  },
  contractors: { save: 'saveContractor', remove: 'deleteContractor' },
  production_orders: {
    save: 'saveProductionOrder',
    remove: 'deleteProductionOrder',
    references: { ...LINE_REFERENCES, contractor_id: 'contractors', ...WAREHOUSE, target_warehouse_id: 'warehouses', bom_id: 'bill_of_materials' },
    children: [
      { collection: 'production_order_items', parent: 'production_order_id', references: LINE_REFERENCES },
      { collection: 'production_stages', parent: 'production_order_id', references: { contractor_id: 'contractors' } },
    ],
    key: 'order_number',
  },
  contractor_transactions: { save: 'bookContractorEntry', references: { contractor_id: 'contractors', reference_id: documentOf } },
  raw_material_movements: { save: 'recordRawMaterialMovement', references: { raw_material_id: 'raw_materials', reference_id: documentOf } },
};

/** Each reference of a record: its field, the collection it points at and the id it holds. */
export function referencesOf(record: StoredRecord, references: References | undefined): Array<{ field: string; collection: CollectionName }> {
  if (!references) return [];
  const found: Array<{ field: string; collection: CollectionName }> = [];
  for (const [field, target] of Object.entries(references)) {
    if (record[field] === undefined || record[field] === null || record[field] === '') continue;
    const collection = typeof target === 'function' ? target(record) : target;
    if (collection) found.push({ field, collection });
  }
  return found;
}

/** Collections whose records (or children) may point at records of the given collection. */
export function collectionsPointingAt(target: CollectionName): Array<{ collection: CollectionName; references: References }> {
  const out: Array<{ collection: CollectionName; references: References }> = [];
  for (const [name, step] of Object.entries(REPLAY_STEPS) as Array<[CollectionName, ReplayStep]>) {
    if (step.references) out.push({ collection: name, references: step.references });
    for (const child of step.children ?? []) {
      out.push({ collection: child.collection, references: { ...(child.references ?? {}), [child.parent]: name } });
    }
  }
  return out.filter(({ references }) =>
    Object.values(references).some((t) => typeof t === 'function' || t === target),
  );
}
