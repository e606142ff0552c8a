import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startFakeCloud, type FakeCloud, type Fault } from '../../../tests/fake-cloud/server.mjs';
import { seedShop, signedInClient, untilTimerScheduled, useFakeClock } from '../../../tests/support/cloud';
import { DirectusClient } from './directusClient';
import { CACHED_PROFILE_KEY, REFRESH_TOKEN_KEY, TOKEN_KEY } from './sessionKeys';

let fake: FakeCloud;
let orgId: number;

beforeAll(async () => {
  fake = await startFakeCloud();
});
afterAll(() => fake.stop());

beforeEach(() => {
  fake.control.clearFaults();
  fake.control.clearRequests();
  if (fake.control.items('organizations').length === 0) orgId = seedShop(fake).org.id;
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const orders = () => fake.control.requestsTo('/items/orders');
const refreshes = () => fake.control.requestsTo('/auth/refresh');
const warnings = () => vi.mocked(console.warn).mock.calls.map((c) => String(c[0]));

describe('answers', () => {
  it('drops trailing slashes of the base address', () => {
    expect(new DirectusClient('https://cloud.example/api///').getBaseUrl()).toBe('https://cloud.example/api');
  });

  it('answers an empty object for 204 and the text of a plain-text error', async () => {
    const client = signedInClient(fake);
    const [order] = fake.control.seed('orders', [{ organization_id: orgId, order_number: 'ORD-100001' }]);
    await expect(client.request(`/items/orders/${order.id}`, { method: 'DELETE' })).resolves.toEqual({});
    fake.control.fail({ path: '/items/orders', status: 502, message: 'Bad gateway', times: 1 });
    await expect(client.getItems('orders')).rejects.toThrow('Bad gateway');
  });

  it('unwraps the envelope and keeps it for paged reads', async () => {
    const client = signedInClient(fake);
    fake.control.seed(
      'customers',
      Array.from({ length: 30 }, (_, i) => ({ organization_id: orgId, name: `Customer ${i + 1}` })),
    );
    const all = await client.getItems('customers', { filter: { organization_id: { _eq: orgId } } });
    expect(all).toHaveLength(30);
    const page = await client.getPaginatedItems('customers', { page: 2, sort: '-id' });
    expect(page.data).toHaveLength(5);
    expect(page.meta).toEqual({ total_count: 30, filter_count: 30 });
  });

  it('sends limit -1 for whole lists and 25 with the counts for pages', async () => {
    const client = signedInClient(fake);
    await client.getItems('orders');
    await client.getPaginatedItems('orders', { page: 2 });
    const [whole, paged] = orders().map((r) => new URLSearchParams(r.query));
    expect(whole.get('limit')).toBe('-1');
    expect([paged.get('limit'), paged.get('page'), paged.get('meta')]).toEqual(['25', '2', 'total_count,filter_count']);
  });
});

describe('deletes', () => {
  it('takes a delete of a record just read, sent again and refused for the record already gone, as done; one still held stays refused', async () => {
    const client = signedInClient(fake);
    const ofShop = { organization_id: { _eq: orgId } };
    const [gone, kept] = fake.control.seed('orders', [{ organization_id: orgId, order_number: 'ORD-100002' }, { organization_id: orgId, order_number: 'ORD-100003' }]);
    await client.deleteRead('orders', gone.id, ofShop);
    await expect(client.deleteRead('orders', gone.id, ofShop)).resolves.toBe(true);
    await expect(client.deleteItem('orders', gone.id, ofShop)).rejects.toMatchObject({ status: 403 });
    fake.control.fail({ path: `/items/orders/${kept.id}`, method: 'DELETE', status: 403, message: 'You do not have permission to access this.', times: 1 });
    await expect(client.deleteRead('orders', kept.id, ofShop)).rejects.toMatchObject({ status: 403 });
    expect(fake.control.items('orders').some((o) => o.id === kept.id)).toBe(true);
  });
});

describe('retries on an overloaded service', () => {
  const overloads: [string, Fault][] = [
    ['status 503', { path: '/items/orders', status: 503 }],
    ['status 429', { path: '/items/orders', status: 429 }],
    ['the text "under pressure"', { path: '/items/orders', status: 500, message: 'Server under pressure' }],
    ['the text "service_unavailable"', { path: '/items/orders', status: 500, message: 'SERVICE_UNAVAILABLE: busy' }],
  ];

  it.each(overloads)('tries %s three times, 600 and 1,200 ms apart, then fails', async (_name, fault) => {
    const client = signedInClient(fake);
    fake.control.fail(fault);
    useFakeClock();
    const outcome = client.getItems('orders').catch((error: Error) => error);

    await untilTimerScheduled();
    expect(orders()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(599);
    expect(orders()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await untilTimerScheduled();
    expect(orders()).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1199);
    expect(orders()).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);

    const error = await outcome;
    expect(error).toBeInstanceOf(Error);
    expect(orders()).toHaveLength(3);
    expect(warnings()).toEqual([
      '[API Client] Server pressure on /items/orders?limit=-1, retrying in 600ms (attempt 1/2)...',
      '[API Client] Server pressure on /items/orders?limit=-1, retrying in 1200ms (attempt 2/2)...',
      '[API Client] Request failed for /items/orders?limit=-1:',
    ]);
  });

  it('answers the retry when the service recovers', async () => {
    const client = signedInClient(fake);
    fake.control.seed('warehouses', [{ organization_id: orgId, name: 'انبار مرکزی' }]);
    fake.control.fail({ path: '/items/warehouses', status: 503, times: 1 });
    useFakeClock();
    const call = client.getItems('warehouses');
    await untilTimerScheduled();
    await vi.advanceTimersByTimeAsync(600);
    await expect(call).resolves.toContainEqual(expect.objectContaining({ name: 'انبار مرکزی' }));
  });
});

describe('token renewal', () => {
  it('renews once for three calls that meet an expired token together', async () => {
    const client = signedInClient(fake);
    fake.control.expireAccessTokens();
    const answers = await Promise.all([
      client.getItems('orders'),
      client.getItems('customers'),
      client.getItems('warehouses'),
    ]);
    expect(answers.every(Array.isArray)).toBe(true);
    expect(refreshes()).toHaveLength(1);
    expect(localStorage.getItem(TOKEN_KEY)).toBe(client.getToken());
    expect(fake.control.requests.filter((r) => r.path.startsWith('/items/'))).toHaveLength(6);
  });

  it('removes both tokens and the cached profile when the renewal fails', async () => {
    const client = signedInClient(fake);
    localStorage.setItem(CACHED_PROFILE_KEY, '{"email":"owner@shop.test"}');
    fake.control.expireAccessTokens();
    fake.control.fail({ path: '/auth/refresh', status: 401, message: 'Invalid user credentials.' });
    await expect(client.getItems('orders')).rejects.toThrow('Token expired.');
    expect(refreshes()).toHaveLength(1);
    expect(client.getToken()).toBeNull();
    expect([TOKEN_KEY, REFRESH_TOKEN_KEY, CACHED_PROFILE_KEY].map((k) => localStorage.getItem(k))).toEqual([null, null, null]);
  });

  it.each([
    ['no answer', { network: true }],
    ['a server failure', { status: 502, message: 'Bad gateway' }],
  ])('keeps both tokens when the renewal gets %s, and fails the call as unreachable', async (_name, fault) => {
    const client = signedInClient(fake);
    const tokens = [client.getToken(), client.getRefreshToken()];
    fake.control.expireAccessTokens();
    fake.control.fail({ path: '/auth/refresh', ...fault });
    const failure = await client.getItems('orders').catch((error: unknown) => error);
    expect(failure).toMatchObject({ name: 'CloudRequestError', unreachable: true });
    expect([client.getToken(), client.getRefreshToken()]).toEqual(tokens);
  });

  it('does not renew a second time for a call repeated after a renewal', async () => {
    const client = signedInClient(fake);
    fake.control.fail({ path: '/items/orders', status: 401, times: 2 });
    await expect(client.getItems('orders')).rejects.toThrow('Token expired.');
    expect(refreshes()).toHaveLength(1);
    expect(orders()).toHaveLength(2);
    expect(client.getToken()).toBeNull();
  });

  it('never renews on the login path', async () => {
    const client = signedInClient(fake);
    await expect(client.login('owner@shop.test', 'wrong')).rejects.toThrow('Invalid user credentials.');
    expect(refreshes()).toHaveLength(0);
  });

  it('fails a file upload that meets a 401 at once, without renewal', async () => {
    const client = signedInClient(fake);
    fake.control.expireAccessTokens();
    await expect(client.uploadFile(new Blob([new Uint8Array([1])]), 'a.webp')).rejects.toThrow('Token expired.');
    expect(refreshes()).toHaveLength(0);
  });
});

describe('headers and addresses', () => {
  it.each([
    ['/users', false],
    ['/users/', false],
    ['/auth/login', false],
    ['/users/me', true],
    ['/users?filter[email][_eq]=a%40b.c', true],
    ['/items/orders', true],
  ])('%s carries the bearer token: %s', (path, carries) => {
    const client = new DirectusClient('https://cloud.example/api');
    client.setToken('token-1');
    expect('Authorization' in client.getHeaders({}, path)).toBe(carries);
  });

  it.each([
    ['', ''],
    ['media_1700000000000_abc123.webp', ''],
    ['data:image/png;base64,AAAA', 'data:image/png;base64,AAAA'],
    ['https://cdn.example/a.jpg', 'https://cdn.example/a.jpg'],
    [' 3F2504E0-4F89-11D3-9A0C-0305E82C3301 ', 'https://cloud.example/api/assets/3F2504E0-4F89-11D3-9A0C-0305E82C3301'],
    [{ id: '3f2504e0-4f89-11d3-9a0c-0305e82c3301' }, 'https://cloud.example/api/assets/3f2504e0-4f89-11d3-9a0c-0305e82c3301'],
  ])('the asset address of %j is %j', (ref, url) => {
    expect(new DirectusClient('https://cloud.example/api').getAssetUrl(ref)).toBe(url);
  });

  it('keeps a stored refresh token when none is given and removes it for none', () => {
    const client = new DirectusClient('https://cloud.example/api');
    client.setToken('a', 'r1');
    client.setToken('b');
    expect(client.getRefreshToken()).toBe('r1');
    client.setToken(null, null);
    expect([client.getToken(), client.getRefreshToken()]).toEqual([null, null]);
  });
});

describe('feedback', () => {
  it('goes to the gateway, and reports its error when there is no direct address', async () => {
    const client = signedInClient(fake);
    await expect(client.submitFeedback({ subject: 'چاپ', message: 'برچسب کج است' })).resolves.toMatchObject({ status: 'unread' });
    expect(fake.control.items('feedbacks')).toContainEqual(expect.objectContaining({ subject: 'چاپ' }));
    fake.control.fail({ path: '/feedback', status: 500, message: 'Mailer down' });
    await expect(client.submitFeedback({ subject: 'x', message: 'y' })).rejects.toThrow('Mailer down');
  });
});
