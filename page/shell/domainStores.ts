// The business areas plugged into the store layer, registered before the first adapter is made: how each
// engine (the database file, localStorage, the cloud service) makes each area's store, who may make each
// write, and the mends of a demo shop stored by an earlier version. Each store is imported on first use, so
// its code loads with the first screen that needs it, not at start. An area joins with its lines here.
import './domainOperations';
import { checkWrite } from '../account/writeAccess';
import { demoStatusMend, publishDemoCatalogInService, publishDemoCatalogOnce } from '../backup/demo-catalog';
import { registerDomains } from '../store/adapter/domain-registry';
import type { DomainFactories } from '../store/adapter/local-adapter-base';
import type { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import type { CloudStoreFactory } from '../store/cloud/cloudStores';
import type { DomainName } from '../store/adapter/operations';
import type { LocalCollectionStore } from '../store/local-collection-store';
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { SALE_FIGURES } from '../sales/sqlite-sale-figures';

const sqliteDomainStores: DomainFactories<SqliteCollectionStore> = {
  organization: async (engine) => new (await import('../account/sqliteOrgStorage')).SqliteOrgStorage(engine),
  catalog: async (engine) => new (await import('../catalog/sqlite-catalog-storage')).SqliteCatalogStorage(engine),
  inventory: async (engine) => new (await import('../inventory/sqlite-inventory-storage')).SqliteInventoryStorage(engine),
  accounting: async (engine) => new (await import('../accounting/sqlite-accounting-storage')).SqliteAccountingStorage(engine),
  sales: async (engine) => new (await import('../sales/sqlite-sales-storage')).SqliteSalesStorage(engine),
  production: async (engine) => new (await import('../production/sqlite-production-storage')).SqliteProductionStorage(engine),
  procurement: async (engine) => new (await import('../purchasing/sqlite-purchasing-storage')).SqlitePurchasingStorage(engine),
  reports: async (engine) => new (await import('../reports/sqlite-reports-storage')).SqliteReportsStorage(engine),
  woocommerce: async (engine) => new (await import('../woocommerce/sqlite-woocommerce-storage')).SqliteWooCommerceStorage(engine),
  analytics: async (engine) => new (await import('../reports/sqlite-analytics-storage')).SqliteAnalyticsStorage(engine),
};

const localDomainStores: DomainFactories<LocalCollectionStore> = {
  organization: async (engine) => new (await import('../account/localOrgStorage')).LocalOrgStorage(engine),
  catalog: async (engine) => {
    // The catalog answers after the start's mend of the demo catalog (`startLocal` below).
    const [{ LocalCatalogStorage }] = await Promise.all([import('../catalog/local-catalog-storage'), publishDemoCatalogOnce(engine)]);
    return new LocalCatalogStorage(engine);
  },
  inventory: async (engine) => new (await import('../inventory/local-inventory-storage')).LocalInventoryStorage(engine),
  accounting: async (engine) => new (await import('../accounting/local-accounting-storage')).LocalAccountingStorage(engine),
  sales: async (engine) => new (await import('../sales/local-sales-storage')).LocalSalesStorage(engine),
  production: async (engine) => new (await import('../production/local-production-storage')).LocalProductionStorage(engine),
  procurement: async (engine) => new (await import('../purchasing/local-purchasing-storage')).LocalPurchasingStorage(engine),
  reports: async (engine) => new (await import('../reports/local-reports-storage')).LocalReportsStorage(engine),
  woocommerce: async (engine) => new (await import('../woocommerce/local-woocommerce-storage')).LocalWooCommerceStorage(engine),
  analytics: async (engine) => new (await import('../reports/local-analytics-storage')).LocalAnalyticsStorage(engine),
};

const publishedIn = new Set<number>();

/** A demo shop seeded while its catalog was stored as "active" is published, once per organization and start, without holding up the store. */
function publishDemoCatalog(base: CloudStorageBase): void {
  const organizationId = base.organizationFor();
  if (organizationId === undefined || publishedIn.has(organizationId)) return;
  publishedIn.add(organizationId);
  void publishDemoCatalogInService(base.client, organizationId)
    .catch((error: unknown) => {
      publishedIn.delete(organizationId); // tried again when the catalog store is made next
      console.warn('[CloudStores] The demo catalog could not be published:', error);
    });
}

const cloudDomainStores: Partial<Record<DomainName, CloudStoreFactory>> = {
  organization: async (base) => new (await import('../account/cloudOrgStorage')).CloudOrgStorage(base),
  catalog: async (base) => {
    const store = new (await import('../catalog/cloud-catalog-storage')).CloudCatalogStorage(base);
    publishDemoCatalog(base);
    return store;
  },
  inventory: async (base) => new (await import('../inventory/cloud-inventory-storage')).CloudInventoryStorage(base),
  accounting: async (base) => new (await import('../accounting/cloud-accounting-storage')).CloudAccountingStorage(base),
  sales: async (base, storeOf) => {
    const [{ CloudSalesStorage }, inventory, accounting] = await Promise.all([import('../sales/cloud-sales-storage'), storeOf('inventory'), storeOf('accounting')]);
    return new CloudSalesStorage(base, { inventory, accounting });
  },
  production: async (base) => new (await import('../production/cloud-production-storage')).CloudProductionStorage(base),
  woocommerce: async (base) => new (await import('../woocommerce/cloud-woocommerce-storage')).CloudWooCommerceStorage(base),
  analytics: async (base) => new (await import('../reports/cloud-analytics-storage')).CloudAnalyticsStorage(base),
  procurement: async (base, storeOf) => {
    const [{ CloudPurchasingStorage }, inventory] = await Promise.all([import('../purchasing/cloud-purchasing-storage'), storeOf('inventory')]);
    return new CloudPurchasingStorage(base, { inventory });
  },
  reports: async (base) => new (await import('../reports/cloud-reports-storage')).CloudReportsStorage(base),
};

registerDomains({
  sqlite: sqliteDomainStores,
  local: localDomainStores,
  cloud: cloudDomainStores,
  checkWrite,
  // A demo shop seeded while its catalog was stored as "active" is published at start.
  startLocal: (engine) => void publishDemoCatalogOnce(engine),
  openStatements: demoStatusMend,
  keptFigures: SALE_FIGURES,
});
