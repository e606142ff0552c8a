// The operation set every storage adapter offers, one interface per domain store. Optional members are
// the operations that not every adapter offers; callers test for them first.
import type { Page } from '../record-store';
import type { StoredRecord } from '../records';
import type { StockBooking } from '../../inventory/stock-booking';
import type { OnReference, StockAdjustment } from '../../inventory/stock-adjustment';
import type { CustomerImport, CustomerSaleFigures, SaleInput, SaleResult } from '../../sales/record-sales-storage';
import type { DashboardSummary, InventorySummary } from './summaries';
import type { ReportsOperations } from '../../reports/report-records';
import type { AnalyticsOperations } from '../../reports/analytics-records';
import type { JournalAnswer } from '../../accounting/journal';
export type { ReportsOperations };
export type { AnalyticsOperations };

export type StorageMode = 'local_offline' | 'cloud_synced';

type R = StoredRecord;
type Id = unknown;

/** Options of a list operation; `organization_id` falls back to the stored active organization. */
export interface ListOptions {
  organization_id?: unknown;
  search?: string;
  status?: string;
  type?: string;
  warehouse_id?: unknown;
  variant_id?: unknown;
  category_id?: unknown;
  entity_type?: string;
  user_id?: unknown;
  period?: string;
  limit?: number;
  [option: string]: unknown;
}

export interface VariantCodeCounts {
  all: number;
  withCode: number;
}

export interface PageOptions extends ListOptions {
  page?: number;
  limit?: number;
  /** Where the store may stop counting: past it the page answers the cap with `totalIsCapped`. */
  totalCap?: number;
}

export interface OrganizationOperations {
  getOrganizations(): Promise<R[]>;
  getOrganizationById(id: Id): Promise<R | null>;
  saveOrganization(organization: R): Promise<R>;
  getOrganizationUsers(options?: ListOptions): Promise<R[]>;
  saveOrganizationUser(member: R): Promise<R>;
  deleteOrganizationUser(id: Id): Promise<boolean>;
  getFeedbacks(options?: ListOptions): Promise<R[]>;
  submitFeedback(feedback: { subject: string; message: string; user_id?: unknown }): Promise<R>;
}

/** One record a product save has made durable (a store that writes one by one reports each at once). */
export type StoredStep =
  | { kind: 'product'; record: R }
  | { kind: 'variant'; index: number; record: R }
  | { kind: 'deleted'; id: Id }
  | { kind: 'deleteFailed'; id: Id; error: unknown };

export interface ProductSaveOptions {
  /** Variants of the product to delete in the same save. */
  deleteVariantIds?: readonly Id[];
  /** Told of each record once it is stored for good, so a caller can keep the ids if a later step fails. */
  onStored?: (step: StoredStep) => void;
}

