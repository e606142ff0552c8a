// The storage adapter of the mode "cloud_synced": it answers the two summaries itself and hands every
// other operation to the cloud store of its business area.
import { OPERATION_OWNERS, type OperationName } from '../adapter/operation-owners';
import type { DomainName, DomainOperations, PagedOperation, StorageMode, SummaryOperations } from '../adapter/operations';
import type { DashboardSummary, InventorySummary } from '../adapter/summaries';
import type { StoredRecord } from '../records';
import { CLOUD_STORE_FACTORIES, type CloudStoreFactory } from './cloudStores';
import { CloudStorageBase, cleanInt, type LocalCopyAdapter } from './CloudStorageBase';

/** In the cloud the shifts belong to the sales store and the order reconciliation to accounting. */
const CLOUD_OWNERS: Record<OperationName | PagedOperation, DomainName> = {
  ...OPERATION_OWNERS,
  reconcileOrdersWithTreasury: 'accounting',
  getPosShifts: 'sales',
  getActivePosShift: 'sales',
  savePosShift: 'sales',
  closePosShift: 'sales',
  deletePosShift: 'sales',
  getPaginatedProducts: 'catalog',
  getPaginatedInventoryItems: 'inventory',
  getPaginatedInventoryMovements: 'inventory',
  getPaginatedCustomers: 'sales',
  getPaginatedOrders: 'sales',
  getPaginatedSuppliers: 'procurement',
  getPaginatedPurchaseOrders: 'procurement',
  getPaginatedExpenses: 'accounting',
};

type Operation = (...args: unknown[]) => Promise<unknown>;

export interface CloudDirectusAdapter extends DomainOperations, Omit<SummaryOperations, 'getDashboardSummary' | 'getInventorySummary'> {}

export class CloudDirectusAdapter {
  readonly mode: StorageMode = 'cloud_synced';
  readonly localAdapter: LocalCopyAdapter;
  readonly base: CloudStorageBase;
  readonly stores: Partial<Record<DomainName, object>> = {};

  constructor(
    options: { localAdapter?: LocalCopyAdapter; base?: CloudStorageBase; stores?: Partial<Record<DomainName, CloudStoreFactory>> } = {},
  ) {
    this.base = options.base ?? new CloudStorageBase({ localAdapter: options.localAdapter });
    this.localAdapter = this.base.localAdapter;
    for (const [domain, make] of Object.entries(options.stores ?? CLOUD_STORE_FACTORIES)) {
      this.stores[domain as DomainName] = make(this.base);
    }
    for (const [operation, domain] of Object.entries(CLOUD_OWNERS)) {
      Object.defineProperty(this, operation, { value: this.forward(operation, domain as DomainName), enumerable: false });
    }
  }

  get org() {
    return this.stores.organization;
  }
  get catalog() {
    return this.stores.catalog;
  }
  get inventory() {
    return this.stores.inventory;
  }
  get sales() {
    return this.stores.sales;
  }
  get procurement() {
    return this.stores.procurement;
  }
  get accounting() {
    return this.stores.accounting;
  }
  get woocommerce() {
    return this.stores.woocommerce;
  }
  get production() {
    return this.stores.production;
  }

  /** The owning cloud store's operation; without one yet, the local copy's; else a clear refusal. */
  private forward(operation: string, domain: DomainName): Operation {
    return (...args) => {
      const store = this.stores[domain] as Record<string, unknown> | undefined;
      const own = store?.[operation];
      if (typeof own === 'function') return (own as Operation).apply(store, args);
      const local = this.localAdapter[operation];
      if (typeof local === 'function') return (local as Operation).apply(this.localAdapter, args);
      return Promise.reject(new Error(`${operation} not supported by active adapter`));
    };
  }

  async getDashboardSummary(organizationId: unknown): Promise<DashboardSummary | null> {
    try {
      const id = cleanInt(organizationId) ?? this.base.organizationFor();
      if (!id) throw new Error('Active organization ID required');
      return await this.base.client.request<DashboardSummary>(`/dashboard/summary?organization_id=${id}`);
    } catch (error) {
      console.warn('[CloudDirectusAdapter] getDashboardSummary error:', error);
      return null;
    }
  }

  async getInventorySummary(organizationId: unknown, warehouseId?: unknown): Promise<InventorySummary | null> {
    try {
      const id = cleanInt(organizationId) ?? this.base.organizationFor();
      if (!id) throw new Error('Active organization ID required');
      const warehouse = cleanInt(warehouseId);
      const query = `organization_id=${id}${warehouse ? `&warehouse_id=${warehouse}` : ''}`;
      return await this.base.client.request<InventorySummary>(`/inventory/summary?${query}`);
    } catch (error) {
      console.warn('[CloudDirectusAdapter] getInventorySummary error:', error);
      return null;
    }
  }

  /** Used by the replay: the cloud's record replaces a local record that had a temporary id. */
  replaceTemporaryRecord(collection: string, temporaryId: number, saved: StoredRecord): Promise<void> {
    return this.base.replaceTemporaryRecord(collection, temporaryId, saved);
  }
}
