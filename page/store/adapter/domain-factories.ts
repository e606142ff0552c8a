// Where each domain store is plugged into the two local adapters. A domain's issue adds its line here;
// until then its operations answer as "not supported" (reads empty, writes refused). Each store is
// imported on first use, so its code loads with the first screen that needs it, not at start.
import type { LocalCollectionStore } from '../local-collection-store';
import type { SqliteCollectionStore } from '../sqlite-collection-store';
import type { DomainFactories } from './local-adapter-base';
import { publishDemoCatalogOnce } from '../../backup/demo-catalog';

export const sqliteDomainStores: DomainFactories<SqliteCollectionStore> = {
  organization: async (engine) => new (await import('../../account/sqliteOrgStorage')).SqliteOrgStorage(engine),
  catalog: async (engine) => new (await import('../../catalog/sqlite-catalog-storage')).SqliteCatalogStorage(engine),
  inventory: async (engine) => new (await import('../../inventory/sqlite-inventory-storage')).SqliteInventoryStorage(engine),
  accounting: async (engine) => new (await import('../../accounting/sqlite-accounting-storage')).SqliteAccountingStorage(engine),
  sales: async (engine) => new (await import('../../sales/sqlite-sales-storage')).SqliteSalesStorage(engine),
  production: async (engine) => new (await import('../../production/sqlite-production-storage')).SqliteProductionStorage(engine),
  procurement: async (engine) => new (await import('../../purchasing/sqlite-purchasing-storage')).SqlitePurchasingStorage(engine),
  reports: async (engine) => new (await import('../../reports/sqlite-reports-storage')).SqliteReportsStorage(engine),
  woocommerce: async (engine) => new (await import('../../woocommerce/sqlite-woocommerce-storage')).SqliteWooCommerceStorage(engine),
  analytics: async (engine) => new (await import('../../reports/sqlite-analytics-storage')).SqliteAnalyticsStorage(engine),
};

export const localDomainStores: DomainFactories<LocalCollectionStore> = {
  organization: async (engine) => new (await import('../../account/localOrgStorage')).LocalOrgStorage(engine),
  catalog: async (engine) => {
    // The catalog answers after the start's mend of the demo catalog (local-storage-adapter.ts).
    const [{ LocalCatalogStorage }] = await Promise.all([import('../../catalog/local-catalog-storage'), publishDemoCatalogOnce(engine)]);
    return new LocalCatalogStorage(engine);
  },
  inventory: async (engine) => new (await import('../../inventory/local-inventory-storage')).LocalInventoryStorage(engine),
  accounting: async (engine) => new (await import('../../accounting/local-accounting-storage')).LocalAccountingStorage(engine),
  sales: async (engine) => new (await import('../../sales/local-sales-storage')).LocalSalesStorage(engine),
  production: async (engine) => new (await import('../../production/local-production-storage')).LocalProductionStorage(engine),
  procurement: async (engine) => new (await import('../../purchasing/local-purchasing-storage')).LocalPurchasingStorage(engine),
  reports: async (engine) => new (await import('../../reports/local-reports-storage')).LocalReportsStorage(engine),
  woocommerce: async (engine) => new (await import('../../woocommerce/local-woocommerce-storage')).LocalWooCommerceStorage(engine),
  analytics: async (engine) => new (await import('../../reports/local-analytics-storage')).LocalAnalyticsStorage(engine),
};
