// The storage adapter of the mode "cloud_synced": it answers the two summaries itself and hands every
// other operation to the cloud store of its business area.
import { ADAPTER_GAPS, DOMAIN_OPERATIONS, answerWithoutStore } from '../adapter/domain-operations';
import { domainRegistration } from '../adapter/domain-registry';
import { LocalStorageAdapter } from '../adapter/local-storage-adapter';
import type { DomainName, DomainOperations, PagedOperation, StorageMode, SummaryOperations } from '../adapter/operations';
import type { DashboardSummary, InventorySummary } from '../adapter/summaries';
import type { StoredRecord } from '../records';
import type { CloudStoreFactory } from './cloudStores';
import { CloudStorageBase, cleanInt } from './CloudStorageBase';

/** In the cloud the shifts belong to the sales store, as does the reconciliation of its orders. */
const CLOUD_MOVES: Record<string, DomainName> = {
  reconcileOrdersWithTreasury: 'sales',
  getPosShifts: 'sales',
  getPosShiftPage: 'sales',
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
  getPaginatedStockTransfers: 'inventory',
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
  /** The cloud stores made so far (each on first use of its business area). */
  readonly stores: Partial<Record<DomainName, object>> = {};
  private readonly factories: Partial<Record<DomainName, CloudStoreFactory>>;
  private readonly making: Partial<Record<DomainName, Promise<object | undefined>>> = {};

  /** Without a local adapter the cloud side keeps its own localStorage adapter (also inside the desktop host). */
  constructor(
    options: { localAdapter?: LocalStorageAdapter; base?: CloudStorageBase; stores?: Partial<Record<DomainName, CloudStoreFactory>> } = {},
  ) {
    const localAdapter = options.localAdapter ?? new LocalStorageAdapter();
    this.base = options.base ?? new CloudStorageBase({ localAdapter });
    this.localAdapter = this.base.localAdapter;
    this.factories = options.stores ?? domainRegistration().cloud;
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

  /** The business area's cloud store, made on first use; a failed load (a lost chunk) is tried again next time. */
  storeOf(domain: DomainName): Promise<object | undefined> {
    if (this.stores[domain] || !this.factories[domain]) return Promise.resolve(this.stores[domain]);
    return (this.making[domain] ??= (async () => {
      try {
        return (this.stores[domain] = await this.factories[domain]!(this.base, (other) => this.storeOf(other)));
      } finally {
        delete this.making[domain];
      }
    })());
  }

  /** Makes every area's cloud store ahead of its first use, one after another. */
  async makeStores(): Promise<void> {
    for (const domain of Object.keys(this.factories) as DomainName[]) await this.storeOf(domain).catch(() => undefined);
  }

  /** The owning cloud store's operation; a business area whose cloud store is not built yet answers as such. */
  private forward(operation: string, domain: DomainName): Operation {
    const answer = (store: object | undefined, args: unknown[]) => {
      const own = (store as Record<string, unknown> | undefined)?.[operation];
      if (typeof own === 'function') return (own as Operation).apply(store, args);
      return answerWithoutStore(operation) as Promise<unknown>;
    };
    return (...args) => {
      try {
        domainRegistration().checkWrite(operation, args);
      } catch (refusal) {
        return Promise.reject(refusal);
      }
      const made = this.stores[domain];
      if (made || !this.factories[domain]) return answer(made, args);
      return this.storeOf(domain).then((store) => answer(store, args));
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
