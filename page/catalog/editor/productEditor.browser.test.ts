// The product editor inside the shell on the device's own data: a size × colour matrix saved with its
// stock, a title-only save that moves no stock, and a save that failed at a variant and was repeated.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openFromSidebar, seedLocalShop, useComponentBrowser } from '../../../tests/support/componentPage';

const FIXTURE = 'page/catalog/editor/ProductEditor.fixture.tsx';
const COLORS = [
  { id: 1, organization_id: 1, name: 'قرمز', code: 'RED', hex: '#ff0000', status: 'active' },
  { id: 2, organization_id: 1, name: 'آبی', hex: '#0000ff', status: 'active' },
];
const SIZES = [
  { id: 1, organization_id: 1, name: 'S', code: 'S', status: 'active' },
  { id: 2, organization_id: 1, name: 'M', code: 'M', status: 'active' },
  { id: 3, organization_id: 1, name: 'L', status: 'active' },
];
const WAREHOUSES = [
  { id: 1, organization_id: 1, name: 'فروشگاه', status: 'active' },
  { id: 2, organization_id: 1, name: 'انبار مرکزی', status: 'active' },
];
type Seed = Record<string, unknown[]>;

const run = useComponentBrowser();

async function openProducts(seed: Seed, query: Record<string, string> = {}, look: { locale?: 'fa' | 'en'; width?: number } = {}): Promise<Page> {
  const page = await run.browser.newPage();
  await page.setViewportSize({ width: look.width ?? 1400, height: 900 });
  await page.goto(run.pages.fixturePage(FIXTURE));
  await seedLocalShop(page, { colors: COLORS, sizes: SIZES, warehouses: WAREHOUSES, ...seed }, { currency: 'TOMAN' });
  if (look.locale) await page.evaluate((locale) => localStorage.setItem('pelmora_locale', locale), look.locale);
  await page.goto(run.pages.fixturePage(FIXTURE, query));
  await openFromSidebar(page, 'products', 'products/all');
  await page.getByTestId('products-view').waitFor();
  return page;
}

const stored = (page: Page, collection: string) => page.evaluate((name) => JSON.parse(localStorage.getItem(`pelmora_db_${name}`) ?? '[]') as Record<string, unknown>[], collection);

async function newSixVariantProduct(page: Page): Promise<void> {
  await page.getByTestId('products-create').click();
  await page.getByTestId('product-editor').waitFor();
  await page.getByTestId('product-title').fill('Men Leather Jacket');
  // Sizes first, then colours: the rows still come colour by colour.
  for (const name of ['S', 'M', 'L']) await page.getByTestId('size-chip').filter({ hasText: name }).click();
  for (const name of ['قرمز', 'آبی']) await page.getByTestId('color-chip').filter({ hasText: name }).click();
  await expect.poll(() => page.getByTestId('variant-edit-row').count()).toBe(6);
  await page.getByTestId('bulk-open').click();
  await page.getByTestId('bulk-stock').fill('4');
  await page.getByTestId('bulk-price').fill('450000');
  await page.getByTestId('bulk-apply').click();
}

describe('the colour and size pickers of a new shop', () => {
  it.each([
    { locale: 'fa', width: 1024, first: 'هنوز رنگی تعریف نشده است.', none: 'رنگی با این نام یافت نشد.' },
    { locale: 'en', width: 1280, first: 'No colours are defined yet.', none: 'No color found with this name.' },
  ] as const)('say how to make the first, and an inline add clears the typed search ($locale, $width)', async ({ locale, width, first, none }) => {
    const page = await openProducts({ colors: [], sizes: [] }, {}, { locale, width });
    await page.getByTestId('products-create').click();
    await page.getByTestId('product-editor').waitFor();
    const empty = page.getByTestId('color-chips-empty');
    expect(await empty.textContent()).toContain(first);
    expect(await page.getByTestId('size-chips-empty').textContent()).not.toContain(locale === 'fa' ? 'یافت نشد' : 'found');
    const search = page.getByTestId('color-chips').locator('input[type=search]');
    await search.fill('قرمز');
    expect(await empty.textContent()).toBe(none);
    await page.screenshot({ path: `test-results/screenshots/pickers-new-shop-${locale}-${width}.png` });
    await page.getByTestId('color-chips').getByRole('button', { name: locale === 'fa' ? 'افزودن این رنگ' : 'Add This Color' }).click();
    await page.getByTestId('quick-color-name').waitFor();
    expect(await page.getByTestId('quick-color-name').inputValue()).toBe('قرمز');
    await page.getByTestId('quick-create').click();
    // The new colour is chosen, and the search that found nothing is gone so every colour shows.
    await expect.poll(() => page.getByTestId('color-chip').filter({ hasText: 'قرمز' }).getAttribute('aria-pressed')).toBe('true');
    expect(await search.inputValue()).toBe('');
    await page.close();
  });
});

