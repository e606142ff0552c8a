// The fake service's public storefront keeps the peer's rules, so screens tested against it see what a
// visitor of the real service sees.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { seedShop, type ShopSeed } from '../../page/storefront/shopFixture';
import { startFakeCloud, type FakeCloud } from './server.mjs';

let fake: FakeCloud;
let open: ShopSeed;
let closed: ShopSeed;

beforeAll(async () => {
  fake = await startFakeCloud();
  const create = async (collection: string, record: Record<string, unknown>) => fake.control.seed(collection, [record])[0]!;
  open = await seedShop(create, 'open', true);
  closed = await seedShop(create, 'closed', false);
});
afterAll(() => fake.stop());

async function visit(path: string, init?: RequestInit) {
  const answer = await fetch(`${fake.url}/public-catalog/${path}`, init);
  return { status: answer.status, body: (await answer.json()) as Record<string, any> };
}

describe('public catalog of the fake service', () => {
  it('answers an enabled shop by slug with published products and no secrets', async () => {
    const { status, body } = await visit(open.slug);
    expect(status).toBe(200);
    expect(body.products.map((p: any) => p.title)).toEqual(['Linen shirt']);
    expect(body.variants[0]).toMatchObject({ sku: 'LS-M', in_stock: true });
    expect(JSON.stringify(body)).not.toMatch(/cost|buy_price|quantity|Secret draft/);
  });

  it.each([
    ['a disabled shop', () => closed.slug],
    ['an id in place of the slug', () => String(open.orgId)],
  ])('finds nothing for %s', async (_case, slug) => {
    expect((await visit(slug())).status).toBe(404);
  });

  it('keeps a purchase request and refuses one for a draft', async () => {
    const request = { organization_id: open.orgId, product_id: open.productId, customer_name: 'Ali', customer_phone: '09121234567', note: '' };
    const post = (body: unknown) => visit('inquiry', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
    expect((await post(request)).status).toBe(200);
    expect(fake.control.items('catalog_inquiries')).toEqual([expect.objectContaining({ product_title: 'Linen shirt', status: 'new' })]);
    expect((await post({ ...request, product_id: open.draftId })).status).toBe(404);
  });
});
