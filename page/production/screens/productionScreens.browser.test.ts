// The production pages inside the shell on the device's own data (owner by the mode): a new shop owner
// adds a material and its stock, a contractor, issues a work order split over three variants, completes
// it with a contractor's fee and pays the contractor; then every page in Persian and English, light and
// dark, at 1280 and 1024 px.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { BOTH_LOOKS, nativeBoxes, shellPages, SHOTS } from '../../../tests/support/shellRoute';

const openShell = shellPages();
const native = nativeBoxes();

const SHOP = {
  products: [{ id: 1, organization_id: 1, title: 'Linen shirt' }],
  product_variants: [
    { id: 11, organization_id: 1, product_id: 1, sku: 'SH-S', size_name: 'S', color_name: 'Navy' },
    { id: 12, organization_id: 1, product_id: 1, sku: 'SH-M', size_name: 'M', color_name: 'Navy' },
    { id: 13, organization_id: 1, product_id: 1, sku: 'SH-L' },
  ],
  warehouses: [{ id: 1, organization_id: 1, name: 'Main store', is_default: true }],
};

const go = (page: Page, route: string) => page.evaluate((key) => window.__pelmoraShell!.navigate(key), route);
const stored = (page: Page, collection: string) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(`pelmora_db_${key}`) ?? '[]') as Array<Record<string, unknown>>, collection);
const press = (page: Page, name: string) => page.getByRole('button', { name, exact: true }).click();

