// A signed-in shopkeeper makes a further organization on the real peer: it gets the starting records a
// sign-up makes and its maker as owner, in one step; a taken slug, a missing name and a visitor are refused,
// and nothing is made then. The fake service answers the same requests the same way.
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { newDevice, openShop, use, type PeerShop } from '../../tests/support/peer';
import { startFakeCloud } from '../../tests/fake-cloud/server.mjs';
import { DirectusClient } from '../store/cloud/directusClient';

let shop: PeerShop;
let fake: Awaited<ReturnType<typeof startFakeCloud>>;
beforeAll(async () => {
  [shop, fake] = await Promise.all([openShop('elham'), startFakeCloud()]);
}, 60_000);
afterAll(() => fake?.stop());

/** A shopkeeper of the fake service, signed in on a client of its own. */
async function fakeShopkeeper(): Promise<DirectusClient> {
  const user = fake.control.addUser({ email: `elham.${Date.now()}@example.com`, password: 'pass-elham-12345' });
  fake.control.addOrganization({ name: 'فروشگاه الهام', slug: `elham-${Date.now()}` }, user.id);
  newDevice(); // a storage of its own for the fake's tokens
  const client = new DirectusClient(fake.url);
  await client.login(user.email as string, 'pass-elham-12345');
  return client;
}

async function startingRecords(client: DirectusClient, orgId: number) {
  const scope = { filter: { organization_id: { _eq: orgId } } };
  const [members, categories, warehouses] = await Promise.all(['organization_users', 'categories', 'warehouses'].map((c) => client.getItems(c, scope)));
  return {
    members: members!.map((m) => `${m.role}:${m.status}`),
    categories: categories!.map((c) => c.name),
    warehouses: warehouses!.map((w) => `${w.name}:${w.is_default === true || w.is_default === 1}`),
  };
}

describe.each([
  ['the peer', async () => use(shop.device)],
  ['the fake service', fakeShopkeeper],
])('a further organization on %s', (_name, signedIn) => {
  it('is made with its starting records and its maker as the active owner', async () => {
    const client = await signedIn();
    const slug = `second-${Date.now().toString(36)}`;
    const created = await client.createOrganization({ name: 'شعبه دوم', slug, currency: 'TOMAN', timezone: 'Asia/Tehran' });
    expect(created).toMatchObject({ name: 'شعبه دوم', slug, user_role: 'owner' });
    const id = Number(created!.id);
    expect(localStorage.getItem('pelmora_active_org_id')).toBe(String(id));
    expect(await startingRecords(client, id)).toEqual({ members: ['owner:active'], categories: ['پوشاک عمومی'], warehouses: ['انبار مرکزی:true'] });
    expect((await client.getOrganizations()).map((o) => Number(o.id))).toContain(id);

    // A taken slug and a missing name are refused, and nothing is made.
    const before = (await client.getOrganizations()).length;
    await expect(client.createOrganization({ name: 'شعبه سوم', slug })).rejects.toThrow(/slug is already taken/);
    await expect(client.createOrganization({ name: '  ', slug: `${slug}-x` })).rejects.toThrow(/name is required/i);
    expect((await client.getOrganizations()).length).toBe(before);
  }, 60_000);
});

describe('a further organization asked for by a visitor', () => {
  it.each([
    ['the peer', () => (newDevice(), new DirectusClient(inject('peerUrl')))],
    ['the fake service', () => (newDevice(), new DirectusClient(fake.url))],
  ])('is refused by %s', async (_name, visitor) => {
    await expect(visitor().createOrganization({ name: 'ناشناس', slug: `nobody-${Date.now()}` })).rejects.toThrow(/permission/i);
  });
});