describe('the product editor', () => {
  it('makes 6 rows from 2 colours × 3 sizes, saves them with their stock and the list shows them', async () => {
    const page = await openProducts({});
    await newSixVariantProduct(page);
    expect(await page.getByTestId('combination-count').textContent()).toContain('۶ SKU');
    const skus = await page.getByTestId('row-sku').evaluateAll((inputs) => inputs.map((i) => (i as HTMLInputElement).value));
    expect(skus).toEqual(['PLM-MENLE-RED-S', 'PLM-MENLE-RED-M', 'PLM-MENLE-RED-S3', 'PLM-MENLE-C2-S', 'PLM-MENLE-C2-M', 'PLM-MENLE-C2-S3']);
    const barcodes = await page.getByTestId('row-barcode').evaluateAll((inputs) => inputs.map((i) => (i as HTMLInputElement).value));
    for (const code of barcodes) expect(code).toMatch(/^626\d{9}$/);
    expect(new Set(barcodes).size).toBe(6);
    expect(await page.getByTestId('variant-total-stock').textContent()).toContain('۲۴');

    await page.getByTestId('product-save').first().click();
    await page.getByTestId('products-view').waitFor();
    const row = page.locator('tr', { has: page.getByTestId('product-row').filter({ hasText: 'Men Leather Jacket' }) });
    await expect.poll(() => row.getByTestId('product-variants-count').textContent()).toBe('۶');
    expect(await row.getByTestId('product-total-stock').textContent()).toBe('۲۴');
    const [product] = await stored(page, 'products');
    expect(product).toMatchObject({ title: 'Men Leather Jacket', slug: 'men-leather-jacket' });
    const variants = (await stored(page, 'product_variants')).sort((a, b) => Number(a.id) - Number(b.id));
    expect(variants.map((v) => [v.sku, v.barcode, v.price])).toEqual(skus.map((sku, i) => [sku, barcodes[i], 450000]));
    expect((await stored(page, 'inventory_items')).map((r) => [r.warehouse_id, r.quantity])).toEqual(Array(6).fill([1, 4]));
    await page.close();
  });

  it('shows the stock of the chosen warehouse and a title-only save keeps the stock of both warehouses', async () => {
    const stock = [
      { id: 1, organization_id: 1, variant_id: 1, warehouse_id: 1, quantity: 5 },
      { id: 2, organization_id: 1, variant_id: 1, warehouse_id: 2, quantity: 7 },
      { id: 3, organization_id: 1, variant_id: 2, warehouse_id: 2, quantity: 3 },
    ];
    const page = await openProducts({
      products: [{ id: 1, organization_id: 1, title: 'Coat', slug: 'coat', status: 'published' }],
      product_variants: [
        { id: 1, organization_id: 1, product_id: 1, color_id: 1, size_id: 1, sku: 'PLM-COAT-RED-S' },
        { id: 2, organization_id: 1, product_id: 1, color_id: 1, size_id: 2, sku: 'PLM-COAT-RED-M' },
      ],
      inventory_items: stock,
    });
    await page.getByTestId('product-row').getByRole('button', { name: 'Coat' }).click();
    await page.getByTestId('product-editor').waitFor();
    const shownStock = () => page.getByTestId('row-stock').evaluateAll((inputs) => inputs.map((i) => (i as HTMLInputElement).value));
    expect(await shownStock()).toEqual(['۵', '۰']);
    await page.getByTestId('stock-warehouse').selectOption('2');
    expect(await shownStock()).toEqual(['۷', '۳']);

    await page.getByTestId('product-title').fill('Long Coat');
    await page.getByTestId('product-save').first().click();
    await page.getByTestId('products-view').waitFor();
    expect((await stored(page, 'products'))[0]).toMatchObject({ title: 'Long Coat' });
    expect((await stored(page, 'inventory_items')).map((r) => [r.variant_id, r.warehouse_id, r.quantity])).toEqual(stock.map((r) => [r.variant_id, r.warehouse_id, r.quantity]));
    expect(await stored(page, 'inventory_movements')).toEqual([]);
    await page.close();
  });

  it('after a failure at the third variant leaves nothing, and a second save stores one product with its six variants', async () => {
    const page = await openProducts({}, { failVariantWrite: '3' });
    await newSixVariantProduct(page);
    await page.getByTestId('product-save').first().click();
    await expect.poll(() => page.getByTestId('product-editor-error').textContent()).toContain('disk full');
    expect(await stored(page, 'products')).toEqual([]);
    expect(await stored(page, 'product_variants')).toEqual([]);
    expect(await page.getByTestId('product-title').inputValue()).toBe('Men Leather Jacket');

    await page.getByTestId('product-save').first().click();
    await page.getByTestId('products-view').waitFor();
    expect((await stored(page, 'products')).map((p) => p.title)).toEqual(['Men Leather Jacket']);
    expect(await stored(page, 'product_variants')).toHaveLength(6);
    await page.close();
  });
});

