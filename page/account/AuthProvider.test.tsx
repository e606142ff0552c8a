import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { browserStorage } from '../../tests/support/account';
import { OWNER, seedShop } from '../../tests/support/cloud';
import { startFakeCloud, type FakeCloud } from '../../tests/fake-cloud/server.mjs';
import { DirectusClient } from '../store/cloud/directusClient';
import { ACTIVE_ORG_KEY, CACHED_PROFILE_KEY, REFRESH_TOKEN_KEY, STORAGE_MODE_KEY, TOKEN_KEY } from '../store/cloud/sessionKeys';
import type { StorageManager } from '../store/storage-manager';
import { AuthProvider, useAuth } from './AuthProvider';
import { ACTIVITY_KEY, MESSAGES } from './sessionSteps';

const NOW = Date.UTC(2026, 11, 17, 9, 0, 0);
const SESSION_KEYS = [CACHED_PROFILE_KEY, TOKEN_KEY, REFRESH_TOKEN_KEY, ACTIVE_ORG_KEY, ACTIVITY_KEY];

let fake: FakeCloud;
let shop: ReturnType<typeof seedShop>;
let client: DirectusClient;
let storage: StorageManager;

beforeAll(async () => {
  fake = await startFakeCloud();
  shop = seedShop(fake);
});
afterAll(() => fake.stop());
beforeEach(() => {
  fake.control.clearFaults();
  fake.control.clearRequests();
  fake.control.setDown(false);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

/** A page start: the client reads the stored token as the page's own does. */
async function start({ onFakeClock = false } = {}) {
  client = new DirectusClient(fake.url);
  storage = browserStorage(client);
  const wrapper = ({ children }: { children: ReactNode }) => (
    <AuthProvider client={client} storage={storage} now={() => NOW}>
      {children}
    </AuthProvider>
  );
  if (onFakeClock) vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  const hook = renderHook(() => useAuth(), { wrapper });
  // The client waits between its tries on an overloaded service; the fake clock lets them pass at once.
  while (onFakeClock && hook.result.current.isLoading) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(600);
      await new Promise((resolve) => setImmediate(resolve));
    });
  }
  vi.useRealTimers();
  await waitFor(() => expect(hook.result.current.isLoading).toBe(false));
  return hook.result;
}

function storeSession(activityAge: number | null) {
  const tokens = fake.control.signIn(OWNER.email);
  localStorage.setItem(TOKEN_KEY, tokens.access_token);
  localStorage.setItem(REFRESH_TOKEN_KEY, tokens.refresh_token);
  if (activityAge !== null) localStorage.setItem(ACTIVITY_KEY, String(NOW - activityAge));
}

const storedPasswords = (password: string) =>
  Object.keys(localStorage).filter((key) => (localStorage.getItem(key) ?? '').includes(password));

function expectSignedOut(auth: { current: ReturnType<typeof useAuth> }) {
  expect(auth.current.user).toBeNull();
  expect(auth.current.isCloudAuthenticated).toBe(false);
  expect(SESSION_KEYS.filter((key) => localStorage.getItem(key) !== null)).toEqual([]);
  expect(storage.getMode()).toBe('local_offline');
}

it('refuses to be used outside its provider', () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  expect(() => renderHook(() => useAuth())).toThrow('useAuth must be used within AuthProvider');
});

