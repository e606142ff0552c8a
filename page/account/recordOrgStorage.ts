// What the localStorage and SQLite organization stores share: members, feedback and the organization
// list read from the cached profile first. Each flavour decides how an organization is written.
import type { ListOptions } from '../store/adapter/operations';
import type { OrganizationStore } from './orgOperations';
import { directusClient, type DirectusClient } from '../store/cloud/directusClient';
import type { RecordStore } from '../store/record-store';
import { getActiveOrgId, hasId, normalizeId, type StoredRecord } from '../store/records';
import { withoutPassword } from '../store/without-password';
import {
  ORGANIZATION_DEFAULTS,
  asBoolean,
  cachedOrganizations,
  referenceOrNone,
  type MemberRecord,
  type OrgRecord,
} from './orgRecords';

type R = StoredRecord;

const MEMBER_DEFAULTS = { role: 'viewer', status: 'active', first_name: '', last_name: '', email: '' } as const;

const now = () => new Date().toISOString();
const given = (member: R, field: string) => field in member && member[field] !== undefined;

/** The fields a new member is made of; nothing else of the input is kept. */
function newMember(input: R, id: unknown, organizationId: number | undefined): MemberRecord {
  return {
    id,
    organization_id: organizationId,
    user_id: input.user_id || `user_${Date.now()}`,
    role: input.role || MEMBER_DEFAULTS.role,
    status: input.status || MEMBER_DEFAULTS.status,
    date_joined: input.date_joined || now(),
    first_name: input.first_name ?? MEMBER_DEFAULTS.first_name,
    last_name: input.last_name ?? MEMBER_DEFAULTS.last_name,
    email: input.email ?? MEMBER_DEFAULTS.email,
    warehouse_id: referenceOrNone(input.warehouse_id),
    financial_account_id: referenceOrNone(input.financial_account_id),
    can_change_warehouse: given(input, 'can_change_warehouse') ? asBoolean(input.can_change_warehouse) : true,
  };
}

/** The stored member with the given changes laid over it. */
function updatedMember(stored: R, input: R, organizationId: number | undefined): MemberRecord {
  const next: R = { ...stored, ...input, organization_id: organizationId };
  if (given(input, 'warehouse_id')) next.warehouse_id = referenceOrNone(input.warehouse_id);
  if (given(input, 'financial_account_id')) next.financial_account_id = referenceOrNone(input.financial_account_id);
  next.can_change_warehouse = given(input, 'can_change_warehouse')
    ? asBoolean(input.can_change_warehouse)
    : (stored.can_change_warehouse ?? true);
  return next;
}

export abstract class RecordOrgStorage implements OrganizationStore {
  protected abstract readonly tag: string;

  constructor(
    protected readonly store: RecordStore,
    protected readonly client: DirectusClient = directusClient,
  ) {}

  protected abstract membersOf(organizationId: number): Promise<MemberRecord[]>;
  /** Writes a changed or new organization; `list` is the working list it was found in or added to. */
  protected abstract writeOrganization(record: OrgRecord, list: OrgRecord[], isNew: boolean): Promise<void>;

  async getOrganizations(): Promise<OrgRecord[]> {
    return cachedOrganizations() ?? (await this.store.getItems('organizations'));
  }

  async getOrganizationById(id: unknown): Promise<OrgRecord | null> {
    const list = await this.getOrganizations();
    return list.find((org) => org.id === id) ?? null;
  }

  async saveOrganization(organization: OrgRecord): Promise<OrgRecord> {
    let list = await this.getOrganizations();
    const wanted = normalizeId(organization.id);
    const index = wanted === undefined ? -1 : list.findIndex((org) => normalizeId(org.id) === wanted);
    if (index >= 0) {
      const updated = { ...list[index], ...organization, date_updated: now() };
      list = list.map((org, i) => (i === index ? updated : org));
      await this.writeOrganization(updated, list, false);
      return updated;
    }
    list = this.beforeAdding(organization, list);
    const stored = await this.store.getItems('organizations');
    const record: OrgRecord = {
      ...ORGANIZATION_DEFAULTS,
      id: organization.id ?? this.store.generateUniqueId([...list, ...stored]),
      date_created: now(),
      ...organization,
    };
    if (record.id === undefined || record.id === null) record.id = this.store.generateUniqueId([...list, ...stored]);
    list = [...list, record];
    await this.writeOrganization(record, list, true);
    return record;
  }

  /** The working list a new organization is added to. */
  protected beforeAdding(_organization: OrgRecord, list: OrgRecord[]): OrgRecord[] {
    return list;
  }

  async getOrganizationUsers(options?: ListOptions): Promise<MemberRecord[]> {
    const organizationId = getActiveOrgId(options);
    if (organizationId === undefined) return [];
    return this.membersOf(organizationId);
  }

  async saveOrganizationUser(input: MemberRecord): Promise<MemberRecord> {
    const member = withoutPassword(input);
    const organizationId = normalizeId(member.organization_id) ?? getActiveOrgId();
    // Drawn inside the unit: two members added at once get two ids.
    return this.store.unitOfWork(async (unit) => {
      const hasGivenId = member.id !== undefined && member.id !== null && member.id !== '';
      const stored = hasGivenId ? await unit.getItemById('organization_users', member.id) : null;
      const record = stored
        ? updatedMember(stored, member, organizationId)
        : newMember(member, hasGivenId ? member.id : await unit.nextId('organization_users'), organizationId);
      return unit.put('organization_users', record);
    });
  }

  async deleteOrganizationUser(id: unknown): Promise<boolean> {
    const all = await this.store.getItems('organization_users');
    if (!all.some((m) => hasId(m, id))) return false;
    await this.store.deleteItem('organization_users', id);
    return true;
  }

  async getFeedbacks(): Promise<R[]> {
    return this.store.getItems('feedbacks');
  }

  async submitFeedback(feedback: { subject: string; message: string; user_id?: unknown; status?: string }): Promise<R> {
    const all = await this.store.getItems('feedbacks');
    const defaults: R = { subject: 'بازخورد', message: '', status: 'unread', user_id: null };
    const record: R = { id: this.store.generateUniqueId(all), ...defaults, date_created: now(), ...feedback };
    await this.store.saveItem('feedbacks', record);
    const userId = feedback.user_id === undefined || feedback.user_id === null ? null : String(feedback.user_id);
    await this.client
      .submitFeedback({ subject: String(record.subject), message: String(record.message), user_id: userId })
      .catch((error: unknown) =>
        console.warn(`${this.tag} Directus direct submission notice:`, error instanceof Error ? error.message : String(error)),
      );
    return record;
  }
}
