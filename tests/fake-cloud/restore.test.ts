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

  it('makes two stock records of one variant in one warehouse one, holding the units of both, however often it is sent', async () => {
    const [warehouse] = fake.control.seed('warehouses', [{ organization_id: org, name: 'انبار' }]);
    const [variant] = fake.control.seed('product_variants', [{ organization_id: org, sku: 'OLD-1' }]);
    const stock = () => fake.control.items('inventory_items').filter((r) => r.variant_id === variant!.id).map((r) => [r.quantity, r.reserved_quantity, r.damaged_quantity, r.available_quantity, r.reorder_point]);
    const older = [
      { id: 11, variant_id: variant!.id, warehouse_id: warehouse!.id, quantity: 3, reserved_quantity: 1, damaged_quantity: 0, available_quantity: 2, reorder_point: 7 },
      { id: 12, variant_id: variant!.id, warehouse_id: warehouse!.id, quantity: 3, reserved_quantity: 0, damaged_quantity: 1, available_quantity: 2, reorder_point: 5 },
    ];
    const first = await restore({ organization_id: org, mode: 'merge', collections: [{ collection: 'inventory_items', records: older }] });
    expect(first).toMatchObject({ status: 200, data: { created: 1 } });
    expect(stock()).toEqual([[6, 1, 1, 4, 7]]);
    // The merged-in record is paired with none, so the next run sends it anew and it is merged again.
    const pairs = (first.data!.ids as Record<string, Array<[number, number]>>).inventory_items!;
    expect(pairs.map(([sent]) => sent)).toEqual([11]);
    for (const mode of ['replace', 'merge']) {
      const again = await restore({ organization_id: org, mode, collections: [{ collection: 'inventory_items', records: [{ ...older[0], id: pairs[0]![1] }, { ...older[1], id: -12 }] }] });
      expect([mode, again.status, stock()]).toEqual([mode, 200, [[6, 1, 1, 4, 7]]]);
    }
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
