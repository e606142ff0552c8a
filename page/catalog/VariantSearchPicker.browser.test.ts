// The variant picker in a real browser: a barcode typed into its search finds the variant among many,
// only the rows in view are drawn, and the form receives the chosen id.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchChromium, startComponentPages, type ComponentPages } from '../../tests/support/componentPage';

const FIXTURE = 'page/catalog/VariantSearchPicker.fixture.tsx';

let pages: ComponentPages;
let browser: Browser;

beforeAll(async () => {
  pages = await startComponentPages();
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await pages?.close();
});

describe('the variant picker', () => {
  it('finds a variant by its barcode among 100,000 and hands its id to the form', async () => {
    const page = await browser.newPage();
    await page.setViewportSize({ width: 900, height: 800 });
    await page.goto(pages.fixturePage(FIXTURE, { count: '100000' }));
    await page.getByTestId('variant-picker').click();
    await expect.poll(() => page.getByTestId('variant-picker-count').textContent()).toContain('۱۰۰۰۰۰ کالا');
    expect(await page.getByTestId('variant-picker-option').count()).toBeLessThan(40);

    // Scrolling far down draws the rows there, still only a few.
    await page.locator('[role="listbox"]').evaluate((list) => { list.scrollTop = 64 * 50_000; list.dispatchEvent(new Event('scroll')); });
    await expect.poll(() => page.getByTestId('variant-picker-option').first().textContent()).toContain('PLM-2500');
    expect(await page.getByTestId('variant-picker-option').count()).toBeLessThan(40);

    await page.getByTestId('variant-picker-search').fill('0000073421');
    await expect.poll(() => page.getByTestId('variant-picker-count').textContent()).toContain('۱ کالا');
    await page.getByTestId('variant-picker-option').click();
    await expect.poll(() => page.getByTestId('value').textContent()).toBe('73421');
    expect(await page.getByTestId('variant-picker-panel').count()).toBe(0);
    expect(await page.getByTestId('variant-picker-chosen').textContent()).toContain('PLM-3672-1');
    await page.close();
  });
});
