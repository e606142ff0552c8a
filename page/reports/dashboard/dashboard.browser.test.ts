// The dashboard inside the shell on the device's own data (owner by the mode): its figures count only
// sales, its chart is drawn with a tooltip in the interface's digits, and an empty shop is offered the
// demo data. Screenshots in Persian and English, light and dark, at 1280 and 1024 px.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { SHOTS, shellPages, type Look } from '../../../tests/support/shellRoute';


const openShop = shellPages();

const daysAgo = (n: number) => new Date(Date.now() - n * 86_400_000).toISOString();
const order = (id: number, status: string, total: number, when: string, extra: Record<string, unknown> = {}) => ({
  id, organization_id: 1, order_number: `ORD-00000${id}`, status, payment_status: 'paid', total, tax: 0, date_created: when, ...extra,
});
const SHOP = {
  products: [{ id: 1, organization_id: 1, title: 'کاپشن چرم' }],
  product_variants: [
    { id: 1, organization_id: 1, product_id: 1, sku: 'JK-M', cost: 400_000 },
    { id: 2, organization_id: 1, product_id: 1, sku: 'JK-L' },
  ],
  order_items: [
    { id: 1, order_id: 1, variant_id: 1, quantity: 2 },
    { id: 2, order_id: 2, variant_id: 2, quantity: 1 },
  ],
  inventory_items: [
    { id: 1, organization_id: 1, variant_id: 1, warehouse_id: 1, quantity: 20 },
    { id: 2, organization_id: 1, variant_id: 2, warehouse_id: 1, quantity: 2 },
  ],
  orders: [
    order(1, 'completed', 1_200_000, daysAgo(1)),
    order(2, 'confirmed', 800_000, daysAgo(3)),
    order(3, 'draft', 9_000_000, daysAgo(2)),
    order(4, 'cancelled', 5_000_000, daysAgo(2)),
    order(5, 'completed', 700_000, daysAgo(4), { payment_status: 'refunded' }),
  ],
};


const openRoute = openShop;

async function openDashboard(look: Look, seed: Record<string, unknown[]>): Promise<Page> {
  const page = await openRoute('dashboard', look, seed);
  await page.getByTestId('dashboard').waitFor();
  return page;
}

