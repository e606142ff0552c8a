// The orders and customers screens inside the shell on the device's own data: a search typed in Persian
// digits finds an order, a status chosen in its details takes the stock once, and a customer is added.
// Screenshots of each screen go to PELMORA_SCREENSHOTS when set.
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openSeededShop, openThenNarrow, useComponentBrowser, type ShellLook } from '../../../tests/support/componentPage';
import { rowActionsOutOfView } from '../../../tests/support/rowActions';

const FIXTURE = 'page/catalog/attributes/AttributeScreens.fixture.tsx';
const SHOTS = process.env.PELMORA_SCREENSHOTS;

const WAREHOUSES = [{ id: 1, organization_id: 1, name: 'انبار مرکزی', code: 'WH-101', type: 'warehouse', status: 'active' }];
const PRODUCTS = [{ id: 1, organization_id: 1, title: 'پیراهن کتان', status: 'published' }];
const VARIANTS = [
  { id: 1, organization_id: 1, product_id: 1, sku: 'SHRT-1', color_name: 'سرمه‌ای', size_name: 'L' },
  { id: 2, organization_id: 1, product_id: 1, sku: 'SHRT-2', color_name: 'سفید', size_name: 'M' },
];
const STOCK = VARIANTS.map((v) => ({ id: v.id, organization_id: 1, variant_id: v.id, warehouse_id: 1, quantity: 10, reserved_quantity: 0, damaged_quantity: 0 }));
const ACCOUNTS = [
  { id: 1, organization_id: 1, name: 'صندوق فروشگاه', type: 'cashbox', opening_balance: 0, current_balance: 0 },
  { id: 2, organization_id: 1, name: 'بانک ملت', type: 'bank', opening_balance: 0, current_balance: 0 },
];
const CUSTOMERS = [
  { id: 1, organization_id: 1, name: 'سارا احمدی', phone: '09121234567', email: 'sara@example.com', address: 'تهران - ونک - خیابان ملاصدرا', status: 'active', date_created: '2026-03-01T10:00:00.000Z' },
  { id: 2, organization_id: 1, name: 'Textile House', phone: '02188776655', status: 'active', date_created: '2026-03-05T10:00:00.000Z' },
];
const ORDERS = [
  { id: 1, organization_id: 1, order_number: 'ORD-482913', customer_id: 1, warehouse_id: 1, status: 'draft', payment_status: 'pending', payment_method: 'credit', subtotal: 350000, discount: 0, tax: 0, total: 350000, currency: 'TOMAN', date_created: '2026-03-20T09:00:00.000Z' },
  { id: 2, organization_id: 1, order_number: 'ORD-130577', customer_id: 2, warehouse_id: 1, status: 'cancelled', payment_status: 'paid', payment_method: 'cash', subtotal: 120000, discount: 0, tax: 0, total: 120000, currency: 'TOMAN', date_created: '2026-03-19T09:00:00.000Z' },
  { id: 4, organization_id: 1, order_number: 'ORD-209118', customer_id: 1, warehouse_id: 1, status: 'completed', payment_status: 'pending', payment_method: 'credit', subtotal: 90000, discount: 0, tax: 0, total: 90000, currency: 'TOMAN', date_created: '2026-03-21T09:00:00.000Z' },
  { id: 3, organization_id: 1, order_number: 'ORD-771204', warehouse_id: 1, status: 'processing', payment_status: 'partially_paid', payment_method: 'cash', subtotal: 90000, discount: 0, tax: 0, total: 90000, currency: 'TOMAN', date_created: '2026-03-18T09:00:00.000Z' },
];
const LINES = [
  { id: 1, organization_id: 1, order_id: 1, variant_id: 1, quantity: 2, unit_price: 100000, discount: 0, total: 200000 },
  { id: 2, organization_id: 1, order_id: 1, variant_id: 2, quantity: 1, unit_price: 160000, discount: 10000, total: 150000 },
];

const run = useComponentBrowser({ screenshots: SHOTS });

function openShop(look: ShellLook = {}): Promise<Page> {
  return openSeededShop(run, FIXTURE, {
    warehouses: WAREHOUSES,
    products: PRODUCTS,
    product_variants: VARIANTS,
    inventory_items: STOCK,
    financial_accounts: ACCOUNTS,
    customers: CUSTOMERS,
    orders: ORDERS,
    order_items: LINES,
  }, look);
}

async function go(page: Page, route: string, view: string): Promise<void> {
  const link = page.locator(`[data-route="${route}"]`);
  if (!(await link.isVisible())) await page.locator('#tour-nav-orders').click();
  await link.click();
  await page.getByTestId(view).waitFor();
}

const stored = (page: Page, collection: string) => page.evaluate((name) => JSON.parse(localStorage.getItem(`pelmora_db_${name}`) ?? '[]') as Array<Record<string, unknown>>, collection);

