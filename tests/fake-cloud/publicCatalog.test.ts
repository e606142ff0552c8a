// The fake service's public storefront keeps the peer's rules, so screens tested against it see what a
// visitor of the real service sees.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { inquiryLimiter, INQUIRY_LIMITS } from '../../cloud-peer/lib/public-catalog.mjs';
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

  it('refuses purchase requests past the window of an address, with a 429 that says when to come back', async () => {
    const request = { organization_id: open.orgId, product_id: open.productId, customer_name: 'Ali', customer_phone: '09121234567', note: 'x' };
    const post = () => fetch(`${fake.url}/public-catalog/inquiry`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(request) });
    const statuses: number[] = [];
    for (let i = 0; i < INQUIRY_LIMITS.perAddress; i++) statuses.push((await post()).status);
    const refused = await post();
    // One request was kept by the test above from this address.
    expect(statuses.filter((status) => status === 200)).toHaveLength(INQUIRY_LIMITS.perAddress - 1);
    expect(refused.status).toBe(429);
    expect(JSON.stringify(await refused.json())).toContain('Too many purchase requests');
    expect(fake.control.items('catalog_inquiries').filter((row) => row.note === 'x')).toHaveLength(INQUIRY_LIMITS.perAddress - 1);
  });
});

describe('purchase request window', () => {
  const limits = { windowMs: 60_000, perAddress: 2, perShop: 3 };
  type Step = [address: string, shop: number, atMs: number, refused: boolean];
  it.each<[string, Step[]]>([
    ['an address past its count is refused until its oldest request leaves the window', [
      ['a', 1, 0, false], ['a', 2, 10_000, false], ['a', 3, 20_000, true], ['a', 3, 60_000, false], ['a', 3, 61_000, true],
    ]],
    ['a shop past its count is refused whatever the address', [
      ['a', 1, 0, false], ['b', 1, 0, false], ['c', 1, 0, false], ['d', 1, 0, true], ['d', 2, 0, false],
    ]],
    ['a refused request is not counted', [
      ['a', 1, 0, false], ['a', 1, 0, false], ['a', 1, 1_000, true], ['a', 1, 2_000, true], ['a', 1, 60_000, false],
    ]],
  ])('%s', (_case, steps) => {
    let now = 0;
    const limiter = inquiryLimiter(limits, () => now);
    const outcomes = steps.map(([address, shop, at]) => {
      now = at;
      try {
        limiter.take(address, shop);
        return false;
      } catch (error) {
        expect(error).toMatchObject({ status: 429, code: 'RATE_LIMITED', retryAfterSeconds: expect.any(Number) });
        return true;
      }
    });
    expect(outcomes).toEqual(steps.map((step) => step[3]));
  });
});