describe('restoring the session at start', () => {
  it.each([
    ['no activity recorded yet: stays signed in', null, true],
    ['activity exactly 24 hours old: stays signed in', 86_400_000, true],
    ['activity 24 hours and 1 ms old: signed out', 86_400_001, false],
  ])('%s', async (_name, age, signedIn) => {
    storeSession(age);
    const auth = await start();
    if (signedIn) {
      expect(auth.current.user).toMatchObject({ email: OWNER.email, activeOrganization: { id: shop.org.id } });
      expect(auth.current.isCloudAuthenticated).toBe(true);
      expect(localStorage.getItem(ACTIVITY_KEY)).toBe(String(NOW));
    } else {
      expectSignedOut(auth);
      expect(console.warn).toHaveBeenCalledWith('[Auth] Session expired due to inactivity. Forcing re-login.');
      expect(fake.control.requestsTo('/auth/me')).toEqual([]);
    }
  });

  it('keeps the profile, the active organization and a local copy of it, in cloud mode', async () => {
    storeSession(null);
    await start();
    expect(JSON.parse(localStorage.getItem(CACHED_PROFILE_KEY)!)).toMatchObject({ email: OWNER.email });
    expect(localStorage.getItem(ACTIVE_ORG_KEY)).toBe(String(shop.org.id));
    expect(localStorage.getItem(STORAGE_MODE_KEY)).toBe('cloud_synced');
    expect(await storage.getLocalAdapter().engine.getItems('organizations')).toEqual([
      expect.objectContaining({ id: shop.org.id, name: 'فروشگاه آبی' }),
    ]);
  });

  it('keeps the local mode the user chose while signed in, online and offline, and keeps the account', async () => {
    for (const down of [false, true]) {
      storeSession(1000);
      localStorage.setItem(CACHED_PROFILE_KEY, JSON.stringify({ id: 'cached', email: OWNER.email }));
      localStorage.setItem(STORAGE_MODE_KEY, 'local_offline');
      fake.control.setDown(down);
      const auth = await start({ onFakeClock: down });
      expect(auth.current.isCloudAuthenticated).toBe(true);
      expect(storage.getMode()).toBe('local_offline');
      expect(localStorage.getItem(STORAGE_MODE_KEY)).toBe('local_offline');
      await act(async () => void (await auth.current.refreshUser?.()));
      expect(storage.getMode()).toBe('local_offline');
      fake.control.setDown(false);
    }
  });

  it('records every key press, mouse press and touch as activity', async () => {
    await start();
    for (const type of ['keydown', 'mousedown', 'touchstart']) {
      localStorage.removeItem(ACTIVITY_KEY);
      window.dispatchEvent(new Event(type));
      expect(localStorage.getItem(ACTIVITY_KEY)).toBe(String(NOW));
    }
  });

  it('signs out without a stored token', async () => {
    localStorage.setItem(CACHED_PROFILE_KEY, JSON.stringify({ id: 'u', email: 'x@shop.test' }));
    expectSignedOut(await start());
  });

  describe('when the service cannot answer', () => {
    const cached = { id: 'cached', email: OWNER.email, organizations: [{ id: 1, name: 'فروشگاه آبی', user_role: 'owner' }] };

    it.each([
      ['the network is down', () => fake.control.setDown(true)],
      ['the service is overloaded', () => fake.control.fail({ path: /^\/(auth|users)\/me$/, status: 503 })],
    ])('%s: a signed-in shop keeps working on the cached profile', async (_name, breakService) => {
      storeSession(1000);
      localStorage.setItem(CACHED_PROFILE_KEY, JSON.stringify(cached));
      breakService();
      const auth = await start({ onFakeClock: true });
      expect(auth.current.user).toMatchObject({ id: 'cached', email: OWNER.email });
      expect(auth.current.isCloudAuthenticated).toBe(true);
      expect(localStorage.getItem(TOKEN_KEY)).not.toBeNull();
      expect(storage.getMode()).toBe('cloud_synced');
    });

    it('a refused token signs out all the same', async () => {
      localStorage.setItem(TOKEN_KEY, 'at_forged');
      localStorage.setItem(REFRESH_TOKEN_KEY, 'rt_forged');
      localStorage.setItem(CACHED_PROFILE_KEY, JSON.stringify(cached));
      expectSignedOut(await start());
    });
  });
});

describe('signing in', () => {
  it('opens a cloud session and keeps no password', async () => {
    const auth = await start();
    let answer = false;
    await act(async () => {
      answer = await auth.current.login(' Owner@Shop.test ', OWNER.password);
    });
    expect(answer).toBe(true);
    expect(auth.current.user).toMatchObject({ email: OWNER.email, organizations: [expect.objectContaining({ name: 'فروشگاه آبی' })] });
    expect(auth.current.loginError).toBeNull();
    expect(localStorage.getItem(ACTIVE_ORG_KEY)).toBe(String(shop.org.id));
    expect(storage.getMode()).toBe('cloud_synced');
    expect(storedPasswords(OWNER.password)).toEqual([]);
  });

  it('signs in a user of no organization without an active organization', async () => {
    fake.control.addUser({ email: 'loner@shop.test', password: 'loner-pass-1' });
    fake.control.setOption('loginAnswersProfile', false);
    const auth = await start();
    await act(async () => {
      expect(await auth.current.login('loner@shop.test', 'loner-pass-1')).toBe(true);
    });
    fake.control.setOption('loginAnswersProfile', true);
    expect(auth.current.user).toMatchObject({ email: 'loner@shop.test', organizations: [], activeOrganization: null });
    expect(localStorage.getItem(ACTIVE_ORG_KEY)).toBeNull();
  });

  it('reloads the user and its organizations on request', async () => {
    storeSession(1000);
    const auth = await start();
    const added = fake.control.addOrganization({ name: 'شعبه غرب', slug: 'west' }, shop.user.id);
    await act(async () => {
      expect(await auth.current.refreshUser()).toMatchObject({ email: OWNER.email });
    });
    expect(auth.current.user?.organizations?.map((o) => o.id)).toContain(added.id);
    expect(JSON.parse(localStorage.getItem(CACHED_PROFILE_KEY)!).organizations).toContainEqual(expect.objectContaining({ id: added.id }));
  });

  it('reports a wrong password in the shop\'s words', async () => {
    const auth = await start();
    await act(async () => {
      expect(await auth.current.login(OWNER.email, 'not-the-password')).toBe(false);
    });
    expect(auth.current.loginError).toBe(MESSAGES.badCredentials);
    expect(auth.current.user).toBeNull();
  });
});

