// The public storefront in Chromium against the fake service: what a visitor sees, what is refused, the
// purchase request and its failure, the size chosen for one product only; and the administration page.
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

const PASSWORD = 'secret-pass-1';

beforeAll(async () => {
  // Customers reach the storefront on the shop's public site, whatever address the program runs from.
  process.env.VITE_PELMORA_PUBLIC_SITE_URL = 'https://shop.example';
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

  it('asks to come back later when the service counts too many purchase requests', async () => {
    cloud.control.fail({ path: '/public-catalog/inquiry', status: 429, times: 1 });
    const page = await visitStorefront(browser, app.url(`/c/${open.slug}`));
    expect(await sendPurchaseRequest(page, 'Linen shirt')).toBe('error');
    expect((await page.getByTestId('storefront-request-error').textContent())?.replace(/\u200c/g, '')).toContain('در چند دقیقه گذشته درخواستهای زیادی ثبت شده است');
    expect(await page.locator('[name=customer_phone]').inputValue()).toBe('09121234567');
    await page.context().close();
  });

  it('starts each product from its own size, not one chosen for another', async () => {
    const [scarf] = cloud.control.seed('products', [
      { organization_id: open.orgId, title: 'Wool scarf', status: 'published', size_guide_template_id: open.templateId },
    ]);
    const page = await visitStorefront(browser, app.url(`/c/${open.slug}`), 1024, 'dark');
    await page.getByTestId('storefront-card').filter({ hasText: 'Linen shirt' }).click();
    expect(await page.getByTestId('storefront-chosen-size').textContent()).toContain('M');
    await page.screenshot({ path: `${SCREENSHOTS}/storefront-detail-dark-1024.png` });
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

describe('a product in two colours', () => {
  it('offers each of its sizes once', async () => {
    const seed = (collection: string, record: Record<string, unknown>) => cloud.control.seed(collection, [record])[0]!;
    const organization_id = open.orgId;
    const [small, large] = [seed('sizes', { organization_id, name: 'S' }), seed('sizes', { organization_id, name: 'L' })];
    const [red, blue] = [seed('colors', { organization_id, name: 'Red' }), seed('colors', { organization_id, name: 'Blue' })];
    const hoodie = seed('products', { organization_id, title: 'Two-colour hoodie', status: 'published' });
    for (const color of [red, blue]) {
      for (const size of [small, large]) {
        seed('product_variants', { organization_id, product_id: hoodie.id, size_id: size.id, color_id: color.id, sku: `HD-${String(color.name)}-${String(size.name)}`, price: 900_000, status: 'published' });
      }
    }
    const page = await visitStorefront(browser, app.url(`/c/${open.slug}`), 1280, 'light');
    await page.getByTestId('storefront-card').filter({ hasText: 'Two-colour hoodie' }).click();
    await page.getByTestId('storefront-detail').waitFor();
    expect(await page.getByTestId('storefront-size-chip').allTextContents()).toEqual(['S', 'L']);
    await page.getByTestId('storefront-size-chip').filter({ hasText: 'L' }).click();
    expect(await page.getByTestId('storefront-size-chip').filter({ hasText: 'L' }).getAttribute('aria-pressed')).toBe('true');
    await page.screenshot({ path: `${SCREENSHOTS}/storefront-size-chips-light-1280.png` });
    await page.context().close();
  });
});

describe('the storefront administration against the fake service', () => {
  it('draws the QR code of the public link in the page and saves the settings to the service', async () => {
    const owner = cloud.control.addUser({ email: 'owner@aria.test', password: PASSWORD, first_name: 'سارا' });
    const shop = cloud.control.addOrganization({ name: 'پوشاک آریا', slug: 'aria', phone: '02188776655', settings: { theme: 'dark' } }, owner.id);
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    await context.addInitScript((url) => {
      if (sessionStorage.getItem('pelmora_test_started')) return;
      sessionStorage.setItem('pelmora_test_started', '1');
      localStorage.setItem('pelmora_cloud_url', url);
      localStorage.setItem('pelmora_locale', 'fa');
    }, cloud.url);
    const page = await context.newPage();
    await page.goto(app.url('/'));
    await page.locator('input[type=email]').fill('owner@aria.test');
    await page.locator('input[type=password]').fill(PASSWORD);
    await page.locator('form button[type=submit]').click();
    await page.getByTestId('app-layout').waitFor({ timeout: 20_000 });
    await page.waitForFunction(() => typeof window.__pelmoraShell?.navigate === 'function');
    await page.evaluate(() => window.__pelmoraShell!.navigate('sales/catalog'));
    await page.getByTestId('catalog-admin').waitFor();
    expect(await page.getByTestId('catalog-link').textContent()).toBe('https://shop.example/c/aria');
    await page.getByTestId('catalog-qr').waitFor();
    expect(await page.getByTestId('catalog-qr').getAttribute('src')).toMatch(/^data:image\/png;base64,/);
    await page.locator('textarea[name=bio]').fill('پوشاک دست‌دوز');
    await page.getByRole('button', { name: 'ذخیره تنظیمات' }).click();
    await page.getByText('تنظیمات ویترین با موفقیت ذخیره شد.').waitFor();
    await page.screenshot({ path: `${SCREENSHOTS}/storefront-admin-1280.png`, fullPage: true });
    await page.getByRole('button', { name: 'مشاهده ویترین آنلاین' }).click();
    expect(await page.getByTestId('catalog-preview').getByTestId('storefront-bio').textContent()).toBe('پوشاک دست‌دوز');
    await page.getByRole('button', { name: 'بازگشت به پنل مدیریت' }).click();
    await page.getByTestId('catalog-preview').waitFor({ state: 'detached' });
    const stored = cloud.control.items('organizations').find((o) => o.id === shop.id)!;
    expect(stored.settings).toEqual({ theme: 'dark', bio: 'پوشاک دست‌دوز', whatsapp_number: '02188776655', instagram: '', catalog_enabled: true });
    await context.close();
  });
});
