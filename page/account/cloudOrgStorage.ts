// Organizations and members in the cloud service. Reads fall back to the local copy; writes fall back to
// the local copy and the change queue. A member's login password travels in the cloud request only.
import { isRefusal } from '../store/cloud/cloudFailure';
import type { ListOptions } from '../store/adapter/operations';
import type { OrganizationOperations, OrganizationStore } from './orgOperations';
import { cleanInt, isTemporaryId, type CloudStorageBase, type CloudWrite } from '../store/cloud/CloudStorageBase';
import { getActiveOrgId, normalizeId, type StoredRecord } from '../store/records';
import { withoutPassword } from '../store/without-password';
import { refuse } from './memberRole';
import type { MemberRecord, OrgRecord } from './orgRecords';

type R = StoredRecord;

const TAG = '[CloudOrgStorage]';
const message = (error: unknown) => (error instanceof Error ? error.message : String(error));
const isNamedRecord = (value: unknown): value is OrgRecord =>
  !!value && typeof value === 'object' && (value as R).id !== undefined && !!(value as R).name;

const MEMBER_FIELDS = [
  'id',
  'organization_id',
  'role',
  'status',
  'warehouse_id',
  'financial_account_id',
  'can_change_warehouse',
  'date_joined',
  // The row's own name and e-mail: a member added here carries them before any service user exists.
  'first_name',
  'last_name',
  'email',
  'user_id.*',
  'user_id.id',
  'user_id.email',
  'user_id.first_name',
  'user_id.last_name',
  'user_id.avatar',
];

const ORGANIZATION_FIELDS = ['name', 'slug', 'currency', 'timezone'] as const;
const OPTIONAL_ORGANIZATION_FIELDS = ['phone', 'mobile', 'address', 'logo', 'signature'] as const;

/** The organization fields an update sends; fields without a value stay out of the request. */
function organizationChanges(org: OrgRecord): R {
  const changes: R = {};
  for (const field of [...ORGANIZATION_FIELDS, ...OPTIONAL_ORGANIZATION_FIELDS]) {
    const value = org[field];
    if (value !== undefined && value !== null) changes[field] = value;
  }
  changes.status = org.status || 'active';
  if (org.settings !== undefined && org.settings !== null) changes.settings = org.settings;
  return changes;
}

/** The service answered and said no (bad input, taken e-mail, no right); not a lost connection. */
const refusedByService = isRefusal;
const hasPassword = (member: R) => typeof member.password === 'string' && member.password.trim() !== '';
function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** A member row of the service as the page keeps it. */
function memberFromRow(row: R, organizationId: number): MemberRecord {
  const user = row.user_id && typeof row.user_id === 'object' ? (row.user_id as R) : null;
  return {
    ...row,
    organization_id: organizationId,
    user_id: user ? user.id : row.user_id,
    first_name: text(row.first_name) || text(user?.first_name),
    last_name: text(row.last_name) || text(user?.last_name),
    email: text(row.email) || text(user?.email),
    avatar: row.avatar ?? user?.avatar ?? null,
    warehouse_id: normalizeId(row.warehouse_id) ?? null,
    financial_account_id: normalizeId(row.financial_account_id) ?? null,
    can_change_warehouse: row.can_change_warehouse === undefined || row.can_change_warehouse === null ? true : Boolean(row.can_change_warehouse),
  };
}

export class CloudOrgStorage implements OrganizationStore {
  /** The cloud adapter's own localStorage adapter, for every fallback and copy. */
  readonly local: OrganizationOperations;

  constructor(private readonly base: CloudStorageBase) {
    this.local = base.localAdapter;
  }

  private get client() {
    return this.base.client;
  }

  async getOrganizations(): Promise<OrgRecord[]> {
    try {
      const entries = (await this.client.getOrganizations()).filter(isNamedRecord);
      if (entries.length === 0) return this.local.getOrganizations();
      for (const entry of entries) await this.local.saveOrganization(entry);
      return entries;
    } catch (error) {
      console.warn(`${TAG} getOrganizations fallback:`, message(error));
      return this.local.getOrganizations();
    }
  }

  async getOrganizationById(id: unknown): Promise<OrgRecord | null> {
    const wanted = cleanInt(id);
    try {
      if (wanted === null || isTemporaryId(wanted)) throw new Error(`No cloud organization ${String(id)}`);
      const org = await this.client.getItemById<OrgRecord>('organizations', wanted);
      if (!isNamedRecord(org) || normalizeId(org.id) !== wanted) return this.local.getOrganizationById(id);
      await this.local.saveOrganization(org);
      return org;
    } catch {
      return this.local.getOrganizationById(id);
    }
  }

