// The variants list inside the shell at the widths a shop's screen has: every row keeps its actions in
// the window, its SKU on one line at the start of its cell (a Latin code inside a right-to-left row still
// sits at the right) and its barcode in Latin digits, as a scanner reads it.
import { describe, expect, it } from 'vitest';
import { SHOTS, shellPages, type Look } from '../../../tests/support/shellRoute';

const openShop = shellPages();

const SHOP = {
  products: [{ id: 1, organization_id: 1, title: 'پیراهن کتان آستین بلند مردانه', status: 'published' }],
  product_variants: [
    { id: 1, organization_id: 1, product_id: 1, sku: 'SH-LIN-XL-NV', barcode: '6261234567890', price: 1_250_000, cost: 700_000, color_name: 'سرمه‌ای', size_name: 'XL' },
    { id: 2, organization_id: 1, product_id: 1, sku: 'SH-LIN-L-NV', barcode: '6261234567891', price: 1_250_000, cost: 700_000, color_name: 'سرمه‌ای', size_name: 'L' },
  ],
  inventory_items: [{ id: 1, organization_id: 1, variant_id: 1, warehouse_id: 1, quantity: 12 }],
};

describe('the variants list', () => {
  it.each<Look>([
    { locale: 'fa', width: 1024, theme: 'dark' },
    { locale: 'en', width: 1024, theme: 'light' },
    { locale: 'fa', width: 1280, theme: 'light' },
  ])('keeps actions, one-line SKUs and Latin barcodes in the window (%j)', async (look) => {
    const page = await openShop('products/variants', look, SHOP);
    await expect.poll(() => page.getByTestId('variant-row').count(), { timeout: 20_000 }).toBe(2);
    const laid = await page.evaluate(() => {
      const inWindow = (el: Element) => {
        const r = el.getBoundingClientRect();
        return r.left >= 0 && r.right <= document.documentElement.clientWidth;
      };
      const actions = [...document.querySelectorAll('[data-testid="variant-edit"], [data-testid="variant-delete"]')];
      const skus = [...document.querySelectorAll('[data-testid="variant-row"] > div:first-child')];
      const table = document.querySelector('[data-testid="variants-view"] table')!;
      const atStart = (el: Element) => {
        const text = document.createRange();
        text.selectNodeContents(el);
        const [drawn, box] = [text.getBoundingClientRect(), el.getBoundingClientRect()];
        return getComputedStyle(el.closest('td')!).direction === 'rtl' ? Math.abs(drawn.right - box.right) < 2 : Math.abs(drawn.left - box.left) < 2;
      };
      return {
        skusAtStart: skus.length === 2 && skus.every(atStart),
        actions: actions.length === 4 && actions.every(inWindow),
        skus: skus.every((el) => el.getBoundingClientRect().height < 2 * parseFloat(getComputedStyle(el).lineHeight)),
        tableFits: table.getBoundingClientRect().width <= table.parentElement!.getBoundingClientRect().width + 1,
        barcodes: (table.textContent ?? '').includes('6261234567890'),
      };
    });
    await page.screenshot({ path: `${SHOTS}/variants-list-${look.width}-${look.locale}-${look.theme}.png` });
    expect(laid).toEqual({ skusAtStart: true, actions: true, skus: true, tableFits: true, barcodes: true });
    await page.context().close();
  });
});
