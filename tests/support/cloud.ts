// Shared set-up for tests against the fake cloud service: a shop owner with an organization and a
// client signed in as that owner.
import { afterAll, afterEach, beforeAll, beforeEach, vi } from 'vitest';
import { DirectusClient } from '../../page/store/cloud/directusClient';
import { startFakeCloud, type FakeCloud } from '../fake-cloud/server.mjs';

export const OWNER = { email: 'owner@shop.test', password: 'owner-pass-1' };

export function seedShop(fake: FakeCloud, name = 'فروشگاه آبی') {
  const user = fake.control.addUser({ ...OWNER, first_name: 'Sara', last_name: 'Ahmadi' });
  const org = fake.control.addOrganization({ name, slug: 'blue-shop' }, user.id);
  return { user, org };
}

export interface FakeShop {
  readonly fake: FakeCloud;
  readonly orgId: number;
  readonly ownerId: string;
}

/**
 * The fake service with the owner's shop, for a whole test file. Each test starts with no faults, an
 * empty request log and the service up, with console warnings and errors silenced; mocks are restored after.
 */
export function useFakeShop(): FakeShop {
  let shop: FakeShop | undefined;
  beforeAll(async () => {
    const fake = await startFakeCloud();
    const { user, org } = seedShop(fake);
    shop = { fake, orgId: org.id as number, ownerId: user.id };
  });
  afterAll(() => shop?.fake.stop());
  beforeEach(() => {
    const { control } = started().fake;
    control.clearFaults();
    control.clearRequests();
    control.setDown(false);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => vi.restoreAllMocks());
  const started = (): FakeShop => {
    if (!shop) throw new Error('The fake shop is started in beforeAll');
    return shop;
  };
  return {
    get fake() {
      return started().fake;
    },
    get orgId() {
      return started().orgId;
    },
    get ownerId() {
      return started().ownerId;
    },
  };
}

/** A client holding the owner's tokens, as after a sign-in. */
export function signedInClient(fake: FakeCloud, email = OWNER.email): DirectusClient {
  const tokens = fake.control.signIn(email);
  const client = new DirectusClient(fake.url);
  client.setToken(tokens.access_token, tokens.refresh_token);
  return client;
}

/** Lets I/O run until the client has scheduled its retry timer (fake timers leave setImmediate alone). */
export async function untilTimerScheduled(): Promise<void> {
  while (vi.getTimerCount() === 0) await new Promise((resolve) => setImmediate(resolve));
}

export function useFakeClock(): void {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
}
