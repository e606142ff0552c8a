// A day in the full-screen terminal inside the shell: open a shift from the terminal, scan and tap, take
// cash with a preset, sell by F9, leave by Escape, in Persian and English, light and dark, 1280 and 1024 px.
// Screenshots go to PELMORA_SCREENSHOTS when set.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { shot, tillBrowser } from '../../../tests/support/tillPage';

const openTill = tillBrowser();

async function openTerminal(locale: string, theme: string, width: number): Promise<Page> {
  const page = await openTill({ locale, theme, width, height: 800 });
  await page.getByTestId('pos-fullscreen').click();
  await page.getByTestId('pos-terminal').waitFor();
  await expect.poll(() => page.getByTestId('terminal-tile').count()).toBeGreaterThan(3);
  return page;
}

describe('the full-screen terminal', () => {
  it.each([
    ['fa', 'light', 1280],
    ['en', 'dark', 1024],
    ['fa', 'dark', 1024],
    ['en', 'light', 1280],
  ])('runs a sale into a shift in %s (%s, %i px)', async (locale, theme, width) => {
    const page = await openTerminal(locale, theme, width);
    const name = `terminal-${locale}-${theme}-${width}`;
    await shot(page, `${name}-empty`);

    await page.getByTestId('terminal-shift').click();
    await page.getByTestId('shift-opening').fill(locale === 'fa' ? '۵۰۰٬۰۰۰' : '500,000');
    await page.getByTestId('shift-open').click();
    await page.getByTestId('shift-panel').waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByTestId('shift-dialog').count()).toBe(0);
    expect(await page.getByTestId('pos-terminal').count()).toBe(1);
    await expect.poll(() => page.getByTestId('terminal-shift-tag').count()).toBe(1);

    await page.getByTestId('terminal-scan').click();
    await page.keyboard.type('۶۲۶۱۰۰۰۰۱۱', { delay: 5 });
    await page.keyboard.press('Enter');
    await expect.poll(() => page.getByTestId('terminal-line').count()).toBe(1);
    await page.locator('[data-testid="terminal-tile"][data-sku="PLM-42"]').click();
    await page.getByTestId('terminal-pay-cash').click();
    // 350,000 + 800,000 rounded up to the next 100,000.
    await page.getByTestId('terminal-preset').nth(2).click();
    await expect.poll(() => page.getByTestId('terminal-cash').inputValue()).toMatch(/1[,٬]200[,٬]000|۱[,٬]۲۰۰[,٬]۰۰۰/);
    await shot(page, `${name}-cart`);
    // The header holds one row: every shown part of it shares a line with every other.
    const parts = await page.getByTestId('terminal-header').evaluate((header) =>
      [...header.children].map((c) => c.getBoundingClientRect()).filter((r) => r.width > 0).map((r) => [r.top, r.bottom]),
    );
    expect(Math.max(...parts.map(([top]) => top!))).toBeLessThan(Math.min(...parts.map(([, bottom]) => bottom!)));

    await page.keyboard.press('F9');
    await page.getByTestId('pos-success').waitFor();
    await shot(page, `${name}-success`);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_db_orders') ?? '[]') as Array<Record<string, unknown>>);
    expect(stored).toHaveLength(1);
    expect(stored[0]).toMatchObject({ total: 1_150_000, payment_method: 'cash', status: 'completed' });
    expect(stored[0]!.pos_shift_id).toBeDefined();

    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByTestId('pos-success').count()).toBe(0);
    expect(await page.getByTestId('pos-terminal').count()).toBe(1);
    // The page beneath does not scroll while the terminal covers it.
    await page.mouse.move(width / 2, 30);
    await page.mouse.wheel(0, 600);
    expect(await page.evaluate(() => document.scrollingElement?.scrollTop ?? 0)).toBe(0);
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByTestId('pos-terminal').count()).toBe(0);
    expect(await page.evaluate(() => document.body.classList.contains('pos-fullscreen-active'))).toBe(false);
    await page.close();
  });
});
