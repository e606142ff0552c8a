// A refusal by the service reaches the caller and leaves nothing behind; only a service that cannot be
// reached is offline: the change is kept on the device and queued, and the header hears of it.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Fault } from '../../../tests/fake-cloud/server.mjs';
import { signedInClient, useFakeShop } from '../../../tests/support/cloud';
import { testCloudAdapter } from '../../../tests/support/cloud-stores';
import { failureReason } from '../../i18n/failureText';
import { isDesktopHost } from '../host';
import { ACTIVE_ORG_KEY } from '../records';
import { MemoryQueueStore } from '../sync/queueStore';
import { SyncManager } from '../sync/SyncManager';
import { CloudRequestError, isRefusal } from './cloudFailure';
import { CONNECTION_EVENT, cloudReachable } from './connection';

vi.mock('../host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const shop = useFakeShop();

beforeEach(() => {
  vi.mocked(isDesktopHost).mockReturnValue(true);
  localStorage.clear();
  localStorage.setItem(ACTIVE_ORG_KEY, String(shop.orgId));
  SyncManager.useStore(new MemoryQueueStore());
});
afterEach(() => SyncManager.useStore(null));

type Answer = { fault: Omit<Fault, 'path'> } | 'down';

/** Each way a write of a new category can fail, what the caller hears, and whether the device keeps it. */
const CASES: Array<[string, Answer, 'refused' | 'kept', string]> = [
  ['bad input (400)', { fault: { status: 400, message: 'Invalid payload. "name" is required.' } }, 'refused', 'The cloud service did not accept this data. (Invalid payload. "name" is required.)'],
  ['no right (403)', { fault: { status: 403, message: "You don't have permission to access this." } }, 'refused', "The cloud service does not allow you to do this. (You don't have permission to access this.)"],
  ['a missing record (404)', { fault: { status: 404, message: 'Not found' } }, 'refused', 'This record is no longer in the cloud service. (Not found)'],
  ['a conflict (409)', { fault: { status: 409, message: 'Duplicate key' } }, 'refused', 'This change conflicts with other data in the cloud service. (Duplicate key)'],
  ['a failed check (422)', { fault: { status: 422, message: 'Value out of range' } }, 'refused', 'The cloud service did not accept this data. (Value out of range)'],
  ['no network', 'down', 'kept', 'The cloud service cannot be reached. Check the internet connection and try again.'],
  ['a server failure (500)', { fault: { status: 500, message: 'Internal error' } }, 'kept', 'The cloud service failed to serve this request (the internet connection works). Try again a little later.'],
  ['a gateway failure (502)', { fault: { status: 502, message: 'Bad gateway' } }, 'kept', 'The cloud service failed to serve this request (the internet connection works). Try again a little later.'],
  ['a gateway timeout (504)', { fault: { status: 504, message: 'Gateway timeout' } }, 'kept', 'The cloud service failed to serve this request (the internet connection works). Try again a little later.'],
];

describe('a failed cloud write', () => {
  it.each(CASES)('after %s is %s', async (_name, answer, outcome, reason) => {
    const { adapter, copies } = testCloudAdapter(signedInClient(shop.fake));
    if (answer === 'down') shop.fake.control.setDown(true);
    else shop.fake.control.fail({ path: '/items/categories', method: 'POST', ...answer.fault });

    const saving = adapter.saveCategory({ organization_id: shop.orgId, name: 'مانتو' });
    const queue = async () => (await SyncManager.getQueue()).map((e) => [e.collection, e.action]);
    const failure = await saving.then(
      () => null,
      (error: unknown) => error,
    );
    if (outcome === 'refused') {
      expect(isRefusal(failure)).toBe(true);
      expect(failureReason(failure, 'en')).toBe(reason);
      expect(await copies.getItems('categories')).toEqual([]);
      expect(await queue()).toEqual([]);
      expect(cloudReachable()).toBe(true);
    } else {
      expect(failure).toBeNull();
      expect((await copies.getItems('categories')).map((c) => c.name)).toEqual(['مانتو']);
      expect(await queue()).toEqual([['categories', 'CREATE']]);
      expect(cloudReachable()).toBe(false);
      // The reason the user would read had the write been one that is not kept.
      const raw = answer === 'down' ? new TypeError("Failed to execute fetch() on 'Window': socket hang up") : new CloudRequestError('x', answer.fault.status);
      expect(failureReason(raw, 'en')).toBe(reason);
    }
  });

  it('takes back a change written on the device first when the service refuses it', async () => {
    const { adapter, copies } = testCloudAdapter(signedInClient(shop.fake));
    const [expense] = shop.fake.control.seed('expenses', [{ organization_id: shop.orgId, title: 'اجاره', amount: 100 }]);
    await copies.saveItem('expenses', { ...expense });
    shop.fake.control.fail({ path: /\/items\/expenses/, method: 'POST', status: 403, message: 'Forbidden' });
    shop.fake.control.fail({ path: /\/items\/expenses/, method: 'PATCH', status: 403, message: 'Forbidden' });
    await expect(adapter.saveExpense({ id: expense!.id, organization_id: shop.orgId, amount: 900 })).rejects.toSatisfy(isRefusal);
    await expect(adapter.saveExpense({ organization_id: shop.orgId, title: 'برق', amount: 50 })).rejects.toSatisfy(isRefusal);
    expect((await copies.getItems('expenses')).map((e) => [e.title, e.amount])).toEqual([['اجاره', 100]]);
    expect(await SyncManager.getQueue()).toEqual([]);
  });
});

describe('the connection state', () => {
  it('turns unreachable at the first request without an answer and back at the first one served', async () => {
    const { adapter } = testCloudAdapter(signedInClient(shop.fake));
    const told: unknown[] = [];
    const listen = (event: Event) => told.push((event as CustomEvent).detail);
    window.addEventListener(CONNECTION_EVENT, listen);
    try {
      await adapter.getCategories({ organization_id: shop.orgId });
      shop.fake.control.setDown(true);
      await adapter.getCategories({ organization_id: shop.orgId });
      await adapter.getCategories({ organization_id: shop.orgId });
      expect(cloudReachable()).toBe(false);
      shop.fake.control.setDown(false);
      // A refusal is an answer: the service is there.
      shop.fake.control.fail({ path: '/items/categories', status: 403, times: 1 });
      // …shown as the refusal it is, never answered from the device's copy.
      await expect(adapter.getCategories({ organization_id: shop.orgId })).rejects.toSatisfy(isRefusal);
      expect(cloudReachable()).toBe(true);
      expect(told).toEqual([false, true]);
    } finally {
      window.removeEventListener(CONNECTION_EVENT, listen);
    }
  });
});
