// Organizations in the desktop database: one row per organization, written one at a time; the
// placeholder organization stays beside the others.
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import type { MemberRecord, OrgRecord } from './orgRecords';
import { RecordOrgStorage } from './recordOrgStorage';

export class SqliteOrgStorage extends RecordOrgStorage {
  protected readonly tag = '[SqliteOrg]';

  constructor(store: SqliteCollectionStore, client?: ConstructorParameters<typeof RecordOrgStorage>[1]) {
    super(store, client);
  }

  protected membersOf(organizationId: number): Promise<MemberRecord[]> {
    return this.store.getItems('organization_users', organizationId);
  }

  protected async writeOrganization(record: OrgRecord): Promise<void> {
    await this.store.saveItem('organizations', record);
  }
}
