// Helpers for tests against the local cloud peer: one localStorage per simulated device (the cloud client
// keeps its tokens there), a token the peer has already let expire, and a small picture to upload.
import { execFileSync } from 'node:child_process';
import { createHmac } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { inject } from 'vitest';
import { DirectusClient } from '../../page/store/cloud/directusClient';
import { TEST_PEER_SETTINGS } from './peer-global-setup';

/** A browser's localStorage for one simulated device. */
export class MemoryStorage implements Storage {
  private readonly items = new Map<string, string>();
  get length() {
    return this.items.size;
  }
  clear() {
    this.items.clear();
  }
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  key(index: number) {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
  setItem(key: string, value: string) {
    this.items.set(key, String(value));
  }
}

/** A person at its own computer: its own stored session and its own client of the peer. */
export interface Device {
  storage: Storage;
  client: DirectusClient;
}

/** `url` names another instance of the service than the suite's peer. */
export function newDevice(url: string = inject('peerUrl')): Device {
  const storage = new MemoryStorage();
  const device = { storage, client: new DirectusClient(url) };
  use(device);
  return device;
}

/** Makes the device's storage the page's localStorage for what follows. */
export function use(device: Device): DirectusClient {
  Object.defineProperty(globalThis, 'localStorage', { value: device.storage, configurable: true, writable: true });
  return device.client;
}

let counter = 0;
export function uniqueEmail(name: string): string {
  counter += 1;
  return `${name}.${process.pid}.${counter}.${Date.now().toString(36)}@example.com`;
}

const base64url = (value: string | Buffer) => Buffer.from(value).toString('base64url');

/** An access token for the user, signed with the peer's own secret, that expired an hour ago. */
export function expiredAccessToken(userId: string, role: string): string {
  const { secret } = JSON.parse(readFileSync(join(inject('peerData'), 'secrets.json'), 'utf8')) as { secret: string };
  const now = Math.floor(Date.now() / 1000);
  const header = base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
  const payload = base64url(
    JSON.stringify({ id: userId, role, app_access: false, admin_access: false, iat: now - 7200, exp: now - 3600, iss: 'directus' }),
  );
  const signature = createHmac('sha256', secret).update(`${header}.${payload}`).digest('base64url');
  return `${header}.${payload}.${signature}`;
}

/** A 1×1 PNG picture. */
export const TINY_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

/** A shop newly registered by its owner on its own device. */
export interface PeerShop {
  device: Device;
  orgId: number;
}

export async function openShop(name: string, url?: string): Promise<PeerShop> {
  const device = newDevice(url);
  const answer = await device.client.register({
    first_name: name,
    last_name: 'Rahimi',
    user_phone: '09120000000',
    email: uniqueEmail(name),
    password: `pass-${name}-12345`,
    org_name: `فروشگاه ${name}`,
    currency: 'TOMAN',
  });
  return { device, orgId: Number((answer.organization as { id: unknown }).id) };
}

/** A member the owner adds with a role (and a status), signed in on a device of its own. */
export async function addMember(
  shop: PeerShop,
  role: string,
  status = 'active',
  url?: string,
): Promise<Device & { membershipId: number; userId: string; email: string; password: string }> {
  const email = uniqueEmail(role);
  const password = `pass-${role}-12345`;
  const row = await use(shop.device).createItem<{ id: number; user_id: string }>('organization_users', {
    organization_id: shop.orgId, email, password, first_name: role, role, status,
  });
  const device = newDevice(url);
  await device.client.login(email, password);
  return { ...device, membershipId: Number(row.id), userId: String(row.user_id), email, password };
}

/**
 * Stops or starts the peer this run started (same data folder, port and test limits), for tests that take
 * the service away and bring it back.
 */
export function peerCommand(command: 'stop' | 'start'): void {
  const url = new URL(inject('peerUrl'));
  execFileSync(process.execPath, [resolve('cloud-peer/peer.mjs'), command], {
    env: { ...process.env, PELMORA_PEER_DATA: inject('peerData'), PELMORA_PEER_PORT: url.port, PELMORA_PEER_TRUSTED_PROXIES: inject('peerTrustedProxy'), ...TEST_PEER_SETTINGS },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
}
