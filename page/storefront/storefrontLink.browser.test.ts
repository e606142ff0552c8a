// The storefront link of a new shop in cloud mode, in Chromium: the link and QR code the program shows are
// on the cloud service, and a customer who opens that link (a fresh browser, no sign-in) sees the shop's
// published products there, before the owner ever saved the storefront settings.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { startAppPage, type AppPage } from '../../tests/support/appPage';
import { launchChromium } from '../../tests/support/componentPage';
import { cloudProfilePage, signInOnForm } from '../../tests/support/signedInPage';
import { builtStorefrontSite } from '../../tests/support/storefrontSite';
import { startFakeCloud } from '../../tests/fake-cloud/server.mjs';
import type { FakeCloud } from '../../tests/fake-cloud/server.d.mts';
import { expectUnavailable, visitStorefront } from './storefrontSteps';

const SCREENSHOTS = 'test-results/screenshots';
const PASSWORD = 'secret-pass-1';
let cloud: FakeCloud;
let app: AppPage;
let browser: Browser;

beforeAll(async () => {
  const storefrontDir = await builtStorefrontSite(join(inject('pageBuildDir'), 'storefront-site'));
  cloud = await startFakeCloud({ storefrontDir });
  [app, browser] = await Promise.all([startAppPage(), launchChromium()]);
  mkdirSync(SCREENSHOTS, { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await app?.close();
  await cloud?.stop();
});

let shops = 0;
/** A shop as sign-up leaves it (no storefront settings at all), with one published product and one draft. */
function newShop(fields: Record<string, unknown> = {}) {
  shops += 1;
  const email = `owner-${shops}@link.test`;
  const owner = cloud.control.addUser({ email, password: PASSWORD, first_name: 'Sara' });
  const slug = `new-shop-${shops}`;
  const shop = cloud.control.addOrganization({ name: `پوشاک تازه ${shops}`, slug, ...fields }, owner.id);
  const organization_id = shop.id;
  const [coat, draft] = cloud.control.seed('products', [
    { organization_id, title: 'Wool coat', status: 'published' },
    { organization_id, title: 'Unfinished jacket', status: 'draft' },
  ]);
  cloud.control.seed('product_variants', [
    { organization_id, product_id: coat!.id, sku: 'WC-1', price: 2_400_000, cost: 900_000 },
    { organization_id, product_id: draft!.id, sku: 'UJ-1', price: 10, cost: 5 },
  ]);
  return { email, slug, id: shop.id, name: `پوشاک تازه ${shops}` };
}

describe('the storefront link of a new shop in cloud mode', () => {
  it.each([
    ['fa', 1280],
    ['en', 1024],
    ['fa', 1024],
    ['en', 1280],
  ] as const)('is on the cloud service and shows the published products to anyone (%s, %d px)', async (locale, width) => {
    const shop = newShop();
    const owner = await cloudProfilePage(browser, cloud.url, app.url('/'), { locale, width });
    await signInOnForm(owner, shop.email, PASSWORD);
    await owner.evaluate(() => window.__pelmoraShell!.navigate('sales/catalog'));
    await owner.getByTestId('catalog-admin').waitFor();
    const link = (await owner.getByTestId('catalog-link').textContent()) ?? '';
    expect(link).toBe(`${cloud.url}/c/${shop.slug}`);
    await owner.getByTestId('catalog-qr').waitFor();
    expect(await owner.getByTestId('catalog-state').textContent()).toContain('فعال است');
    await owner.screenshot({ path: `${SCREENSHOTS}/storefront-link-card-${locale}-${width}.png` });
    // The settings say which address the link takes while the shop sets none.
    await owner.evaluate(() => window.__pelmoraShell!.navigate('settings/org'));
    const card = owner.getByTestId('storefront-address');
    await card.waitFor();
    expect(await card.textContent()).toContain(cloud.url);
    expect(await owner.getByTestId('storefront-address-link').textContent()).toContain(link);
    await card.screenshot({ path: `${SCREENSHOTS}/storefront-address-card-${locale}-${width}.png` });
    await owner.context().close();

    // A customer's browser: nothing of the program, no sign-in, only the link.
    const visitor = await visitStorefront(browser, link, width);
    await visitor.getByTestId('storefront-card').first().waitFor();
    expect(await visitor.getByTestId('storefront-title').textContent()).toBe(shop.name);
    const cards = await visitor.getByTestId('storefront-card').allTextContents();
    expect(cards).toHaveLength(1);
    expect(cards[0]).toContain('Wool coat');
    expect(cards[0]?.replace(/[,٬]/g, '')).toContain('۲۴۰۰۰۰۰');
    const page = (await visitor.locator('body').textContent()) ?? '';
    for (const hidden of ['Unfinished jacket', '۹۰۰٬۰۰۰', '۹۰۰,۰۰۰']) expect(page).not.toContain(hidden);
    if (width === 1280) await visitor.screenshot({ path: `${SCREENSHOTS}/storefront-on-service-${locale}.png`, fullPage: true });
    await visitor.context().close();
  });

  it('answers an unknown slug with the storefront\'s own "not available", and a switched-off shop the same', async () => {
    const shop = newShop({ settings: { catalog_enabled: false } });
    const open = newShop();
    for (const path of ['/c/no-such-shop', `/c/${shop.slug}`, `/catalog/${open.id}`]) {
      const visitor = await visitStorefront(browser, `${cloud.url}${path}`);
      await expectUnavailable(visitor);
      await visitor.context().close();
    }
  });
});
