// The fake service answers a scanned code as the peer does (the peer's side in
// tests/engines/directusPeer.peer.test.ts): the variants carrying one of the spellings, the names their lines
// show and their stock in every warehouse, of the member's organization only; refused without a code or to
// another organization's member.
import { afterAll, expect, it } from 'vitest';
import { startFakeCloud, type FakeCloud } from './server.mjs';

let fake: FakeCloud;
afterAll(() => fake?.stop());

it('answers a scanned code in one request, only to a member, only with its own organization\'s records', async () => {
  fake = await startFakeCloud();
  const owner = fake.control.addUser({ email: 'owner@code.test', password: 'pass-1234' });
  const stranger = fake.control.addUser({ email: 'other@code.test', password: 'pass-1234' });
  const orgId = fake.control.addOrganization({ name: 'Code' }, owner.id).id;
  const otherOrg = fake.control.addOrganization({ name: 'Other' }, stranger.id).id;
  const [main, second] = fake.control.seed('warehouses', [{ organization_id: orgId, name: 'Main' }, { organization_id: orgId, name: 'Shop' }]);
  const [product] = fake.control.seed('products', [{ organization_id: orgId, title: 'Coat' }]);
  const [color] = fake.control.seed('colors', [{ organization_id: orgId, name: 'Navy' }]);
  const [variant] = fake.control.seed('product_variants', [
    { organization_id: orgId, product_id: product!.id, color_id: color!.id, sku: 'MN-XL', barcode: '6260001' },
    { organization_id: otherOrg, sku: 'MN-XL' },
    { organization_id: orgId, sku: 'MN-L' },
  ]);
  fake.control.seed('inventory_items', [
    { organization_id: orgId, variant_id: variant!.id, warehouse_id: main!.id, quantity: 2, reserved_quantity: 0, damaged_quantity: 0 },
    { organization_id: orgId, variant_id: variant!.id, warehouse_id: second!.id, quantity: 3, reserved_quantity: 1, damaged_quantity: 0 },
  ]);
  const ask = async (email: string, query: string) => {
    const answer = await fetch(`${fake.url}/dashboard/code?${query}`, { headers: { Authorization: `Bearer ${fake.control.signIn(email).access_token}` } });
    return { status: answer.status, body: (await answer.json()) as { data?: Record<string, Array<Record<string, unknown>>> } };
  };
  const { status, body } = await ask('owner@code.test', `organization_id=${orgId}&code=mn-xl&code=MN-XL`);
  expect(status).toBe(200);
  expect(body.data!.variants!.map((v) => [v.sku, v.organization_id])).toEqual([['MN-XL', orgId]]);
  expect(body.data!.products!.map((p) => p.title)).toEqual(['Coat']);
  expect(body.data!.colors!.map((c) => c.name)).toEqual(['Navy']);
  expect(body.data!.sizes).toEqual([]);
  expect(body.data!.stock!.map((s) => [s.warehouse_id, s.quantity, s.reserved_quantity])).toEqual([[main!.id, 2, 0], [second!.id, 3, 1]]);
  expect((await ask('owner@code.test', `organization_id=${orgId}&code=6260001`)).body.data!.variants!.map((v) => v.sku)).toEqual(['MN-XL']);
  for (const [email, query, refused] of [
    ['other@code.test', `organization_id=${orgId}&code=MN-XL`, 403],
    ['owner@code.test', `organization_id=${orgId}`, 400],
    ['owner@code.test', `organization_id=${orgId}&code=${'x'.repeat(201)}`, 400],
  ] as const) {
    expect((await ask(email, query)).status, query.slice(0, 40)).toBe(refused);
  }
});
