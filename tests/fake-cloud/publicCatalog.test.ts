// The fake service's public storefront keeps the peer's rules, so screens tested against it see what a
// visitor of the real service sees.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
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

describe('the storefront on the fake service\'s own address, as the peer serves it', () => {
  let site: FakeCloud;
  let dir: string;
  beforeAll(async () => {
    // A stand-in for the built storefront page: the routes only pass its files on.
    dir = mkdtempSync(join(tmpdir(), 'pelmora-site-'));
    mkdirSync(join(dir, 'assets'));
    writeFileSync(join(dir, 'storefront-site.html'), '<!doctype html><title>storefront</title>');
    writeFileSync(join(dir, 'assets', 'site-1.js'), 'console.log(1)');
    site = await startFakeCloud({ storefrontDir: dir });
    site.control.seed('organizations', [{ name: 'New', slug: 'new-shop', status: 'active' }]);
    const [shop] = site.control.items('organizations');
    site.control.seed('products', [
      { organization_id: shop!.id, title: 'Dress', status: 'published' },
      { organization_id: shop!.id, title: 'Draft dress', status: 'draft' },
    ]);
  });
  afterAll(async () => {
    await site.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  it.each([
    ['the page of a new shop', '/c/new-shop', 200, 'text/html'],
    ['the page by its other path', '/catalog/new-shop/', 200, 'text/html'],
    ['the page for no shop', '/c/nobody', 404, 'text/html'],
    ['the page for a broken escape', '/c/%E0%A4%A', 404, 'text/html'],
    ['a file of the page', '/c/_site/assets/site-1.js', 200, 'text/javascript'],
    ['a file that is not there', '/c/_site/assets/none.js', 404, 'application/json'],
    ['the page itself as a file', '/c/_site/storefront-site.html', 404, 'application/json'],
    ['the catalog of a new shop', '/api/public-catalog/new-shop', 200, 'application/json'],
    ['the catalog for no shop', '/api/public-catalog/nobody', 404, 'application/json'],
    ['anything else under "/api"', '/api/items/organizations', 404, 'application/json'],
  ])('answers %s', async (_case, path, status, type) => {
    const answer = await fetch(`${site.url}${path}`);
    expect(answer.status).toBe(status);
    expect(answer.headers.get('content-type')).toContain(type);
  });

  it('shows a new shop\'s published products only, before any storefront setting was saved', async () => {
    const body = (await (await fetch(`${site.url}/api/public-catalog/new-shop`)).json()) as { products: { title: string }[] };
    expect(body.products.map((p) => p.title)).toEqual(['Dress']);
  });
});
