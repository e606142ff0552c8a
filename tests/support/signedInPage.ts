// A fresh chromium profile whose page talks to the fake cloud service, signed in as the given user
// before the page's own session starts (the same keys a real sign-in leaves behind), or signed in on its
// own form.
import type { Browser, Page } from 'playwright-core';
import type { FakeCloud } from '../fake-cloud/server.d.mts';

/** A page of a fresh profile whose localStorage holds `stored` when the page's own code first runs. */
async function freshProfile(browser: Browser, viewport: { width: number; height: number }, stored: Record<string, string>): Promise<Page> {
  const context = await browser.newContext({ viewport });
  await context.addInitScript((entries) => {
    if (sessionStorage.getItem('pelmora_test_started')) return;
    sessionStorage.setItem('pelmora_test_started', '1');
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, stored);
  return context.newPage();
}

export async function signedInPage(browser: Browser, fake: FakeCloud, email: string): Promise<Page> {
  const tokens = fake.control.signIn(email);
  return freshProfile(browser, { width: 900, height: 900 }, {
    pelmora_cloud_url: fake.url,
    pelmora_directus_token: tokens.access_token,
    pelmora_directus_refresh_token: tokens.refresh_token,
    pelmora_storage_mode: 'cloud_synced',
  });
}

export interface CloudProfileLook {
  width?: number;
  height?: number;
  locale?: string;
  theme?: string;
}

/**
 * A page of a fresh profile that talks to the cloud service at `cloudUrl`, in the given language and
 * theme (Persian, light, 1280 × 900 unless given), opened at `address`.
 */
export async function cloudProfilePage(browser: Browser, cloudUrl: string, address: string, look: CloudProfileLook = {}): Promise<Page> {
  const page = await freshProfile(browser, { width: look.width ?? 1280, height: look.height ?? 900 }, {
    pelmora_cloud_url: cloudUrl,
    pelmora_locale: look.locale ?? 'fa',
    pelmora_theme_mode: look.theme ?? 'light',
  });
  await page.goto(address);
  return page;
}

/** Signs in on the page's sign-in form and waits until the signed-in shell can be driven. */
export async function signInOnForm(page: Page, email: string, password: string): Promise<void> {
  await page.locator('input[type=email]').fill(email);
  await page.locator('input[type=password]').fill(password);
  await page.locator('form button[type=submit]').click();
  await page.getByTestId('app-layout').waitFor({ timeout: 20_000 });
  // The member rows decide the role once loaded.
  await page.waitForFunction(() => typeof window.__pelmoraShell?.navigate === 'function');
}
