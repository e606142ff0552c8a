import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startIn, useComponentBrowser } from '../../tests/support/componentPage';

const FIXTURE = 'page/i18n/JalaliDateInput.fixture.tsx';
const SCREENSHOTS = 'test-results/screenshots';

const run = useComponentBrowser({ screenshots: SCREENSHOTS });

async function openFixture(locale: 'fa' | 'en', value: string, theme = 'light'): Promise<Page> {
  const page = await run.browser.newPage({ viewport: { width: 900, height: 760 } });
  await startIn(page, locale, theme);
  await page.goto(run.pages.fixturePage(FIXTURE, { value }));
  await page.getByTestId('value').waitFor();
  return page;
}

const storedValue = (page: Page) => page.getByTestId('value').textContent();

describe('JalaliDateInput in chromium', () => {
  it('picks a day, takes a typed date and clears, in Persian', async () => {
    const page = await openFixture('fa', '2024-03-20');
    expect(await page.evaluate(() => [document.documentElement.lang, document.documentElement.dir])).toEqual(['fa', 'rtl']);
    await expect.poll(() => page.getByRole('button', { name: 'تاریخ ثبت' }).textContent()).toContain('۱ فروردین ۱۴۰۳');

    await page.getByRole('button', { name: 'تاریخ ثبت' }).click();
    const dialog = page.getByRole('dialog');
    expect(await page.evaluate(() => document.body.style.overflow)).toBe('hidden');
    await dialog.getByRole('button', { name: '۱۵', exact: true }).click();
    await expect.poll(() => storedValue(page)).toBe('2024-04-03');
    expect(await dialog.count()).toBe(0);
    expect(await page.evaluate(() => document.body.style.overflow)).toBe('');

    await page.getByRole('button', { name: 'تاریخ ثبت' }).click();
    // Typed on a Persian keyboard; the box shows Persian digits.
    const box = dialog.getByTestId('jalali-typed');
    await box.fill('');
    await box.pressSequentially('۱۴۰۳/۱۲/۳۰');
    await expect.poll(() => storedValue(page)).toBe('2025-03-20');
    expect(await box.inputValue()).toBe('۱۴۰۳/۱۲/۳۰');
    expect(await dialog.getByRole('alert').count()).toBe(0);
    expect(await dialog.locator('select').first().inputValue()).toBe('12');
    await page.screenshot({ path: `${SCREENSHOTS}/jalali-date-input-fa.png` });
    await dialog.getByRole('button', { name: 'بستن' }).last().click();

    await page.getByTitle('پاک کردن تاریخ').click();
    await expect.poll(() => storedValue(page)).toBe('');
    expect(await page.getByRole('button', { name: 'تاریخ ثبت' }).textContent()).toContain('انتخاب تاریخ...');
    expect(await dialog.count()).toBe(0);
    await page.close();
  });

  it('is the platform date field in English', async () => {
    const page = await openFixture('en', '2024-03-20');
    expect(await page.evaluate(() => [document.documentElement.lang, document.documentElement.dir])).toEqual(['en', 'ltr']);
    const input = page.getByLabel('Entry date');
    expect(await input.getAttribute('type')).toBe('date');
    expect(await input.inputValue()).toBe('2024-03-20');
    await input.fill('2025-01-31');
    await expect.poll(() => storedValue(page)).toBe('2025-01-31');
    await page.screenshot({ path: `${SCREENSHOTS}/jalali-date-input-en.png` });
    await page.close();
  });

  it('draws the dark page when the dark theme is chosen', async () => {
    const page = await openFixture('fa', '2024-03-20', 'dark');
    const look = () =>
      page.evaluate(() => {
        const body = getComputedStyle(document.body);
        return [document.documentElement.className, body.backgroundColor, body.color];
      });
    await expect.poll(look).toEqual(['dark', 'rgb(11, 12, 14)', 'rgb(243, 244, 246)']);
    await page.close();
  });
});
