// Every screen of a signed-in cloud shop, opened once with the service up and again with it unreachable:
// each draws what the device copy holds or says why it cannot, and none shows a raw technical error, the
// error card or a spinner that never ends. A plain browser keeps no queue, so a save there fails in the
// user's language and keeps what was typed.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useCloudApp } from '../../tests/support/appPage';
import { cloudProfilePage, signInOnForm } from '../../tests/support/signedInPage';

const SCREENSHOTS = 'test-results/screenshots';
const PASSWORD = 'secret-pass-1';

const run = useCloudApp({
  seed: (cloud) => {
    const owner = cloud.control.addUser({ email: 'owner@shop.test', password: PASSWORD, first_name: 'سارا', last_name: 'احمدی' });
    const org = cloud.control.addOrganization({ name: 'پوشاک آریا', slug: 'arya' }, owner.id).id;
    cloud.control.seed('warehouses', [{ id: 2, organization_id: org, name: 'انبار ونک', code: 'VNK', status: 'active', is_default: true }]);
    cloud.control.seed('products', [{ id: 10, organization_id: org, title: 'پیراهن کتان', status: 'published' }]);
    cloud.control.seed('product_variants', [{ id: 11, organization_id: org, product_id: 10, sku: 'SH-101', barcode: '6261234567890', price: 150000, cost: 90000 }]);
    cloud.control.seed('inventory_items', [{ id: 1, organization_id: org, variant_id: 11, warehouse_id: 2, quantity: 10 }]);
    cloud.control.seed('customers', [{ id: 5, organization_id: org, name: 'مریم رضایی', phone: '09120000000', status: 'active' }]);
  },
  screenshots: SCREENSHOTS,
});

// Each screen, with a record of the device copy it must still show offline (null: no record to look for).
const SCREENS: Array<[string, string | null]> = [
  ['dashboard', null],
  ['products/all', 'پیراهن کتان'],
  ['products/variants', 'SH-101'],
  ['products/categories', null],
  ['products/collections', null],
  ['products/brands', null],
  ['products/seasons', null],
  ['products/colors', null],
  ['products/size-groups', null],
  ['products/sizes', null],
  ['products/size-guides', null],
  ['inventory/overview', 'SH-101'],
  ['inventory/barcodes', 'پیراهن کتان'],
  ['inventory/movements', null],
  ['inventory/warehouses', 'انبار ونک'],
  ['inventory/locations', null],
  ['inventory/transfers', null],
  ['orders/all', null],
  ['orders/create', 'پیراهن کتان'],
  ['customers/all', 'مریم رضایی'],
  ['sales/catalog', null],
  ['sales/catalog/requests', null],
  ['sales/woocommerce', null],
  ['purchasing/suppliers', null],
  ['purchasing/orders', null],
  ['production/overview', null],
  ['production/materials', null],
  ['production/boms', null],
  ['production/orders', null],
  ['production/contractors', null],
  ['accounting/dashboard', null],
  ['accounting/expenses', null],
  ['accounting/persons', 'مریم رضایی'],
  ['accounting/accounts', null],
  ['accounting/cheques', null],
  ['accounting/landed-costs', null],
  ['accounting/tax', null],
  ['accounting/export', null],
  ['reports/sales', null],
  ['reports/inventory', null],
  ['reports/apparel', null],
  ['settings/org', null],
  ['settings/members', 'owner@shop.test'],
  ['settings/sync', null],
  ['settings/backup', null],
];

/** How a browser, the runtime or the service words a failure, and English sentences inside the Persian page. */
const RAW_TEXT = /fetch|socket|network|TypeError|undefined|NaN|Invalid|Error|HTTP|status \d|cannot be reached|\b[a-z]{3,} [a-z]{2,} [a-z]{2,}\b/i;
const LOADING = /در حال (بارگذاری|دریافت)|Loading/;

async function signedIn(locale: 'fa' | 'en'): Promise<Page> {
  const page = await cloudProfilePage(run.browser, run.cloud.url, run.app.url('/'), { locale });
  await signInOnForm(page, 'owner@shop.test', PASSWORD);
  return page;
}

/** Opens a screen and waits until it has stopped loading; false when it never does. */
async function open(page: Page, route: string): Promise<boolean> {
  await page.evaluate((key) => window.__pelmoraShell!.navigate(key), route);
  return page
    .waitForFunction(
      (loading) => {
        const main = document.querySelector('main');
        if (!main || main.querySelector('[data-testid=screen-loading], .animate-spin')) return false;
        return !new RegExp(loading).test(main.textContent ?? '');
      },
      LOADING.source,
      { timeout: 20_000 },
    )
    .then(() => true, () => false);
}

/** Whether the screen comes to show the record (a list may draw empty for a moment before its rows). */
function showsRecord(page: Page, record: string): Promise<boolean> {
  return page.locator('main').getByText(record).locator('visible=true').first().waitFor({ timeout: 10_000 }).then(() => true, () => false);
}

