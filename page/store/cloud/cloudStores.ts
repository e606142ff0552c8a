// The cloud domain stores, one per business area; each area adds its store here when it is built.
// Until then the cloud adapter answers that area's operations from its local copy.
import { CloudCatalogStorage } from '../../catalog/cloud-catalog-storage';
import { CloudInventoryStorage } from '../../inventory/cloud-inventory-storage';
import type { DomainName } from '../adapter/operations';
import type { CloudStorageBase } from './CloudStorageBase';
import { CloudAccountingStorage } from '../../accounting/cloud-accounting-storage';
import { CloudOrgStorage } from '../../account/cloudOrgStorage';
import { CloudSalesStorage } from '../../sales/cloud-sales-storage';

/** `stores` holds the adapter's other stores, for a store whose writes book through them. */
export type CloudStoreFactory = (base: CloudStorageBase, stores: Partial<Record<DomainName, object>>) => object;

export const CLOUD_STORE_FACTORIES: Partial<Record<DomainName, CloudStoreFactory>> = {
  organization: (base) => new CloudOrgStorage(base),
  catalog: (base) => new CloudCatalogStorage(base),
  inventory: (base) => new CloudInventoryStorage(base),
  accounting: (base) => new CloudAccountingStorage(base),
  sales: (base, stores) => new CloudSalesStorage(base, stores),
};
