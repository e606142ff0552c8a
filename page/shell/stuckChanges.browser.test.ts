import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchChromium, startComponentPages, type ComponentPages } from '../../tests/support/componentPage';

const FIXTURE = 'page/shell/StuckChanges.fixture.tsx';
const SCREENSHOTS = 'test-results/screenshots';

let pages: ComponentPages;
let browser: Browser;

beforeAll(async () => {
  pages = await startComponentPages();
  browser = await launchChromium();
  mkdirSync(SCREENSHOTS, { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await pages?.close();
});

describe('stuck changes in chromium', () => {
  it.each([
    ['fa', 'light', 1280, 'تلاش دوباره'],
    ['fa', 'dark', 1024, 'تلاش دوباره'],
    ['en', 'light', 1024, 'Try again'],
    ['en', 'dark', 1280, 'Try again'],
  ] as const)('lists them with their errors (%s, %s, %d px)', async (locale, theme, width, retry) => {
    const page = await browser.newPage({ viewport: { width, height: 700 } });
    await page.addInitScript(
      ([storedLocale, storedTheme]) => {
        localStorage.setItem('pelmora_locale', storedLocale);
        localStorage.setItem('pelmora_theme_mode', storedTheme);
      },
      [locale, theme],
    );
    await page.goto(pages.fixturePage(FIXTURE));
    await page.getByTestId('sync-stuck').click();
    await page.getByText('سرمه‌ای').waitFor();
    expect(await page.getByRole('button', { name: retry, exact: true }).count()).toBe(3);
    await page.screenshot({ path: `${SCREENSHOTS}/stuck-changes-${locale}-${theme}-${width}.png` });
    await page.close();
  });
});
