// Where each domain store is plugged into the two local adapters. A domain's issue adds its line here;
// until then its operations answer as "not supported" (reads empty, writes refused).
import { LocalCatalogStorage } from '../../catalog/local-catalog-storage';
import { SqliteCatalogStorage } from '../../catalog/sqlite-catalog-storage';
import { LocalInventoryStorage } from '../../inventory/local-inventory-storage';
import { SqliteInventoryStorage } from '../../inventory/sqlite-inventory-storage';
import type { LocalCollectionStore } from '../local-collection-store';
import type { SqliteCollectionStore } from '../sqlite-collection-store';
import type { DomainFactories } from './local-adapter-base';
import { LocalAccountingStorage } from '../../accounting/local-accounting-storage';
import { SqliteAccountingStorage } from '../../accounting/sqlite-accounting-storage';
import { LocalOrgStorage } from '../../account/localOrgStorage';
import { SqliteOrgStorage } from '../../account/sqliteOrgStorage';
import { LocalSalesStorage } from '../../sales/local-sales-storage';
import { SqliteSalesStorage } from '../../sales/sqlite-sales-storage';
import { LocalProductionStorage } from '../../production/local-production-storage';
import { SqliteProductionStorage } from '../../production/sqlite-production-storage';

export const sqliteDomainStores: DomainFactories<SqliteCollectionStore> = {
  organization: (engine) => new SqliteOrgStorage(engine),
  catalog: (engine) => new SqliteCatalogStorage(engine),
  inventory: (engine) => new SqliteInventoryStorage(engine),
  accounting: (engine) => new SqliteAccountingStorage(engine),
  sales: (engine) => new SqliteSalesStorage(engine),
  production: (engine) => new SqliteProductionStorage(engine),
};

export const localDomainStores: DomainFactories<LocalCollectionStore> = {
  organization: (engine) => new LocalOrgStorage(engine),
  catalog: (engine) => new LocalCatalogStorage(engine),
  inventory: (engine) => new LocalInventoryStorage(engine),
  accounting: (engine) => new LocalAccountingStorage(engine),
  sales: (engine) => new LocalSalesStorage(engine),
  production: (engine) => new LocalProductionStorage(engine),
};
