// The cloud domain stores, one per business area; each area adds its store here when it is built.
// Until then the cloud adapter answers that area's operations from its local copy. Each store is
// imported on first use, so its code loads with the first screen that needs it, not at start.
import type { DomainName } from '../adapter/operations';
import type { CloudStorageBase } from './CloudStorageBase';
import { publishDemoCatalogInService } from '../../backup/demo-catalog';

/** `storeOf` gives another business area's store, for a store whose writes book through it. */
export type CloudStoreFactory = (base: CloudStorageBase, storeOf: (domain: DomainName) => Promise<object | undefined>) => object | Promise<object>;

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

export const CLOUD_STORE_FACTORIES: Partial<Record<DomainName, CloudStoreFactory>> = {
  organization: async (base) => new (await import('../../account/cloudOrgStorage')).CloudOrgStorage(base),
  catalog: async (base) => {
    const store = new (await import('../../catalog/cloud-catalog-storage')).CloudCatalogStorage(base);
    publishDemoCatalog(base);
    return store;
  },
  inventory: async (base) => new (await import('../../inventory/cloud-inventory-storage')).CloudInventoryStorage(base),
  accounting: async (base) => new (await import('../../accounting/cloud-accounting-storage')).CloudAccountingStorage(base),
  sales: async (base, storeOf) => {
    const [{ CloudSalesStorage }, inventory, accounting] = await Promise.all([import('../../sales/cloud-sales-storage'), storeOf('inventory'), storeOf('accounting')]);
    return new CloudSalesStorage(base, { inventory, accounting });
  },
  production: async (base) => new (await import('../../production/cloud-production-storage')).CloudProductionStorage(base),
  woocommerce: async (base) => new (await import('../../woocommerce/cloud-woocommerce-storage')).CloudWooCommerceStorage(base),
  analytics: async (base) => new (await import('../../reports/cloud-analytics-storage')).CloudAnalyticsStorage(base),
  procurement: async (base, storeOf) => {
    const [{ CloudPurchasingStorage }, inventory] = await Promise.all([import('../../purchasing/cloud-purchasing-storage'), storeOf('inventory')]);
    return new CloudPurchasingStorage(base, { inventory });
  },
  reports: async (base) => new (await import('../../reports/cloud-reports-storage')).CloudReportsStorage(base),
};
