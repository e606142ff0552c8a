// What keeps the service up and bounded for everyone when one account misbehaves, asked with the accounts'
// own tokens as any caller could: the utilities that used to end the process, uploads (size, kind, who, and
// how much per shop), the shortest password at sign-up, the shop link's secrets kept out of the history, and
// what Directus keeps between requests (the member role's permissions, never an answer).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, inject, it } from 'vitest';
import { addMember, newDevice, openShop, uniqueEmail, use, type Device, type PeerShop } from '../support/peer';
import { adminOf, withholdReading } from '../support/permissionChange';

const peerUrl = () => inject('peerUrl');

async function call(method: string, path: string, token: string | null, body?: unknown) {
  const answer = await fetch(`${peerUrl()}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await answer.text();
  return { status: answer.status, body: (text ? JSON.parse(text) : {}) as { data?: any; errors?: { message: string; extensions?: { code?: string } }[] } };
}

const tokenOf = (device: Device) => use(device).getToken();

async function adminToken(): Promise<string> {
  const { adminEmail, adminPassword } = JSON.parse(readFileSync(join(inject('peerData'), 'secrets.json'), 'utf8'));
  return (await call('POST', '/auth/login', null, { email: adminEmail, password: adminPassword })).body.data.access_token;
}

/** Uploads a file of the size and kind given, as the program's media store does (multipart, one file). */
async function upload(token: string | null, bytes: number, type = 'image/png', name = 'picture.png') {
  const form = new FormData();
  form.append('file', new File([new Uint8Array(bytes).fill(7)], name, { type }));
  const answer = await fetch(`${peerUrl()}/files`, { method: 'POST', headers: token ? { Authorization: `Bearer ${token}` } : {}, body: form });
  return answer.status;
}

async function stillServing(device: Device) {
  expect((await fetch(`${peerUrl()}/server/health`)).status).toBe(200);
  expect((await call('GET', '/users/me', tokenOf(device))).status).toBe(200);
}

let shop: PeerShop;
let other: PeerShop;
let seller: Device;
let noShop: Device;

beforeAll(async () => {
  shop = await openShop('bounded');
  other = await openShop('bounded-other');
  seller = await addMember(shop, 'sales');
  noShop = newDevice();
  const email = uniqueEmail('loner');
  expect((await call('POST', '/users', null, { email, password: 'loner-12345', first_name: 'Loner' })).status).toBeLessThan(300);
  await noShop.client.login(email, 'loner-12345');
});

describe('the export and import utilities', () => {
  const cases: [string, () => Device, () => unknown][] = [
    ['a sales member filtering another shop’s orders', () => seller, () => ({ filter: { organization_id: { _eq: other.orgId } } })],
    ['an owner exporting its own orders', () => shop.device, () => ({ filter: { organization_id: { _eq: shop.orgId } } })],
    ['an account in no shop', () => noShop, () => ({})],
  ];
  it.each(cases)('are refused to %s, and the service keeps serving', async (_who, who, query) => {
    const token = tokenOf(who());
    const exported = await call('POST', '/utils/export/orders', token, { query: query(), format: 'csv' });
    expect(exported.status).toBe(403);
    const imported = await fetch(`${peerUrl()}/utils/import/orders`, {
      method: 'POST', headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'text/csv' }, body: 'id,total\n999999,1\n',
    });
    expect(imported.status).toBe(403);
    expect((await call('POST', '/files/import', token, { url: `${peerUrl()}/server/health` })).status).toBe(403);
    await stillServing(who());
  });
});

describe('uploads', () => {
  it.each([
    ['a picture within the size, by a member', () => tokenOf(seller), 50_000, 'image/webp', 'p.webp', 200],
    ['the program’s own JSON file', () => tokenOf(seller), 2_000, 'application/json', 'backup.json', 200],
    ['a picture over the size', () => tokenOf(seller), 1_200_000, 'image/png', 'big.png', 413],
    ['a page (HTML)', () => tokenOf(seller), 2_000, 'text/html', 'page.html', 400],
    ['an SVG picture, which can carry scripts', () => tokenOf(seller), 2_000, 'image/svg+xml', 'p.svg', 400],
    ['an account in no shop', () => tokenOf(noShop), 2_000, 'image/png', 'p.png', 403],
    ['a visitor', () => null, 2_000, 'image/png', 'p.png', 403],
  ])('%s', async (_case, token, bytes, type, name, expected) => {
    expect(await upload(token(), bytes, type, name)).toBe(expected);
  });

  it('stop at the shop’s quota for all its members; another shop still uploads', async () => {
    const full = await openShop('full');
    const member = await addMember(full, 'manager');
    const statuses: number[] = [];
    for (const device of [full.device, member, full.device, member]) statuses.push(await upload(tokenOf(device), 900_000));
    expect(statuses).toEqual([200, 200, 200, 413]);
    expect(await upload(tokenOf(full.device), 900_000)).toBe(413);
    expect(await upload(tokenOf(other.device), 900_000)).toBe(200);
  });
});

describe('sign-up', () => {
  it.each([
    ['1', 400],
    ['12345', 400],
    ['123456', 200],
  ])('with the password %j answers %i', async (password, expected) => {
    const { status, body } = await call('POST', '/users', null, { email: uniqueEmail('short'), password, first_name: 'Short' });
    expect(status === 204 ? 200 : status).toBe(expected);
    if (expected === 400) expect(body.errors?.[0]?.extensions?.code).toBe('FAILED_VALIDATION');
  });
});

describe('the shop link’s secrets', () => {
  it('stay out of revisions and activity, which still say who changed the link', async () => {
    const linked = await openShop('linked');
    const owner = tokenOf(linked.device);
    const secrets = ['cs_first_secret_7f3a', 'whsec_first_19bd', 'cs_second_secret_c4e0'];
    const made = await call('POST', '/items/woocommerce_settings', owner, {
      organization_id: linked.orgId, site_url: 'https://shop.example', consumer_key: 'ck_1', consumer_secret: secrets[0], webhook_secret: secrets[1],
    });
    expect(made.status).toBe(200);
    expect((await call('PATCH', `/items/woocommerce_settings/${made.body.data.id}`, owner, { consumer_secret: secrets[2] })).status).toBe(200);

    const admin = await adminToken();
    const about = `filter[collection][_eq]=woocommerce_settings&filter[item][_eq]=${made.body.data.id}&limit=-1`;
    const revisions = await call('GET', `/revisions?${about}`, admin);
    const activity = await call('GET', `/activity?${about}`, admin);
    expect(revisions.body.data).toEqual([]);
    expect(activity.body.data.map((row: { action: string }) => row.action)).toEqual(['create', 'update']);
    const history = JSON.stringify([revisions.body, activity.body]);
    for (const secret of secrets) expect(history).not.toContain(secret);
  });
});

describe('what the service keeps between requests', () => {
  let shop: PeerShop;
  let productId: number;
  beforeAll(async () => {
    shop = await openShop('kept');
    productId = Number((await use(shop.device).createItem<{ id: number }>('products', { organization_id: shop.orgId, title: 'Shirt' })).id);
  });
  const titles = async (device: Device) =>
    (await use(device).getItems<{ title: string }>('products', { filter: { organization_id: { _eq: shop.orgId } } })).map((p) => p.title);

  it('a permission the administrator changes is honoured from the member’s next request, and its return too', async () => {
    const seller = await addMember(shop, 'sales');
    expect(await titles(seller)).toEqual(['Shirt']);
    const giveBack = await withholdReading(peerUrl(), await adminOf(peerUrl(), inject('peerData')), 'products', shop.orgId);
    try {
      expect(await titles(seller)).toEqual([]);
      // Another shop's members still read theirs.
      const other = await openShop('kept-other');
      await use(other.device).createItem('products', { organization_id: other.orgId, title: 'Coat' });
      expect(await use(other.device).getItems('products', { filter: { organization_id: { _eq: other.orgId } } })).toHaveLength(1);
    } finally {
      await giveBack();
    }
    expect(await titles(seller)).toEqual(['Shirt']);
  });

  it('an answer is read afresh each time: a change made in between, by the same member or another, shows', async () => {
    const manager = await addMember(shop, 'manager');
    for (const [writer, title] of [[shop.device, 'Shirt, blue'], [manager, 'Shirt, red']] as const) {
      expect(await titles(manager)).not.toContain(title);
      await use(writer).updateItem('products', productId, { title });
      expect(await titles(manager)).toEqual([title]);
      expect(await titles(shop.device)).toEqual([title]);
    }
  });
});
