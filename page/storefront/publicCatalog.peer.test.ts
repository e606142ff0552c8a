// The public storefront on the peer, its endpoints and its screen in Chromium (served with "/api" passed on to
// the peer): what a visitor without sign-in may see of a shop, and the
// purchase requests it may leave.
import { readFileSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { startAppPage, type AppPage } from '../../tests/support/appPage';
import { launchChromium } from '../../tests/support/componentPage';
import { newDevice, openShop, uniqueEmail, use, type Device } from '../../tests/support/peer';
import { CloudOrgStorage } from '../account/cloudOrgStorage';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { CloudRecord } from '../store/cloud/directusClient';
import { createPurchaseRequestStore } from './requests/purchaseRequests';
import { seedShop, type ShopSeed } from './shopFixture';
import { expectPublishedOnly, expectUnavailable, sendPurchaseRequest, visitStorefront } from './storefrontSteps';

/** The peer's administrator, who seeds shops the way the program would have saved them. */
const admin = {
  token: '',
  async call(method: string, path: string, body?: unknown) {
    const answer = await fetch(`${inject('peerUrl')}${path}`, {
      method,
      headers: { 'Content-Type': 'application/json', ...(this.token ? { Authorization: `Bearer ${this.token}` } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const parsed = (await answer.json()) as { data: any; errors?: { message: string }[] };
    if (!answer.ok) throw new Error(`${method} ${path}: ${parsed.errors?.[0]?.message}`);
    return parsed.data;
  },
  get(path: string) {
    return this.call('GET', path);
  },
  post(path: string, body: unknown) {
    return this.call('POST', path, body);
  },
};
let open: ShopSeed;
let closed: ShopSeed;

async function visit(path: string, init?: RequestInit) {
  const answer = await fetch(`${inject('peerUrl')}/public-catalog/${path}`, init);
  return { status: answer.status, body: (await answer.json()) as Record<string, any> };
}

function inquire(body: unknown) {
  return visit('inquiry', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
}

beforeAll(async () => {
  const { adminEmail, adminPassword } = JSON.parse(readFileSync(join(inject('peerData'), 'secrets.json'), 'utf8'));
  admin.token = (await admin.call('POST', '/auth/login', { email: adminEmail, password: adminPassword })).access_token;
  const create = (collection: string, record: Record<string, unknown>) => admin.post(`/items/${collection}`, record) as Promise<{ id: number }>;
  open = await seedShop(create, 'open', true);
  closed = await seedShop(create, 'closed', false);
});

describe('public catalog on the peer', () => {
  it('shows an enabled shop by its slug: published products, customer fields only', async () => {
    const { status, body } = await visit(open.slug);
    expect(status).toBe(200);
    expect(body.organization).toMatchObject({ id: open.orgId, name: open.name, settings: { bio: 'Hand-made <b>shirts</b>' } });
    expect(body.organization.settings).not.toHaveProperty('catalog_enabled');
    expect(body.products.map((p: any) => p.title)).toEqual(['Linen shirt']);
    expect(body.products[0].main_image).toBe(open.pictureId);
    expect(body.variants).toEqual([
      expect.objectContaining({ sku: 'LS-M', price: 1_200_000, in_stock: true, size_id: open.sizeId, image: null }),
    ]);
    const all = JSON.stringify(body);
    for (const secret of ['cost', 'buy_price', 'cost_price', 'wholesale_price', 'quantity', 'Secret draft', 'https://elsewhere']) {
      expect(all).not.toContain(secret);
    }
    expect(body.categories.map((c: any) => c.name)).toEqual(['Shirts']);
    expect(body.sizeGuides.templates).toHaveLength(1);
    expect(body.sizeGuides.measurements.map((m: any) => m.name)).toEqual(['Chest']);
    expect(body.sizeGuides.values).toHaveLength(1);
  });

  it.each([
    ['a shop whose catalog is off', () => closed.slug],
    ['the id of an enabled shop', () => String(open.orgId)],
    ['an unknown slug', () => 'no-such-shop-anywhere'],
    ['nothing', () => '%20'],
  ])('finds nothing for %s', async (_case, slug) => {
    const { status, body } = await visit(slug());
    expect(status).toBe(404);
    expect(body).not.toHaveProperty('organization');
  });

  it('finds the slug written in capitals or with spaces as stored', async () => {
    expect((await visit(encodeURIComponent(`  ${open.slug.toUpperCase()} `))).status).toBe(200);
  });

  it('keeps a purchase request for a published product, with the title from the record', async () => {
    const { status, body } = await inquire({
      organization_id: open.orgId, product_id: open.productId, product_title: 'Free shirt', size_name: 'M',
      customer_name: 'Sara Ahmadi', customer_phone: '۰۹۱۲ ۱۲۳ ۴۵۶۷', note: '',
    });
    expect(status).toBe(201);
    const kept = (await admin.get(`/items/catalog_inquiries/${body.data.id}`)) as Record<string, unknown>;
    expect(kept).toMatchObject({ organization_id: open.orgId, product_title: 'Linen shirt', size_name: 'M', status: 'new', customer_phone: '۰۹۱۲ ۱۲۳ ۴۵۶۷' });
  });

  it.each([
    ['a draft product', () => ({ product_id: open.draftId }), 404],
    ['a shop whose catalog is off', () => ({ organization_id: closed.orgId, product_id: closed.productId }), 404],
    ['another shop’s product', () => ({ product_id: closed.productId }), 404],
    ['no name', () => ({ customer_name: '  ' }), 400],
    ['a phone that is not one', () => ({ customer_phone: '<script>' }), 400],
    ['a name that is not text', () => ({ customer_name: { first: 'x' } }), 400],
  ])('refuses a purchase request for %s', async (_case, change, expected) => {
    const base = { organization_id: open.orgId, product_id: open.productId, customer_name: 'Ali', customer_phone: '09121234567', note: '' };
    const { status, body } = await inquire({ ...base, ...change() });
    expect(status).toBe(expected);
    expect(body.errors[0].message).toBeTruthy();
  });
});

/** A purchase request sent from a loopback address of the test's choosing, with the header the sender chose. */
function inquireFrom(localAddress: string, body: unknown, forwardedFor?: string): Promise<number> {
  const target = new URL(`${inject('peerUrl')}/public-catalog/inquiry`);
  const text = JSON.stringify(body);
  return new Promise((resolve, reject) => {
    const sent = request(
      {
        host: target.hostname, port: target.port, path: target.pathname, method: 'POST', localAddress,
        headers: { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text), ...(forwardedFor ? { 'X-Forwarded-For': forwardedFor } : {}) },
      },
      (answer) => {
        answer.resume();
        answer.on('end', () => resolve(answer.statusCode ?? 0));
      },
    );
    sent.on('error', reject);
    sent.end(text);
  });
}

const someLoopback = () => `127.${10 + Math.floor(Math.random() * 200)}.${Math.floor(Math.random() * 250)}.${1 + Math.floor(Math.random() * 250)}`;

describe('the storefront on the service\'s own address', () => {
  const site = (path: string, init?: RequestInit) => fetch(`${inject('peerUrl')}${path}`, { redirect: 'manual', ...init });
  let fresh: { slug: string; orgId: number };

  beforeAll(async () => {
    // A shop as it is made, before anyone saved its storefront settings, with a product of each status.
    const slug = `fresh-${Date.now().toString(36)}`;
    const org = (await admin.post('/items/organizations', { name: 'Fresh shop', slug, status: 'active' })) as { id: number };
    for (const [title, status] of [['Cotton dress', 'published'], ['Fresh draft', 'draft'], ['Old stock', 'archived']]) {
      await admin.post('/items/products', { organization_id: org.id, title, status });
    }
    fresh = { slug, orgId: org.id };
  });

  it('answers the catalog at "/api/public-catalog/<slug>" to anyone: published products only, never another shop\'s', async () => {
    for (const [shop, titles] of [[fresh.slug, ['Cotton dress']], [open.slug, ['Linen shirt']]] as const) {
      const answer = await site(`/api/public-catalog/${encodeURIComponent(shop)}`);
      expect(answer.status).toBe(200);
      const body = (await answer.json()) as Record<string, any>;
      expect(body.products.map((p: any) => p.title)).toEqual(titles);
      const all = JSON.stringify(body);
      for (const hidden of ['Fresh draft', 'Old stock', 'Secret draft', 'cost', 'buy_price', 'quantity', 'secret_note']) expect(all).not.toContain(hidden);
    }
  });

  it.each([
    ['an unknown slug', () => '/api/public-catalog/no-such-shop-anywhere'],
    ['a shop\'s id in place of its slug', () => `/api/public-catalog/${fresh.orgId}`],
    ['a switched-off shop', () => `/api/public-catalog/${closed.slug}`],
    ['a broken escape', () => '/api/public-catalog/%E0%A4%A'],
  ])('finds nothing at "/api" for %s', async (_case, path) => {
    const answer = await site(path());
    expect(answer.status).toBe(404);
    expect(await answer.json()).not.toHaveProperty('organization');
  });

  it('serves the storefront page at "/c/<slug>" and "/catalog/<slug>", its files beside it, and 404 for no open shop', async () => {
    const page = await site(`/c/${fresh.slug}`);
    expect(page.status).toBe(200);
    expect(page.headers.get('content-type')).toContain('text/html');
    const html = await page.text();
    const script = /src="(\/c\/_site\/assets\/[^"]+\.js)"/.exec(html)?.[1];
    expect(script).toBeTruthy();
    const file = await site(script!);
    expect(file.status).toBe(200);
    expect(file.headers.get('content-type')).toContain('javascript');
    expect((await site(`/catalog/${fresh.slug}`)).status).toBe(200);
    for (const path of ['/c/no-such-shop-anywhere', `/c/${closed.slug}`, `/c/${fresh.orgId}`, '/c/%E0%A4%A']) {
      const missing = await site(path);
      expect(missing.status, path).toBe(404);
      expect(await missing.text()).toBe(html);
    }
    for (const path of ['/c/_site/assets/..%2F..%2Fsecrets.json', '/c/_site/storefront-site.html', '/c/_site/assets/none.js']) {
      expect((await site(path)).status, path).toBe(404);
    }
  });

  it('takes a purchase request at "/api/public-catalog/inquiry" without a sign-in', async () => {
    const product = (await admin.get(`/items/products?filter[organization_id][_eq]=${fresh.orgId}&filter[status][_eq]=published`)) as { id: number }[];
    const answer = await site('/api/public-catalog/inquiry', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ organization_id: fresh.orgId, product_id: product[0]!.id, customer_name: 'Mina', customer_phone: '09121112233', note: '' }),
    });
    expect(answer.status).toBe(201);
  });

  it('lets nothing else of the service be reached under "/api"', async () => {
    expect((await site('/api/items/organizations')).status).toBe(404);
    expect((await site(`/api/items/products?filter[organization_id][_eq]=${fresh.orgId}`)).status).toBe(404);
  });
});