describe('sales screens', () => {
  it('finds an order by a number typed in Persian digits and confirms it, taking its stock once', async () => {
    const page = await openShop();
    await go(page, 'orders/all', 'orders-view');
    await expect.poll(() => page.getByTestId('order-row').count()).toBe(4);
    await page.getByTestId('orders-search').fill('۴۸۲۹۱۳');
    await expect.poll(() => page.getByTestId('order-row').count()).toBe(1);
    await page.getByTestId('order-details-open').click();
    await page.getByTestId('order-items').waitFor();
    expect(await page.getByTestId('order-items').textContent()).toContain('پیراهن کتان');
    await page.getByTestId('status-select').selectOption('confirmed');
    await expect.poll(async () => (await stored(page, 'orders')).find((o) => o.id === 1)?.status).toBe('confirmed');
    const sales = (await stored(page, 'inventory_movements')).filter((m) => m.reference_type === 'order' && m.type === 'sale');
    expect(sales.map((m) => m.quantity).sort()).toEqual([1, 2]);
    expect((await stored(page, 'inventory_items')).map((r) => r.quantity).sort()).toEqual([8, 9]);
    await page.close();
  });

  it('adds a customer and shows only sales in the customer totals', async () => {
    const page = await openShop({ locale: 'en' });
    await go(page, 'customers/all', 'customers-view');
    await expect.poll(() => page.getByTestId('customer-row').count()).toBe(2);
    await page.getByTestId('customer-add').click();
    await page.getByTestId('customer-name').fill('Maryam');
    await page.getByTestId('customer-phone').fill('۰۹۳۵۱۱۱۲۲۳۳');
    await page.getByTestId('customer-save').dblclick();
    await expect.poll(() => page.getByTestId('customer-row').count()).toBe(3);
    // Typed in Persian digits, stored as the digits every search and dialler reads.
    expect((await stored(page, 'customers')).filter((c) => c.name === 'Maryam').map((c) => c.phone)).toEqual(['09351112233']);
    // Textile House has only a cancelled order.
    await page.getByTestId('customers-search').fill('tex');
    await expect.poll(() => page.getByTestId('customer-row').count()).toBe(1);
    expect(await page.getByTestId('customer-figures').textContent()).toBe('0 Toman0 orders');
    // Sara's one sale reads as one order, not "1 orders".
    await page.getByTestId('customers-search').fill('sara');
    await expect.poll(() => page.getByTestId('customer-row').count()).toBe(1);
    expect(await page.getByTestId('customer-figures').textContent()).toBe('90,000 Toman1 order');
    await page.close();
  });

  it.each([
    { locale: 'en', width: 1024 },
    { locale: 'fa', width: 1024 },
    { locale: 'en', width: 1280 },
  ])('keeps every customer action in view and named ($locale, $width px)', async (look) => {
    const page = await openShop({ ...look, theme: 'dark' });
    await go(page, 'customers/all', 'customers-view');
    await expect.poll(() => page.getByTestId('customer-row').count()).toBeGreaterThan(0);
    expect(await rowActionsOutOfView(page)).toEqual([]);
    await page.getByRole('button', { name: look.locale === 'fa' ? 'سابقه خرید' : 'History', exact: true }).first().waitFor();
    await page.close();
  });

  it.runIf(SHOTS)('draws both screens in both languages, light and dark, wide and narrow', { timeout: 300_000 }, async () => {
    for (const [locale, theme, width] of [['fa', 'light', 1280], ['en', 'dark', 1024], ['fa', 'dark', 1024], ['en', 'light', 1280], ['fa', 'light', 700]] as const) {
      const page = await openShop({ locale, theme });
      for (const [route, view] of [['orders/all', 'orders-view'], ['customers/all', 'customers-view']] as const) {
        await openThenNarrow(page, width, () => go(page, route, view));
        await page.waitForTimeout(300);
        await page.screenshot({ path: join(SHOTS!, `${view}-${locale}-${theme}-${width}.png`) });
      }
      await openThenNarrow(page, width, () => go(page, 'orders/all', 'orders-view'));
      // The second row is the order with lines (the newest has none).
      await page.locator('[data-testid="order-details-open"]:visible').nth(1).click();
      await page.getByTestId('order-items').waitFor();
      await page.waitForTimeout(200);
      await page.screenshot({ path: join(SHOTS!, `order-details-${locale}-${theme}-${width}.png`), fullPage: true });
      await page.keyboard.press('Escape');
      await page.locator('[data-testid="order-settle"]:visible').first().click();
      await page.getByTestId('settle-dialog').waitFor();
      await page.waitForTimeout(200);
      await page.screenshot({ path: join(SHOTS!, `settle-${locale}-${theme}-${width}.png`) });
      await page.close();
    }
  });
});
