// Which domain store answers each operation, as lists the compiler checks against the interfaces.
import type {
  AccountingOperations,
  CatalogOperations,
  DomainName,
  InventoryOperations,
  OrganizationOperations,
  ProcurementOperations,
  ProductionOperations,
  ReportsOperations,
  AnalyticsOperations,
  SalesOperations,
  WooCommerceOperations,
} from './operations';

type Complete<I, L extends readonly (keyof I)[]> = Exclude<keyof I, L[number]> extends never ? L : never;

const organization = [
  'getOrganizations', 'getOrganizationById', 'saveOrganization', 'getOrganizationUsers', 'saveOrganizationUser',
  'deleteOrganizationUser', 'getFeedbacks', 'submitFeedback',
] as const satisfies readonly (keyof OrganizationOperations)[];

const catalog = [
  'getProducts', 'getProductById', 'saveProduct', 'saveProductWithVariants', 'deleteProduct', 'getVariants', 'getVariantsByProductId',
  'findVariantsByCode', 'countVariantsWithCode',
  'saveVariant', 'deleteVariant', 'getCategories', 'saveCategory', 'deleteCategory', 'getCollections',
  'saveCollection', 'deleteCollection', 'getBrands', 'saveBrand', 'deleteBrand', 'getSeasons', 'saveSeason',
  'deleteSeason', 'getColors', 'saveColor', 'deleteColor', 'getSizeGroups', 'saveSizeGroup', 'deleteSizeGroup',
  'getSizes', 'saveSize', 'deleteSize', 'getSizeGuideTemplates', 'getSizeGuideTemplateById',
  'saveSizeGuideTemplate', 'deleteSizeGuideTemplate', 'getSizeGuideMeasurements', 'saveSizeGuideMeasurement',
  'deleteSizeGuideMeasurement', 'getSizeGuideValues', 'saveSizeGuideValue', 'deleteSizeGuideValue',
] as const satisfies readonly (keyof CatalogOperations)[];

const inventory = [
  'getWarehouses', 'getWarehouseById', 'saveWarehouse', 'deleteWarehouse', 'getWarehouseLocations', 'getLocations',
  'getLocationsByWarehouseId', 'saveWarehouseLocation', 'saveLocation', 'deleteWarehouseLocation', 'deleteLocation',
  'getInventoryItems', 'getInventoryItem', 'saveInventoryItem', 'deleteInventoryItem', 'getInventoryMovements',
  'saveInventoryMovement', 'recordMovement', 'getStockTransfers', 'getStockTransferById', 'getStockTransferItems',
  'saveStockTransfer', 'deleteStockTransfer', 'bookReferenceStock', 'adjustStock',
] as const satisfies readonly (keyof InventoryOperations)[];

const sales = [
  'getCustomers', 'getCustomerById', 'saveCustomer', 'deleteCustomer', 'importCustomers', 'getOrders', 'getOrderById', 'getOrderItems',
  'saveOrder', 'deleteOrder', 'saveOrderItem', 'deleteOrderItem', 'reconcileOrdersWithTreasury', 'submitSale',
  'changeOrderStatus', 'settleOrder',
  'getCustomerSaleFigures', 'getOrderItemsWithVariants',
] as const satisfies readonly (keyof SalesOperations)[];

const procurement = [
  'getSuppliers', 'getSupplierById', 'saveSupplier', 'deleteSupplier', 'getPurchaseOrders', 'getPurchaseOrderById',
  'getPurchaseOrderItems', 'savePurchaseOrder', 'deletePurchaseOrder', 'savePurchaseOrderItem',
  'deletePurchaseOrderItem',
  'receivePurchaseOrder',
] as const satisfies readonly (keyof ProcurementOperations)[];

const accounting = [
  'getDefaultExpenseCategories', 'getExpenseCategories', 'saveExpenseCategory', 'deleteExpenseCategory',
  'getExpenses', 'getExpenseById', 'saveExpense', 'deleteExpense', 'getPersonTransactions',
  'getPersonTransactionById', 'savePersonTransaction', 'deletePersonTransaction', 'getProfitAndLoss',
  'getProfitLossSummary', 'getDefaultFinancialAccounts', 'getFinancialAccounts', 'getFinancialAccountById',
  'saveFinancialAccount', 'deleteFinancialAccount', 'getTreasuryTransactions', 'saveTreasuryTransaction',
  'deleteTreasuryTransaction', 'getCheques', 'getChequeById', 'saveCheque', 'deleteCheque', 'updateChequeStatus',
  'getLandedCosts', 'getLandedCostById', 'saveLandedCost', 'deleteLandedCost', 'getLandedCostAllocations',
  'saveLandedCostAllocation', 'applyLandedCostToVariants', 'getVatReport', 'getPosShifts', 'getActivePosShift',
  'savePosShift', 'closePosShift', 'deletePosShift',
  'getPosShiftPage',
  'getJournalSources',
] as const satisfies readonly (keyof AccountingOperations)[];

