// The inventory screens inside the shell on the device's own data: an adjustment typed in Persian
// digits lands once, a transfer sent and delivered moves the stock, a warehouse holding stock stays,
// and the journal shows the movements. Screenshots of each screen go to PELMORA_SCREENSHOTS when set.
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openSeededShop, openThenNarrow, useComponentBrowser, type ShellLook } from '../../../tests/support/componentPage';
import { answerQuestion } from '../../../tests/support/question';

const FIXTURE = 'page/catalog/attributes/AttributeScreens.fixture.tsx';
const SHOTS = process.env.PELMORA_SCREENSHOTS;

const WAREHOUSES = [
  { id: 1, organization_id: 1, name: 'انبار مرکزی', code: 'WH-101', type: 'warehouse', status: 'active', phone: '02188776655', address: 'تهران، خیابان ولیعصر' },
  { id: 2, organization_id: 1, name: 'شعبه ونک', code: 'WH-202', type: 'store', status: 'active' },
];
const PRODUCTS = [{ id: 1, organization_id: 1, title: 'پیراهن کتان', status: 'published' }];
const COLORS = [{ id: 1, organization_id: 1, name: 'سرمه‌ای', hex: '#1e3a8a' }];
const SIZES = [{ id: 1, organization_id: 1, name: 'L' }];
const VARIANTS = Array.from({ length: 3 }, (_, i) => ({ id: i + 1, organization_id: 1, product_id: 1, sku: `SHRT-${i + 1}`, color_id: 1, size_id: 1 }));
const STOCK = [
  { id: 1, organization_id: 1, variant_id: 1, warehouse_id: 1, quantity: 20, reserved_quantity: 0, damaged_quantity: 0, available_quantity: 20, reorder_point: 5, safety_stock: 2 },
  { id: 2, organization_id: 1, variant_id: 2, warehouse_id: 1, quantity: 3, reserved_quantity: 0, damaged_quantity: 1, available_quantity: 2, reorder_point: 5, safety_stock: 2 },
  { id: 3, organization_id: 1, variant_id: 3, warehouse_id: 2, quantity: 0, reserved_quantity: 0, damaged_quantity: 0, available_quantity: 0 },
];
const MOVEMENTS = [
  { id: 1, organization_id: 1, variant_id: 1, warehouse_id: 1, type: 'purchase', quantity: 20, reference_type: 'manual', reference_id: 'MAN-10001', note: 'موجودی اولیه', created_at: '2026-03-20T21:30:00.000Z' },
  { id: 2, organization_id: 1, variant_id: 2, warehouse_id: 1, type: 'damage', quantity: 1, reference_type: 'manual', reference_id: 'MAN-10002', note: 'پارگی درز آستین', created_at: '2026-03-21T08:00:00.000Z' },
];
const TRANSFERS = [{ id: 1, organization_id: 1, from_warehouse_id: 1, to_warehouse_id: 2, transfer_number: 'TRF-482913', status: 'draft', notes: '', date_created: '2026-03-21T09:00:00.000Z' }];
const TRANSFER_LINES = [{ id: 1, organization_id: 1, transfer_id: 1, variant_id: 2, quantity: 1 }];
const LOCATIONS = [{ id: 1, warehouse_id: 1, name: 'قفسه الف', code: 'LOC-1001', type: 'shelf', barcode: '626LOC123456', status: 'active' }];

const run = useComponentBrowser({ screenshots: SHOTS });

function openShop(options: ShellLook & { history?: boolean } = {}): Promise<Page> {
  return openSeededShop(run, FIXTURE, { warehouses: WAREHOUSES, products: PRODUCTS, colors: COLORS, sizes: SIZES, product_variants: VARIANTS, inventory_items: STOCK, warehouse_locations: LOCATIONS, ...(options.history ? { inventory_movements: MOVEMENTS, stock_transfers: TRANSFERS, stock_transfer_items: TRANSFER_LINES } : {}) }, options);
}

async function go(page: Page, route: string, view: string): Promise<void> {
  const link = page.locator(`[data-route="${route}"]`);
  if (!(await link.isVisible())) await page.locator('#tour-nav-inventory').click();
  await link.click();
  await page.getByTestId(view).waitFor();
}

const stockOf = (page: Page, variant: number, warehouse: number) =>
  page.evaluate(
    ([v, w]) => (JSON.parse(localStorage.getItem('pelmora_db_inventory_items') ?? '[]') as Array<Record<string, number>>).find((r) => r.variant_id === v && r.warehouse_id === w)?.quantity,
    [variant, warehouse] as const,
  );
const movements = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_db_inventory_movements') ?? '[]') as Array<Record<string, unknown>>);

