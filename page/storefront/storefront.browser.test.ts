// The public storefront in Chromium against the fake service: what a visitor sees, what is refused, the
// purchase request and its failure, and the size chosen for one product only.
import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { startAppPage, type AppPage } from '../../tests/support/appPage';
import { launchChromium } from '../../tests/support/componentPage';
import { startFakeCloud } from '../../tests/fake-cloud/server.mjs';
import type { FakeCloud } from '../../tests/fake-cloud/server.d.mts';
import { seedShop, type ShopSeed } from './shopFixture';
import { expectPublishedOnly, expectUnavailable, sendPurchaseRequest, visitStorefront } from './storefrontSteps';

const SCREENSHOTS = 'test-results/screenshots';
let cloud: FakeCloud;
let app: AppPage;
let browser: Browser;
let open: ShopSeed;
let closed: ShopSeed;

beforeAll(async () => {
  cloud = await startFakeCloud();
  [app, browser] = await Promise.all([startAppPage({ apiTarget: cloud.url }), launchChromium()]);
  const create = async (collection: string, record: Record<string, unknown>) => cloud.control.seed(collection, [record])[0]!;
  open = await seedShop(create, 'open', true);
  closed = await seedShop(create, 'closed', false);
  mkdirSync(SCREENSHOTS, { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await app?.close();
  await cloud?.stop();
});

describe('the public storefront against the fake service', () => {
  it('shows published products only, without cost fields, and shop texts as text', async () => {
    const page = await visitStorefront(browser, app.url(`/c/${open.slug}`));
    await expectPublishedOnly(page, open);
    await page.screenshot({ path: `${SCREENSHOTS}/storefront-1280.png`, fullPage: true });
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

  it('says so when a purchase request fails, and keeps what was typed', async () => {
    cloud.control.fail({ path: '/public-catalog/inquiry', status: 503, times: 1 });
    const page = await visitStorefront(browser, app.url(`/c/${open.slug}`), 1024);
    expect(await sendPurchaseRequest(page, 'Linen shirt')).toBe('error');
    expect(await page.locator('[name=customer_name]').inputValue()).toBe('سارا احمدی');
    await page.screenshot({ path: `${SCREENSHOTS}/storefront-request-error.png` });
    await page.getByRole('button', { name: 'ارسال درخواست' }).click();
    await page.getByTestId('storefront-request-done').waitFor();
    expect(cloud.control.items('catalog_inquiries').at(-1)).toMatchObject({ product_id: open.productId, size_name: 'M', customer_name: 'سارا احمدی', note: 'رنگ آبی' });
    await page.context().close();
  });

  it('starts each product from its own size, not one chosen for another', async () => {
    const [scarf] = cloud.control.seed('products', [
      { organization_id: open.orgId, title: 'Wool scarf', status: 'published', size_guide_template_id: open.templateId },
    ]);
    const page = await visitStorefront(browser, app.url(`/c/${open.slug}`));
    await page.getByTestId('storefront-card').filter({ hasText: 'Linen shirt' }).click();
    expect(await page.getByTestId('storefront-chosen-size').textContent()).toContain('M');
    await page.keyboard.press('Escape');
    await page.getByTestId('storefront-detail').waitFor({ state: 'detached' });
    await page.getByTestId('storefront-card').filter({ hasText: 'Wool scarf' }).click();
    await page.getByTestId('storefront-detail').waitFor();
    expect(await page.getByTestId('storefront-chosen-size').count()).toBe(0);
    expect(decodeURIComponent((await page.getByTestId('storefront-whatsapp').getAttribute('href')) ?? '')).not.toContain('با سایز');
    expect(scarf).toBeTruthy();
    await page.context().close();
  });
});
