// The WooCommerce page inside the shell, signed in to the fake cloud service, which talks to the local
// WooCommerce double: a shop owner types the connection, tests it and pushes the stock; the secrets reach
// the service only. Then the page in Persian and English, light and dark, at 1280 and 1024 px.
import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, startComponentPages, type ComponentPages } from '../../tests/support/componentPage';
import { OWNER, seedShop } from '../../tests/support/cloud';
import { signedInPage } from '../../tests/support/signedInPage';
import { startFakeCloud, type FakeCloud } from '../../tests/fake-cloud/server.mjs';
import { startWooDouble, type WooDouble } from '../../tests/woocommerce-double/server.mjs';

const FIXTURE = 'page/catalog/attributes/AttributeScreens.fixture.tsx';
const SHOTS = 'test-results/screenshots';
const SECRET = 'cs_browser_secret_987';
const HOOK_SECRET = 'whsec_browser_654';

let pages: ComponentPages;
let browser: Browser;
let fake: FakeCloud;
let shop: WooDouble;
let orgId: number;

beforeAll(async () => {
  [fake, shop, pages, browser] = await Promise.all([startFakeCloud(), startWooDouble({ secret: SECRET }), startComponentPages(), launchChromium()]);
  mkdirSync(SHOTS, { recursive: true });
  orgId = seedShop(fake).org.id as number;
  const [warehouse] = fake.control.seed('warehouses', [{ organization_id: orgId, name: 'انبار مرکزی', is_default: true }]);
  fake.control.seed('products', [{ id: 1, organization_id: orgId, title: 'پیراهن کتان' }]);
  fake.control.seed('product_variants', [
    { id: 11, organization_id: orgId, product_id: 1, sku: 'LIN-M', product_title: 'پیراهن کتان - M', price: 890000 },
    { id: 12, organization_id: orgId, product_id: 1, sku: '', barcode: '  ', product_title: 'پیراهن کتان - L', price: 890000 },
  ]);
  fake.control.seed('inventory_items', [{ organization_id: orgId, variant_id: 11, warehouse_id: warehouse!.id, quantity: 9 }]);
  shop.control.addProduct({ name: 'Linen shirt', variations_data: [{ sku: 'LIN-M', manage_stock: true, stock_quantity: 0 }] });
});

afterAll(async () => {
  await browser?.close();
  await pages?.close();
  await Promise.all([fake?.stop(), shop?.stop()]);
});

interface Look {
  locale: 'fa' | 'en';
  width: number;
  theme: 'light' | 'dark';
}

async function open(look: Look, route: string): Promise<Page> {
  const page = await signedInPage(browser, fake, OWNER.email);
  await page.setViewportSize({ width: look.width, height: 1000 });
  await page.addInitScript(([locale, theme]) => {
    localStorage.setItem('pelmora_locale', locale!);
    localStorage.setItem('pelmora_theme_mode', theme!);
  }, [look.locale, look.theme]);
  await page.goto(pages.fixturePage(FIXTURE));
  await page.waitForFunction(() => typeof window.__pelmoraShell?.navigate === 'function', undefined, { timeout: 30_000 });
  await page.evaluate((key) => window.__pelmoraShell!.navigate(key), route);
  await page.getByTestId('woocommerce-page').waitFor({ timeout: 30_000 });
  // The first load fills the form; typing starts after it.
  await expect.poll(() => page.getByRole('button', { name: /بروزرسانی داده‌ها|Refresh data/ }).isEnabled(), { timeout: 30_000 }).toBe(true);
  return page;
}

const banner = (page: Page) => page.getByTestId('woo-banner');

describe('WooCommerce page', () => {
  it('saves the connection with its secrets in the service only, tests it and pushes the stock', async () => {
    const page = await open({ locale: 'fa', width: 1280, theme: 'light' }, 'sales/woocommerce/settings');
    await page.locator('input[name="site_url"]').fill(shop.url);
    await page.locator('input[name="consumer_key"]').fill(shop.key);
    await page.locator('input[name="consumer_secret"]').fill(SECRET);
    await page.locator('input[name="webhook_secret"]').fill(HOOK_SECRET);
    await page.getByRole('button', { name: 'ذخیره تنظیمات', exact: true }).click();
    await expect.poll(() => banner(page).textContent()).toContain('تنظیمات با موفقیت ذخیره شد');
    expect(fake.control.items('woocommerce_settings')).toEqual([expect.objectContaining({ organization_id: orgId, consumer_secret: SECRET, webhook_secret: HOOK_SECRET })]);
    await expect.poll(() => page.locator('input[name="consumer_secret"]').inputValue()).toBe('');

    await page.getByRole('button', { name: 'تست اتصال', exact: true }).click();
    await expect.poll(() => banner(page).textContent()).toContain('اتصال موفق: فروشگاه آزمایشی (8.5.2)');
    await page.screenshot({ path: `${SHOTS}/woocommerce-settings-fa-1280-light.png`, fullPage: true });

    await page.getByRole('tab').first().click();
    await page.getByTestId('woo-stock').click();
    await expect.poll(() => banner(page).textContent()).toContain('موجودی با موفقیت ارسال شد: تعداد 1');
    expect(shop.control.bySku('LIN-M')[0]!.stock_quantity).toBe(9);
    await expect.poll(() => page.getByRole('tab').nth(2).textContent()).toMatch(/[۱-۹]/);
    await page.getByTestId('woo-missing-sku').waitFor();
    await page.screenshot({ path: `${SHOTS}/woocommerce-overview-fa-1280-light.png`, fullPage: true });

    const kept = await page.evaluate(() => Object.keys(localStorage).map((k) => localStorage.getItem(k)).join('\n'));
    expect(kept).not.toContain(SECRET);
    expect(kept).not.toContain(HOOK_SECRET);
    const sent = JSON.stringify(fake.control.requestsTo('/woocommerce/').map((r) => r.body));
    expect(sent).not.toContain(SECRET);
    await page.context().close();
  }, 180_000);

  it.each([
    [{ locale: 'en', width: 1024, theme: 'dark' }, 'sales/woocommerce/logs'],
    [{ locale: 'en', width: 1024, theme: 'dark' }, 'sales/woocommerce/mappings'],
    [{ locale: 'fa', width: 1024, theme: 'dark' }, 'sales/woocommerce/settings'],
  ] as const)('draws %o at %s', async (look, route) => {
    const page = await open(look, route);
    await expect.poll(() => page.locator('[dir]').first().getAttribute('dir')).toBe(look.locale === 'fa' ? 'rtl' : 'ltr');
    if (route.endsWith('logs')) await page.getByRole('cell', { name: 'Stock sync' }).first().waitFor({ timeout: 20_000 });
    if (route.endsWith('mappings')) await page.getByText('No SKU', { exact: true }).first().waitFor();
    await page.screenshot({ path: `${SHOTS}/woocommerce-${route.split('/').pop()}-${look.locale}-${look.width}-${look.theme}.png`, fullPage: true });
    await page.context().close();
  });
});
