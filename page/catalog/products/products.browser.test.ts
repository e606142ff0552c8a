// The products list inside the shell on the device's own data: store paging, the debounced search, a
// client filter, and an export that holds every product of the search and filters, not only the page.
import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, seedLocalShop, startComponentPages, type ComponentPages } from '../../../tests/support/componentPage';
import { rowActionsOutOfView } from '../../../tests/support/rowActions';

const FIXTURE = 'page/catalog/attributes/AttributeScreens.fixture.tsx';
const pad = (n: number) => String(n).padStart(2, '0');
const PRODUCTS = Array.from({ length: 30 }, (_, i) => ({
  id: i + 1,
  organization_id: 1,
  title: `Coat ${pad(i + 1)}`,
  slug: `coat-${i + 1}`,
  status: 'published',
  brand_id: (i + 1) % 2 === 0 ? 3 : 4,
  date_created: '2025-01-01',
}));
const BRANDS = [
  { id: 3, organization_id: 1, name: 'Pelmora', status: 'active' },
  { id: 4, organization_id: 1, name: 'Other', status: 'active' },
];
const VARIANTS = [
  { id: 1, organization_id: 1, product_id: 1, sku: 'PLM-COAT-1', barcode: '626000000001' },
  { id: 2, organization_id: 1, product_id: 1, sku: 'PLM-COAT-2', barcode: '626000000002' },
];
const STOCK = [
  { id: 1, organization_id: 1, variant_id: 1, warehouse_id: 1, quantity: 3 },
  { id: 2, organization_id: 1, variant_id: 1, warehouse_id: 2, quantity: 2 },
];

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

async function openProducts(look: { locale?: 'fa' | 'en'; width?: number } = {}, shop: Record<string, unknown[]> = {}): Promise<Page> {
  const page = await browser.newPage({ acceptDownloads: true });
  await page.setViewportSize({ width: look.width ?? 1280, height: 900 });
  await page.goto(pages.fixturePage(FIXTURE));
  await seedLocalShop(page, { products: PRODUCTS, brands: BRANDS, product_variants: VARIANTS, inventory_items: STOCK, ...shop });
  if (look.locale) await page.evaluate((locale) => localStorage.setItem('pelmora_locale', locale), look.locale);
  await page.reload();
  await page.locator('#tour-nav-products').click();
  await page.locator('[data-route="products/all"]').click();
  await page.getByTestId('products-view').waitFor();
  return page;
}

const rowCount = (page: Page) => page.getByTestId('product-row').count();

async function exportedTitles(page: Page): Promise<string[]> {
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('products-export').click()]);
  expect(download.suggestedFilename()).toMatch(/^pelmora_products_.*\.xlsx$/);
  const { default: ExcelJS } = await import('exceljs');
  const workbook = new ExcelJS.Workbook();
  await workbook.xlsx.load(readFileSync(await download.path()) as unknown as ArrayBuffer);
  const sheet = workbook.worksheets[0]!;
  const header = (sheet.getRow(1).values as unknown[]).indexOf('عنوان محصول');
  const titles = new Set<string>();
  sheet.eachRow((row, index) => {
    if (index > 1) titles.add(String(row.getCell(header).value));
  });
  return [...titles].sort();
}

