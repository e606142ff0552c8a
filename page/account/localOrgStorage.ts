// Organizations in a plain browser's localStorage copies. The organization list is written as a whole,
// and a new named organization takes the place of the placeholder of a fresh store.
import type { LocalCollectionStore } from '../store/local-collection-store';
import { normalizeId } from '../store/records';
import { PLACEHOLDER_NAME, PLACEHOLDER_SLUG, type MemberRecord, type OrgRecord } from './orgRecords';
import { RecordOrgStorage } from './recordOrgStorage';

export class LocalOrgStorage extends RecordOrgStorage {
  protected readonly tag = '[LocalOrg]';

  constructor(store: LocalCollectionStore, client?: ConstructorParameters<typeof RecordOrgStorage>[1]) {
    super(store, client);
  }

  protected async membersOf(organizationId: number): Promise<MemberRecord[]> {
    const all = await this.store.getItems('organization_users');
    return all.filter((member) => normalizeId(member.organization_id) === organizationId);
  }

  protected override beforeAdding(organization: OrgRecord, list: OrgRecord[]): OrgRecord[] {
    const named = !!organization.name && organization.name !== PLACEHOLDER_NAME;
    return named && list.length === 1 && list[0].slug === PLACEHOLDER_SLUG ? [] : list;
  }

  protected async writeOrganization(_record: OrgRecord, list: OrgRecord[]): Promise<void> {
    await this.store.unitOfWork(async (unit) => {
      const stored = await unit.getItems('organizations');
      const kept = new Set(list.map((org) => normalizeId(org.id)));
      for (const org of stored) if (!kept.has(normalizeId(org.id))) unit.remove('organizations', org.id);
      for (const org of list) unit.put('organizations', org);
    });
  }
}
