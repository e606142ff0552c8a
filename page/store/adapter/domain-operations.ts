// Which domain store answers each operation, as lists the compiler checks against the interfaces.
import type { DomainName, DomainOperationSets } from './operations';

type Of<D extends DomainName> = DomainOperationSets[D];

type Complete<I, L extends readonly (keyof I)[]> = Exclude<keyof I, L[number]> extends never ? L : never;

const organization = [
  'getOrganizations', 'getOrganizationById', 'saveOrganization', 'getOrganizationUsers', 'saveOrganizationUser',
  'deleteOrganizationUser', 'getFeedbacks', 'submitFeedback',
] as const satisfies readonly (keyof Of<'organization'>)[];

const catalog = [
  'getProducts', 'getProductById', 'saveProduct', 'saveProductWithVariants', 'deleteProduct', 'getVariants', 'getVariantsByProductId',
  'findVariantsByCode', 'countVariantsWithCode',
  'saveVariant', 'deleteVariant', 'getCategories', 'saveCategory', 'deleteCategory', 'getCollections',
  'saveCollection', 'deleteCollection', 'getBrands', 'saveBrand', 'deleteBrand', 'getSeasons', 'saveSeason',
  'deleteSeason', 'getColors', 'saveColor', 'deleteColor', 'getSizeGroups', 'saveSizeGroup', 'deleteSizeGroup',
  'getSizes', 'saveSize', 'deleteSize', 'getSizeGuideTemplates', 'getSizeGuideTemplateById',
  'saveSizeGuideTemplate', 'deleteSizeGuideTemplate', 'getSizeGuideMeasurements', 'saveSizeGuideMeasurement',
  'deleteSizeGuideMeasurement', 'getSizeGuideValues', 'saveSizeGuideValue', 'deleteSizeGuideValue',
] as const satisfies readonly (keyof Of<'catalog'>)[];

const inventory = [
  'getWarehouses', 'getWarehouseById', 'saveWarehouse', 'deleteWarehouse', 'getWarehouseLocations', 'getLocations',
  'getLocationsByWarehouseId', 'saveWarehouseLocation', 'saveLocation', 'deleteWarehouseLocation', 'deleteLocation',
  'getInventoryItems', 'getInventoryItem', 'saveInventoryItem', 'deleteInventoryItem', 'getInventoryMovements',
  'saveInventoryMovement', 'recordMovement', 'getStockTransfers', 'getStockTransferById', 'getStockTransferItems',
  'saveStockTransfer', 'deleteStockTransfer', 'bookReferenceStock', 'adjustStock',
] as const satisfies readonly (keyof Of<'inventory'>)[];

const sales = [
  'getCustomers', 'getCustomerById', 'saveCustomer', 'deleteCustomer', 'importCustomers', 'getOrders', 'getOrderById', 'getOrderItems',
  'saveOrder', 'deleteOrder', 'saveOrderItem', 'deleteOrderItem', 'reconcileOrdersWithTreasury', 'submitSale',
  'changeOrderStatus', 'settleOrder',
  'getCustomerSaleFigures', 'getOrderItemsWithVariants',
] as const satisfies readonly (keyof Of<'sales'>)[];

const procurement = [
  'getSuppliers', 'getSupplierById', 'saveSupplier', 'deleteSupplier', 'getPurchaseOrders', 'getPurchaseOrderById',
  'getPurchaseOrderItems', 'savePurchaseOrder', 'deletePurchaseOrder', 'savePurchaseOrderItem',
  'deletePurchaseOrderItem',
  'receivePurchaseOrder',
] as const satisfies readonly (keyof Of<'procurement'>)[];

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
] as const satisfies readonly (keyof Of<'accounting'>)[];

const woocommerce = [
  'getWooCommerceSettings', 'saveWooCommerceSettings', 'getWooCommerceLogs', 'addWooCommerceLog',
  'getIntegrationMappings', 'saveIntegrationMapping',
] as const satisfies readonly (keyof Of<'woocommerce'>)[];

const production = [
  'getRawMaterials', 'getPaginatedRawMaterials', 'getRawMaterialById', 'saveRawMaterial', 'deleteRawMaterial', 'getBillOfMaterials',
  'getPaginatedBillOfMaterials', 'getBomByProductId', 'saveBillOfMaterials', 'deleteBillOfMaterials', 'getContractors', 'getPaginatedContractors', 'getContractorById',
  'saveContractor', 'deleteContractor', 'getProductionOrders', 'getProductionOrderById', 'saveProductionOrder',
  'deleteProductionOrder', 'adjustRawMaterialStock', 'recordRawMaterialMovement', 'bookContractorEntry', 'settleContractor', 'getPaginatedProductionOrders',
  'getProductionFigures',
] as const satisfies readonly (keyof Of<'production'>)[];

const reports = ['getDashboardFigures', 'getSalesSeries', 'getLowStockVariants', 'getSaleRows', 'getSalesReport'] as const satisfies readonly (keyof Of<'reports'>)[];

const analytics = ['getStockFlowSeries', 'getStockPicture', 'getApparelFigures', 'getDeadStock'] as const satisfies readonly (keyof Of<'analytics'>)[];

export const DOMAIN_OPERATIONS: { readonly [D in DomainName]: readonly string[] } = {
  organization: organization satisfies Complete<Of<'organization'>, typeof organization>,
  catalog: catalog satisfies Complete<Of<'catalog'>, typeof catalog>,
  inventory: inventory satisfies Complete<Of<'inventory'>, typeof inventory>,
  sales: sales satisfies Complete<Of<'sales'>, typeof sales>,
  procurement: procurement satisfies Complete<Of<'procurement'>, typeof procurement>,
  accounting: accounting satisfies Complete<Of<'accounting'>, typeof accounting>,
  woocommerce: woocommerce satisfies Complete<Of<'woocommerce'>, typeof woocommerce>,
  production: production satisfies Complete<Of<'production'>, typeof production>,
  reports: reports satisfies Complete<Of<'reports'>, typeof reports>,
  analytics: analytics satisfies Complete<Of<'analytics'>, typeof analytics>,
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
