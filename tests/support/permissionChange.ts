// An administrator's change of the member role's permissions while members are using the service, as the
// service's operator makes one: narrowed for one shop only, so the other suites' shops are untouched.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { MEMBER_ROLE_ID } from '../../cloud-peer/lib/settings.mjs';

async function call(url: string, method: string, path: string, token: string | null, body?: unknown) {
  const answer = await fetch(`${url}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await answer.text();
  if (!answer.ok) throw new Error(`${method} ${path}: ${answer.status} ${text}`);
  return (text ? JSON.parse(text) : {}) as { data?: any };
}

/** Signs the administrator of the data folder in at `url`. */
export async function adminOf(url: string, peerData: string): Promise<string> {
  const { adminEmail, adminPassword } = JSON.parse(readFileSync(join(peerData, 'secrets.json'), 'utf8'));
  return (await call(url, 'POST', '/auth/login', null, { email: adminEmail, password: adminPassword })).data.access_token;
}

/**
 * Takes the members' reading of a collection away from one organization, through `url`; answers how to give
 * it back (through `url` as well).
 */
export async function withholdReading(url: string, admin: string, collection: string, orgId: number): Promise<() => Promise<void>> {
  const query = `filter[role][_eq]=${MEMBER_ROLE_ID}&filter[collection][_eq]=${collection}&filter[action][_eq]=read&fields=id,permissions`;
  const [permission] = (await call(url, 'GET', `/permissions?${query}`, admin)).data as { id: number; permissions: unknown }[];
  if (!permission) throw new Error(`members have no reading of ${collection}`);
  const narrowed = { _and: [permission.permissions, { organization_id: { _neq: orgId } }] };
  await call(url, 'PATCH', `/permissions/${permission.id}`, admin, { permissions: narrowed });
  return async () => {
    await call(url, 'PATCH', `/permissions/${permission.id}`, admin, { permissions: permission.permissions });
  };
}
