import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { startFakeCloud, type FakeCloud } from '../../../tests/fake-cloud/server.mjs';
import { OWNER, seedShop } from '../../../tests/support/cloud';
import { DirectusClient } from './directusClient';
import { ACTIVE_ORG_KEY, CACHED_PROFILE_KEY, REFRESH_TOKEN_KEY, STORAGE_MODE_KEY, TOKEN_KEY } from './sessionKeys';

let fake: FakeCloud;
let client: DirectusClient;

beforeAll(async () => {
  fake = await startFakeCloud();
  seedShop(fake);
});
afterAll(() => fake.stop());
beforeEach(() => {
  fake.control.clearFaults();
  fake.control.clearRequests();
  fake.control.setOption('loginAnswersProfile', true);
  client = new DirectusClient(fake.url);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

/** Passwords go to the service only: none may be left anywhere in the page's storage. */
function expectNoStoredPassword(password: string) {
  for (let i = 0; i < localStorage.length; i++) {
    expect(localStorage.getItem(localStorage.key(i)!)).not.toContain(password);
  }
}

describe('login', () => {
  it.each([
    ['the gateway answers the profile', true],
    ['the profile comes from the current user', false],
  ])('signs in when %s', async (_name, answersProfile) => {
    fake.control.setOption('loginAnswersProfile', answersProfile);
    const answer = await client.login('  Owner@Shop.TEST ', OWNER.password);
    expect(answer.access_token).toBe(localStorage.getItem(TOKEN_KEY));
    expect(localStorage.getItem(REFRESH_TOKEN_KEY)).toMatch(/^rt_/);
    expect(answer.user.email).toBe('owner@shop.test');
    expect(answer.organizations).toEqual([expect.objectContaining({ name: 'فروشگاه آبی', user_role: 'owner' })]);
    expect(answer.user.activeOrganization).toBe(answer.activeOrganization);
    expect(answer.user.active_organization).toBe(answer.activeOrganization);
    expect(localStorage.getItem(ACTIVE_ORG_KEY)).toBe(String(answer.activeOrganization?.id));
    expectNoStoredPassword(OWNER.password);
  });

  it('reports the service text for wrong credentials and keeps no token', async () => {
    localStorage.setItem(TOKEN_KEY, 'stale');
    await expect(client.login(OWNER.email, 'wrong-pass')).rejects.toThrow('Invalid user credentials.');
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
  });
});

describe('memberships', () => {
  it('lists an organization once with the first role, "viewer" when none is given', async () => {
    const user = fake.control.addUser({ email: 'clerk@shop.test', password: 'clerk-pass-1' });
    const north = fake.control.addOrganization({ name: 'شعبه شمال' });
    const south = fake.control.addOrganization({ name: 'شعبه جنوب' });
    fake.control.addMember(north.id, user.id, 'sales');
    fake.control.addMember(north.id, user.id, 'manager');
    fake.control.seed('organization_users', [{ organization_id: south.id, user_id: user.id, status: 'active' }]);
    const entries = await client.resolveUserOrganizations({ id: user.id });
    expect(entries.map((e) => [e.name, e.user_role])).toEqual([]); // not signed in: the service shows nothing
    await client.login('clerk@shop.test', 'clerk-pass-1');
    const signedIn = await client.resolveUserOrganizations({ id: user.id });
    expect(signedIn.map((e) => [e.name, e.user_role])).toEqual([
      ['شعبه شمال', 'sales'],
      ['شعبه جنوب', 'viewer'],
    ]);
  });
});

describe('registration', () => {
  const input = (email: string, extra: Record<string, string> = {}) => ({
    email,
    password: 'new-pass-123',
    first_name: 'Ali',
    last_name: 'Rezaei',
    user_phone: '09120000000',
    ...extra,
  });

  it('registers through the gateway and keeps its answer', async () => {
    const answer = await client.register(input('New@Shop.test', { org_name: 'پوشاک علی' }));
    expect(answer).toMatchObject({ organization: { name: 'پوشاک علی', user_role: 'owner' } });
    expect(localStorage.getItem(TOKEN_KEY)).toBe(answer.access_token);
    expect(localStorage.getItem(ACTIVE_ORG_KEY)).toBe(String((answer.organization as { id: number }).id));
    expectNoStoredPassword('new-pass-123');
  });

  it('reports the gateway error and creates nothing when the address is relative', async () => {
    const fetchSpy = vi
      .spyOn(globalThis, 'fetch')
      .mockResolvedValue(new Response(JSON.stringify({ errors: [{ message: 'Email already registered' }] }), { status: 400 }));
    await expect(new DirectusClient('/api').register(input('x@shop.test'))).rejects.toThrow('Email already registered');
    expect(fetchSpy).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['no first name', { first_name: '', last_name: '' }, 'فروشگاه من'],
    ['a first name only', { last_name: '' }, 'فروشگاه Ali'],
    ['both names', {}, 'فروشگاه Ali Rezaei'],
  ])('falls back to the data server and names the shop for %s', async (_name, extra, shopName) => {
    const email = `direct-${Math.random().toString(36).slice(2)}@shop.test`;
    fake.control.fail({ path: '/auth/register', status: 404, message: 'Route /auth/register does not exist.' });
    const answer = await client.register(input(email, extra));
    expect(answer).toMatchObject({ success: true, organization: { name: shopName, user_role: 'owner' } });
    expect(answer.token).toBe(localStorage.getItem(TOKEN_KEY));
    const orgId = (answer.organization as { id: number }).id;
    const member = fake.control.items('organization_users').find((m) => m.organization_id === orgId);
    expect(member).toMatchObject({ role: 'owner', status: 'active' });
    expect(fake.control.items('categories').some((c) => c.organization_id === orgId && c.name === 'پوشاک عمومی')).toBe(true);
    expect(fake.control.items('warehouses').some((w) => w.organization_id === orgId && w.code === 'WH-MAIN')).toBe(true);
    const profile = JSON.parse(localStorage.getItem(CACHED_PROFILE_KEY)!);
    expect(profile).toMatchObject({ email, organizations: [{ id: orgId }], activeOrganization: { id: orgId } });
    expectNoStoredPassword('new-pass-123');
  });

  it('goes on with an existing user found by e-mail when the creation fails', async () => {
    const existing = fake.control.addUser({ email: 'again@shop.test', password: 'new-pass-123' });
    fake.control.fail({ path: '/auth/register', status: 500, message: 'Internal error' });
    const answer = await client.register(input('again@shop.test'));
    expect((answer.user as { id: string }).id).toBe(existing.id);
    expect(fake.control.requestsTo('/users', 'GET')).toHaveLength(1);
  });

  it('reports the first error when the fallback cannot sign in either', async () => {
    fake.control.fail({ path: '/auth/register', status: 400, message: 'Registration closed' });
    fake.control.fail({ path: '/auth/login', status: 401, message: 'Invalid user credentials.' });
    await expect(client.register(input('closed@shop.test'))).rejects.toThrow('Invalid user credentials.');
  });
});

describe('organizations and sign-out', () => {
  it('switches to an organization the user belongs to and refuses another', async () => {
    const answer = await client.login(OWNER.email, OWNER.password);
    const second = await client.createOrganization({ name: 'شعبه دوم', slug: 'second' });
    expect(localStorage.getItem(ACTIVE_ORG_KEY)).toBe(String(second?.id));
    await client.switchOrganization(answer.activeOrganization!.id);
    expect(localStorage.getItem(ACTIVE_ORG_KEY)).toBe(String(answer.activeOrganization!.id));
    const stranger = fake.control.addOrganization({ name: 'دیگری' });
    await expect(client.switchOrganization(stranger.id)).rejects.toThrow("You don't have permission to access this.");
  });

  it('ends the session on the service too, without waiting for it', async () => {
    await client.login(OWNER.email, OWNER.password);
    const refreshToken = localStorage.getItem(REFRESH_TOKEN_KEY);
    localStorage.setItem(STORAGE_MODE_KEY, 'cloud_synced');
    const seen = fake.control.waitForRequest((r) => r.path === '/auth/logout');
    expect(client.logout()).toBeUndefined();
    for (const key of [TOKEN_KEY, REFRESH_TOKEN_KEY, CACHED_PROFILE_KEY, ACTIVE_ORG_KEY, STORAGE_MODE_KEY]) {
      expect(localStorage.getItem(key)).toBeNull();
    }
    expect((await seen).body).toEqual({ refresh_token: refreshToken, mode: 'json' });
    client.setToken(null, refreshToken);
    await expect(client.refreshAccessToken()).resolves.toBeNull();
  });
});