describe('the purchase-request limit', () => {
  it('counts the address a visitor connects from; X-Forwarded-For only from the proxy the peer names', async () => {
    const create = (collection: string, record: Record<string, unknown>) => admin.post(`/items/${collection}`, record) as Promise<{ id: number }>;
    const limited = await seedShop(create, 'limited', true);
    const body = { organization_id: limited.orgId, product_id: limited.productId, customer_name: 'Ali', customer_phone: '09121234567', note: '' };
    const spoofer = someLoopback();
    const answers: number[] = [];
    for (let i = 0; i < 11; i++) answers.push(await inquireFrom(spoofer, body, `198.51.100.${i + 1}`));
    expect(answers).toEqual([...Array(10).fill(201), 429]);
    // The spoofed headers used up nobody else's requests.
    expect(await inquireFrom(someLoopback(), body, '198.51.100.1')).toBe(201);

    const proxy = inject('peerTrustedProxy');
    if (!proxy) return;
    const behind: number[] = [];
    for (let i = 0; i < 11; i++) behind.push(await inquireFrom(proxy, body, '203.0.113.7'));
    expect(behind).toEqual([...Array(10).fill(201), 429]);
    expect(await inquireFrom(proxy, body, '203.0.113.8')).toBe(201);
  });
});

describe('the storefront screen in Chromium against the peer', () => {
  let app: AppPage;
  let browser: Browser;
  beforeAll(async () => {
    [app, browser] = await Promise.all([startAppPage({ apiTarget: inject('peerUrl') }), launchChromium()]);
  });
  afterAll(async () => {
    await browser?.close();
    await app?.close();
  });

  it('"/c/<slug>" shows no drafts and no cost fields, and takes a purchase request', async () => {
    const page = await visitStorefront(browser, app.url(`/c/${open.slug}`));
    await expectPublishedOnly(page, open);
    expect(await sendPurchaseRequest(page, 'Linen shirt')).toBe('done');
    const kept = (await admin.get(`/items/catalog_inquiries?filter[organization_id][_eq]=${open.orgId}&filter[note][_eq]=${encodeURIComponent('رنگ آبی')}`)) as unknown[];
    expect(kept).toHaveLength(1);
    await page.context().close();
  });

  it.each([
    ['a disabled catalog', () => `/c/${closed.slug}`],
    ['an id in place of the slug', () => `/c/${open.orgId}`],
  ])('refuses %s', async (_case, path) => {
    const page = await visitStorefront(browser, app.url(path()));
    await expectUnavailable(page);
    await page.context().close();
  });

  it('is served by the peer itself at "/c/<slug>", with no page of the program in between', async () => {
    const page = await visitStorefront(browser, `${inject('peerUrl')}/c/${open.slug}`, 1024);
    await expectPublishedOnly(page, open);
    expect(await sendPurchaseRequest(page, 'Linen shirt')).toBe('done');
    await page.context().close();
    const refused = await visitStorefront(browser, `${inject('peerUrl')}/c/${closed.slug}`);
    await expectUnavailable(refused);
    await refused.context().close();
  });
});