describe('the dashboard', () => {
  it.each([
    [{ locale: 'fa', width: 1280, theme: 'light' }, '۲,۰۰۰,۰۰۰ تومان', '۲'],
    [{ locale: 'en', width: 1024, theme: 'dark' }, '2,000,000', '2'],
    [{ locale: 'fa', width: 1024, theme: 'dark' }, '۲,۰۰۰,۰۰۰ تومان', '۲'],
    [{ locale: 'en', width: 1280, theme: 'light' }, '2,000,000', '2'],
  ] as const)('counts only sales and draws the chart with a tooltip (%j)', async (look, revenue, lowUnits) => {
    const page = await openDashboard(look, SHOP);
    await expect.poll(() => page.getByTestId('figure-revenue').textContent(), { timeout: 20_000 }).toContain(revenue);
    await page.locator('[data-testid="sales-chart"] svg .recharts-area').first().waitFor();
    await page.getByTestId('low-stock').getByText(lowUnits, { exact: false }).first().waitFor();
    const ticks = await page.locator('[data-testid="sales-chart"] svg text').allTextContents();
    expect(ticks.some((tick) => (look.locale === 'fa' ? /[۰-۹]/ : /[0-9]/).test(tick))).toBe(true);
    expect(ticks.join('')).not.toMatch(look.locale === 'fa' ? /[0-9]/ : /[۰-۹]/);
    const box = (await page.getByTestId('sales-chart').boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    const tooltip = page.locator('[data-testid="sales-chart"] .recharts-tooltip-wrapper');
    await expect.poll(() => tooltip.textContent()).toMatch(look.locale === 'fa' ? /[۰-۹]/ : /[0-9]/);
    await page.screenshot({ path: `${SHOTS}/dashboard-${look.locale}-${look.theme}-${look.width}.png`, fullPage: true });
    await page.context().close();
  });

  it('offers the demo data to the owner of an empty shop and fills it', async () => {
    const page = await openDashboard({ locale: 'fa', width: 1280, theme: 'light' }, {});
    await page.getByTestId('demo-offer').waitFor();
    await page.screenshot({ path: `${SHOTS}/dashboard-empty-fa-1280.png` });
    await page.getByTestId('load-demo').click();
    await page.getByTestId('demo-offer').waitFor({ state: 'detached', timeout: 20_000 });
    await expect.poll(() => page.getByTestId('figure-products').textContent()).not.toBe('۰');
    await page.context().close();
  });
});

describe('the sales and profit report', () => {
  it.each([
    [{ locale: 'fa', width: 1024, theme: 'dark' }],
    [{ locale: 'en', width: 1280, theme: 'light' }],
  ] as const)('sums the sales of all time, leaves unknown cost unknown and writes the CSV (%j)', async (look) => {
    const page = await openRoute('reports/sales', look, { ...SHOP, orders: [...SHOP.orders, order(6, 'completed', 50_000, daysAgo(2), { customer_name: '=cmd|x', order_number: 'ORD-000006' })] });
    await page.getByTestId('preset-allTime').click();
    await expect.poll(() => page.getByTestId('net-sales').textContent(), { timeout: 20_000 }).toContain(look.locale === 'fa' ? '۲,۰۵۰,۰۰۰' : '2,050,000');
    expect(await page.getByTestId('cogs').textContent()).toContain(look.locale === 'fa' ? '۸۰۰,۰۰۰' : '800,000');
    await page.getByTestId('unknown-cost').waitFor();
    await page.locator('[data-testid="sales-profit-chart"] svg .recharts-bar-rectangle').first().waitFor();
    // Nine columns need a wide window; at 1024 px each order is a card.
    const saleRows = page.getByTestId('sale-rows');
    expect(await (look.width >= 1280 ? saleRows.locator('tbody tr') : saleRows.getByTestId('report-row-card')).count()).toBe(3);
    await page.setViewportSize({ width: look.width, height: 2400 });
    await page.getByTestId('sales-profit').screenshot({ path: `${SHOTS}/sales-profit-${look.locale}-${look.theme}-${look.width}.png` });
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('export-csv').click()]);
    expect(download.suggestedFilename()).toBe('pelmora_sales_profit__.csv');
    const text = await (await import('node:fs/promises')).readFile((await download.path())!, 'utf8');
    const lines = text.replace(/^\uFEFF/, '').split('\n');
    expect(lines).toHaveLength(4);
    expect(lines.find((l) => l.includes('ORD-000001'))).toMatch(/,2,1200000,800000,400000,33.3,/);
    expect(lines.find((l) => l.includes('ORD-000006'))).toContain(`"'=cmd|x"`);
    await page.context().close();
  });
});

// April of a small shop with known figures: an order discount, a line discount, a product of unknown cost,
// a draft and a sale of May left out. Plain dates, so every clock puts them on the same days.
const APRIL_SHOP = {
  categories: [{ id: 1, organization_id: 1, name: 'Jackets' }, { id: 2, organization_id: 1, name: 'Hoodies' }],
  products: [
    { id: 1, organization_id: 1, title: 'Jacket', category_id: 1 },
    { id: 2, organization_id: 1, title: 'Hoodie', category_id: 2 },
    { id: 3, organization_id: 1, title: 'Scarf' },
  ],
  product_variants: [
    { id: 1, organization_id: 1, product_id: 1, sku: 'J-M', cost: 200_000 },
    { id: 2, organization_id: 1, product_id: 2, sku: 'H-M', buy_price: 50_000 },
    { id: 3, organization_id: 1, product_id: 3, sku: 'S-1' },
  ],
  orders: [
    order(1, 'completed', 900_000, '2025-04-01', { subtotal: 1_000_000, discount: 100_000, customer_name: 'Sara' }),
    order(2, 'confirmed', 300_000, '2025-04-02', { payment_status: 'pending', customer_name: 'Reza' }),
    order(3, 'completed', 200_000, '2025-04-15', { customer_name: 'Sara K' }),
    order(4, 'draft', 999_000, '2025-04-03'),
    order(5, 'completed', 400_000, '2025-05-02'),
    order(6, 'processing', 180_000, '2025-04-21', { subtotal: 200_000, discount: 20_000, customer_name: 'Ali' }),
  ],
  order_items: [
    { id: 1, organization_id: 1, order_id: 1, variant_id: 1, quantity: 2, unit_price: 500_000 },
    { id: 2, organization_id: 1, order_id: 2, variant_id: 2, quantity: 3, unit_price: 100_000 },
    { id: 3, organization_id: 1, order_id: 3, variant_id: 3, quantity: 1, unit_price: 200_000 },
    { id: 4, organization_id: 1, order_id: 4, variant_id: 1, quantity: 5, unit_price: 200_000 },
    { id: 5, organization_id: 1, order_id: 5, variant_id: 1, quantity: 1, unit_price: 400_000 },
    { id: 6, organization_id: 1, order_id: 6, variant_id: 2, quantity: 2, unit_price: 100_000, discount: 10_000 },
  ],
};

