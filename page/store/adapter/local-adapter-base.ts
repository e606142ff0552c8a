// The facade both local adapters share: each domain operation goes unchanged to its domain store;
// paged lists and summaries are answered here.
import type { Page } from '../record-store';
import { paginate } from '../paging';
import { ADAPTER_GAPS, DOMAIN_OPERATIONS, pendingDomainStore } from './domain-operations';
import type {
  DomainName,
  DomainStores,
  ListOptions,
  PageOptions,
  PagedOperation,
  StorageAdapter,
  StorageMode,
} from './operations';
import { summariseDashboard, summariseInventory, type DashboardSummary, type InventorySummary } from './summaries';
import type { StoredRecord } from '../records';

/** Makes a domain store on an engine. Domains without a factory answer as "not supported" until built. */
export type DomainFactories<E> = { [D in DomainName]?: (engine: E) => DomainStores[D] };

const MEMBERS = {
  organization: 'orgStorage',
  catalog: 'catalogStorage',
  inventory: 'inventoryStorage',
  sales: 'salesStorage',
  procurement: 'procurementStorage',
  accounting: 'accountingStorage',
  woocommerce: 'wooCommerceStorage',
  production: 'productionStorage',
} as const satisfies Record<DomainName, string>;

/** Paged list → the domain store and list operation it cuts its page from. */
const PAGED: Record<PagedOperation, [DomainName, string]> = {
  getPaginatedProducts: ['catalog', 'getProducts'],
  getPaginatedVariants: ['catalog', 'getVariants'],
  getPaginatedInventoryItems: ['inventory', 'getInventoryItems'],
  getPaginatedInventoryMovements: ['inventory', 'getInventoryMovements'],
  getPaginatedCustomers: ['sales', 'getCustomers'],
  getPaginatedOrders: ['sales', 'getOrders'],
  getPaginatedSuppliers: ['procurement', 'getSuppliers'],
  getPaginatedPurchaseOrders: ['procurement', 'getPurchaseOrders'],
  getPaginatedExpenses: ['accounting', 'getExpenses'],
};

type AnyStore = Record<string, ((...args: unknown[]) => Promise<unknown>) | undefined>;

// The operations are attached when the adapter is made; this tells the compiler they are there.
export interface LocalAdapterBase<E> extends StorageAdapter {}

export abstract class LocalAdapterBase<E> {
  readonly mode: StorageMode = 'local_offline';
  readonly orgStorage: DomainStores['organization'];
  readonly catalogStorage: DomainStores['catalog'];
  readonly inventoryStorage: DomainStores['inventory'];
  readonly salesStorage: DomainStores['sales'];
  readonly procurementStorage: DomainStores['procurement'];
  readonly accountingStorage: DomainStores['accounting'];
  readonly wooCommerceStorage: DomainStores['woocommerce'];
  readonly productionStorage: DomainStores['production'];

  protected constructor(
    readonly engine: E,
    factories: DomainFactories<E>,
    gaps: readonly string[],
  ) {
    const make = <D extends DomainName>(domain: D): DomainStores[D] =>
      factories[domain]?.(engine) ?? pendingDomainStore(domain);
    this.orgStorage = make('organization');
    this.catalogStorage = make('catalog');
    this.inventoryStorage = make('inventory');
    this.salesStorage = make('sales');
    this.procurementStorage = make('procurement');
    this.accountingStorage = make('accounting');
    this.wooCommerceStorage = make('woocommerce');
    this.productionStorage = make('production');
    this.attachDomainOperations(new Set(gaps));
    this.attachPagedLists();
  }

  protected domainStore(domain: DomainName): AnyStore {
    return this[MEMBERS[domain]] as unknown as AnyStore;
  }

  private attachDomainOperations(gaps: ReadonlySet<string>): void {
    const self = this as unknown as Record<string, unknown>;
    for (const [domain, operations] of Object.entries(DOMAIN_OPERATIONS) as Array<[DomainName, readonly string[]]>) {
      for (const operation of operations) {
        if (gaps.has(operation) || operation in self) continue;
        self[operation] = (...args: unknown[]) => {
          const store = this.domainStore(domain);
          const answer = store[operation];
          if (!answer) return Promise.reject(new Error(`${operation} not supported by active adapter`));
          return answer.apply(store, args);
        };
      }
    }
  }

  /** A domain store may page in the engine itself; otherwise its whole list is cut into pages. */
  private attachPagedLists(): void {
    const self = this as unknown as Record<string, unknown>;
    for (const [operation, [domain, list]] of Object.entries(PAGED)) {
      self[operation] = async (options: PageOptions): Promise<Page> => {
        if (!options || typeof options !== 'object') throw new TypeError(`${operation} needs its options`);
        const store = this.domainStore(domain);
        const ownPage = store[operation];
        if (ownPage) return ownPage.call(store, options) as Promise<Page>;
        return paginate((await store[list]!.call(store, options)) as StoredRecord[], options);
      };
    }
  }

  async getDashboardSummary(organizationId: unknown): Promise<DashboardSummary> {
    const options: ListOptions = { organization_id: Number(organizationId) };
    const [products, variants, inventoryItems, orders, movements, categories, warehouses] = await Promise.all([
      this.getProducts(options),
      this.getVariants(options),
      this.getInventoryItems(options),
      this.getOrders(options),
      this.getInventoryMovements(options),
      this.getCategories(options),
      this.getWarehouses(options),
    ]);
    return summariseDashboard({ products, variants, inventoryItems, orders, movements, categories, warehouses });
  }

  /** The inventory store's own figures when it has them (read from a few fields), else from its whole list. */
  async getInventorySummary(organizationId: unknown, warehouseId?: unknown): Promise<InventorySummary> {
    const store = this.domainStore('inventory');
    if (store.getInventorySummary) return store.getInventorySummary.call(store, organizationId, warehouseId) as Promise<InventorySummary>;
    const items = await this.getInventoryItems({ organization_id: Number(organizationId) });
    return summariseInventory(items, warehouseId);
  }

  getProfitLossSummary(options?: ListOptions): Promise<StoredRecord> {
    const store = this.domainStore('accounting');
    const own = store.getProfitAndLoss;
    return own ? (own.call(store, options) as Promise<StoredRecord>) : Promise.reject(new Error('getProfitLossSummary not supported by active adapter'));
  }
}

export { ADAPTER_GAPS };
