import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeShop, signedInClient } from '../../tests/support/cloud';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { isDesktopHost } from '../store/host';
import { ACTIVE_ORG_KEY, TEMPORARY_ID_FLOOR } from '../store/records';
import { SyncManager } from '../store/sync/SyncManager';
import { CloudOrgStorage } from './cloudOrgStorage';
import { REFUSALS } from './memberRole';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const shop = useFakeShop();
beforeEach(() => {
  localStorage.setItem(ACTIVE_ORG_KEY, String(shop.orgId));
  vi.mocked(isDesktopHost).mockReturnValue(true);
});

function setup() {
  const base = new CloudStorageBase({ client: signedInClient(shop.fake) });
  return { store: new CloudOrgStorage(base), copies: base.copies };
}

const everything = () => Object.keys(localStorage).map((key) => localStorage.getItem(key)).join('\n');

describe('members in the cloud', () => {
  it('lists the organization\'s members with the expanded user\'s fields', async () => {
    const { store } = setup();
    const members = await store.getOrganizationUsers();
    expect(members).toEqual([
      expect.objectContaining({ organization_id: shop.orgId, user_id: shop.ownerId, role: 'owner', email: 'owner@shop.test', first_name: 'Sara', can_change_warehouse: true }),
    ]);
    const [request] = shop.fake.control.requestsTo('/items/organization_users', 'GET');
    expect(decodeURIComponent(request.query)).toContain(`"organization_id":{"_eq":${shop.orgId}}`);
  });

  it('answers an empty list for an organization without members, whatever the local copy holds', async () => {
    const { store, copies } = setup();
    const empty = shop.fake.control.addOrganization({ name: 'خالی' });
    await copies.saveItem('organization_users', { id: 5, organization_id: empty.id, role: 'sales' });
    expect(await store.getOrganizationUsers({ organization_id: empty.id })).toEqual([]);
  });

  it('sends a member\'s password to the service only', async () => {
    const { store } = setup();
    const saved = await store.saveOrganizationUser({ organization_id: shop.orgId, email: 'clerk@shop.test', role: 'sales', password: 'clerk-secret-1' });
    const [post] = shop.fake.control.requestsTo('/items/organization_users', 'POST');
    expect(post.body).toMatchObject({ password: 'clerk-secret-1', organization_id: shop.orgId });
    expect(saved).not.toHaveProperty('password');
    expect(everything()).not.toContain('clerk-secret-1');
  });

  it('refuses a new member while the service cannot be reached, keeping and queueing nothing', async () => {
    const { store, copies } = setup();
    shop.fake.control.setDown(true);
    await expect(
      store.saveOrganizationUser({ organization_id: shop.orgId, email: 'late@shop.test', role: 'sales', password: 'late-secret-1' }),
    ).rejects.toMatchObject({ english: REFUSALS.newMemberOffline[1] });
    expect(await copies.getItems('organization_users')).not.toContainEqual(expect.objectContaining({ email: 'late@shop.test' }));
    expect(await SyncManager.getQueue()).toEqual([]);
    expect(everything()).not.toContain('late-secret-1');
  });

  it('offline, keeps a member\'s other changes for the queue but says the new password was not set', async () => {
    const base = new CloudStorageBase({ client: signedInClient(shop.fake) });
    const adapter = new CloudDirectusAdapter({ base });
    const member = shop.fake.control.addMember(shop.orgId, 'night', 'viewer');
    shop.fake.control.setDown(true);
    await expect(
      adapter.saveOrganizationUser({ id: member.id, organization_id: shop.orgId, role: 'sales', password: 'night-secret-1' }),
    ).rejects.toMatchObject({ english: REFUSALS.passwordNotSent[1] });
    expect(JSON.stringify(await SyncManager.getQueue())).not.toContain('night-secret-1');
    expect(everything()).not.toContain('night-secret-1');
    shop.fake.control.setDown(false);
    expect(await SyncManager.syncLocalToCloud(adapter)).toMatchObject({ success: 1, failed: 0 });
    const row = shop.fake.control.items('organization_users').find((m) => m.id === member.id);
    expect(row).toMatchObject({ role: 'sales' });
    expect(row).not.toHaveProperty('password');
    expect(await SyncManager.getQueue()).toEqual([]);
  });

  it('deletes in the service and in the local copy; offline it queues the removal', async () => {
    const { store, copies } = setup();
    const member = shop.fake.control.addMember(shop.orgId, 'someone', 'viewer');
    await copies.saveItem('organization_users', { ...member });
    expect(await store.deleteOrganizationUser(member.id)).toBe(true);
    expect(shop.fake.control.items('organization_users').some((m) => m.id === member.id)).toBe(false);
    expect(await copies.getItemById('organization_users', member.id)).toBeNull();

    const other = shop.fake.control.addMember(shop.orgId, 'another', 'viewer');
    shop.fake.control.setDown(true);
    expect(await store.deleteOrganizationUser(other.id)).toBe(true);
    expect(await SyncManager.getQueue()).toEqual([expect.objectContaining({ action: 'DELETE', payload: { id: other.id } })]);
  });
});

