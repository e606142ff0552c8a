// Where each domain store is plugged into the two local adapters. A domain's issue adds its line here;
// until then its operations answer as "not supported" (reads empty, writes refused).
import type { LocalCollectionStore } from '../local-collection-store';
import type { SqliteCollectionStore } from '../sqlite-collection-store';
import type { DomainFactories } from './local-adapter-base';
import { LocalOrgStorage } from '../../account/localOrgStorage';
import { SqliteOrgStorage } from '../../account/sqliteOrgStorage';

export const sqliteDomainStores: DomainFactories<SqliteCollectionStore> = {
  organization: (engine) => new SqliteOrgStorage(engine),
};

export const localDomainStores: DomainFactories<LocalCollectionStore> = {
  organization: (engine) => new LocalOrgStorage(engine),
};