const woocommerce = [
  'getWooCommerceSettings', 'saveWooCommerceSettings', 'getWooCommerceLogs', 'addWooCommerceLog',
  'getIntegrationMappings', 'saveIntegrationMapping',
] as const satisfies readonly (keyof WooCommerceOperations)[];

const production = [
  'getRawMaterials', 'getPaginatedRawMaterials', 'getRawMaterialById', 'saveRawMaterial', 'deleteRawMaterial', 'getBillOfMaterials',
  'getPaginatedBillOfMaterials', 'getBomByProductId', 'saveBillOfMaterials', 'deleteBillOfMaterials', 'getContractors', 'getPaginatedContractors', 'getContractorById',
  'saveContractor', 'deleteContractor', 'getProductionOrders', 'getProductionOrderById', 'saveProductionOrder',
  'deleteProductionOrder', 'adjustRawMaterialStock', 'settleContractor', 'getPaginatedProductionOrders',
  'getProductionFigures',
] as const satisfies readonly (keyof ProductionOperations)[];

const reports = ['getDashboardFigures', 'getSalesSeries', 'getLowStockVariants', 'getSaleRows', 'getSalesReport'] as const satisfies readonly (keyof ReportsOperations)[];

const analytics = ['getStockFlowSeries', 'getStockPicture', 'getApparelFigures', 'getDeadStock'] as const satisfies readonly (keyof AnalyticsOperations)[];

export const DOMAIN_OPERATIONS: { readonly [D in DomainName]: readonly string[] } = {
  organization: organization satisfies Complete<OrganizationOperations, typeof organization>,
  catalog: catalog satisfies Complete<CatalogOperations, typeof catalog>,
  inventory: inventory satisfies Complete<InventoryOperations, typeof inventory>,
  sales: sales satisfies Complete<SalesOperations, typeof sales>,
  procurement: procurement satisfies Complete<ProcurementOperations, typeof procurement>,
  accounting: accounting satisfies Complete<AccountingOperations, typeof accounting>,
  woocommerce: woocommerce satisfies Complete<WooCommerceOperations, typeof woocommerce>,
  production: production satisfies Complete<ProductionOperations, typeof production>,
  reports: reports satisfies Complete<ReportsOperations, typeof reports>,
  analytics: analytics satisfies Complete<AnalyticsOperations, typeof analytics>,
};

/** Operations an adapter does not offer (the others it forwards to its domain stores). */
export const ADAPTER_GAPS = {
  sqlite: ['saveOrderItem', 'deleteOrderItem'],
  local: ['getSizeGuideTemplateById', 'getInventoryItem', 'getStockTransferById', 'getDefaultExpenseCategories', 'getDefaultFinancialAccounts'],
  cloud: [
    'getDefaultExpenseCategories', 'getDefaultFinancialAccounts', 'getExpenseById', 'getPersonTransactionById',
    'getProfitAndLoss', 'savePurchaseOrderItem', 'deletePurchaseOrderItem', 'saveOrderItem', 'deleteOrderItem',
  ],
} as const;

/** What an operation of a domain that has no store yet answers: reads empty, writes refused. */
export function answerWithoutStore(operation: string): unknown {
  if (/ById$|^getBomByProductId$|^getActivePosShift$|^getWooCommerceSettings$|^getInventoryItem$|^getVatReport$|^getProfit|^getDashboardFigures$/.test(operation)) {
    return Promise.resolve(null);
  }
  if (operation.startsWith('get')) return Promise.resolve([]);
  if (operation.startsWith('delete')) return Promise.resolve(false);
  return Promise.reject(new Error(`${operation} not supported by active adapter`));
}

/** A stand-in for a domain store that is not built yet; each operation answers as above. */
export function pendingDomainStore<D extends DomainName>(domain: D): never {
  return Object.fromEntries(DOMAIN_OPERATIONS[domain].map((op) => [op, () => answerWithoutStore(op)])) as never;
}