describe('the sales report of a chosen period', () => {
  it.each([
    [{ locale: 'fa', width: 1280, theme: 'light' }],
    [{ locale: 'en', width: 1024, theme: 'dark' }],
  ] as const)('sums April, narrows to paid sales and ranks the categories by profit (%j)', async (look) => {
    const fa = look.locale === 'fa';
    const shown = (text: string) => (fa ? text.replace(/\d/g, (d) => '۰۱۲۳۴۵۶۷۸۹'[Number(d)]!) : text);
    const page = await openRoute('reports/sales', look, APRIL_SHOP);
    await page.getByTestId('sales-profit').waitFor();
    if (fa) {
      for (const [label, typed] of [['از تاریخ', '۱۴۰۴/۰۱/۱۲'], ['تا تاریخ', '۱۴۰۴/۰۲/۱۰']] as const) {
        await page.getByRole('button', { name: label }).click();
        const box = page.getByRole('dialog').getByTestId('jalali-typed');
        await box.fill('');
        await box.pressSequentially(typed);
        await page.getByRole('dialog').getByRole('button', { name: 'بستن' }).last().click();
      }
    } else {
      await page.getByLabel('From Date').fill('2025-04-01');
      await page.getByLabel('To Date').fill('2025-04-30');
    }
    expect(await page.getByTestId('preset-custom').getAttribute('aria-pressed')).toBe('true');
    await expect.poll(() => page.getByTestId('net-sales').textContent(), { timeout: 20_000 }).toContain(shown('1,580,000'));
    expect(await page.getByTestId('gross-sales').textContent()).toContain(shown('1,700,000'));
    expect(await page.getByTestId('discounts').textContent()).toContain(shown('120,000'));
    expect(await page.getByTestId('cogs').textContent()).toContain(shown('650,000'));
    expect(await page.getByTestId('average-order').textContent()).toContain(shown('395,000'));

    await page.getByTestId('payment-filter').selectOption('paid');
    await expect.poll(() => page.getByTestId('net-sales').textContent()).toContain(shown('1,280,000'));
    expect(await page.getByTestId('gross-profit').textContent()).toContain(shown('580,000'));
    const categories = await page.getByTestId('category-row').allTextContents();
    expect(categories).toHaveLength(3);
    expect(categories[0]).toContain('Jackets');
    expect(categories[0]).toContain(shown('600,000'));
    expect(categories[1]).toContain('Hoodies');
    expect(categories[1]).toContain(shown('80,000'));
    expect(categories[2]).toContain(fa ? 'نامشخص' : 'Unknown');
    expect(await page.getByTestId('top-product').first().textContent()).toContain('Jacket');
    await page.getByTestId('group-month').click();
    await page.locator('[data-testid="sales-profit-chart"] svg .recharts-bar-rectangle').first().waitFor({ timeout: 20_000 });
    await page.setViewportSize({ width: look.width, height: 2400 });
    await page.getByTestId('sales-profit').screenshot({ path: `${SHOTS}/sales-period-${look.locale}-${look.theme}-${look.width}.png` });
    await page.context().close();
  });
});
