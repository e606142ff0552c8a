// A new shopkeeper registers through the sign-in page of the built program against the real cloud peer,
// lands on the dashboard in cloud mode, signs in again on another computer, and makes a second shop there.
import { mkdirSync, readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it, inject } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { startAppPage, type AppPage } from '../../tests/support/appPage';
import { launchChromium } from '../../tests/support/componentPage';
import { uniqueEmail } from '../../tests/support/peer';

const SCREENSHOTS = 'test-results/screenshots';
const PASSWORD = 'maryam-pass-123';

let app: AppPage;
let browser: Browser;

beforeAll(async () => {
  // Built as the run script builds it for the local peer: the member role is what sign-ups ask for.
  process.env.VITE_PELMORA_USER_ROLE_ID = readFileSync('cloud-peer/member-role-id', 'utf8').trim();
  [app, browser] = await Promise.all([startAppPage(), launchChromium()]);
  mkdirSync(SCREENSHOTS, { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await app?.close();
});

/** A fresh computer whose program is pointed at the peer. */
async function freshComputer(): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript((url) => {
    if (!localStorage.getItem('pelmora_cloud_url')) localStorage.setItem('pelmora_cloud_url', url);
  }, inject('peerUrl'));
  const page = await context.newPage();
  await page.goto(app.url('/'));
  return page;
}

async function expectDashboard(page: Page, email: string): Promise<void> {
  await page.getByTestId('app-layout').waitFor({ timeout: 30_000 });
  await expect.poll(() => page.getByTestId('page-area').getAttribute('data-route')).toBe('dashboard');
  await expect.poll(() => page.getByTestId('org-switcher').innerText()).toContain('بوتیک مریم');
  await expect.poll(() => page.getByTestId('sidebar-footer').innerText()).toContain(email);
  expect(await page.evaluate(() => localStorage.getItem('pelmora_storage_mode'))).toBe('cloud_synced');
}

describe('a new shopkeeper on the real peer', () => {
  it('registers through the sign-in page, reaches the dashboard in cloud mode and signs in again elsewhere', async () => {
    const email = uniqueEmail('maryam');
    const page = await freshComputer();
    await page.getByRole('tab', { name: 'ثبت‌نام کاربر جدید' }).click();
    const fields: Array<[string, string]> = [
      ['نام...', 'مریم'],
      ['نام خانوادگی...', 'کریمی'],
      ['09121234567', '09121234567'],
      ['بوتیک نمونه', 'بوتیک مریم'],
      ['رمز عبور...', PASSWORD],
      ['تکرار رمز عبور...', PASSWORD],
    ];
    for (const [placeholder, value] of fields) await page.getByPlaceholder(placeholder, { exact: true }).fill(value);
    await page.locator('input[type=email]').fill(email);
    await page.locator('form button[type=submit]').click();

    await expectDashboard(page, email);
    await page.screenshot({ path: `${SCREENSHOTS}/peer-registered-dashboard.png` });

    const elsewhere = await freshComputer();
    await elsewhere.locator('input[type=email]').fill(email);
    await elsewhere.getByPlaceholder('رمز عبور...', { exact: true }).fill(PASSWORD);
    await elsewhere.locator('form button[type=submit]').click();
    await expectDashboard(elsewhere, email);

    // A second organization, through the header's dialog: it becomes the active one.
    await elsewhere.getByTestId('org-switcher').click();
    await elsewhere.getByRole('button', { name: 'ایجاد سازمان جدید' }).click();
    await elsewhere.getByLabel(/^نام سازمان/).fill('شعبه دوم مریم');
    await elsewhere.getByRole('button', { name: /ایجاد و فعال‌سازی/ }).click();
    await expect.poll(() => elsewhere.getByTestId('org-switcher').innerText(), { timeout: 20_000 }).toContain('شعبه دوم مریم');
    expect(await elsewhere.getByRole('alert').count()).toBe(0);
  });
});