/** What is wrong with the open screen, as short notes (none when it is sound). */
async function faultsOf(page: Page, route: string, record: string | null, settled: boolean): Promise<string[]> {
  const shown = record ? await showsRecord(page, record) : true;
  // A web address the screen shows (the storefront's public link) is content, not an error's words.
  const text = (await page.locator('main').innerText()).replace(/\bhttps?:\/\/\S+/g, '');
  const faults: string[] = [];
  if (!settled) faults.push(`${route}: still loading`);
  if (await page.getByTestId('error-card').count()) faults.push(`${route}: error card`);
  const raw = RAW_TEXT.exec(text);
  if (raw) faults.push(`${route}: raw text "${raw[0]}"`);
  if (!shown) faults.push(`${route}: "${record}" missing`);
  // The header says offline once the screen's first request has failed: wait for it, do not read it at once.
  const offline = await page.getByTestId('connection-offline').waitFor({ state: 'visible', timeout: 10_000 }).then(() => true, () => false);
  if (!offline) faults.push(`${route}: header not offline`);
  return faults;
}

describe('cloud mode with the service unreachable', () => {
  it('every screen opened once online shows the device copy offline, in Persian, with no raw error and no endless loading', async () => {
    const page = await signedIn('fa');
    for (const [route] of SCREENS) await open(page, route);
    run.cloud.control.setDown(true);
    const faults: string[] = [];
    try {
      for (const [route, record] of SCREENS) {
        const settled = await open(page, route);
        faults.push(...(await faultsOf(page, route, record, settled)));
        if (['products/all', 'orders/create', 'customers/all', 'accounting/dashboard'].includes(route)) {
          await page.screenshot({ path: `${SCREENSHOTS}/offline-${route.replace(/\//g, '-')}-fa.png` });
        }
      }
    } finally {
      run.cloud.control.setDown(false);
      await page.context().close();
    }
    expect(faults).toEqual([]);
  }, 300_000);

  it('the same screens in English draw the device copy', async () => {
    const page = await signedIn('en');
    const shown: Array<[string, string]> = [['products/all', 'پیراهن کتان'], ['orders/create', 'پیراهن کتان'], ['customers/all', 'مریم رضایی'], ['inventory/warehouses', 'انبار ونک']];
    for (const [route] of shown) await open(page, route);
    run.cloud.control.setDown(true);
    const faults: string[] = [];
    try {
      for (const [route, record] of shown) {
        const settled = await open(page, route);
        if (!settled) faults.push(`${route}: still loading`);
        if (!(await showsRecord(page, record))) faults.push(`${route}: "${record}" missing`);
        const text = await page.locator('main').innerText();
        if (/fetch|socket|TypeError|Invalid payload/i.test(text)) faults.push(`${route}: raw text`);
        await page.screenshot({ path: `${SCREENSHOTS}/offline-${route.replace(/\//g, '-')}-en.png` });
      }
    } finally {
      run.cloud.control.setDown(false);
      await page.context().close();
    }
    expect(faults).toEqual([]);
  }, 300_000);

  // A plain browser has no queue: each save fails saying the service cannot be reached, its form stays open with what was typed, and
  // nothing reaches the service later.
  const WRITES: Array<[string, string, (page: Page) => Promise<void>, string, string]> = [
    ['customers/all', 'customers', async (page) => {
      await page.getByTestId('customer-add').click();
      await page.getByTestId('customer-name').fill('نگار امینی');
      await page.getByTestId('customer-phone').fill('09350000000');
      await page.getByTestId('customer-save').click();
    }, 'customer-name', 'نگار امینی'],
    ['products/categories', 'categories', async (page) => {
      await page.getByTestId('attribute-create').click();
      await page.getByTestId('field-name').fill('شلوار');
      await page.getByTestId('attribute-save').click();
    }, 'field-name', 'شلوار'],
    ['inventory/warehouses', 'warehouses', async (page) => {
      await page.getByTestId('warehouse-new').click();
      await page.getByTestId('warehouse-name').fill('شعبه تجریش');
      await page.getByTestId('warehouse-save').click();
    }, 'warehouse-name', 'شعبه تجریش'],
  ];

  it('a save in a plain browser fails in Persian and keeps what was typed', async () => {
    const page = await signedIn('fa');
    for (const [route] of WRITES) await open(page, route);
    const before = Object.fromEntries(WRITES.map(([, collection]) => [collection, run.cloud.control.items(collection).length]));
    run.cloud.control.setDown(true);
    try {
      for (const [route, , write, field, typed] of WRITES) {
        await open(page, route);
        await write(page);
        const alert = page.locator('[role=alert]').filter({ hasText: /\S/ }).first();
        await alert.waitFor();
        const said = await alert.innerText();
        expect(said, route).toContain('سرور ابری در دسترس نیست');
        expect(said, route).not.toMatch(RAW_TEXT);
        expect(await page.getByTestId(field).inputValue(), route).toBe(typed);
        await page.screenshot({ path: `${SCREENSHOTS}/offline-save-${route.replace(/\//g, '-')}-fa.png` });
        await page.keyboard.press('Escape');
      }
    } finally {
      run.cloud.control.setDown(false);
    }
    await open(page, 'customers/all');
    expect(Object.fromEntries(WRITES.map(([, collection]) => [collection, run.cloud.control.items(collection).length]))).toEqual(before);
    await page.context().close();
  }, 300_000);
});