describe('organizations in the cloud', () => {
  it('sends only the settings a settings change gives, scoped to that organization', async () => {
    const { store } = setup();
    const saved = await store.saveOrganization({ id: shop.orgId, settings: { bio: 'پوشاک زنانه', catalog_enabled: true } });
    const [patch] = shop.fake.control.requestsTo(`/items/organizations/${shop.orgId}`, 'PATCH');
    expect(patch.body).toEqual({ status: 'active', settings: { bio: 'پوشاک زنانه', catalog_enabled: true } });
    expect(decodeURIComponent(patch.query)).toContain(`{"id":{"_eq":${shop.orgId}}}`);
    expect(saved).toMatchObject({ id: shop.orgId, name: 'فروشگاه آبی', settings: { bio: 'پوشاک زنانه' } });
  });

  it('creates through the service, and offline keeps a temporary organization and queues it', async () => {
    const { store } = setup();
    const created = await store.saveOrganization({ name: 'شعبه دوم', slug: 'second' });
    expect(shop.fake.control.requestsTo('/auth/create-org', 'POST')).toHaveLength(1);
    expect(created).toMatchObject({ name: 'شعبه دوم' });
    shop.fake.control.setDown(true);
    const local = await store.saveOrganization({ name: 'شعبه سوم' });
    expect(Number(local.id)).toBeGreaterThanOrEqual(TEMPORARY_ID_FLOOR);
    expect(await SyncManager.getQueue()).toEqual([expect.objectContaining({ action: 'CREATE', collection: 'organizations' })]);
  });

  it('copies the listed organizations locally, and answers the copy when the service is down', async () => {
    const { store } = setup();
    const names = async () => (await store.getOrganizations()).map((o) => o.name).sort();
    const listed = await names();
    expect(listed).toContain('فروشگاه آبی');
    shop.fake.control.setDown(true);
    expect(await names()).toEqual(listed);
  });
});

describe('feedback in the cloud', () => {
  it('is read and sent for the active organization only', async () => {
    const { store } = setup();
    const other = shop.fake.control.addOrganization({ name: 'دیگری' });
    shop.fake.control.setOption('leakOtherOrganizations', true);
    shop.fake.control.seed('feedbacks', [
      { organization_id: shop.orgId, subject: 'ما', message: '', status: 'unread' },
      { organization_id: other.id, subject: 'آنها', message: '', status: 'unread' },
    ]);
    expect((await store.getFeedbacks()).map((f) => f.subject)).toEqual(['ما']);
    shop.fake.control.setOption('leakOtherOrganizations', false);
    const [read] = shop.fake.control.requestsTo('/items/feedbacks', 'GET');
    expect(decodeURIComponent(read!.query)).toContain(`"organization_id":{"_eq":${shop.orgId}}`);
    await store.submitFeedback({ subject: 'نظر', message: 'خوب است' });
    const [sent] = shop.fake.control.requestsTo('/feedback', 'POST');
    expect(sent!.body).toMatchObject({ subject: 'نظر', organization_id: shop.orgId });
  });
});
