// The purchase-requests screen in Chromium against the fake service: the shop's open requests only, one
// marked handled and one deleted after the question, in Persian and in English.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useCloudApp } from '../../../tests/support/appPage';
import { cloudProfilePage, signInOnForm } from '../../../tests/support/signedInPage';

const SCREENSHOTS = 'test-results/screenshots';
const PASSWORD = 'secret-pass-1';

const run = useCloudApp({ throughApi: true, screenshots: SCREENSHOTS });

async function openRequests(email: string, locale: string, theme: string, width: number): Promise<Page> {
  const page = await cloudProfilePage(run.browser, run.cloud.url, run.app.url('/'), { locale, theme, width });
  await signInOnForm(page, email, PASSWORD);
  await page.evaluate(() => window.__pelmoraShell!.navigate('sales/catalog/requests'));
  await page.getByTestId('purchase-requests').waitFor();
  return page;
}

describe('purchase requests of the shop', () => {
  it('lists the open requests, marks one handled and deletes one after the question', async () => {
    const owner = run.cloud.control.addUser({ email: 'owner@aria.test', password: PASSWORD, first_name: 'سارا' });
    const shop = run.cloud.control.addOrganization({ name: 'پوشاک آریا', slug: 'aria' }, owner.id);
    const other = run.cloud.control.addOrganization({ name: 'Other shop', slug: 'other' }, run.cloud.control.addUser({ email: 'x@y.test', password: PASSWORD }).id);
    const request = (organization_id: number, customer_name: string, status: string, date_created: string) => ({
      organization_id, product_id: 1, product_title: 'پیراهن کتان', size_name: 'M', customer_name, customer_phone: '0912 111 2233', note: 'رنگ آبی', status, date_created,
    });
    run.cloud.control.seed('catalog_inquiries', [
      request(shop.id, 'مینا رضایی', 'new', '2026-12-16T09:00:00Z'),
      request(shop.id, 'علی نوری', 'new', '2026-12-17T09:00:00Z'),
      request(shop.id, 'رضا قدیمی', 'handled', '2026-12-10T09:00:00Z'),
      request(other.id, 'Not ours', 'new', '2026-12-17T10:00:00Z'),
    ]);
    const names = (page: Page) => page.getByTestId('purchase-request').locator('span.font-medium').allTextContents();

    const page = await openRequests('owner@aria.test', 'fa', 'light', 1280);
    await page.getByTestId('purchase-request').first().waitFor();
    expect(await names(page)).toEqual(['علی نوری', 'مینا رضایی']);
    await page.screenshot({ path: `${SCREENSHOTS}/purchase-requests-fa-1280.png`, fullPage: true });

    await page.getByTestId('purchase-request').filter({ hasText: 'علی نوری' }).getByTestId('purchase-request-toggle').click();
    await expect.poll(() => names(page)).toEqual(['مینا رضایی']);
    expect(run.cloud.control.items('catalog_inquiries').find((row) => row.customer_name === 'علی نوری')?.status).toBe('handled');

    await page.getByTestId('purchase-request').filter({ hasText: 'مینا رضایی' }).getByTestId('purchase-request-delete').click();
    await page.getByTestId('confirm-dialog').getByRole('button').last().click();
    await expect.poll(() => run.cloud.control.items('catalog_inquiries').some((row) => row.customer_name === 'مینا رضایی')).toBe(false);
    await page.getByRole('tab', { name: 'رسیدگی‌شده' }).click();
    await expect.poll(() => names(page)).toEqual(['علی نوری', 'رضا قدیمی']);
    await page.context().close();

    const english = await openRequests('owner@aria.test', 'en', 'dark', 1024);
    await english.getByRole('tab', { name: 'All' }).click();
    await expect.poll(() => names(english)).toEqual(['علی نوری', 'رضا قدیمی']);
    expect(await english.getByText('Purchase Requests', { exact: true }).count()).toBeGreaterThan(0);
    await english.screenshot({ path: `${SCREENSHOTS}/purchase-requests-en-dark-1024.png`, fullPage: true });
    await english.context().close();
  });
});
