// The dashboard's stock cards and the apparel and dead-stock reports inside the shell on the device's own
// data: charts drawn with the interface's digits, only counted sales sell, and a report printed through
// the print service with every record text escaped (saved as a PDF). Screenshots in Persian and English,
// light and dark, at 1280 and 1024 px.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { SHOTS, shellPages, type Look } from '../../../tests/support/shellRoute';

const HOSTILE = '<img src=x onerror="window.__hacked=1">';

const openShop = shellPages();

const daysAgo = (n: number) => new Date(Date.now() - n * 86_400_000).toISOString();
const order = (id: number, status: string, when: string, extra: Record<string, unknown> = {}) => ({
  id, organization_id: 1, order_number: `ORD-00000${id}`, status, payment_status: 'paid', total: 1, tax: 0, date_created: when, ...extra,
});
const SHOP = {
  categories: [{ id: 1, organization_id: 1, name: 'کاپشن' }, { id: 2, organization_id: 1, name: 'Jeans' }],
  products: [
    { id: 1, organization_id: 1, title: 'کاپشن چرم', category_id: 1 },
    { id: 2, organization_id: 1, title: HOSTILE, category_id: 2 },
  ],
  colors: [{ id: 1, organization_id: 1, name: 'مشکی', hex_code: '#111111' }, { id: 2, organization_id: 1, name: 'آبی', hex_code: '#2563eb' }],
  sizes: [{ id: 1, organization_id: 1, name: '40' }, { id: 2, organization_id: 1, name: '42' }],
  warehouses: [{ id: 1, organization_id: 1, name: 'انبار مرکزی' }, { id: 2, organization_id: 1, name: 'فروشگاه' }],
  product_variants: [
    { id: 1, organization_id: 1, product_id: 1, sku: 'JK-40', color_id: 1, size_id: 1, price: 2_000_000, cost: 1_000_000, date_created: daysAgo(200) },
    { id: 2, organization_id: 1, product_id: 1, sku: 'JK-42', color_id: 2, size_id: 2, price: 2_000_000, date_created: daysAgo(200) },
    { id: 3, organization_id: 1, product_id: 2, sku: 'JN-40', color_id: 2, size_id: 1, price: 900_000, cost: 500_000, date_created: daysAgo(120) },
  ],
  inventory_items: [
    { id: 1, organization_id: 1, variant_id: 1, warehouse_id: 1, quantity: 14 },
    { id: 2, organization_id: 1, variant_id: 1, warehouse_id: 2, quantity: 6 },
    { id: 3, organization_id: 1, variant_id: 2, warehouse_id: 1, quantity: 3 },
    { id: 4, organization_id: 1, variant_id: 3, warehouse_id: 2, quantity: 8 },
  ],
  // Each order's amount is what its lines come to: the apparel report spreads it over them by value.
  orders: [
    order(1, 'completed', daysAgo(2), { total: 6_000_000 }),
    order(2, 'completed', daysAgo(5), { total: 2_000_000 }),
    order(3, 'draft', daysAgo(1), { total: 45_000_000 }),
    order(4, 'cancelled', daysAgo(1), { total: 45_000_000 }),
  ],
  order_items: [
    { id: 1, order_id: 1, variant_id: 1, quantity: 3, unit_price: 2_000_000 },
    { id: 2, order_id: 2, variant_id: 2, quantity: 1, unit_price: 2_000_000 },
    { id: 3, order_id: 3, variant_id: 3, quantity: 50, unit_price: 900_000 },
    { id: 4, order_id: 4, variant_id: 3, quantity: 50, unit_price: 900_000 },
  ],
  inventory_movements: [
    { id: 1, organization_id: 1, type: 'purchase', quantity: 20, variant_id: 1, created_at: daysAgo(6) },
    { id: 2, organization_id: 1, type: 'sale', quantity: 3, variant_id: 1, created_at: daysAgo(2) },
    { id: 3, organization_id: 1, type: 'sale', quantity: 1, variant_id: 2, created_at: daysAgo(5) },
  ],
};

