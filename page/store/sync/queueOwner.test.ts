// Whose a queued change is: it lands in the shop it was made in, whichever shop is active at the sync,
// and only the person who made it sees it or sends it. Against the fake service, which (like the peer)
// ignores a single item's filter on change and delete, so a change scoped to the wrong shop lands there.
import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { signedInClient, useFakeShop } from '../../../tests/support/cloud';
import { LocalStorageAdapter } from '../adapter/local-storage-adapter';
import { CloudDirectusAdapter } from '../cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../cloud/CloudStorageBase';
import { CACHED_PROFILE_KEY } from '../cloud/sessionKeys';
import { isDesktopHost } from '../host';
import { ACTIVE_ORG_KEY, normalizeId, type StoredRecord } from '../records';
import { MemoryQueueStore } from './queueStore';
import { QUEUE_EVENT, SyncManager } from './SyncManager';

vi.mock('../host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const shop = useFakeShop();
let secondShop: number;
let stranger: { id: string; email: string; orgId: number };
let serial = 0;

beforeEach(() => {
  vi.mocked(isDesktopHost).mockReturnValue(true);
  SyncManager.useStore(new MemoryQueueStore());
  SyncManager.media = { syncPendingImagesToCloud: async () => ({ success: 0, failed: 0 }) };
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  const { control } = shop.fake;
  // The owner of the first shop owns a second one; a stranger owns a third.
  secondShop ??= Number(control.addOrganization({ name: 'شعبه دوم' }, shop.ownerId).id);
  if (!stranger) {
    const user = control.addUser({ email: 'other@shop.test', password: 'other-pass-1' });
    stranger = { id: user.id, email: user.email, orgId: Number(control.addOrganization({ name: 'فروشگاه دیگر' }, user.id).id) };
  }
  signInAs(shop.ownerId, shop.orgId);
});

/** The device as a person signed in on it: the cached profile and the active shop. */
function signInAs(userId: string, orgId: number): void {
  localStorage.setItem(CACHED_PROFILE_KEY, JSON.stringify({ id: userId }));
  localStorage.setItem(ACTIVE_ORG_KEY, String(orgId));
  SyncManager.userChanged();
}

function device(email?: string) {
  const base = new CloudStorageBase({ client: signedInClient(shop.fake, email), localAdapter: new LocalStorageAdapter() });
  return new CloudDirectusAdapter({ base });
}

const customer = (id: unknown) => shop.fake.control.items('customers').find((c) => normalizeId(c.id) === normalizeId(id));

/** A customer of the first shop that this device has read (so its copy holds it). */
async function customerOfFirstShop(cloud: CloudDirectusAdapter): Promise<StoredRecord> {
  serial += 1;
  const [row] = shop.fake.control.seed('customers', [{ organization_id: shop.orgId, name: `مشتری ${serial}`, phone: `0912000${String(serial).padStart(4, '0')}` }]);
  await cloud.getCustomers({ organization_id: shop.orgId });
  return row!;
}

describe('a change made in one shop, synchronised while another is active', () => {
  // [what the screen does offline, what the service holds after the sync]
  it.each<[string, (cloud: CloudDirectusAdapter, id: unknown) => Promise<unknown>, (id: unknown) => void]>([
    [
      'an edit that names only its fields',
      (cloud, id) => cloud.saveCustomer({ id, name: 'ویرایش آفلاین' }),
      (id) => expect(customer(id)).toMatchObject({ name: 'ویرایش آفلاین', organization_id: shop.orgId }),
    ],
    ['a delete', (cloud, id) => cloud.deleteCustomer(id), (id) => expect(customer(id)).toBeUndefined()],
  ])('%s lands in the shop it was made in', async (_case, change, landed) => {
    const cloud = device();
    const row = await customerOfFirstShop(cloud);
    shop.fake.control.setDown(true);
    await change(cloud, row.id);
    expect(await SyncManager.getQueue()).toEqual([expect.objectContaining({ organizationId: shop.orgId, userId: shop.ownerId })]);
    // The owner switches to the second shop; the service comes back.
    localStorage.setItem(ACTIVE_ORG_KEY, String(secondShop));
    shop.fake.control.setDown(false);
    const result = await SyncManager.syncLocalToCloud(cloud);
    expect(result).toMatchObject({ failed: 0, stuck: 0 });
    landed(row.id);
    expect(await SyncManager.getQueue()).toEqual([]);
    // Nothing the sync sent was scoped to the active shop.
    const sent = shop.fake.control.requestsTo('/items/customers').filter((r) => r.method !== 'GET');
    expect(sent.length).toBeGreaterThan(0);
    expect(sent.filter((r) => decodeURIComponent(r.query).includes(`"_eq":${secondShop}`))).toEqual([]);
  });

  it('a new record made offline is created in its own shop, and a later edit by a screen follows it', async () => {
    const cloud = device();
    serial += 1;
    shop.fake.control.setDown(true);
    const made = await cloud.saveCustomer({ name: `جدید ${serial}`, phone: `0935000${String(serial).padStart(4, '0')}` });
    await cloud.saveCustomer({ id: made.id, notes: 'بعدی' });
    localStorage.setItem(ACTIVE_ORG_KEY, String(secondShop));
    shop.fake.control.setDown(false);
    await SyncManager.syncLocalToCloud(cloud);
    expect(shop.fake.control.items('customers').filter((c) => c.name === `جدید ${serial}`)).toEqual([expect.objectContaining({ organization_id: shop.orgId, notes: 'بعدی' })]);
  });
});

describe('a change belongs to the person who made it', () => {
  it('another account on the device neither counts, lists, discards nor sends it; its own person sends it later', async () => {
    const mine = device();
    serial += 1;
    const name = `مشتری حساب اول ${serial}`;
    shop.fake.control.setDown(true);
    await mine.saveCustomer({ name, phone: `0936000${String(serial).padStart(4, '0')}` });
    shop.fake.control.setDown(false);
    await SyncManager.retry();
    const [entry] = await SyncManager.getQueue();
    expect(entry).toMatchObject({ userId: shop.ownerId, organizationId: shop.orgId, record: expect.objectContaining({ name }) });

    // The first person signs out; another signs in on the same computer.
    const told: unknown[] = [];
    const listen = (event: Event) => told.push((event as CustomEvent).detail);
    window.addEventListener(QUEUE_EVENT, listen);
    signInAs(stranger.id, stranger.orgId);
    window.removeEventListener(QUEUE_EVENT, listen);
    expect(told).toEqual([null]);
    const theirs = device(stranger.email);
    expect(await SyncManager.getQueue()).toEqual([]);
    expect(await SyncManager.getStuck()).toEqual([]);
    await SyncManager.discard(entry!.id);
    await SyncManager.clearQueue();
    shop.fake.control.clearRequests();
    expect(await SyncManager.syncLocalToCloud(theirs)).toMatchObject({ success: 0, failed: 0, stuck: 0 });
    expect(shop.fake.control.requestsTo('/items/customers')).toEqual([]);
    // A change the second person makes is theirs alone.
    shop.fake.control.setDown(true);
    await theirs.saveCustomer({ name: `مشتری حساب دوم ${serial}`, phone: `0937000${String(serial).padStart(4, '0')}` });
    shop.fake.control.setDown(false);
    expect((await SyncManager.getQueue()).map((e) => e.userId)).toEqual([stranger.id]);

    // The first person comes back: its change waited for it, and lands in its own shop.
    signInAs(shop.ownerId, shop.orgId);
    expect((await SyncManager.getQueue()).map((e) => e.id)).toEqual([entry!.id]);
    await SyncManager.syncLocalToCloud(mine);
    expect(shop.fake.control.items('customers').filter((c) => c.name === name)).toEqual([expect.objectContaining({ organization_id: shop.orgId })]);
    expect(await SyncManager.getQueue()).toEqual([]);
    expect(shop.fake.control.items('customers').filter((c) => c.name === `مشتری حساب دوم ${serial}`)).toEqual([]);
  });

  it('an entry an older version kept without a person is the signed-in person\'s', async () => {
    const store = new MemoryQueueStore();
    store.entries = [{ id: 'old', seq: 1, timestamp: '', action: 'UPDATE', collection: 'customers', payload: { id: 3, name: 'قدیمی' } }];
    SyncManager.useStore(store);
    expect(await SyncManager.getQueue()).toEqual([expect.objectContaining({ id: 'old', userId: shop.ownerId })]);
    signInAs(stranger.id, stranger.orgId);
    expect(await SyncManager.getQueue()).toEqual([]);
  });
});

describe('a session the service ends during the sync', () => {
  it('leaves the changes waiting, neither refused nor stuck, for the same person to send after signing in again', async () => {
    const cloud = device();
    serial += 1;
    const names = [`پایان نشست ${serial} الف`, `پایان نشست ${serial} ب`];
    shop.fake.control.setDown(true);
    for (const [i, name] of names.entries()) await cloud.saveCustomer({ name, phone: `0938000${String(serial * 10 + i).padStart(4, '0')}` });
    shop.fake.control.setDown(false);
    const ended = vi.fn();
    window.addEventListener('pelmora_session_ended', ended);
    shop.fake.control.expireAccessTokens();
    shop.fake.control.fail({ path: '/auth/refresh', status: 401, message: 'Invalid user credentials.' });
    const result = await SyncManager.syncLocalToCloud(cloud);
    window.removeEventListener('pelmora_session_ended', ended);
    expect(ended).toHaveBeenCalledTimes(1);
    expect(result).toMatchObject({ success: 0, stuck: 0 });
    // Signed out by the service: nobody's changes show; the same person signs in again and sends them.
    expect(await SyncManager.getQueue()).toEqual([]);
    shop.fake.control.clearFaults();
    signInAs(shop.ownerId, shop.orgId);
    const queued = await SyncManager.getQueue();
    expect(queued.map((e) => [e.stuck ?? false, e.userId])).toEqual([[false, shop.ownerId], [false, shop.ownerId]]);
    await SyncManager.syncLocalToCloud(device());
    expect(shop.fake.control.items('customers').filter((c) => names.includes(String(c.name)))).toHaveLength(2);
    expect(await SyncManager.getQueue()).toEqual([]);
  });
});
