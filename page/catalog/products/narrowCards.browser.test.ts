// The catalog lists in a narrow window show their own cards (picture, tiles, chips, a labelled edit
// button), and a colour that variants use is kept with a message that says how many.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openFromSidebar, seedLocalShop, useComponentBrowser } from '../../../tests/support/componentPage';

const FIXTURE = 'page/catalog/attributes/AttributeScreens.fixture.tsx';
const SCREENSHOTS = 'test-results/screenshots';
const SEED = {
  colors: [{ id: 1, organization_id: 1, name: 'مشکی', code: 'BLK', hex: '#000000', status: 'active' }],
  sizes: [{ id: 1, organization_id: 1, name: '36', code: '36', status: 'active' }],
  brands: [{ id: 1, organization_id: 1, name: 'Pelle', status: 'active' }],
  products: [{ id: 1, organization_id: 1, title: 'Wool Coat', slug: 'coat', brand_id: 1, status: 'published', date_created: '2026-03-21T10:00:00Z' }],
  product_variants: [1, 2, 3].map((id) => ({ id, organization_id: 1, product_id: 1, color_id: 1, size_id: 1, sku: `PLM-COAT-BLK-3${id}`, barcode: `62610000000${id}`, price: 1_300_000 })),
  inventory_items: [{ id: 1, organization_id: 1, variant_id: 1, warehouse_id: 1, quantity: 4 }],
  warehouses: [{ id: 1, organization_id: 1, name: 'فروشگاه', status: 'active' }],
};

const run = useComponentBrowser({ screenshots: SCREENSHOTS });

/** Opens a catalog route in a wide window, then narrows it to 700 px. */
async function openNarrow(route: string, locale: 'fa' | 'en'): Promise<Page> {
  const page = await run.context.newPage();
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.goto(run.pages.fixturePage(FIXTURE));
  await seedLocalShop(page, SEED, { currency: 'TOMAN' });
  await page.evaluate((stored) => localStorage.setItem('pelmora_locale', stored), locale);
  await page.goto(run.pages.fixturePage(FIXTURE));
  await openFromSidebar(page, 'products', route);
  await page.setViewportSize({ width: 700, height: 900 });
  return page;
}

describe.each(['fa', 'en'] as const)('narrow catalog lists in %s', (locale) => {
  it('draw product, variant and colour cards of their own', async () => {
    const page = await openNarrow('products/all', locale);
    const product = page.getByTestId('product-card');
    await product.waitFor();
    expect(await product.textContent()).toContain('Pelle');
    expect(await product.textContent()).toContain(locale === 'fa' ? '۳' : '3');
    await page.screenshot({ path: `${SCREENSHOTS}/narrow-products-${locale}.png` });

    await page.setViewportSize({ width: 1280, height: 900 });
    await page.locator('[data-route="products/variants"]').click();
    await page.setViewportSize({ width: 700, height: 900 });
    await expect.poll(() => page.getByTestId('variant-card').count()).toBe(3);
    expect(await page.getByTestId('variant-edit').first().textContent()).toBe(locale === 'fa' ? 'ویرایش' : 'Edit');
    expect(await page.getByTestId('variant-card').first().textContent()).toContain('مشکی');
    await page.screenshot({ path: `${SCREENSHOTS}/narrow-variants-${locale}.png` });
    await page.close();
  });

  it('keeps a colour that variants use and says how many', async () => {
    const page = await openNarrow('products/colors', locale);
    await page.getByTestId('attribute-card').first().waitFor();
    await page.getByTestId('attribute-delete').first().click();
    await page.getByTestId('confirm-dialog').getByRole('button').last().click();
    const message = page.getByTestId('attribute-delete-error');
    await message.waitFor();
    expect(await message.textContent()).toContain(locale === 'fa' ? '۳ تنوع کالا' : 'variants use it (3)');
    const colors = await page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_db_colors') ?? '[]') as unknown[]);
    expect(colors).toHaveLength(1);
    await page.screenshot({ path: `${SCREENSHOTS}/narrow-colors-in-use-${locale}.png` });
    await page.close();
  });
});
