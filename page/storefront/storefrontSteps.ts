// What a visitor does on a storefront in Chromium, shared by the tests against the fake service and the
// peer: the page is served with "/api" passed on to the service.
import { expect } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import type { ShopSeed } from './shopFixture';

export async function visitStorefront(browser: Browser, url: string, width = 1280, theme = 'light'): Promise<Page> {
  const context = await browser.newContext({ viewport: { width, height: 800 } });
  await context.addInitScript((mode) => localStorage.setItem('pelmora_theme_mode', mode), theme);
  const page = await context.newPage();
  await page.goto(url);
  await page.getByTestId('storefront').waitFor({ timeout: 30_000 });
  return page;
}

/** The open shop's storefront: its published product only, its price, no cost, shop texts as text. */
export async function expectPublishedOnly(page: Page, shop: ShopSeed) {
  await page.getByTestId('storefront-card').first().waitFor();
  expect(await page.getByTestId('storefront-title').textContent()).toBe(shop.name);
  // Amounts are compared without their group separators.
  const plain = (text: string | null) => (text ?? '').replace(/[,٬]/g, '');
  const cards = (await page.getByTestId('storefront-card').allTextContents()).map(plain);
  expect(cards).toHaveLength(1);
  expect(cards[0]).toContain('Linen shirt');
  expect(cards[0]).toContain('۱۲۰۰۰۰۰');
  expect(cards[0]).toContain('موجود');
  const all = plain(await page.locator('body').textContent());
  for (const hidden of ['Secret draft', '۴۰۰۰۰۰', '۳۹۰۰۰۰', '۴۱۰۰۰۰', '۸۰۰۰۰۰', 'Internal only']) expect(all).not.toContain(hidden);
  const bio = page.getByTestId('storefront-bio');
  expect(await bio.textContent()).toBe('Hand-made <b>shirts</b>');
  expect(await bio.locator('b').count()).toBe(0);
}

export async function expectUnavailable(page: Page) {
  const frame = page.getByTestId('storefront-unavailable');
  await frame.waitFor();
  expect(await frame.textContent()).toContain('این کاتالوگ در دسترس نیست');
  expect(await page.getByTestId('storefront-card').count()).toBe(0);
}

/** Opens the product and sends a purchase request; answers what the dialog then shows. */
export async function sendPurchaseRequest(page: Page, title: string): Promise<'done' | 'error'> {
  await page.getByTestId('storefront-card').filter({ hasText: title }).click();
  await page.getByTestId('storefront-detail').waitFor();
  await page.getByRole('button', { name: 'ثبت درخواست خرید' }).click();
  const form = page.getByTestId('storefront-request');
  await form.locator('[name=customer_name]').fill('سارا احمدی');
  await form.locator('[name=customer_phone]').fill('09121234567');
  await form.locator('[name=note]').fill('رنگ آبی');
  await form.getByRole('button', { name: 'ارسال درخواست' }).click();
  const done = page.getByTestId('storefront-request-done');
  const error = page.getByTestId('storefront-request-error');
  await done.or(error).waitFor();
  return (await done.count()) > 0 ? 'done' : 'error';
}