describe('production pages', () => {
  it('lists the materials a category and a search find, from the store', async () => {
    const materials = [
      { id: 1, organization_id: 1, name: 'Crepe fabric', code: 'MAT-101', unit: 'metre', category: 'fabric' },
      { id: 2, organization_id: 1, name: 'Linen fabric', code: 'MAT-102', unit: 'metre', category: 'fabric' },
      { id: 3, organization_id: 1, name: 'Metal button', code: 'MAT-103', unit: 'piece', category: 'button' },
    ];
    const page = await openShell('production/materials', { locale: 'en', width: 1280 }, { ...SHOP, raw_materials: materials }, { native });
    const names = () => page.getByRole('cell', { name: /fabric|button/ }).allTextContents();
    await expect.poll(async () => (await names()).length).toBe(3);
    await page.getByRole('combobox', { name: 'Category' }).selectOption('fabric');
    await expect.poll(names).toEqual(['Crepe fabric', 'Linen fabric']);
    await page.getByRole('textbox', { name: /Search/ }).fill('linen');
    await expect.poll(names).toEqual(['Linen fabric']);
    await page.context().close();
  });

  it('take a new shop from its first material to a paid contractor, booking each effect once', async () => {
    const page = await openShell('production/materials', { locale: 'en', width: 1280 }, SHOP, { native });

    await press(page, 'Add material');
    await page.getByLabel('Material name *').fill('Crepe fabric');
    await page.getByLabel('Unit cost (Toman)').fill('200000');
    await press(page, 'Save');
    await page.getByRole('cell', { name: 'Crepe fabric' }).waitFor();
    await press(page, '+ Stock');
    await page.getByLabel('Quantity to add or remove (metre)').fill('25');
    await press(page, 'Save stock change');
    await expect.poll(async () => (await stored(page, 'raw_materials'))[0]?.current_stock).toBe(25);
    expect(String((await stored(page, 'raw_materials'))[0]?.code)).toMatch(/^MAT-\d{3}$/);

    await go(page, 'production/contractors');
    await press(page, 'New contractor');
    await page.getByLabel('Contractor name *').fill('Reza tailoring');
    await press(page, 'Save');
    await page.getByRole('cell', { name: 'Reza tailoring' }).waitFor();

    await go(page, 'production/orders');
    await press(page, 'New work order');
    // Each split field names its variant as the cart line does: SKU, then size and colour where it has them.
    const split = (name: string) => page.getByLabel(name, { exact: true });
    await split('SKU: SH-S | Size: S | Color: Navy').waitFor();
    expect(await split('SKU: SH-S | Size: S | Color: Navy').inputValue()).toBe('34');
    expect(await split('SKU: SH-L').inputValue()).toBe('33');
    await press(page, 'Issue the work order');
    await page.getByRole('button', { name: 'Track stages' }).waitFor();
    // The list names the product and warehouse chosen in the dialog.
    const row = page.getByRole('row').filter({ has: page.getByRole('button', { name: 'Track stages' }) });
    expect(await row.textContent()).toMatch(/Linen shirt.*Main store/);
    const items = await stored(page, 'production_order_items');
    expect(items.reduce((sum, i) => sum + Number(i.quantity_planned), 0)).toBe(100);
    expect((await stored(page, 'production_stages')).sort((a, b) => Number(a.id) - Number(b.id)).map((s) => s.stage_type)).toEqual(['cutting', 'printing', 'embroidery', 'sewing', 'washing', 'iron_pack', 'qc']);

    await press(page, 'Track stages');
    const sewing = page.getByTestId('stage-sewing');
    expect(await sewing.textContent()).toContain('Stage 4: Sewing (piece work)');
    await sewing.getByLabel('Contractor').selectOption({ label: 'Reza tailoring (Tailor / piece-rate sewing)' });
    await sewing.getByLabel('Fee per piece (Toman)').fill('20000');
    await sewing.getByLabel('Pieces received').fill('95');
    await page.screenshot({ path: `${SHOTS}/production-stages-en-1280.png` });
    await press(page, 'Complete production');
    const balance = async () => (await stored(page, 'contractors'))[0]?.current_balance;
    await expect.poll(balance).toBe(1_900_000);
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    // Saving the completed order's stages again credits nothing.
    await press(page, 'Track stages');
    await press(page, 'Save stages');
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    expect(await balance()).toBe(1_900_000);

    await go(page, 'production/contractors');
    await press(page, 'Pay and settle');
    await page.getByLabel('Amount paid (Toman)').fill('1000000');
    await press(page, 'Record payment');
    await expect.poll(balance).toBe(900_000);
    const withdrawals = (await stored(page, 'treasury_transactions')).filter((t) => t.reference_type === 'contractor_settlement');
    expect(withdrawals.map((t) => [t.type, t.amount])).toEqual([['withdrawal', 1_000_000]]);
    expect(await page.getByRole('cell', { name: /900,000 Toman/ }).textContent()).toContain('(owed)');

    await go(page, 'production/overview');
    await page.getByText('Linen shirt').waitFor();
    await page.screenshot({ path: `${SHOTS}/production-overview-en-1280.png` });
    await page.context().close();
  });

  const SEEDED = {
    ...SHOP,
    raw_materials: [
      { id: 1, organization_id: 1, name: 'پارچه کرپ', code: 'MAT-101', unit: 'متر', category: 'fabric', current_stock: 4, min_stock: 10, unit_cost: 200000 },
      { id: 2, organization_id: 1, name: 'دکمه', code: 'MAT-102', unit: 'عدد', category: 'button', current_stock: 500, min_stock: 100, unit_cost: 5000 },
    ],
    bill_of_materials: [{ id: 1, organization_id: 1, product_id: 1, name: 'فرمول ساخت - Linen shirt', version: 'v1.0', waste_percentage: 5, status: 'active' }],
    bom_items: [
      { id: 1, bom_id: 1, organization_id: 1, raw_material_id: 1, quantity_required: 1.5 },
      { id: 2, bom_id: 1, organization_id: 1, raw_material_id: 2, quantity_required: 2 },
    ],
    contractors: [{ id: 1, organization_id: 1, name: 'خیاطی رضا', specialty: 'sewing', phone: '09121234567', current_balance: 1500000 }],
    production_orders: [{ id: 1, organization_id: 1, order_number: 'CUT-2026-123', product_id: 1, total_quantity: 100, status: 'cutting', target_warehouse_id: 1 }],
  };

  it.each(BOTH_LOOKS)('show every page in $locale at $width px ($theme)', async (look) => {
    const page = await openShell('production/overview', look, SEEDED, { native });
    for (const route of ['overview', 'materials', 'boms', 'orders', 'contractors']) {
      await go(page, `production/${route}`);
      await page.getByRole('heading', { level: 1 }).waitFor();
      await page.waitForTimeout(300);
      await page.screenshot({ path: `${SHOTS}/production-${route}-${look.locale}-${look.width}-${look.theme}.png`, fullPage: true });
    }
    // The bill's cost is the same rule in the list and in the editor: 1.5 × 200,000 + 2 × 5,000, plus 5 % waste.
    await go(page, 'production/boms');
    const cost = look.locale === 'fa' ? '۳۲۵,۵۰۰' : '325,500';
    await page.getByRole('cell', { name: new RegExp(cost) }).waitFor();
    await page.getByRole('button', { name: look.locale === 'fa' ? 'ویرایش' : 'Edit', exact: true }).first().click();
    expect(await page.getByTestId('bom-estimate').textContent()).toContain(cost);
    await page.screenshot({ path: `${SHOTS}/production-bom-editor-${look.locale}-${look.width}-${look.theme}.png` });
    await page.keyboard.press('Escape');
    await go(page, 'production/orders');
    await press(page, look.locale === 'fa' ? 'ثبت دستور کار جدید (حواله برش)' : 'New work order');
    const split = look.locale === 'fa' ? 'SKU: SH-S | سایز: S | رنگ: Navy' : 'SKU: SH-S | Size: S | Color: Navy';
    await page.getByLabel(split, { exact: true }).waitFor();
    await page.screenshot({ path: `${SHOTS}/production-issue-${look.locale}-${look.width}-${look.theme}.png` });
    await page.keyboard.press('Escape');
    // The stage editor's title keeps the order's number reading left to right: its first letter stands left of its last digit.
    await press(page, look.locale === 'fa' ? 'پیگیری و کنترل مراحل' : 'Track stages');
    const order = await page.getByRole('dialog').locator('h2').evaluate((title) => {
      const walker = document.createTreeWalker(title, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const text = node.textContent ?? '';
        const at = text.indexOf('CUT-2026-123');
        if (at < 0) continue;
        const x = (i: number) => {
          const range = document.createRange();
          range.setStart(node!, i);
          range.setEnd(node!, i + 1);
          return range.getBoundingClientRect().left;
        };
        return x(at) < x(at + 'CUT-2026-123'.length - 1) ? 'left to right' : 'reversed';
      }
      return 'missing';
    });
    expect(order).toBe('left to right');
    await page.context().close();
  });
});