export interface CatalogOperations {
  getProducts(options?: ListOptions): Promise<R[]>;
  getProductById(id: Id): Promise<R | null>;
  saveProduct(product: R): Promise<R>;
  /**
   * The product, the deletion of the given variants and the saving of the given variants together:
   * locally all or nothing; the cloud writes them one after another and reports each one it stored.
   */
  saveProductWithVariants(product: R, variants?: R[], warehouseId?: Id, locationId?: Id, options?: ProductSaveOptions): Promise<R>;
  deleteProduct(id: Id): Promise<boolean>;
  getVariants(options?: ListOptions): Promise<R[]>;
  getVariantsByProductId(productId: Id): Promise<R[]>;
  /**
   * Variants whose SKU or barcode is the code (ignoring case and the digit set), through an index. With
   * `warehouse_id`, each carries `warehouse_item`, its stock record there (null: none), from the same read.
   */
  findVariantsByCode(code: string, options?: ListOptions): Promise<R[]>;
  /** How many variants there are, and how many carry a code the shop matches: their SKU, else their barcode. */
  countVariantsWithCode(options?: ListOptions): Promise<VariantCodeCounts>;
  saveVariant(variant: R, warehouseId?: Id, locationId?: Id): Promise<R>;
  deleteVariant(id: Id): Promise<boolean>;
  getCategories(options?: ListOptions): Promise<R[]>;
  saveCategory(category: R): Promise<R>;
  deleteCategory(id: Id): Promise<boolean>;
  getCollections(options?: ListOptions): Promise<R[]>;
  saveCollection(collection: R): Promise<R>;
  deleteCollection(id: Id): Promise<boolean>;
  getBrands(options?: ListOptions): Promise<R[]>;
  saveBrand(brand: R): Promise<R>;
  deleteBrand(id: Id): Promise<boolean>;
  getSeasons(options?: ListOptions): Promise<R[]>;
  saveSeason(season: R): Promise<R>;
  deleteSeason(id: Id): Promise<boolean>;
  getColors(options?: ListOptions): Promise<R[]>;
  saveColor(color: R): Promise<R>;
  deleteColor(id: Id): Promise<boolean>;
  getSizeGroups(options?: ListOptions): Promise<R[]>;
  saveSizeGroup(group: R): Promise<R>;
  deleteSizeGroup(id: Id): Promise<boolean>;
  getSizes(options?: ListOptions): Promise<R[]>;
  saveSize(size: R): Promise<R>;
  deleteSize(id: Id): Promise<boolean>;
  getSizeGuideTemplates(options?: ListOptions): Promise<R[]>;
  /** SQLite and cloud adapters only. */
  getSizeGuideTemplateById?(id: Id): Promise<R | null>;
  saveSizeGuideTemplate(template: R): Promise<R>;
  deleteSizeGuideTemplate(id: Id): Promise<boolean>;
  getSizeGuideMeasurements(templateId?: Id): Promise<R[]>;
  saveSizeGuideMeasurement(measurement: R): Promise<R>;
  deleteSizeGuideMeasurement(id: Id): Promise<boolean>;
  getSizeGuideValues(templateId?: Id): Promise<R[]>;
  saveSizeGuideValue(value: R): Promise<R>;
  deleteSizeGuideValue(id: Id): Promise<boolean>;
}

export interface InventoryOperations {
  getWarehouses(options?: ListOptions): Promise<R[]>;
  getWarehouseById(id: Id): Promise<R | null>;
  saveWarehouse(warehouse: R): Promise<R>;
  deleteWarehouse(id: Id): Promise<boolean>;
  getWarehouseLocations(options?: ListOptions): Promise<R[]>;
  getLocations(options?: ListOptions): Promise<R[]>;
  getLocationsByWarehouseId(warehouseId: Id): Promise<R[]>;
  saveWarehouseLocation(location: R): Promise<R>;
  saveLocation(location: R): Promise<R>;
  deleteWarehouseLocation(id: Id): Promise<boolean>;
  deleteLocation(id: Id): Promise<boolean>;
  getInventoryItems(options?: ListOptions): Promise<R[]>;
  /** SQLite and cloud adapters only. */
  getInventoryItem?(variantId: Id, warehouseId: Id): Promise<R | null>;
  saveInventoryItem(item: R): Promise<R>;
  deleteInventoryItem(id: Id): Promise<boolean>;
  getInventoryMovements(options?: ListOptions): Promise<R[]>;
  saveInventoryMovement(movement: R): Promise<R>;
  recordMovement(movement: R): Promise<R>;
  getStockTransfers(options?: ListOptions): Promise<R[]>;
  /** SQLite and cloud adapters only. */
  getStockTransferById?(id: Id): Promise<R | null>;
  getStockTransferItems(transferId?: Id): Promise<R[]>;
  saveStockTransfer(transfer: R, lines?: R[]): Promise<R>;
  deleteStockTransfer(id: Id): Promise<boolean>;
  /** Books only what a document calls for and its journal does not hold yet; answers the movements booked. */
  bookReferenceStock(booking: StockBooking): Promise<R[]>;
  /** A hand adjustment and its thresholds as one unit; a retry under the same reference books nothing twice. */
  adjustStock(adjustment: StockAdjustment, onReference?: OnReference): Promise<R | null>;
}

