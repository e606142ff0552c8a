// The facade both local adapters share: each domain operation goes unchanged to its domain store;
// paged lists and summaries are answered here.
import type { Page } from '../record-store';
import { paginate } from '../paging';
import { ADAPTER_GAPS, DOMAIN_OPERATIONS, pendingDomainStore } from './domain-operations';
import { domainRegistration } from './domain-registry';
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

/**
 * Makes a domain store on an engine, usually through a dynamic import so that a domain's code loads
 * with the first screen that uses it. Domains without a factory answer as "not supported" until built.
 */
export type DomainFactories<E> = { [D in DomainName]?: (engine: E) => DomainStores[D] | Promise<DomainStores[D]> };

/** Paged list → the domain store and list operation it cuts its page from. */
const PAGED: Record<PagedOperation, [DomainName, string]> = {
  getPaginatedProducts: ['catalog', 'getProducts'],
  getPaginatedVariants: ['catalog', 'getVariants'],
  getPaginatedInventoryItems: ['inventory', 'getInventoryItems'],
  getPaginatedInventoryMovements: ['inventory', 'getInventoryMovements'],
  getPaginatedStockTransfers: ['inventory', 'getStockTransfers'],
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

  /** Stores made so far; once made, operations reach them without waiting a turn. */
  private readonly made: Partial<Record<DomainName, AnyStore>> = {};
  private readonly making: Partial<Record<DomainName, Promise<AnyStore>>> = {};

  protected constructor(
    readonly engine: E,
    private readonly factories: DomainFactories<E>,
    gaps: readonly string[],
  ) {
    const late = <D extends DomainName>(domain: D): DomainStores[D] => lateStore(domain, this, engine);
    this.orgStorage = late('organization');
    this.catalogStorage = late('catalog');
    this.inventoryStorage = late('inventory');
    this.salesStorage = late('sales');
    this.procurementStorage = late('procurement');
    this.accountingStorage = late('accounting');
    this.wooCommerceStorage = late('woocommerce');
    this.productionStorage = late('production');
    this.attachDomainOperations(new Set(gaps));
    this.attachPagedLists();
  }

  /** The domain's store if it is made already. */
  madeStore(domain: DomainName): AnyStore | undefined {
    return this.made[domain];
  }

  /** The domain's store, made on first use; a failed load (a lost chunk) is tried again next time. */
  domainStore(domain: DomainName): Promise<AnyStore> {
    const made = this.made[domain];
    if (made) return Promise.resolve(made);
    return (this.making[domain] ??= (async () => {
      try {
        const store = ((await this.factories[domain]?.(this.engine)) ?? pendingDomainStore(domain)) as unknown as AnyStore;
        this.made[domain] = store;
        return store;
      } finally {
        delete this.making[domain];
      }
    })());
  }

  /** Makes every area's store ahead of its first use, one after another, so no screen's first read waits for a store's code. */
  async makeStores(): Promise<void> {
    for (const domain of Object.keys(this.factories) as DomainName[]) await this.domainStore(domain).catch(() => undefined);
  }

  /** Runs `use` on the domain's store, at once when it is made. */
  protected withStore<T>(domain: DomainName, use: (store: AnyStore) => T | Promise<T>): Promise<T> {
    const made = this.made[domain];
    if (made) {
      try {
        return Promise.resolve(use(made));
      } catch (error) {
        return Promise.reject(error);
      }
    }
    return this.domainStore(domain).then(use);
  }

  private attachDomainOperations(gaps: ReadonlySet<string>): void {
    const self = this as unknown as Record<string, unknown>;
    for (const [domain, operations] of Object.entries(DOMAIN_OPERATIONS) as Array<[DomainName, readonly string[]]>) {
      for (const operation of operations) {
        if (gaps.has(operation)) continue;
        const own = self[operation] as ((...args: unknown[]) => Promise<unknown>) | undefined;
        const run = own
          ? (args: unknown[]) => own.apply(this, args)
          : (args: unknown[]) =>
              this.withStore(domain, (store) => {
                const answer = store[operation];
                if (!answer) throw new Error(`${operation} not supported by active adapter`);
                return answer.apply(store, args);
              });
        self[operation] = (...args: unknown[]) => {
          try {
            domainRegistration().checkWrite(operation, args);
          } catch (refusal) {
            return Promise.reject(refusal);
          }
          return run(args);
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
        const store = await this.domainStore(domain);
        const ownPage = store[operation];
        if (ownPage) return ownPage.call(store, options) as Promise<Page>;
        return paginate((await store[list]!.call(store, options)) as StoredRecord[], options);
      };
    }
  }

  async getDashboardSummary(organizationId: unknown): Promise<DashboardSummary> {
    // The engine sums the figures itself when its reports store is plugged in.
    if (this.factories.reports) return (await this.domainStore('reports')).getDashboardFigures!(organizationId) as Promise<DashboardSummary>;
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
    const store = await this.domainStore('inventory');
    if (store.getInventorySummary) return store.getInventorySummary.call(store, organizationId, warehouseId) as Promise<InventorySummary>;
    const items = await this.getInventoryItems({ organization_id: Number(organizationId) });
    return summariseInventory(items, warehouseId);
  }

  getProfitLossSummary(options?: ListOptions): Promise<StoredRecord> {
    return this.withStore('accounting', (store) => {
      const own = store.getProfitAndLoss;
      if (!own) throw new Error('getProfitLossSummary not supported by active adapter');
      return own.call(store, options) as Promise<StoredRecord>;
    });
  }
}

/**
 * A domain store's stand-in that can be held before the store is made (the cloud stores keep the local
 * one as their fallback): each method called on it waits for the store, then runs there.
 */
function lateStore<D extends DomainName>(
  domain: D,
  adapter: { madeStore(d: DomainName): AnyStore | undefined; domainStore(d: DomainName): Promise<AnyStore> },
  engine: unknown,
): DomainStores[D] {
  return new Proxy({} as DomainStores[D], {
    get(_target, name) {
      const made = adapter.madeStore(domain) as Record<string | symbol, unknown> | undefined;
      if (made) {
        const value = made[name];
        return typeof value === 'function' ? value.bind(made) : value;
      }
      if (typeof name === 'symbol' || name === 'then') return undefined;
      if (name === 'engine') return engine;
      return (...args: unknown[]) =>
        adapter.domainStore(domain).then((store) => {
          const method = store[name];
          if (!method) throw new Error(`${name} not supported by active adapter`);
          return method.apply(store, args);
        });
    },
  });
}

export { ADAPTER_GAPS };