describe('storefront settings saved through the cloud engine', () => {
  async function register(name: string) {
    const device = newDevice();
    const answer = await device.client.register({
      first_name: name, last_name: 'Tehrani', user_phone: '09120000000', email: uniqueEmail(name), password: `pass-${name}-12345`,
      org_name: `Shop of ${name}`, currency: 'TOMAN',
    });
    return { device, userId: String((answer.user as CloudRecord).id), organization: answer.organization as CloudRecord };
  }
  const orgStorage = (device: Device) => {
    use(device);
    return new CloudOrgStorage(new CloudStorageBase({ client: device.client, localAdapter: new LocalStorageAdapter() }));
  };

  it('an owner switches the storefront on; a manager may change neither the settings nor the organization', async () => {
    const owner = await register('nima');
    const manager = await register('leila');
    const orgId = Number(owner.organization.id);
    const slug = `nima-${Date.now().toString(36)}`;
    const saved = await orgStorage(owner.device).saveOrganization({
      ...owner.organization, slug, settings: { bio: 'Tailored coats', whatsapp_number: '0912', instagram: '', catalog_enabled: true },
    });
    expect(saved.slug).toBe(slug);
    const { status, body } = await visit(slug);
    expect(status).toBe(200);
    expect(body.organization.settings.bio).toBe('Tailored coats');

    await orgStorage(owner.device).saveOrganizationUser({ organization_id: orgId, user_id: manager.userId, role: 'manager', status: 'active' });
    use(manager.device);
    await expect(manager.device.client.updateItem('organizations', orgId, { settings: { catalog_enabled: false } })).rejects.toThrow();
    await expect(manager.device.client.updateItem('organizations', orgId, { phone: '021' })).rejects.toThrow();
    expect((await visit(slug)).status).toBe(200);
  });
});

