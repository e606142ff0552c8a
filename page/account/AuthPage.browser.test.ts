import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchChromium, startComponentPages, type ComponentPages } from '../../tests/support/componentPage';
import { startFakeCloud, type FakeCloud } from '../../tests/fake-cloud/server.mjs';
import { REGISTRATION_MESSAGES as M } from './registrationChecks';

const FIXTURE = 'page/account/AuthPage.fixture.tsx';
const SCREENSHOTS = 'test-results/screenshots';

let pages: ComponentPages;
let browser: Browser;
let fake: FakeCloud;

beforeAll(async () => {
  fake = await startFakeCloud();
  pages = await startComponentPages();
  browser = await launchChromium();
  mkdirSync(SCREENSHOTS, { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await pages?.close();
  await fake?.stop();
});

describe('AuthPage in chromium', () => {
  it('shows the registration messages in order, then registers with the cloud service', async () => {
    const page = await browser.newPage({ viewport: { width: 900, height: 900 } });
    await page.goto(pages.fixturePage(FIXTURE, { cloud: fake.url }));
    await page.getByRole('button', { name: 'ورود به سامانه' }).waitFor();
    await page.getByRole('tab', { name: 'ثبت‌نام کاربر جدید' }).click();
    const submit = page.getByRole('button', { name: 'ثبت‌نام و ورود به سامانه' });
    const banner = page.getByRole('alert');

    await submit.click();
    await expect.poll(() => banner.textContent()).toContain(M.pageRequired);

    await page.getByLabel('نام *', { exact: true }).fill('Sara');
    await page.getByLabel('نام خانوادگی *').fill('Ahmadi');
    await page.getByLabel('شماره موبایل *').fill('09120000000');
    await page.getByLabel('پست الکترونیک (ایمیل) *').fill('browser@shop.test');
    await page.getByLabel('کلمه عبور *', { exact: true }).fill('12345');
    await submit.click();
    await expect.poll(() => banner.textContent()).toContain(M.passwordTooShort);

    await page.getByLabel('کلمه عبور *', { exact: true }).fill('123456');
    await page.getByLabel('تکرار کلمه عبور *').fill('12345x');
    await submit.click();
    await expect.poll(() => banner.textContent()).toContain(M.passwordsDiffer);
    await page.screenshot({ path: `${SCREENSHOTS}/auth-page-register.png` });
    expect(fake.control.requestsTo('/auth/register')).toEqual([]);

    await page.getByLabel('تکرار کلمه عبور *').fill('123456');
    await submit.click();
    await expect.poll(() => page.getByTestId('signed-in').textContent(), { timeout: 20_000 }).toBe('yes');
    const [request] = fake.control.requestsTo('/auth/register', 'POST');
    expect(request.body).toMatchObject({ email: 'browser@shop.test', org_name: 'فروشگاه Sara Ahmadi' });
    await page.close();
  });
});
