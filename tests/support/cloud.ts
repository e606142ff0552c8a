// Shared set-up for tests against the fake cloud service: a shop owner with an organization and a
// client signed in as that owner.
import { vi } from 'vitest';
import { DirectusClient } from '../../page/store/cloud/directusClient';
import type { FakeCloud } from '../fake-cloud/server.mjs';

export const OWNER = { email: 'owner@shop.test', password: 'owner-pass-1' };

export function seedShop(fake: FakeCloud, name = 'فروشگاه آبی') {
  const user = fake.control.addUser({ ...OWNER, first_name: 'Sara', last_name: 'Ahmadi' });
  const org = fake.control.addOrganization({ name, slug: 'blue-shop' }, user.id);
  return { user, org };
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