const LOOKS: Look[] = [
  { locale: 'fa', width: 1280, theme: 'light' },
  { locale: 'en', width: 1024, theme: 'dark' },
  { locale: 'fa', width: 1024, theme: 'dark' },
  { locale: 'en', width: 1280, theme: 'light' },
];
const digits = (look: Look) => (look.locale === 'fa' ? /[۰-۹]/ : /[0-9]/);
const foreignDigits = (look: Look) => (look.locale === 'fa' ? /[0-9]/ : /[۰-۹]/);

const openRoute = (route: string, look: Look) => openShop(route, look, SHOP);

/** Keeps each print's markup and title instead of printing; the container stays until `finishPrint`. */
async function catchPrints(page: Page): Promise<void> {
  await page.evaluate(() => {
    const prints: Array<{ html: string; text: string; title: string }> = [];
    (window as unknown as { __prints: typeof prints }).__prints = prints;
    window.print = () => {
      const portal = document.getElementById('pelmora-active-print-portal');
      prints.push({ html: portal?.innerHTML ?? '', text: portal?.textContent ?? '', title: document.title });
    };
  });
}
const prints = (page: Page) => page.evaluate(() => (window as unknown as { __prints: Array<{ html: string; text: string; title: string }> }).__prints);

describe('the dashboard stock cards', () => {
  it.each(LOOKS)('draws stock flow and categories, real stock per warehouse and the best sellers (%j)', async (look) => {
    const page = await openRoute('dashboard', look);
    await page.getByTestId('dashboard').waitFor();
    await page.locator('[data-testid="stock-flow-chart"] svg .recharts-bar-rectangle').first().waitFor({ timeout: 20_000 });
    await page.locator('[data-testid="category-chart"] svg .recharts-pie-sector').first().waitFor();
    const ticks = await page.locator('[data-testid="stock-flow-chart"] svg text').allTextContents();
    expect(ticks.some((tick) => digits(look).test(tick))).toBe(true);
    expect(ticks.join('')).not.toMatch(foreignDigits(look));
    // 20 + 3 units in the main warehouse, 6 + 8 in the shop.
    const split = await page.getByTestId('warehouse-split').textContent();
    expect(split).toContain(look.locale === 'fa' ? '۱۷' : '17');
    expect(split).toContain(look.locale === 'fa' ? '۱۴' : '14');
    // Only counted sales rank: the jeans' draft and cancelled 50 pieces do not.
    const top = await page.getByTestId('top-products').locator('li').allTextContents();
    expect(top[0]).toContain('کاپشن چرم');
    expect(top[0]).toContain(look.locale === 'fa' ? '۴' : '4');
    expect(await page.getByTestId('stock-health').textContent()).toMatch(digits(look));
    await page.getByTestId('stock-flow-chart').scrollIntoViewIfNeeded();
    const box = (await page.getByTestId('stock-flow-chart').boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await expect.poll(() => page.locator('[data-testid="stock-flow-chart"] .recharts-tooltip-wrapper').textContent()).toMatch(digits(look));
    await page.setViewportSize({ width: look.width, height: 2400 });
    await page.getByTestId('stock-panels').screenshot({ path: `${SHOTS}/dashboard-stock-${look.locale}-${look.theme}-${look.width}.png` });
    await page.context().close();
  });
});

describe('the apparel report', () => {
  it.each(LOOKS)('ranks sizes, colours and variants of counted sales only (%j)', async (look) => {
    const page = await openRoute('reports/apparel', look);
    await expect.poll(() => page.getByTestId('total-units').textContent(), { timeout: 20_000 }).toContain(look.locale === 'fa' ? '۴' : '4');
    // A size is named as the catalog writes it.
    expect(await page.getByTestId('best-size').textContent()).toContain('40');
    expect(await page.getByTestId('best-color').textContent()).toContain('مشکی');
    expect(await page.getByTestId('turnover').textContent()).toContain(look.locale === 'fa' ? '۸,۰۰۰,۰۰۰' : '8,000,000');
    expect(await page.getByTestId('sku-rows').locator('tbody tr').count()).toBe(2);
    await page.setViewportSize({ width: look.width, height: 2400 });
    await page.getByTestId('apparel-report').screenshot({ path: `${SHOTS}/apparel-${look.locale}-${look.theme}-${look.width}.png` });
    await page.context().close();
  });
});

describe('the dead-stock report', () => {
  it.each(LOOKS.slice(0, 2))('lists stock without a counted sale, capital from stored cost only (%j)', async (look) => {
    const page = await openRoute('reports/dead-stock', look);
    // At 30 days only the jeans (never sold in a counted sale, 120 days old) are listed.
    await expect.poll(() => page.getByTestId('dead-rows').locator('tbody tr').count(), { timeout: 20_000 }).toBe(1);
    expect(await page.getByTestId('tied-capital').textContent()).toContain(look.locale === 'fa' ? '۴,۰۰۰,۰۰۰' : '4,000,000');
    await page.getByTestId('threshold').selectOption('15');
    await expect.poll(() => page.getByTestId('dead-rows').locator('tbody tr').count()).toBe(1);
    await page.setViewportSize({ width: look.width, height: 2400 });
    await page.getByTestId('dead-stock-report').screenshot({ path: `${SHOTS}/dead-stock-${look.locale}-${look.theme}-${look.width}.png` });
    await page.context().close();
  });

  it('prints the report with the record texts escaped, as a PDF', async () => {
    const page = await openRoute('reports/dead-stock', { locale: 'en', width: 1280, theme: 'light' });
    await page.getByTestId('dead-rows').waitFor({ timeout: 20_000 });
    await catchPrints(page);
    await page.getByTestId('print-report').click();
    await expect.poll(async () => (await prints(page)).length).toBe(1);
    const [printed] = await prints(page);
    expect(printed!.title).toBe('Pelmora_Dead_Stock_Report');
    expect(printed!.text).toContain(HOSTILE);
    expect(printed!.html).not.toContain('<img');
    expect(await page.evaluate(() => (window as unknown as { __hacked?: number }).__hacked)).toBeUndefined();
    await page.emulateMedia({ media: 'print' });
    const pdf = await page.pdf({ path: `${SHOTS}/dead-stock-print.pdf`, format: 'A4' });
    expect(pdf.subarray(0, 5).toString()).toBe('%PDF-');
    await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    await page.context().close();
  });

  it('prints the apparel report in Persian through the print service', async () => {
    const page = await openRoute('reports/apparel', { locale: 'fa', width: 1280, theme: 'light' });
    await page.getByTestId('sku-rows').waitFor({ timeout: 20_000 });
    await catchPrints(page);
    await page.getByTestId('print-report').click();
    await expect.poll(async () => (await prints(page)).length).toBe(1);
    const [printed] = await prints(page);
    expect(printed!.title).toBe('گزارش_تحلیل_اقلام_و_مد');
    expect(printed!.text).toContain('JK-40');
    expect(printed!.html).toContain('dir="rtl"');
    await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    await page.context().close();
  });
});

describe('the report tables in a narrow window', () => {
  const NARROW: Look[] = [
    { locale: 'fa', width: 640, theme: 'light' },
    { locale: 'en', width: 640, theme: 'dark' },
  ];
  it.each(NARROW)('show one card per row instead of a table (%j)', async (look) => {
    const reports = [
      ['reports/sales', 'sale-rows', 'sales-profit', 2],
      ['reports/apparel', 'sku-rows', 'apparel-report', 2],
      ['reports/dead-stock', 'dead-rows', 'dead-stock-report', 1],
    ] as const;
    const page = await openRoute('dashboard', look);
    for (const [route, rows, screen, count] of reports) {
      await page.evaluate((key) => window.__pelmoraShell!.navigate(key), route);
      const cards = page.getByTestId(rows).getByTestId('report-row-card');
      await expect.poll(() => cards.count(), { timeout: 20_000 }).toBe(count);
      expect(await page.getByTestId(rows).locator('table').count()).toBe(0);
      expect(await cards.first().textContent()).toMatch(digits(look));
      const wide = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
      expect(wide, `${route} scrolls sideways`).toBe(false);
      await page.setViewportSize({ width: look.width, height: 2400 });
      await page.getByTestId(screen).screenshot({ path: `${SHOTS}/${screen}-narrow-${look.locale}-${look.theme}.png` });
      await page.setViewportSize({ width: look.width, height: 900 });
    }
    await page.context().close();
  });
});