describe('inventory screens', () => {
  it.each([
    ['fa', 'فایل اکسل موجودی انبار با موفقیت بررسی شد. ۲ ردیف داده شناسایی گردید.'],
    ['en', 'The stock workbook was checked. Data rows found: 2.'],
  ])('tells what a chosen stock workbook holds in the page, in %s', async (locale, told) => {
    const page = await openShop({ locale });
    const native: string[] = [];
    page.on('dialog', (dialog) => {
      native.push(dialog.message());
      void dialog.dismiss();
    });
    await go(page, 'inventory/overview', 'inventory-view');
    const csv = Buffer.from('SKU,Qty\r\nSHRT-1,4\r\nSHRT-2,6\r\n');
    await page.getByTestId('inventory-workbook-file').setInputFiles({ name: 'stock.csv', mimeType: 'text/csv', buffer: csv });
    await page.getByTestId('confirm-dialog').waitFor();
    if (SHOTS) await page.screenshot({ path: join(SHOTS, `inventory-workbook-notice-${locale}.png`) });
    expect([await answerQuestion(page), native]).toEqual([told, []]);
    await page.close();
  });

  it('adjusts a row to a count typed in Persian digits, once however often Save is pressed', async () => {
    const page = await openShop();
    await go(page, 'inventory/overview', 'inventory-view');
    await expect.poll(() => page.getByTestId('stock-row').count()).toBe(3);
    await page.getByTestId('stock-adjust').first().click();
    await page.getByTestId('adjustment-quantity').fill('۱۲');
    await page.getByTestId('adjustment-save').dblclick();
    await expect.poll(() => page.getByTestId('adjustment-save').isVisible()).toBe(false);
    const manual = (await movements(page)).filter((m) => m.reference_type === 'manual');
    expect(manual).toHaveLength(1);
    expect(manual[0]).toMatchObject({ type: 'adjustment', quantity: 12, reference_id: expect.stringMatching(/^MAN-\d{5}$/) });

    // The counted row is no longer low; the other low one is.
    await page.getByTestId('inventory-low-filter').click();
    await expect.poll(() => page.getByTestId('stock-row').count()).toBe(1);
    expect(await page.getByTestId('stock-row').textContent()).toContain('SHRT-2');
    await page.close();
  });

  it.each([
    { locale: 'fa', width: 1024 },
    { locale: 'en', width: 1280 },
  ] as const)('opens the transfer dialog\'s variant list above the dialog\'s footer ($locale, $width)', async ({ locale, width }) => {
    const page = await openShop({ locale, width });
    await go(page, 'inventory/transfers', 'transfers-view');
    await page.getByTestId('transfer-new').click();
    await page.getByTestId('variant-picker').click();
    await page.getByTestId('variant-picker-option').first().waitFor();
    // Every option of the open list is what the window shows at its centre: nothing lies over it.
    const covered = await page.getByTestId('variant-picker-option').evaluateAll((options) =>
      options.flatMap((option) => {
        const r = option.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return hit && option.contains(hit) ? [] : [option.textContent ?? ''];
      }),
    );
    expect(covered).toEqual([]);
    await page.screenshot({ path: `test-results/screenshots/transfer-variant-list-${locale}-${width}.png` });
    // The lowest option takes a press where the footer would have been.
    const lowest = page.getByTestId('variant-picker-option').last();
    const sku = /SHRT-\d/.exec((await lowest.textContent()) ?? '')?.[0];
    await lowest.click();
    expect(await page.getByTestId('variant-picker-chosen').textContent()).toContain(sku);
    await page.close();
  });

  it('sends and delivers a transfer, and keeps a warehouse that holds stock', async () => {
    const page = await openShop({ locale: 'en' });
    await go(page, 'inventory/transfers', 'transfers-view');
    await page.getByTestId('transfer-new').click();
    await page.getByTestId('variant-picker').click();
    await page.getByTestId('variant-picker-search').fill('SHRT-1');
    await page.getByTestId('variant-picker-option').first().click();
    await page.getByTestId('transfer-quantity').fill('4');
    await page.getByTestId('transfer-add-line').click();
    await page.getByTestId('transfer-save-send').click();
    await page.getByTestId('transfer-complete').waitFor();
    expect(await stockOf(page, 1, 1)).toBe(16);
    await page.getByTestId('transfer-complete').click();
    await expect.poll(() => stockOf(page, 1, 2)).toBe(4);
    expect((await movements(page)).map((m) => m.type)).toEqual(expect.arrayContaining(['transfer_out', 'transfer_in']));

    await go(page, 'inventory/warehouses', 'warehouses-view');
    await page.getByTestId('warehouse-delete').first().click();
    await page.getByRole('button', { name: 'Yes, Delete' }).click();
    await page.getByTestId('list-alert').waitFor();
    expect(await page.getByTestId('warehouse-row').count()).toBe(2);
    await page.close();
  });

  it.runIf(SHOTS)('draws every screen in both languages, light and dark, wide and narrow', { timeout: 300_000 }, async () => {
    const routes: Array<[string, string]> = [
      ['inventory/overview', 'inventory-view'],
      ['inventory/movements', 'movements-view'],
      ['inventory/transfers', 'transfers-view'],
      ['inventory/warehouses', 'warehouses-view'],
      ['inventory/locations', 'locations-view'],
    ];
    for (const [locale, theme, width] of [['fa', 'light', 1280], ['en', 'dark', 1024], ['fa', 'dark', 1024], ['en', 'light', 1280], ['fa', 'light', 700]] as const) {
      const page = await openShop({ locale, theme, history: true });
      for (const [route, view] of routes) {
        await openThenNarrow(page, width, () => go(page, route, view));
        await page.waitForTimeout(300);
        await page.screenshot({ path: join(SHOTS!, `${view}-${locale}-${theme}-${width}.png`) });
      }
      await openThenNarrow(page, width, () => go(page, 'inventory/overview', 'inventory-view'));
      await page.getByTestId(width < 768 ? 'inventory-adjust' : 'stock-adjust').first().click();
      await page.waitForTimeout(200);
      await page.screenshot({ path: join(SHOTS!, `adjustment-${locale}-${theme}-${width}.png`) });
      await page.close();
    }
  });

  it.each([
    [1024, 'fa', 'light'],
    [1024, 'en', 'dark'],
    [1280, 'fa', 'dark'],
    [1280, 'en', 'light'],
  ] as const)('keeps the stock table\'s actions and one-line SKUs inside a %i px window (%s, %s)', async (width, locale, theme) => {
    const page = await openShop({ width, locale, theme, height: 768 });
    await go(page, 'inventory/overview', 'inventory-view');
    await expect.poll(() => page.getByTestId('stock-row').count()).toBe(3);
    const laid = await page.evaluate(() => {
      const inWindow = (el: Element) => {
        const r = el.getBoundingClientRect();
        return r.left >= 0 && r.right <= document.documentElement.clientWidth;
      };
      const buttons = [...document.querySelectorAll('[data-testid="stock-adjust"], [data-testid="stock-thresholds"]')];
      const skus = [...document.querySelectorAll('[data-testid="stock-sku"]')];
      return {
        actions: buttons.length === 6 && buttons.every(inWindow),
        skus: skus.every((el) => inWindow(el) && el.getBoundingClientRect().height < 2 * parseFloat(getComputedStyle(el).lineHeight)),
      };
    });
    if (SHOTS) await page.screenshot({ path: join(SHOTS, `inventory-table-${width}-${locale}-${theme}.png`) });
    expect(laid).toEqual({ actions: true, skus: true });
    await page.close();
  });

  it.each([
    ['fa', 'light'],
    ['en', 'dark'],
  ] as const)('shows each stock record and movement as its own card in a 720 px window (%s, %s)', async (locale, theme) => {
    const page = await openShop({ locale, theme, history: true });
    await openThenNarrow(page, 720, () => go(page, 'inventory/overview', 'inventory-view'));
    await expect.poll(() => page.getByTestId('stock-card').count()).toBe(3);
    const cards = await page.getByTestId('stock-card').evaluateAll((list) =>
      list.map((card) => ({
        sku: card.querySelector('[data-testid="stock-sku"]')?.textContent,
        picture: card.querySelector('[data-testid="stock-picture"]')?.textContent,
        variety: card.querySelector('[data-testid="stock-variety"]')?.textContent,
        status: card.querySelector('[data-testid="stock-status"]')?.textContent,
        figures: [...card.querySelectorAll('[data-testid="stock-figures"] dd')].map((dd) => [dd.textContent, dd.className.includes('text-red')]),
      })),
    );
    const low = locale === 'fa' ? 'موجودی\u200cکم' : 'Low Stock Alert';
    const bySku = Object.fromEntries(cards.map((c) => [c.sku, c]));
    const n = (value: number) => (locale === 'fa' ? '۰۱۲۳۴۵۶۷۸۹'[value] : String(value));
    // Without a picture the SKU's first letters stand in its place.
    expect(bySku['SHRT-2']).toEqual({ sku: 'SHRT-2', picture: 'SH', variety: 'Lسرمه‌ای', status: low, figures: [[n(3), false], [n(2), false], [n(0), false], [n(1), true]] });
    expect(cards.map((c) => c.sku).sort()).toEqual(['SHRT-1', 'SHRT-2', 'SHRT-3']);
    if (SHOTS) await page.screenshot({ path: join(SHOTS, `inventory-cards-720-${locale}-${theme}.png`), fullPage: true });

    await page.setViewportSize({ width: 1280, height: 900 });
    await go(page, 'inventory/movements', 'movements-view');
    await page.setViewportSize({ width: 720, height: 900 });
    await expect.poll(() => page.getByTestId('movement-card').count()).toBe(2);
    const damage = page.getByTestId('movement-card').filter({ hasText: 'MAN-10002' });
    expect(await damage.getByTestId('movement-note').textContent()).toBe('پارگی درز آستین');
    expect(await damage.textContent()).toContain('انبار مرکزی');
    expect(await page.getByTestId('data-cards').locator('dl').count()).toBe(0);
    if (SHOTS) await page.screenshot({ path: join(SHOTS, `movement-cards-720-${locale}-${theme}.png`), fullPage: true });
    await page.close();
  });
});
