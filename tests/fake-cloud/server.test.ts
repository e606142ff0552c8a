// The fake service itself: later features' tests rely on its answers, scoping and switches.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFakeCloud, type FakeCloud } from './server.mjs';

let fake: FakeCloud;
let token: string;
let mine: number;
let theirs: number;
let userId: string;

beforeAll(async () => {
  fake = await startFakeCloud();
  const user = fake.control.addUser({ email: 'a@shop.test', password: 'pass-1234' });
  userId = user.id;
  mine = fake.control.addOrganization({ name: 'Mine' }, user.id).id;
  theirs = fake.control.addOrganization({ name: 'Theirs' }).id;
  fake.control.seed('products', [
    { organization_id: mine, title: 'Coat', price: 30 },
    { organization_id: mine, title: 'Scarf', price: 10 },
    { organization_id: mine, title: 'Boots', price: 20 },
    { organization_id: theirs, title: 'Secret', price: 99 },
  ]);
  token = fake.control.signIn('a@shop.test').access_token;
});
afterAll(() => fake.stop());

async function get(path: string, auth = true) {
  const response = await fetch(fake.url + path, { headers: auth ? { Authorization: `Bearer ${token}` } : {} });
  return { status: response.status, body: await response.json() };
}

describe('items', () => {
  it('shows only the organizations the user belongs to', async () => {
    const { body } = await get('/items/products?limit=-1');
    expect(body.data.map((p: { title: string }) => p.title)).toEqual(['Coat', 'Scarf', 'Boots']);
    expect((await get(`/items/products/4`)).status).toBe(403);
  });

  it('filters, sorts, pages and counts like the service', async () => {
    const filter = encodeURIComponent(JSON.stringify({ price: { _gte: 15 } }));
    const { body } = await get(`/items/products?filter=${filter}&sort=-price&limit=1&page=2&meta=total_count,filter_count`);
    expect(body).toEqual({ data: [expect.objectContaining({ title: 'Boots' })], meta: { total_count: 3, filter_count: 2 } });
    const bracket = await get(`/items/products?filter[title][_eq]=Scarf&fields=title,organization_id.name`);
    expect(bracket.body.data).toEqual([{ title: 'Scarf', organization_id: { name: 'Mine' } }]);
  });

  it('refuses a filter asking for a value in an empty list, as the peer does', async () => {
    const filter = (f: object) => encodeURIComponent(JSON.stringify(f));
    const refused = await get(`/items/products?filter=${filter({ _and: [{ title: { _eq: 'Coat' } }, { id: { _in: [] } }] })}`);
    expect(refused).toEqual({ status: 400, body: { errors: [{ message: 'Invalid query. "_in" has to be an array of values.', extensions: { code: 'INVALID_QUERY' } }] } });
    expect((await get(`/items/products?filter=${filter({ id: { _in: [1] } })}`)).body.data).toHaveLength(1);
  });

  it('refuses a write naming a field the collection does not store, as the peer does, and stores nothing', async () => {
    const write = (method: string, path: string, body: object) =>
      fetch(fake.url + path, { method, headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' }, body: JSON.stringify(body) }).then(async (r) => ({ status: r.status, body: await r.json() }));
    const reason = 'Unknown field "colour" in collection "products"';
    const refusal = { status: 400, body: { errors: [{ message: `Invalid payload. ${reason}.`, extensions: { code: 'INVALID_PAYLOAD', reason } }] } };
    const before = fake.control.items('products').length;
    expect(await write('POST', '/items/products', { organization_id: mine, title: 'Hat', colour: 'red' })).toEqual(refusal);
    expect(await write('PATCH', '/items/products/1', { colour: 'red' })).toEqual(refusal);
    expect(fake.control.items('products')).toHaveLength(before);
    expect(fake.control.items('products')[0]).not.toHaveProperty('colour');
  });

  it('changes and deletes one item whatever filter the request carries, as the peer does', async () => {
    const other = fake.control.addOrganization({ name: 'Second shop' }, userId).id;
    const [coat] = fake.control.seed('customers', [{ organization_id: mine, name: 'Coat buyer' }]);
    const ofOther = encodeURIComponent(JSON.stringify({ organization_id: { _eq: other } }));
    const send = (method: string, path: string, body?: object) =>
      fetch(fake.url + path, { method, headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' }, ...(body ? { body: JSON.stringify(body) } : {}) });
    // The filter names the other shop: the change lands all the same, and the item, still of this shop, is answered with no content.
    const patched = await send('PATCH', `/items/customers/${coat!.id}?filter=${ofOther}`, { name: 'Renamed' });
    expect(patched.status).toBe(204);
    expect(fake.control.items('customers').find((c: { id: number }) => c.id === coat!.id)).toMatchObject({ name: 'Renamed', organization_id: mine });
    // A change naming another shop would move the item there: refused, as the peer does.
    const moved = await send('PATCH', `/items/customers/${coat!.id}?filter=${ofOther}`, { organization_id: other, name: 'Moved' });
    expect(moved.status).toBe(400);
    expect(fake.control.items('customers').find((c: { id: number }) => c.id === coat!.id)).toMatchObject({ name: 'Renamed', organization_id: mine });
    // Through a filter that finds it, the changed item is answered.
    const ofMine = encodeURIComponent(JSON.stringify({ organization_id: { _eq: mine } }));
    const answered = await send('PATCH', `/items/customers/${coat!.id}?filter=${ofMine}`, { name: 'Again' });
    expect((await answered.json()).data).toMatchObject({ id: coat!.id, name: 'Again' });
    expect((await send('DELETE', `/items/customers/${coat!.id}?filter=${ofMine}`)).status).toBe(204);
    expect(fake.control.items('customers').find((c: { id: number }) => c.id === coat!.id)).toBeUndefined();
    // A read by id keeps its filter.
    expect((await get(`/items/products/1?filter=${ofOther}`)).status).toBe(403);
  });

  it('answers errors in the service shape', async () => {
    expect(await get('/items/products', false)).toEqual({
      status: 403,
      body: { errors: [{ message: "You don't have permission to access this.", extensions: { code: 'FORBIDDEN' } }] },
    });
  });
});

describe('switches', () => {
  it('fails a path the given number of times, then answers again', async () => {
    fake.control.fail({ path: '/items/products', status: 429, times: 1 });
    expect((await get('/items/products')).status).toBe(429);
    expect((await get('/items/products')).status).toBe(200);
  });

  it('drops the connection of one path, as a network failure', async () => {
    fake.control.fail({ path: '/items/products', network: true, times: 1 });
    await expect(get('/items/products')).rejects.toThrow();
    expect((await get('/items/products')).status).toBe(200);
  });

  it('is steered over HTTP too', async () => {
    await fetch(`${fake.url}/__control/fail`, { method: 'POST', body: JSON.stringify({ path: '/items', status: 503 }) });
    expect((await get('/items/products')).body.errors[0].extensions.code).toBe('SERVICE_UNAVAILABLE');
    await fetch(`${fake.url}/__control/clearFaults`, { method: 'POST' });
    await fetch(`${fake.url}/__control/setDown`, { method: 'POST', body: 'true' });
    await expect(get('/items/products')).rejects.toThrow();
    fake.control.setDown(false);
    expect((await get('/items/products')).status).toBe(200);
  });
});

describe('bounds, as the peer keeps them', () => {
  async function upload(auth: string | null, bytes: number, type: string, name: string) {
    const form = new FormData();
    form.append('file', new File([new Uint8Array(bytes)], name, { type }));
    return (await fetch(`${fake.url}/files`, { method: 'POST', headers: auth ? { Authorization: `Bearer ${auth}` } : {}, body: form })).status;
  }

  it('takes pictures and the program’s files within the size from a member only', async () => {
    fake.control.addUser({ email: 'nobody@shop.test', password: 'pass-1234' });
    const loner = fake.control.signIn('nobody@shop.test').access_token;
    const cases: [string | null, number, string, string, number][] = [
      [token, 1000, 'image/webp', 'a.webp', 200],
      [token, 1000, 'application/json', 'backup.json', 200],
      [token, 11 * 1024 * 1024, 'image/png', 'big.png', 413],
      [token, 1000, 'image/svg+xml', 'a.svg', 400],
      [loner, 1000, 'image/png', 'a.png', 403],
      [null, 1000, 'image/png', 'a.png', 403],
    ];
    const statuses = [];
    for (const [auth, bytes, type, name] of cases) statuses.push(await upload(auth, bytes, type, name));
    expect(statuses).toEqual(cases.map((c) => c[4]));
  });

  it('refuses the export and import utilities and a short password at sign-up', async () => {
    const post = (path: string, body: unknown, auth: string | null = token) =>
      fetch(fake.url + path, { method: 'POST', headers: { 'Content-Type': 'application/json', ...(auth ? { Authorization: `Bearer ${auth}` } : {}) }, body: JSON.stringify(body) });
    expect((await post('/utils/export/orders', { query: {}, format: 'csv' })).status).toBe(403);
    expect((await post('/utils/import/orders', {})).status).toBe(403);
    const short = await post('/users', { email: 'short@shop.test', password: '12345' }, null);
    expect([short.status, (await short.json()).errors[0].extensions.code]).toEqual([400, 'FAILED_VALIDATION']);
    expect((await post('/users', { email: 'long@shop.test', password: '123456' }, null)).status).toBe(200);
  });
});
