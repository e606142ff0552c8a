// The product editor's variant table in the window sizes a shop uses, in both languages and themes:
// every column and the delete button show at 1280 and 1024 px, colour names are never cut under the list's
// arrow, and amounts show whole; narrower, the table scrolls inside its card keeping its first columns,
// colour and size in view on every row.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openFromSidebar, seedLocalShop, useComponentBrowser } from '../../../tests/support/componentPage';

const FIXTURE = 'page/catalog/editor/ProductEditor.fixture.tsx';
const SCREENSHOTS = 'test-results/screenshots';
const COLORS = [
  { id: 1, organization_id: 1, name: 'سرمه‌ای', code: 'NVY', hex: '#1e3a8a', status: 'active' },
  { id: 2, organization_id: 1, name: 'مشکی', code: 'BLK', hex: '#000000', status: 'active' },
];
const SIZES = ['36', '38', '40'].map((name, i) => ({ id: i + 1, organization_id: 1, name, code: name, status: 'active' }));
const VARIANTS = COLORS.flatMap((color) =>
  SIZES.map((size) => ({
    id: color.id * 10 + size.id,
    organization_id: 1,
    product_id: 1,
    color_id: color.id,
    size_id: size.id,
    sku: `PLM-COAT-${color.code}-${size.code}`,
    barcode: `62610000${color.id}${size.id}00`,
    price: 1_300_000,
    cost: 850_000,
  })),
);
const STOCK = VARIANTS.map((v, i) => ({ id: i + 1, organization_id: 1, variant_id: v.id, warehouse_id: 1, quantity: 1200 }));

const run = useComponentBrowser({ screenshots: SCREENSHOTS });

async function openEditor(width: number, locale: 'fa' | 'en', theme: 'light' | 'dark'): Promise<Page> {
  const page = await run.context.newPage();
  await page.setViewportSize({ width, height: 900 });
  await page.goto(run.pages.fixturePage(FIXTURE));
  await seedLocalShop(
    page,
    {
      colors: COLORS,
      sizes: SIZES,
      warehouses: [{ id: 1, organization_id: 1, name: 'فروشگاه', status: 'active' }],
      products: [{ id: 1, organization_id: 1, title: 'Wool Coat', slug: 'coat', status: 'published' }],
      product_variants: VARIANTS,
      inventory_items: STOCK,
    },
    { currency: 'TOMAN' },
  );
  await page.evaluate(
    ([storedLocale, storedTheme]) => {
      localStorage.setItem('pelmora_locale', storedLocale);
      localStorage.setItem('pelmora_theme_mode', storedTheme);
    },
    [locale, theme] as const,
  );
  await page.goto(run.pages.fixturePage(FIXTURE));
  await openFromSidebar(page, 'products', 'products/all');
  await page.getByTestId('product-row').getByRole('button', { name: 'Wool Coat' }).click();
  await page.getByTestId('product-editor').waitFor();
  await expect.poll(() => page.getByTestId('variant-edit-row').count()).toBe(6);
  return page;
}

/** How the table sits in its card: overflow, and where the first and last header cells are against it. */
function measure(page: Page) {
  return page.getByTestId('variant-table-scroll').evaluate((box) => {
    const frame = box.getBoundingClientRect();
    const cells = [...box.querySelectorAll('thead th')].map((th) => th.getBoundingClientRect());
    const inside = (r: DOMRect) => r.left >= frame.left - 1 && r.right <= frame.right + 1;
    const rowCells = [...box.querySelectorAll('[data-testid="row-colour-cell"], [data-testid="row-size-cell"]')].map((td) => td.getBoundingClientRect());
    return {
      colourAndSizeInside: rowCells.length > 0 && rowCells.every(inside),
      overflows: box.scrollWidth > box.clientWidth + 1,
      allInside: cells.every(inside),
      firstInside: inside(cells[0]!) && inside(cells[1]!),
      pageOverflows: document.documentElement.scrollWidth > document.documentElement.clientWidth + 1,
    };
  });
}

/** The colour and size lists whose chosen name does not fit beside the list's arrow. */
const clippedNames = (page: Page) =>
  page.locator('[data-testid="row-colour-cell"] select, [data-testid="row-size-cell"] select').evaluateAll((lists) => {
    const pen = document.createElement('canvas').getContext('2d')!;
    // The list's arrow sits in its end padding; the desktop window's (GTK) arrow takes about 1.75 em.
    return lists.flatMap((list) => {
      const select = list as HTMLSelectElement;
      const style = getComputedStyle(select);
      pen.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const name = select.selectedOptions[0]?.textContent ?? '';
      const start = parseFloat(style.direction === 'rtl' ? style.paddingRight : style.paddingLeft);
      const end = parseFloat(style.direction === 'rtl' ? style.paddingLeft : style.paddingRight);
      const room = select.clientWidth - start - Math.max(end, 1.75 * parseFloat(style.fontSize));
      return pen.measureText(name).width > room ? [name] : [];
    });
  });

/** Whether every amount input shows its whole text. */
const amountsWhole = (page: Page) =>
  page.locator('[data-testid="row-price"], [data-testid="row-cost"], [data-testid="row-stock"]').evaluateAll((inputs) => inputs.every((i) => (i as HTMLInputElement).scrollWidth <= (i as HTMLInputElement).clientWidth + 1));

describe.each(['fa', 'en'] as const)('the variant table in %s', (locale) => {
  it.each([
    [1280, 'light'],
    [1280, 'dark'],
    [1024, 'light'],
    [1024, 'dark'],
  ] as const)('at %d px shows every column and action, %s', async (width, theme) => {
    const page = await openEditor(width, locale, theme);
    const shown = await measure(page);
    expect(shown).toMatchObject({ overflows: false, allInside: true, pageOverflows: false });
    expect(await amountsWhole(page)).toBe(true);
    expect(await clippedNames(page)).toEqual([]);
    // The delete button of every row is in the card, not beyond its edge.
    const deletes = await page.getByTestId('variant-table-scroll').evaluate((box) => {
      const frame = box.getBoundingClientRect();
      return [...box.querySelectorAll('tbody tr td:last-child button')].every((b) => {
        const r = b.getBoundingClientRect();
        return r.left >= frame.left - 1 && r.right <= frame.right + 1;
      });
    });
    expect(deletes).toBe(true);
    expect(await page.getByTestId('row-price').first().inputValue()).toBe(locale === 'fa' ? '۱٬۳۰۰٬۰۰۰' : '1,300,000');
    await page.getByTestId('variant-table-scroll').screenshot({ path: `${SCREENSHOTS}/variant-table-${width}-${locale}-${theme}.png` });
    await page.screenshot({ path: `${SCREENSHOTS}/product-editor-${width}-${locale}-${theme}.png`, fullPage: true });
    await page.close();
  });

  it('narrower than 1024 px scrolls inside its card and keeps the first columns in view', async () => {
    const page = await openEditor(1024, locale, 'light');
    await page.setViewportSize({ width: 760, height: 900 });
    expect(await amountsWhole(page)).toBe(true);
    // Scrolled to the far end, the row number and picture still show.
    await page.getByTestId('variant-table-scroll').evaluate((box) => {
      box.scrollLeft = getComputedStyle(box).direction === 'rtl' ? -box.scrollWidth : box.scrollWidth;
    });
    expect(await measure(page)).toMatchObject({ firstInside: true, colourAndSizeInside: true });
    await page.getByTestId('variant-table-scroll').screenshot({ path: `${SCREENSHOTS}/variant-table-760-${locale}-scrolled.png` });
    await page.close();
  });
});
