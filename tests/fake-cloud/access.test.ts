// The fake service refuses what the real one refuses: the same table of members and actions the peer tests
// hold the service to, the owners' rules, the secrets and references to another organization.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ACCESS_TABLE, CHANGE, MEMBERS, accessRow, expectedRow, freshRecord, type AccessCalls, type Who } from '../support/accessTable';
import { startFakeCloud, type FakeCloud } from './server.mjs';

let fake: FakeCloud;
let shop: number;
let elsewhere: number;
const tokens = {} as Record<Who, string>;
const userIds = {} as Record<Who, string>;

async function call(who: Who, method: string, path: string, body?: unknown) {
  const response = await fetch(fake.url + path, {
    method,
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${tokens[who]}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw Object.assign(new Error(text), { status: response.status });
  return text ? (JSON.parse(text) as { data: any }).data : null;
}

const calls: AccessCalls = {
  made: async (collection) => Number((await call('owner', 'POST', `/items/${collection}`, freshRecord(collection, shop))).id),
  read: (who, collection, id) => call(who, 'GET', `/items/${collection}?filter=${encodeURIComponent(JSON.stringify({ id: { _eq: id } }))}`),
  create: (who, collection) => call(who, 'POST', `/items/${collection}`, freshRecord(collection, shop)),
  update: (who, collection, id) => call(who, 'PATCH', `/items/${collection}/${id}`, CHANGE[collection]),
  remove: (who, collection, id) => call(who, 'DELETE', `/items/${collection}/${id}`),
};

beforeAll(async () => {
  fake = await startFakeCloud();
  const c = fake.control;
  const person = (who: Who) => {
    const user = c.addUser({ email: `${who}@shop.test`, password: 'pass-1234' });
    userIds[who] = user.id;
    return user;
  };
  shop = c.addOrganization({ name: 'Shop' }, person('owner').id).id;
  elsewhere = c.addOrganization({ name: 'Elsewhere' }, person('stranger').id).id;
  for (const [who, role, status] of MEMBERS) c.addMember(shop, person(who).id, role, status);
  for (const who of Object.keys(userIds) as Who[]) tokens[who] = c.signIn(`${who}@shop.test`).access_token;
});
afterAll(() => fake.stop());

describe('the role table in the fake service', () => {
  it.each(ACCESS_TABLE)('%s: %s', async (collection, action, row) => {
    expect(await accessRow(calls, collection, action)).toEqual(expectedRow(row));
  });
});

describe('the fake service keeps the peer\'s other rules', () => {
  const ownerRow = () => fake.control.items('organization_users').find((m) => m.organization_id === shop && m.role === 'owner')!;
  const managerRow = () => fake.control.items('organization_users').find((m) => m.user_id === userIds.manager)!;

  it('owners: a manager neither becomes owner nor touches the owner; the last owner stays', async () => {
    await expect(call('manager', 'PATCH', `/items/organization_users/${managerRow().id}`, { role: 'owner' })).rejects.toMatchObject({ status: 403 });
    await expect(call('manager', 'PATCH', `/items/organization_users/${ownerRow().id}`, { role: 'viewer' })).rejects.toMatchObject({ status: 403 });
    await expect(call('manager', 'DELETE', `/items/organization_users/${ownerRow().id}`)).rejects.toMatchObject({ status: 403 });
    await expect(call('owner', 'PATCH', `/items/organization_users/${ownerRow().id}`, { role: 'manager' })).rejects.toThrow(/last owner/);
    await expect(call('owner', 'DELETE', `/items/organization_users/${ownerRow().id}`)).rejects.toThrow(/last owner/);
  });

  it('secrets: answered to nobody, and no query may name them', async () => {
    await call('owner', 'POST', '/items/woocommerce_settings', { organization_id: shop, site_url: 'https://s.test', consumer_key: 'ck', consumer_secret: 'cs_never_read' });
    expect(JSON.stringify(await call('owner', 'GET', '/items/woocommerce_settings'))).not.toContain('cs_never_read');
    for (const query of ['sort=consumer_secret', 'search=never', `filter=${encodeURIComponent(JSON.stringify({ consumer_secret: { _starts_with: 'cs' } }))}`]) {
      await expect(call('owner', 'GET', `/items/woocommerce_settings?${query}`), query).rejects.toMatchObject({ status: 403 });
    }
  });

  it('references: another organization\'s customer is refused on save and unreachable through a filter', async () => {
    const [theirs] = fake.control.seed('customers', [{ organization_id: elsewhere, name: 'Theirs' }]);
    await expect(call('owner', 'POST', '/items/orders', { organization_id: shop, order_number: 'X-1', customer_id: theirs.id })).rejects.toThrow(/another organization/);
    fake.control.seed('orders', [{ organization_id: shop, order_number: 'X-2', customer_id: theirs.id }]);
    const filter = encodeURIComponent(JSON.stringify({ customer_id: { name: { _eq: 'Theirs' } } }));
    expect(await call('owner', 'GET', `/items/orders?filter=${filter}`)).toEqual([]);
  });
});
