// The fake service's whole-shop restore runs the peer's own code on its records: it replaces, merges and is
// refused as the peer does, and a restore stopped part-way changes nothing.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFakeCloud, type FakeCloud } from './server.mjs';

let fake: FakeCloud;
let org: number;
let token: string;
beforeAll(async () => {
  fake = await startFakeCloud();
  const owner = fake.control.addUser({ email: 'owner@shop.test', password: 'p' });
  org = Number(fake.control.addOrganization({ name: 'آریا', slug: 'arya' }, owner.id).id);
  token = fake.control.signIn('owner@shop.test').access_token;
});
afterAll(() => fake.stop());

async function restore(body: unknown, as = token): Promise<{ status: number; data?: Record<string, unknown>; message?: string }> {
  const answer = await fetch(`${fake.url}/restore/shop`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${as}`, 'Content-Type': 'application/vnd.pelmora.shop+json' },
    body: JSON.stringify(body),
  });
  const json = (await answer.json()) as { data?: Record<string, unknown>; errors?: Array<{ message: string }> };
  return { status: answer.status, data: json.data, message: json.errors?.[0]?.message };
}

const customers = () => fake.control.items('customers').filter((c) => c.organization_id === org).map((c) => String(c.name)).sort();

describe('the fake service’s whole-shop restore', () => {
  it('replaces, merges, and changes nothing when stopped part-way', async () => {
    fake.control.seed('customers', [{ id: 1, organization_id: org, name: 'A' }, { id: 2, organization_id: org, name: 'B' }]);
    const replaced = await restore({ organization_id: org, mode: 'replace', collections: [{ collection: 'customers', records: [{ id: 1, name: 'A2' }, { id: -5, name: 'C' }] }] });
    expect(replaced).toMatchObject({ status: 200, data: { created: 1, changed: 1, deleted: 1 } });
    expect(customers()).toEqual(['A2', 'C']);
    const merged = await restore({ organization_id: org, mode: 'merge', collections: [{ collection: 'customers', records: [{ id: -1, name: 'D' }] }] });
    expect(merged).toMatchObject({ status: 200, data: { created: 1, deleted: 0 } });
    expect(customers()).toEqual(['A2', 'C', 'D']);
    const cut = await restore({
      organization_id: org,
      mode: 'replace',
      collections: [
        { collection: 'customers', records: [] },
        { collection: 'warehouse_locations', records: [{ id: -1, warehouse_id: 999, name: 'قفسه' }] },
      ],
    });
    expect(cut).toMatchObject({ status: 400, message: expect.stringContaining('parent') });
    expect(customers()).toEqual(['A2', 'C', 'D']);
  });

  it.each([
    ['a member who is not the owner', () => {
      const user = fake.control.addUser({ email: `m${Date.now()}@shop.test`, password: 'p' });
      fake.control.addMember(org, user.id, 'manager');
      return fake.control.signIn(user.email as string).access_token;
    }, 403],
    ['a field the service does not keep', () => token, 400],
  ] as const)('refuses %s', async (_name, who, status) => {
    const records = status === 400 ? [{ id: -1, name: 'X', fabric: 'کتان' }] : [];
    expect(await restore({ organization_id: org, mode: 'replace', collections: [{ collection: 'customers', records }] }, who())).toMatchObject({ status });
    expect(customers()).toEqual(['A2', 'C', 'D']);
  });
});