describe('purchase requests kept for the shop', () => {
  it('reach the shop\'s owner, who marks one handled and deletes it; another shop sees and changes nothing', async () => {
    const [owner, stranger] = [await openShop('sahar'), await openShop('kian')];
    await admin.call('PATCH', `/items/organizations/${owner.orgId}`, { slug: `sahar-${Date.now().toString(36)}`, settings: { catalog_enabled: true } });
    const product = (await admin.post('/items/products', { organization_id: owner.orgId, title: 'Wool coat', status: 'published' })) as { id: number };
    const sent = await inquire({ organization_id: owner.orgId, product_id: product.id, customer_name: 'Mina', customer_phone: '09121112233', note: 'size L' });
    expect(sent.status).toBe(201);

    const owners = createPurchaseRequestStore(owner.device.client);
    const strangers = createPurchaseRequestStore(stranger.device.client);
    use(owner.device);
    const { items, total } = await owners.list(owner.orgId, 'new', 'Mina', 1);
    expect(total).toBe(1);
    expect(items[0]).toMatchObject({ productTitle: 'Wool coat', customerName: 'Mina', note: 'size L', handled: false });
    const id = items[0]!.id;

    use(stranger.device);
    expect((await strangers.list(owner.orgId, 'all', '', 1)).items).toEqual([]);
    await expect(strangers.setHandled(stranger.orgId, { canEditOrders: true }, id, true)).rejects.toThrow();
    await expect(strangers.remove(owner.orgId, { canEditOrders: true }, id)).rejects.toThrow();

    use(owner.device);
    await owners.setHandled(owner.orgId, { canEditOrders: true }, id, true);
    expect((await owners.list(owner.orgId, 'new', '', 1)).total).toBe(0);
    expect((await owners.list(owner.orgId, 'handled', '', 1)).items.map((request) => request.id)).toEqual([id]);
    await owners.remove(owner.orgId, { canEditOrders: true }, id);
    expect((await owners.list(owner.orgId, 'all', '', 1)).total).toBe(0);
  });
});