describe('registering', () => {
  const form = { firstName: 'Ali', lastName: 'Rezaei', email: 'ali@shop.test', pass: 'ali-pass-123', orgName: '' };

  it('asks for the e-mail and the password before sending anything', async () => {
    const auth = await start();
    await act(async () => {
      expect(await auth.current.register({ ...form, pass: '  ' })).toBe(false);
    });
    expect(auth.current.loginError).toBe(MESSAGES.emailAndPasswordRequired);
    expect(fake.control.requests).toEqual([]);
  });

  it('names the organization after the user and opens the session', async () => {
    const auth = await start();
    await act(async () => {
      expect(await auth.current.register(form)).toBe(true);
    });
    const [request] = fake.control.requestsTo('/auth/register', 'POST');
    expect(request.body).toMatchObject({ org_name: 'فروشگاه Ali Rezaei', currency: 'TOMAN', email: 'ali@shop.test' });
    expect(auth.current.user).toMatchObject({ email: 'ali@shop.test' });
    expect(storedPasswords(form.pass)).toEqual([]);
  });

  it.each(['User ALREADY EXISTS', 'Value for field "email" has to be unique.'])(
    'says the e-mail is taken when the service answers %j',
    async (message) => {
      fake.control.fail({ path: '/auth/register', status: 400, message });
      fake.control.fail({ path: '/users', method: 'POST', status: 400, message });
      const auth = await start();
      await act(async () => {
        expect(await auth.current.register({ ...form, email: 'taken@shop.test' })).toBe(false);
      });
      expect(auth.current.loginError).toBe(MESSAGES.emailTaken);
    },
  );
});

describe('signing out', () => {
  it('asks the service to end the session and forgets it here, keeping the local records', async () => {
    storeSession(1000);
    const auth = await start();
    const loggedOut = fake.control.waitForRequest((r) => r.path === '/auth/logout');
    await act(() => auth.current.logout());
    expect((await loggedOut).body).toMatchObject({ refresh_token: expect.stringMatching(/^rt_/) });
    expectSignedOut(auth);
    expect(await storage.getLocalAdapter().engine.getItems('organizations')).toContainEqual(expect.objectContaining({ id: shop.org.id }));
  });
});

describe('the profile', () => {
  it('refuses a password change outside a cloud session', async () => {
    const auth = await start();
    let answer: { success: boolean; error?: string } | undefined;
    await act(async () => {
      answer = await auth.current.updateUserProfile({ password: 'new-pass-123' });
    });
    expect(answer).toEqual({ success: false, error: MESSAGES.passwordNeedsCloud });
    expect(fake.control.requests).toEqual([]);
  });

  it('changes names on the device while signed out, as "local_user", keeping the cached profile', async () => {
    localStorage.setItem(CACHED_PROFILE_KEY, JSON.stringify({ title: 'مدیر', organizations: [] }));
    const auth = await start();
    localStorage.setItem(CACHED_PROFILE_KEY, JSON.stringify({ title: 'مدیر', organizations: [] }));
    await act(async () => {
      expect(await auth.current.updateUserProfile({ first_name: 'Sara' })).toEqual({ success: true });
    });
    expect(auth.current.user).toMatchObject({ id: 'local_user', first_name: 'Sara' });
    expect(JSON.parse(localStorage.getItem(CACHED_PROFILE_KEY)!)).toMatchObject({ title: 'مدیر', first_name: 'Sara', id: 'local_user' });
  });

  it('sends a password change in a cloud session to the service only', async () => {
    storeSession(1000);
    const auth = await start();
    await act(async () => {
      expect(await auth.current.updateUserProfile({ password: 'changed-pass-9', current_password: OWNER.password })).toEqual({ success: true });
    });
    expect(fake.control.requestsTo('/auth/me', 'PATCH')[0].body).toMatchObject({ password: 'changed-pass-9' });
    expect(storedPasswords('changed-pass-9')).toEqual([]);
    expect(auth.current.user).not.toHaveProperty('password');
    // The fake keeps the new password; the owner's own goes back for the tests that follow.
    await act(async () => {
      await auth.current.updateUserProfile({ password: OWNER.password });
    });
  });
});

describe('a session the service ends mid-day', () => {
  it('signs out when the renewal is refused and says so until the next sign-in; a renewal without an answer keeps the session', async () => {
    storeSession(null);
    const auth = await start();
    expect(auth.current.isCloudAuthenticated).toBe(true);
    // No answer from the renewal: still signed in.
    fake.control.expireAccessTokens();
    fake.control.fail({ path: '/auth/refresh', network: true, times: 1 });
    await client.getItems('products').catch(() => undefined);
    expect(auth.current.user).not.toBeNull();
    expect(auth.current.sessionEnded).toBe(false);
    // The service refuses the renewal: signed out, and the sign-in says why.
    fake.control.fail({ path: '/auth/refresh', status: 401, message: 'Invalid user credentials.', times: 1 });
    await expect(client.getItems('products')).rejects.toMatchObject({ status: 401 });
    await waitFor(() => expect(auth.current.sessionEnded).toBe(true));
    expectSignedOut(auth);
    await act(async () => {
      await auth.current.login(OWNER.email, OWNER.password);
    });
    expect(auth.current.isCloudAuthenticated).toBe(true);
    expect(auth.current.sessionEnded).toBe(false);
  });
});