export interface SalesOperations {
  getCustomers(options?: ListOptions): Promise<R[]>;
  getCustomerById(id: Id): Promise<R | null>;
  saveCustomer(customer: R): Promise<R>;
  deleteCustomer(id: Id): Promise<boolean>;
  /** Customers read from a workbook as one unit; rows whose telephone is already held are skipped. */
  importCustomers(items: readonly R[], options?: ListOptions): Promise<CustomerImport>;
  getOrders(options?: ListOptions): Promise<R[]>;
  getOrderById(id: Id): Promise<R | null>;
  getOrderItems(orderId?: Id): Promise<R[]>;
  saveOrder(order: R, lines?: R[]): Promise<R>;
  deleteOrder(id: Id): Promise<boolean>;
  /** localStorage adapter only. */
  saveOrderItem?(line: R): Promise<R>;
  /** localStorage adapter only. */
  deleteOrderItem?(id: Id): Promise<boolean>;
  reconcileOrdersWithTreasury(organizationId?: Id): Promise<void>;
  /** A sale from the counter as one unit (order, lines, stock, deposit, ledger); a repeated key answers the first sale. */
  submitSale(sale: SaleInput): Promise<SaleResult>;
  /** Sets an order's status and books the stock and money difference it makes. */
  changeOrderStatus(orderId: Id, status: string): Promise<R>;
  /** Settles an unpaid sale in full into an account, with its deposit and the customer's receipt. */
  settleOrder(orderId: Id, options?: { account_id?: Id; note?: string }): Promise<R>;
  /** Sale count and amount of each customer asked about, keyed by id; not every engine offers it. */
  getCustomerSaleFigures?(customerIds: readonly Id[], options?: ListOptions): Promise<Record<string, CustomerSaleFigures>>;
  /** An order's lines with only the variants and products they name; not every engine offers it. */
  getOrderItemsWithVariants?(orderId: Id): Promise<{ items: R[]; variants: R[]; products: R[] }>;
}

export interface ProcurementOperations {
  getSuppliers(options?: ListOptions): Promise<R[]>;
  getSupplierById(id: Id): Promise<R | null>;
  saveSupplier(supplier: R): Promise<R>;
  deleteSupplier(id: Id): Promise<boolean>;
  getPurchaseOrders(options?: ListOptions): Promise<R[]>;
  getPurchaseOrderById(id: Id): Promise<R | null>;
  getPurchaseOrderItems(purchaseOrderId?: Id): Promise<R[]>;
  savePurchaseOrder(order: R, lines?: R[]): Promise<R>;
  deletePurchaseOrder(id: Id): Promise<boolean>;
  /** Marks the order received and books its stock, raw material and supplier invoice, once. */
  receivePurchaseOrder(id: Id): Promise<R>;
  /** Local adapters only. */
  savePurchaseOrderItem?(line: R): Promise<R>;
  /** Local adapters only. */
  deletePurchaseOrderItem?(id: Id): Promise<boolean>;
}

