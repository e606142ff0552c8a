// The cloud domain stores, one per business area; each area adds its store here when it is built.
// Until then the cloud adapter answers that area's operations from its local copy.
import { CloudCatalogStorage } from '../../catalog/cloud-catalog-storage';
import { CloudInventoryStorage } from '../../inventory/cloud-inventory-storage';
import type { DomainName } from '../adapter/operations';
import type { CloudStorageBase } from './CloudStorageBase';
import { CloudAccountingStorage } from '../../accounting/cloud-accounting-storage';
import { CloudOrgStorage } from '../../account/cloudOrgStorage';
import { CloudProductionStorage } from '../../production/cloud-production-storage';

export type CloudStoreFactory = (base: CloudStorageBase) => object;

export const CLOUD_STORE_FACTORIES: Partial<Record<DomainName, CloudStoreFactory>> = {
  organization: (base) => new CloudOrgStorage(base),
  catalog: (base) => new CloudCatalogStorage(base),
  inventory: (base) => new CloudInventoryStorage(base),
  accounting: (base) => new CloudAccountingStorage(base),
  production: (base) => new CloudProductionStorage(base),
};
