// The label screen in the signed-in shell on the device's own data, and the print service in a real
// browser: a generated barcode that is already taken is drawn again, labels print through the print
// service, and two prints started 50 ms apart both print.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openFromSidebar, openSeededShop, useComponentBrowser } from '../../tests/support/componentPage';

const FIXTURE = 'page/printing/BarcodePrint.fixture.tsx';
const SCREENSHOTS = 'test-results/screenshots';
// The first EAN-13 the fixed draws below make is 6261111111113 (held by variant 1), the second 6262222222224.
const TAKEN = '6261111111113';
const DRAWN = '6262222222224';

const shop = {
  products: [{ id: 1, organization_id: 1, title: 'پیراهن کتان', status: 'published' }],
  colors: [{ id: 1, organization_id: 1, name: 'سرمه‌ای', hex: '#1e3a8a' }],
  sizes: [{ id: 1, organization_id: 1, name: 'L' }],
  product_variants: [
    { id: 1, organization_id: 1, product_id: 1, color_id: 1, size_id: 1, sku: 'SH-L-NV', barcode: TAKEN, price: 450000 },
    { id: 2, organization_id: 1, product_id: 1, color_id: 1, size_id: 1, sku: 'SH-XL-NV', barcode: '', price: 0 },
  ],
  inventory_items: [{ id: 1, organization_id: 1, variant_id: 2, warehouse_id: 1, quantity: 4, reserved_quantity: 0, available_quantity: 4 }],
  warehouses: [{ id: 1, organization_id: 1, name: 'انبار مرکزی', status: 'active' }],
};

const run = useComponentBrowser({ screenshots: SCREENSHOTS });

/** Records what each print shows (the print container's labels and text, the title) instead of printing. */
const RECORD_PRINTS = () => {
  const prints: Array<{ labels: number; text: string; title: string }> = [];
  (window as unknown as { __prints: typeof prints }).__prints = prints;
  window.print = () => {
    const portal = document.getElementById('pelmora-active-print-portal');
    prints.push({ labels: portal?.querySelectorAll('.print-label-item').length ?? 0, text: portal?.textContent ?? '', title: document.title });
    window.dispatchEvent(new Event('afterprint'));
  };
};
const prints = (page: Page) => page.evaluate(() => (window as unknown as { __prints: Array<{ labels: number; text: string; title: string }> }).__prints);

async function openLabels(width = 1280, locale: 'fa' | 'en' = 'fa', theme: 'light' | 'dark' = 'light'): Promise<Page> {
  const page = await openSeededShop(run, FIXTURE, shop, { locale, theme, width });
  await page.evaluate(RECORD_PRINTS);
  await openFromSidebar(page, 'inventory', 'inventory/barcodes');
  await page.getByTestId('barcode-print-view').waitFor();
  await expect.poll(() => page.getByTestId('label-row').count()).toBe(2);
  return page;
}

describe('the barcode label screen', () => {
  it('draws a generated barcode again when it is taken and stores only the barcode', async () => {
    const page = await openLabels();
    await page.evaluate(() => {
      const draws = [...Array(9).fill(0.15), ...Array(9).fill(0.25)];
      const real = Math.random;
      Math.random = () => (draws.length > 0 ? draws.shift()! : real());
    });
    await page.getByTestId('label-row-generate').click();
    await expect.poll(() => page.getByTestId('label-row-barcode').nth(1).textContent()).toBe('6262222222224');
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_db_product_variants') ?? '[]').find((v: { id: number }) => v.id === 2));
    expect(stored.barcode).toBe(DRAWN);
    // The list's display fields never reach the stored record, and the stock is untouched.
    expect(stored).not.toHaveProperty('product_title');
    expect(stored).not.toHaveProperty('stock_quantity');
    const stock = await page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_db_inventory_items') ?? '[]'));
    expect(stock).toEqual([expect.objectContaining({ variant_id: 2, quantity: 4 })]);
  });

  it('prints the stock count of labels in order of variant id, and refuses a job that is too large', async () => {
    const page = await openLabels();
    await page.getByTestId('labels-select-all').click();
    await page.getByTestId('labels-match-stock').click();
    await expect.poll(() => page.getByTestId('labels-counts').textContent()).toContain('۵');
    await page.screenshot({ path: `${SCREENSHOTS}/barcode-labels-fa-1280.png`, fullPage: true });
    await page.getByTestId('labels-print').click();
    await expect.poll(async () => (await prints(page)).length).toBe(1);
    const [printed] = await prints(page);
    expect(printed!.labels).toBe(5);
    expect(printed!.title).toBe('print_labels');
    expect(printed!.text.indexOf('SH-L-NV')).toBeLessThan(printed!.text.indexOf('SH-XL-NV'));
    await expect.poll(() => page.title()).not.toBe('print_labels');

    await page.getByTestId('label-row-copies').first().fill('۶۰۰۰');
    await page.getByTestId('labels-print').click();
    await expect.poll(() => page.getByTestId('labels-notice').textContent()).toContain('۶۰۰۴');
    expect(await page.getByTestId('labels-notice').textContent()).toContain('۵۰۰۰');
    expect(await prints(page)).toHaveLength(1);
  });

  it('reads in English at 1024 px, in the dark theme', async () => {
    const page = await openLabels(1024, 'en', 'dark');
    await page.getByTestId('label-row-select').first().click();
    await expect.poll(() => page.getByTestId('labels-preview').textContent()).toContain('6261111111113');
    await page.screenshot({ path: `${SCREENSHOTS}/barcode-labels-en-1024-dark.png`, fullPage: true });
    // Every row fits its box: the copy buttons in view without a sideways scroll, codes and prices whole.
    const laid = await page.evaluate(() => {
      const rows = [...document.querySelectorAll('[data-testid="label-row"]')];
      const box = rows[0]!.closest('.overflow-x-auto')!;
      const whole = (el: Element) => el.scrollWidth <= el.clientWidth + 1;
      return {
        rows: rows.length > 0,
        noScroll: box.scrollWidth <= box.clientWidth + 1,
        buttonsInView: rows.every((row) => [...row.querySelectorAll('button[aria-label="+"]')].every((b) => b.getBoundingClientRect().right <= box.getBoundingClientRect().right)),
        pricesWhole: rows.every((row) => whole(row.querySelector('[data-testid="label-row-price"]')!)),
        generateWhole: rows.every((row) => [...row.querySelectorAll('[data-testid="label-row-generate"]')].every((b) => b.getBoundingClientRect().right <= b.parentElement!.getBoundingClientRect().right + 1)),
      };
    });
    expect(laid).toEqual({ rows: true, noScroll: true, buttonsInView: true, pricesWhole: true, generateWhole: true });
  });
});

describe('the print service in a browser', () => {
  it('prints two documents started 50 ms apart and puts the title back', async () => {
    const page = await openLabels();
    const title = await page.title();
    await page.evaluate(async () => {
      const { __pelmoraPrintHtml: printHtml } = window as unknown as { __pelmoraPrintHtml: (html: string, options: { title: string }) => Promise<void> };
      const first = printHtml('<p>first</p>', { title: 'one' });
      await new Promise((done) => setTimeout(done, 50));
      await Promise.all([first, printHtml('<p>second</p>', { title: 'two' })]);
    });
    expect((await prints(page)).map(({ text, title }) => [text, title])).toEqual([
      ['first', 'one'],
      ['second', 'two'],
    ]);
    expect(await page.title()).toBe(title);
    expect(await page.locator('#pelmora-active-print-portal').count()).toBe(0);
  });
});
