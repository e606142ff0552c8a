// The storage adapter of the mode "cloud_synced": it answers the two summaries itself and hands every
// other operation to the cloud store of its business area.
import { ADAPTER_GAPS, DOMAIN_OPERATIONS, answerWithoutStore } from '../adapter/domain-operations';
import { LocalStorageAdapter } from '../adapter/local-storage-adapter';
import type { DomainName, DomainOperations, PagedOperation, StorageMode, SummaryOperations } from '../adapter/operations';
import type { DashboardSummary, InventorySummary } from '../adapter/summaries';
import type { StoredRecord } from '../records';
import { CLOUD_STORE_FACTORIES, type CloudStoreFactory } from './cloudStores';
import { CloudStorageBase, cleanInt } from './CloudStorageBase';

/** In the cloud the shifts belong to the sales store, as does the reconciliation of its orders. */
const CLOUD_MOVES: Record<string, DomainName> = {
  reconcileOrdersWithTreasury: 'sales',
  getPosShifts: 'sales',
  getActivePosShift: 'sales',
  savePosShift: 'sales',
  closePosShift: 'sales',
  deletePosShift: 'sales',
};

const PAGED_OWNERS: Record<PagedOperation, DomainName> = {
  getPaginatedProducts: 'catalog',
  getPaginatedVariants: 'catalog',
  getPaginatedInventoryItems: 'inventory',
  getPaginatedInventoryMovements: 'inventory',
  getPaginatedCustomers: 'sales',
  getPaginatedOrders: 'sales',
  getPaginatedSuppliers: 'procurement',
  getPaginatedPurchaseOrders: 'procurement',
  getPaginatedExpenses: 'accounting',
};

/** Every operation the cloud adapter offers, with the cloud store that answers it. */
function cloudOwners(): Array<[string, DomainName]> {
  const gaps = new Set<string>(ADAPTER_GAPS.cloud);
  const owners: Array<[string, DomainName]> = [];
  for (const [domain, operations] of Object.entries(DOMAIN_OPERATIONS) as Array<[DomainName, readonly string[]]>) {
    for (const operation of operations) {
      if (!gaps.has(operation)) owners.push([operation, CLOUD_MOVES[operation] ?? domain]);
    }
  }
  return [...owners, ...(Object.entries(PAGED_OWNERS) as Array<[string, DomainName]>)];
}

type Operation = (...args: unknown[]) => Promise<unknown>;

export interface CloudDirectusAdapter extends DomainOperations, Omit<SummaryOperations, 'getDashboardSummary' | 'getInventorySummary'> {}

export class CloudDirectusAdapter {
  readonly mode: StorageMode = 'cloud_synced';
  readonly localAdapter: CloudStorageBase['localAdapter'];
  readonly base: CloudStorageBase;
  readonly stores: Partial<Record<DomainName, object>> = {};

  /** Without a local adapter the cloud side keeps its own localStorage adapter (also inside the desktop host). */
  constructor(
    options: { localAdapter?: LocalStorageAdapter; base?: CloudStorageBase; stores?: Partial<Record<DomainName, CloudStoreFactory>> } = {},
  ) {
    const localAdapter = options.localAdapter ?? new LocalStorageAdapter();
    this.base = options.base ?? new CloudStorageBase({ localAdapter });
    this.localAdapter = this.base.localAdapter;
    for (const [domain, make] of Object.entries(options.stores ?? CLOUD_STORE_FACTORIES)) {
      this.stores[domain as DomainName] = make(this.base, this.stores);
    }
    for (const [operation, domain] of cloudOwners()) {
      Object.defineProperty(this, operation, { value: this.forward(operation, domain), enumerable: false });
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

  /** The owning cloud store's operation; a business area whose cloud store is not built yet answers as such. */
  private forward(operation: string, domain: DomainName): Operation {
    return (...args) => {
      const store = this.stores[domain] as Record<string, unknown> | undefined;
      const own = store?.[operation];
      if (typeof own === 'function') return (own as Operation).apply(store, args);
      return answerWithoutStore(operation) as Promise<unknown>;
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
