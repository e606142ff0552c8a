// The operation set every storage adapter offers. Each business area declares its own operations in its
// folder; the file above the areas that plugs their stores in (page/shell/domainStores.ts) names them in
// `DomainStores`, so this layer knows no area. Optional members are the operations that not every adapter
// offers; callers test for them first.
import type { Page } from '../record-store';
import type { DashboardSummary, InventorySummary } from './summaries';

export type StorageMode = 'local_offline' | 'cloud_synced';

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

export interface PageOptions extends ListOptions {
  page?: number;
  limit?: number;
  /** Where the store may stop counting: past it the page answers the cap with `totalIsCapped`. */
  totalCap?: number;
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

/**
 * Each business area's operations, by the area's name. Empty here: the areas are named where their stores
 * are plugged in, and this layer knows none of them.
 */
export interface DomainOperationSets {}

/** What each area's store offers: its operations, and maybe the paged lists of its own records (a faster path). */
export interface DomainStores extends DomainOperationSets {}

export type DomainName = keyof DomainOperationSets;

type AllOf<U> = (U extends unknown ? (all: U) => void : never) extends (all: infer I) => void ? I : never;

/** Every area's operations together. */
export type DomainOperations = AllOf<DomainOperationSets[DomainName]>;

/** One storage adapter: the domain operations, the paged lists and the summaries. */
export interface StorageAdapter extends DomainOperations, SummaryOperations {
  readonly mode: StorageMode;
  /** Makes every business area's store ahead of its first use (their code loads); a failed one is left for its first use. */
  makeStores?(): Promise<void>;
}
