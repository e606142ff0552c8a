// A day in the full-screen terminal inside the shell: open a shift from the terminal, scan and tap, take
// cash with a preset, sell by F9, leave by Escape, in Persian and English, light and dark, 1280 and 1024 px.
// Screenshots go to PELMORA_SCREENSHOTS when set.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, seedLocalShop, startComponentPages, type ComponentPages } from '../../../tests/support/componentPage';

const FIXTURE = 'page/catalog/attributes/AttributeScreens.fixture.tsx';
const SHOTS = process.env.PELMORA_SCREENSHOTS;

const TITLES = ['پیراهن کتان مردانه', 'شلوار جین راسته', 'مانتو تابستانه', 'کت پشمی زمستانه', 'شال نخی'];
const PRODUCTS = TITLES.map((title, i) => ({ id: i + 1, organization_id: 1, title, status: 'published', category_id: (i % 2) + 1 }));
const VARIANTS = PRODUCTS.flatMap((p, i) =>
  ['M', 'L', 'XL'].map((size, j) => ({ id: i * 10 + j + 1, organization_id: 1, product_id: p.id, sku: `PLM-${p.id}${j + 1}`, barcode: `62610000${p.id}${j + 1}`, price: 350000 + i * 150000, color_name: ['سرمه‌ای', 'مشکی', 'کرم'][(i + j) % 3], size_name: size })),
);
const STOCK = VARIANTS.map((v, i) => ({ id: i + 1, organization_id: 1, variant_id: v.id, warehouse_id: 1, quantity: [12, 4, 0][i % 3], reserved_quantity: 0, damaged_quantity: 0 }));

let pages: ComponentPages;
let browser: Browser;

beforeAll(async () => {
  pages = await startComponentPages(['driver.js', 'exceljs']);
  browser = await launchChromium();
  if (SHOTS) mkdirSync(SHOTS, { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await pages?.close();
});

async function openTerminal(locale: string, theme: string, width: number): Promise<Page> {
  const page = await browser.newPage();
  await page.setViewportSize({ width, height: 800 });
  await page.goto(pages.fixturePage(FIXTURE));
  await seedLocalShop(page, {
    warehouses: [{ id: 1, organization_id: 1, name: 'شعبه ونک', code: 'WH-101', status: 'active' }],
    categories: [
      { id: 1, organization_id: 1, name: 'پیراهن و شلوار' },
      { id: 2, organization_id: 1, name: 'پوشاک بیرونی' },
    ],
    products: PRODUCTS,
    product_variants: VARIANTS,
    inventory_items: STOCK,
    financial_accounts: [{ id: 1, organization_id: 1, name: 'صندوق ونک', type: 'cashbox', warehouse_id: 1, status: 'active', opening_balance: 0 }],
  });
  await page.evaluate(([l, t]) => {
    localStorage.setItem('pelmora_locale', l!);
    localStorage.setItem('pelmora_theme_mode', t!);
  }, [locale, theme] as const);
  await page.reload();
  const link = page.locator('[data-route="orders/create"]');
  if (!(await link.isVisible())) await page.locator('#tour-nav-orders').click();
  await link.click();
  await page.getByTestId('pos-fullscreen').click();
  await page.getByTestId('pos-terminal').waitFor();
  await expect.poll(() => page.getByTestId('terminal-tile').count()).toBeGreaterThan(3);
  return page;
}

const shot = async (page: Page, name: string) => {
  if (SHOTS) await page.screenshot({ path: join(SHOTS, `${name}.png`) });
};

describe('the full-screen terminal', () => {
  it.each([
    ['fa', 'light', 1280],
    ['en', 'dark', 1024],
    ['fa', 'dark', 1024],
    ['en', 'light', 1280],
  ])('runs a sale into a shift in %s (%s, %i px)', async (locale, theme, width) => {
    const page = await openTerminal(locale, theme, width);
    const name = `terminal-${locale}-${theme}-${width}`;
    await shot(page, `${name}-empty`);

    await page.getByTestId('terminal-shift').click();
    await page.getByTestId('shift-opening').fill(locale === 'fa' ? '۵۰۰٬۰۰۰' : '500,000');
    await page.getByTestId('shift-open').click();
    await page.getByTestId('shift-panel').waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByTestId('shift-dialog').count()).toBe(0);
    expect(await page.getByTestId('pos-terminal').count()).toBe(1);
    await expect.poll(() => page.getByTestId('terminal-shift-tag').count()).toBe(1);

    await page.getByTestId('terminal-scan').click();
    await page.keyboard.type('۶۲۶۱۰۰۰۰۱۱', { delay: 5 });
    await page.keyboard.press('Enter');
    await expect.poll(() => page.getByTestId('terminal-line').count()).toBe(1);
    await page.locator('[data-testid="terminal-tile"][data-sku="PLM-42"]').click();
    await page.getByTestId('terminal-pay-cash').click();
    // 350,000 + 800,000 rounded up to the next 100,000.
    await page.getByTestId('terminal-preset').nth(2).click();
    await expect.poll(() => page.getByTestId('terminal-cash').inputValue()).toMatch(/1[,٬]200[,٬]000|۱[,٬]۲۰۰[,٬]۰۰۰/);
    await shot(page, `${name}-cart`);
    // The header holds one row: every shown part of it shares a line with every other.
    const parts = await page.getByTestId('terminal-header').evaluate((header) =>
      [...header.children].map((c) => c.getBoundingClientRect()).filter((r) => r.width > 0).map((r) => [r.top, r.bottom]),
    );
    expect(Math.max(...parts.map(([top]) => top!))).toBeLessThan(Math.min(...parts.map(([, bottom]) => bottom!)));

    await page.keyboard.press('F9');
    await page.getByTestId('pos-success').waitFor();
    await shot(page, `${name}-success`);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_db_orders') ?? '[]') as Array<Record<string, unknown>>);
    expect(stored).toHaveLength(1);
    expect(stored[0]).toMatchObject({ total: 1_150_000, payment_method: 'cash', status: 'completed' });
    expect(stored[0]!.pos_shift_id).toBeDefined();

    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByTestId('pos-success').count()).toBe(0);
    expect(await page.getByTestId('pos-terminal').count()).toBe(1);
    // The page beneath does not scroll while the terminal covers it.
    await page.mouse.move(width / 2, 30);
    await page.mouse.wheel(0, 600);
    expect(await page.evaluate(() => document.scrollingElement?.scrollTop ?? 0)).toBe(0);
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByTestId('pos-terminal').count()).toBe(0);
    expect(await page.evaluate(() => document.body.classList.contains('pos-fullscreen-active'))).toBe(false);
    await page.close();
  });
});
