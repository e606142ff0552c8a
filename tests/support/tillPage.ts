// The till inside the shell on the device's own data, for the browser runs: a browser for the file, a
// small clothing shop seeded into a fresh page, and the till opened in the chosen language, theme and width.
import { join } from 'node:path';
import { expect } from 'vitest';
import type { Page } from 'playwright-core';
import { seedLocalShop, useComponentBrowser } from './componentPage';

const FIXTURE = 'page/catalog/attributes/AttributeScreens.fixture.tsx';
const SHOTS = process.env.PELMORA_SCREENSHOTS;

const TITLES = ['پیراهن کتان مردانه', 'شلوار جین راسته', 'مانتو تابستانه', 'کت پشمی زمستانه'];
const COLORS = ['سرمه‌ای', 'مشکی', 'کرم'];
const SIZES = ['M', 'L', 'XL'];
const PRODUCTS = TITLES.map((title, i) => ({ id: i + 1, organization_id: 1, title, status: 'published', category_id: (i % 2) + 1 }));
// SKU PLM-<product><size>; the third size of every product is out of stock, the second has 4.
const VARIANTS = PRODUCTS.flatMap((p, i) =>
  SIZES.map((size, j) => ({
    id: i * 10 + j + 1,
    organization_id: 1,
    product_id: p.id,
    sku: `PLM-${p.id}${j + 1}`,
    barcode: `62610000${p.id}${j + 1}`,
    price: 350000 + i * 150000,
    color_name: COLORS[(i + j) % 3],
    size_name: size,
  })),
);
const STOCK = VARIANTS.map((v, i) => ({ id: i + 1, organization_id: 1, variant_id: v.id, warehouse_id: 1, quantity: [12, 4, 0][i % 3], reserved_quantity: 0, damaged_quantity: 0 }));

export interface TillOptions {
  locale?: string;
  theme?: string;
  width?: number;
  height?: number;
}

/** Starts the page server and the browser for the file; `open` gives a new page on the till. */
export function tillBrowser() {
  const run = useComponentBrowser({ screenshots: SHOTS });

  return async function openTill(options: TillOptions = {}): Promise<Page> {
    const page = await run.browser.newPage();
    await page.setViewportSize({ width: options.width ?? 1280, height: options.height ?? 860 });
    await page.goto(run.pages.fixturePage(FIXTURE));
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
      customers: [{ id: 1, organization_id: 1, name: 'مریم احمدی', phone: '09121234567', status: 'active' }],
    });
    await page.evaluate(([locale, theme]) => {
      localStorage.setItem('pelmora_locale', locale!);
      localStorage.setItem('pelmora_theme_mode', theme!);
    }, [options.locale ?? 'fa', options.theme ?? 'light'] as const);
    await page.reload();
    const link = page.locator('[data-route="orders/create"]');
    if (!(await link.isVisible())) await page.locator('#tour-nav-orders').click();
    await link.click();
    await page.getByTestId('pos-view').waitFor();
    await expect.poll(() => page.getByTestId('pos-card').count()).toBeGreaterThan(3);
    return page;
  };
}

/** Saves a screenshot under PELMORA_SCREENSHOTS when it is set. */
export async function shot(page: Page, name: string): Promise<void> {
  if (SHOTS) await page.screenshot({ path: join(SHOTS, `${name}.png`) });
}