export interface AccountingOperations {
  /** SQLite adapter only. */
  getDefaultExpenseCategories?(organizationId: Id): Promise<R[]>;
  getExpenseCategories(options?: ListOptions): Promise<R[]>;
  saveExpenseCategory(category: R): Promise<R>;
  deleteExpenseCategory(id: Id): Promise<boolean>;
  getExpenses(options?: ListOptions): Promise<R[]>;
  /** Local adapters only. */
  getExpenseById?(id: Id): Promise<R | null>;
  saveExpense(expense: R): Promise<R>;
  deleteExpense(id: Id): Promise<boolean>;
  getPersonTransactions(options?: ListOptions): Promise<R[]>;
  /** Local adapters only. */
  getPersonTransactionById?(id: Id): Promise<R | null>;
  savePersonTransaction(entry: R): Promise<R>;
  deletePersonTransaction(id: Id): Promise<boolean>;
  /** Local adapters only. */
  getProfitAndLoss?(options?: ListOptions): Promise<R>;
  getProfitLossSummary(options?: ListOptions): Promise<R>;
  /** SQLite adapter only. */
  getDefaultFinancialAccounts?(organizationId: Id): Promise<R[]>;
  getFinancialAccounts(options?: ListOptions): Promise<R[]>;
  getFinancialAccountById(id: Id): Promise<R | null>;
  saveFinancialAccount(account: R): Promise<R>;
  deleteFinancialAccount(id: Id): Promise<boolean>;
  getTreasuryTransactions(options?: ListOptions): Promise<R[]>;
  saveTreasuryTransaction(transaction: R): Promise<R>;
  deleteTreasuryTransaction(id: Id): Promise<boolean>;
  getCheques(options?: ListOptions): Promise<R[]>;
  getChequeById(id: Id): Promise<R | null>;
  saveCheque(cheque: R): Promise<R>;
  deleteCheque(id: Id): Promise<boolean>;
  updateChequeStatus(chequeId: Id, status: string, targetAccountId?: Id): Promise<R>;
  getLandedCosts(options?: ListOptions): Promise<R[]>;
  getLandedCostById(id: Id): Promise<R | null>;
  saveLandedCost(landedCost: R, allocations?: R[], expense?: R | null): Promise<R>;
  deleteLandedCost(id: Id): Promise<boolean>;
  getLandedCostAllocations(landedCostId?: Id, options?: ListOptions): Promise<R[]>;
  saveLandedCostAllocation(allocation: R): Promise<R>;
  applyLandedCostToVariants(landedCostId: Id): Promise<{ updatedVariantsCount: number }>;
  getVatReport(query: { organizationId: Id; year: number; quarter: number }): Promise<R>;
  /** The sales, expenses and purchase invoices of a period for the journal, with the buyers they name. */
  getJournalSources(query: { organizationId?: Id; period?: string; calendar?: 'jalali' | 'gregorian' }): Promise<JournalAnswer>;
  getPosShifts(options?: ListOptions): Promise<R[]>;
  /** One page of shifts, newest first, filtered by status, warehouse, cashier and search text where they are stored. */
  getPosShiftPage(options: PageOptions): Promise<Page>;
  getActivePosShift(userId: Id, warehouseId: Id): Promise<R | null>;
  savePosShift(shift: R): Promise<R>;
  closePosShift(shiftId: Id, closingBalance: number, notes?: string): Promise<R>;
  deletePosShift(id: Id): Promise<boolean>;
}

export interface WooCommerceOperations {
  getWooCommerceSettings(options?: ListOptions): Promise<R | null>;
  saveWooCommerceSettings(settings: R): Promise<R>;
  getWooCommerceLogs(options?: ListOptions): Promise<R[]>;
  addWooCommerceLog(entry: R): Promise<R>;
  getIntegrationMappings(options?: ListOptions): Promise<R[]>;
  saveIntegrationMapping(mapping: R): Promise<R>;
}

export interface ProductionOperations {
  getRawMaterials(options?: ListOptions): Promise<R[]>;
  /** One page of materials in the order they were made, searched in their name, code, unit and category. */
  getPaginatedRawMaterials(options: PageOptions): Promise<Page>;
  getRawMaterialById(id: Id): Promise<R | null>;
  saveRawMaterial(material: R): Promise<R>;
  deleteRawMaterial(id: Id): Promise<boolean>;
  getBillOfMaterials(options?: ListOptions): Promise<R[]>;
  /** One page of bills in the order they were made, with their lines, product title and cost; `product_id` and `search` (name, version). */
  getPaginatedBillOfMaterials(options: PageOptions): Promise<Page>;
  getBomByProductId(productId: Id): Promise<R | null>;
  saveBillOfMaterials(bill: R, lines?: R[]): Promise<R>;
  deleteBillOfMaterials(id: Id): Promise<boolean>;
  getContractors(options?: ListOptions): Promise<R[]>;
  /** One page of contractors in the order they were added; `specialty` and `search` (name, telephone, address). */
  getPaginatedContractors(options: PageOptions): Promise<Page>;
  getContractorById(id: Id): Promise<R | null>;
  saveContractor(contractor: R): Promise<R>;
  deleteContractor(id: Id): Promise<boolean>;
  getProductionOrders(options?: ListOptions): Promise<R[]>;
  getProductionOrderById(id: Id): Promise<R | null>;
  saveProductionOrder(order: R, lines?: R[], stages?: R[]): Promise<R>;
  deleteProductionOrder(id: Id): Promise<boolean>;
  /** Moves a material's stock by a delta inside one unit (never below zero). */
  adjustRawMaterialStock(id: Id, delta: number): Promise<R>;
  /** Lowers a contractor's balance and books the withdrawal, as one unit under the settlement's key. */
  settleContractor(settlement: { contractor_id: Id; amount: number; account_id?: Id; description?: string; settlement_key: string }): Promise<R>;
  getPaginatedProductionOrders(options: PageOptions): Promise<Page>;
  /** Orders in work, materials short, what contractors are owed and pieces completed. */
  getProductionFigures(options?: ListOptions): Promise<R>;
}