  async saveOrganization(given: OrgRecord): Promise<OrgRecord> {
    // One made offline that has reached the service is updated there, never created again.
    const mapped = await this.base.syncManager.serviceIdOf('organizations', given.id);
    const organization = mapped === undefined ? given : { ...given, id: mapped };
    const id = cleanInt(organization.id);
    try {
      if (id !== null && !isTemporaryId(id)) {
        // The filter keeps the change to the organization named, whatever the service's own rules are.
        return await this.client.updateItem<OrgRecord>('organizations', id, organizationChanges(organization), { id: { _eq: id } });
      }
      const created = await this.client.createOrganization({
        name: organization.name || 'سازمان جدید',
        slug: organization.slug,
        currency: organization.currency,
        timezone: organization.timezone,
      });
      if (!isNamedRecord(created)) throw new Error('The service answered no organization');
      if (id !== null && isTemporaryId(id) && !this.base.syncManager.isReplayWrite(given)) {
        await this.base.syncManager.landed('organizations', id, created.id);
        await this.base.replaceTemporaryRecord('organizations', id, created);
      }
      return created;
    } catch (error) {
      // A refusal (a taken slug, no right) is an answer, not a lost connection: queueing would only stick.
      if (this.base.syncManager.isReplayWrite(given) || refusedByService(error)) throw error;
      this.base.syncManager.mustKeep(error);
      console.warn(`${TAG} Cloud saveOrganization failed, falling back to local adapter:`, message(error));
      const local = await this.local.saveOrganization(await this.base.withTemporaryId('organizations', organization));
      const known = id !== null && !isTemporaryId(id);
      await this.base.syncManager.enqueue({
        action: known ? 'UPDATE' : 'CREATE',
        collection: 'organizations',
        payload: known ? { ...withoutPassword(organization), id } : local,
      });
      return local;
    }
  }

  async getOrganizationUsers(options?: ListOptions): Promise<MemberRecord[]> {
    const organizationId = getActiveOrgId(options);
    if (!organizationId) return [];
    const scope = { organizationId };
    try {
      const rows = await this.client.getItems<R>('organization_users', {
        filter: this.base.scopeFilter(scope),
        sort: '-id',
        fields: MEMBER_FIELDS,
      });
      return rows.filter((row) => this.base.inScope(row, scope)).map((row) => memberFromRow(row, organizationId));
    } catch (error) {
      console.warn(`${TAG} getOrganizationUsers failed, using local adapter:`, message(error));
      return this.local.getOrganizationUsers({ organization_id: organizationId });
    }
  }

  async saveOrganizationUser(member: MemberRecord): Promise<MemberRecord> {
    const write: CloudWrite = {
      collection: 'organization_users',
      record: member,
      mergeAnswer: true,
      saveLocal: (record: R) => this.local.saveOrganizationUser(record),
      log: { tag: TAG, operation: 'saveOrganizationUser' },
    };
    const replay = this.base.syncManager.isReplayWrite(member);
    if (replay || !hasPassword(member)) return withoutPassword(await this.base.saveWithCopy(write));
    // A password is never queued: the service takes it now or it is not set.
    const known = cleanInt(member.id) !== null && !isTemporaryId(member.id);
    try {
      const saved = await this.base.saveCloudOnly(write);
      const answer = withoutPassword({ ...member, ...saved });
      await this.local.saveOrganizationUser(answer).catch((error: unknown) => console.warn(`${TAG} Local copy not updated:`, message(error)));
      return answer;
    } catch (error) {
      if (refusedByService(error)) throw error;
      // A new member cannot sign in without it; an edit keeps its other changes for the queue.
      if (!known) throw refuse('newMemberOffline');
      await this.base.saveWithCopy({ ...write, record: withoutPassword(member) });
      throw refuse('passwordNotSent');
    }
  }

  deleteOrganizationUser(id: unknown): Promise<boolean> {
    return this.base.deleteOrQueue({
      collection: 'organization_users',
      id,
      alsoLocal: true,
      deleteLocal: (memberId) => this.local.deleteOrganizationUser(memberId),
      log: { tag: TAG, operation: 'deleteOrganizationUser' },
    });
  }

  /** The active organization's feedback only; rows answered for another organization are dropped. */
  getFeedbacks(options?: ListOptions): Promise<R[]> {
    const status = typeof options?.status === 'string' && options.status ? options.status : undefined;
    return this.base.readList('feedbacks', options, { sort: '-id', ...(status ? { filter: { status: { _eq: status } } } : {}) }, () =>
      this.local.getFeedbacks(),
    );
  }

  async submitFeedback(feedback: { subject: string; message: string; user_id?: unknown; status?: string }): Promise<R> {
    const userId = feedback.user_id === undefined || feedback.user_id === null ? null : String(feedback.user_id);
    const organizationId = this.base.organizationFor();
    const sent = {
      subject: feedback.subject || 'بازخورد',
      message: feedback.message || '',
      status: feedback.status || 'unread',
      user_id: userId,
      ...(organizationId ? { organization_id: organizationId } : {}),
    };
    try {
      const answer = (await this.client.submitFeedback(sent)) as R | null;
      const stored = ((answer?.data as R | undefined) ?? answer ?? sent) as R;
      const copies = this.base.copies;
      const record = stored.id === undefined ? { ...stored, id: copies.generateUniqueId(await copies.getItems('feedbacks')) } : stored;
      await copies.saveItem('feedbacks', record);
      return record;
    } catch (error) {
      console.warn(`${TAG} submitFeedback fallback to local storage:`, message(error));
      return this.local.submitFeedback(feedback);
    }
  }
}