describe('a number the editor cannot read holds its save', () => {
  const COAT = {
    products: [{ id: 1, organization_id: 1, title: 'Coat', slug: 'coat', status: 'published' }],
    product_variants: [
      { id: 1, organization_id: 1, product_id: 1, color_id: 1, size_id: 1, sku: 'PLM-COAT-RED-S', price: 1000 },
      { id: 2, organization_id: 1, product_id: 1, color_id: 1, size_id: 2, sku: 'PLM-COAT-RED-M', price: 1000 },
    ],
    inventory_items: [{ id: 1, organization_id: 1, variant_id: 1, warehouse_id: 1, quantity: 5 }],
  };

  async function openCoat(): Promise<Page> {
    const page = await openProducts(COAT);
    await page.getByTestId('product-row').getByRole('button', { name: 'Coat' }).click();
    await page.getByTestId('product-editor').waitFor();
    return page;
  }

  // Typed key by key, as a person types: each readable prefix ("۴۵۰") reaches the row before the text is refused.
  it.each([
    ['a price typed "۴۵۰,۰۰"', 'row-price', '۴۵۰,۰۰', '450000', (v: Record<string, unknown>) => v.price, 450000],
    ['a stock typed "۳٫۵"', 'row-stock', '۳٫۵', '3', () => undefined, undefined],
  ])('%s is not saved as its readable start, and saves once corrected', async (_case, testId, typed, corrected, field, savedValue) => {
    const page = await openCoat();
    const cell = page.getByTestId(testId).first();
    await cell.fill('');
    await cell.pressSequentially(typed);
    await expect.poll(() => cell.getAttribute('aria-invalid')).toBe('true');
    await page.getByTestId('product-save').first().click();
    await expect.poll(() => page.getByTestId('product-editor-error').textContent()).toContain('خانه‌ی قرمز');
    expect((await stored(page, 'product_variants')).map((v) => v.price)).toEqual([1000, 1000]);
    expect((await stored(page, 'inventory_items')).map((r) => r.quantity)).toEqual([5]);
    expect(await stored(page, 'inventory_movements')).toEqual([]);

    await cell.fill(corrected);
    await page.getByTestId('product-save').first().click();
    await page.getByTestId('products-view').waitFor();
    const first = (await stored(page, 'product_variants')).find((v) => v.id === 1)!;
    if (savedValue !== undefined) expect(field(first)).toBe(savedValue);
    else expect((await stored(page, 'inventory_items')).find((r) => r.variant_id === 1)?.quantity).toBe(3);
    await page.close();
  });

  it('the bulk dialog applies nothing while its price "۱٫۲۵۰٫۰۰۰" is refused', async () => {
    const page = await openCoat();
    await page.getByTestId('bulk-open').click();
    await page.getByTestId('bulk-price').pressSequentially('۱٫۲۵۰٫۰۰۰');
    await expect.poll(() => page.getByTestId('bulk-apply').isDisabled()).toBe(true);
    await page.getByTestId('bulk-price').fill('۱٬۲۵۰٬۰۰۰');
    await page.getByTestId('bulk-apply').click();
    const prices = () => page.getByTestId('row-price').evaluateAll((inputs) => inputs.map((i) => (i as HTMLInputElement).value));
    await expect.poll(prices).toEqual(['۱٬۲۵۰٬۰۰۰', '۱٬۲۵۰٬۰۰۰']);
    await page.close();
  });
});