/** Paged lists and summaries, answered by the adapter itself. */
export interface SummaryOperations {
  getPaginatedProducts(options: PageOptions): Promise<Page>;
  /**
   * Variants with their read-time fields, newest first (`sort: 'id'`: in the order made); `search` as the
   * variants list applies it; `product_id`, `brand_id` and `category_id` narrow to those products. With
   * `warehouse_id`, each carries `warehouse_item` as `findVariantsByCode` gives it, from the page's own read.
   */
  getPaginatedVariants(options: PageOptions): Promise<Page>;
  getPaginatedInventoryItems(options: PageOptions): Promise<Page>;
  getPaginatedInventoryMovements(options: PageOptions): Promise<Page>;
  /** Transfers newest first with their warehouses' names; `status` and `search` (number, notes, warehouse names). */
  getPaginatedStockTransfers(options: PageOptions): Promise<Page>;
  getPaginatedCustomers(options: PageOptions): Promise<Page>;
  getPaginatedOrders(options: PageOptions): Promise<Page>;
  getPaginatedSuppliers(options: PageOptions): Promise<Page>;
  getPaginatedPurchaseOrders(options: PageOptions): Promise<Page>;
  getPaginatedExpenses(options: PageOptions): Promise<Page>;
  /** The cloud adapter answers null when the service fails. */
  getDashboardSummary(organizationId: Id): Promise<DashboardSummary | null>;
  getInventorySummary(organizationId: Id, warehouseId?: Id): Promise<InventorySummary | null>;
}

export type PagedOperation = keyof Omit<SummaryOperations, 'getDashboardSummary' | 'getInventorySummary'>;

/** What each domain store offers; a store may also answer its paged lists itself (a faster path). */
export type OrganizationStore = OrganizationOperations;
export type CatalogStore = CatalogOperations & Partial<Pick<SummaryOperations, 'getPaginatedProducts' | 'getPaginatedVariants'>>;
export type InventoryStore = InventoryOperations &
  Partial<Pick<SummaryOperations, 'getPaginatedInventoryItems' | 'getPaginatedInventoryMovements' | 'getPaginatedStockTransfers'>>;
export type SalesStore = SalesOperations &
  Partial<Pick<SummaryOperations, 'getPaginatedCustomers' | 'getPaginatedOrders'>>;
export type ProcurementStore = ProcurementOperations &
  Partial<Pick<SummaryOperations, 'getPaginatedSuppliers' | 'getPaginatedPurchaseOrders'>>;
export type AccountingStore = AccountingOperations & Partial<Pick<SummaryOperations, 'getPaginatedExpenses'>>;
export type WooCommerceStore = WooCommerceOperations;
export type ProductionStore = ProductionOperations;
export type ReportsStore = ReportsOperations;
export type AnalyticsStore = AnalyticsOperations;

export interface DomainStores {
  organization: OrganizationStore;
  catalog: CatalogStore;
  inventory: InventoryStore;
  sales: SalesStore;
  procurement: ProcurementStore;
  accounting: AccountingStore;
  woocommerce: WooCommerceStore;
  production: ProductionStore;
  reports: ReportsStore;
  analytics: AnalyticsStore;
}

export type DomainName = keyof DomainStores;

export type DomainOperations = OrganizationOperations &
  CatalogOperations &
  InventoryOperations &
  SalesOperations &
  ProcurementOperations &
  AccountingOperations &
  WooCommerceOperations &
  ProductionOperations &
  ReportsOperations &
  AnalyticsOperations;

/** One storage adapter: the domain operations, the paged lists and the summaries. */
export interface StorageAdapter extends DomainOperations, SummaryOperations {
  readonly mode: StorageMode;
}