describe('the products list', () => {
  it('pages in the store, searches after typing stops, filters by brand and exports every match', async () => {
    const page = await openProducts();
    await expect.poll(() => rowCount(page)).toBe(25);

    // The page shows 25 of 30; the export holds all 30.
    expect(await exportedTitles(page)).toEqual(PRODUCTS.map((p) => p.title).sort());

    await page.getByTestId('products-search').pressSequentially('Coat 0', { delay: 20 });
    // Each word is looked for on its own: "0" also finds 10, 20 and 30.
    await expect.poll(() => rowCount(page)).toBe(12);
    const first = page.getByTestId('product-row').filter({ hasText: 'Coat 01' });
    expect(await page.locator('tr', { has: first }).getByTestId('product-variants-count').textContent()).toBe('۲');
    await page.getByTestId('filter-brand').selectOption('Pelmora');
    await expect.poll(() => rowCount(page)).toBe(7);
    expect(await exportedTitles(page)).toEqual(['Coat 02', 'Coat 04', 'Coat 06', 'Coat 08', 'Coat 10', 'Coat 20', 'Coat 30']);

    await page.getByTestId('products-search').fill('');
    await expect.poll(() => rowCount(page)).toBe(15);
    expect(await exportedTitles(page)).toHaveLength(15);
    await page.close();
  });

  it.each([
    { locale: 'en', width: 1024 },
    { locale: 'fa', width: 1024 },
    { locale: 'en', width: 1280 },
  ] as const)('keeps every product action in view ($locale, $width px)', async (look) => {
    // A row as wide as a shop's: a category and a collection with long names.
    const page = await openProducts(look, {
      categories: [{ id: 1, organization_id: 1, name: 'هودی و سویشرت' }],
      collections: [{ id: 1, organization_id: 1, name: 'کالکشن مینیمال روزمره' }],
      products: PRODUCTS.map((p) => ({ ...p, category_id: 1, collection_id: 1 })),
    });
    await expect.poll(() => rowCount(page)).toBeGreaterThan(0);
    expect(await rowActionsOutOfView(page)).toEqual([]);
    await page.close();
  });

  it('removes a product after a yes', async () => {
    const page = await openProducts();
    await expect.poll(() => rowCount(page)).toBe(25);
    await page.getByTestId('product-delete').first().click();
    await page.getByTestId('confirm-dialog').getByRole('button', { name: /بله، حذف شود/ }).click();
    await expect.poll(() => page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_db_products') ?? '[]').length)).toBe(29);
    await expect.poll(() => rowCount(page)).toBe(25);
    await page.close();
  });

  it("opens a product's variants from its count, with stock summed over the warehouses", async () => {
    const page = await openProducts();
    await page.getByTestId('products-search').fill('Coat 01');
    await expect.poll(() => rowCount(page)).toBe(1);
    const first = page.getByTestId('product-row').filter({ hasText: 'Coat 01' });
    await page.locator('tr', { has: first }).getByTestId('product-variants-count').click();
    const dialog = page.getByTestId('product-variants-modal');
    await expect.poll(() => dialog.getByTestId('variant-stock').allTextContents()).toEqual(['۵ عدد', '۰ عدد']);
    expect(await dialog.getByTestId('variants-total-stock').textContent()).toBe('۵ عدد');
    expect(await dialog.getByText('PLM-COAT-2').count()).toBe(1);
    await page.getByRole('button', { name: 'بستن' }).last().click();
    await page.locator('.pelmora-modal-backdrop').waitFor({ state: 'detached' });
    await page.close();
  });

  it('lists variants, finds one by barcode and saves its price without touching stock', async () => {
    const page = await openProducts();
    await page.locator('[data-route="products/variants"]').click();
    await page.getByTestId('variants-view').waitFor();
    await expect.poll(() => page.getByTestId('variant-row').count()).toBe(2);
    await page.getByTestId('variants-search').fill('626000000002');
    await expect.poll(() => page.getByTestId('variant-row').count()).toBe(1);
    await page.getByTestId('variant-edit').click();
    await page.getByTestId('variant-price').fill('450000');
    await page.getByTestId('variant-save').click();
    await page.locator('.pelmora-modal-backdrop').waitFor({ state: 'detached' });
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_db_product_variants') ?? '[]'));
    expect(stored.find((v: { id: number }) => v.id === 2)).toMatchObject({ price: 450000, sku: 'PLM-COAT-2' });
    expect(await page.evaluate(() => localStorage.getItem('pelmora_db_inventory_movements'))).toBeNull();
    await page.close();
  });
});
