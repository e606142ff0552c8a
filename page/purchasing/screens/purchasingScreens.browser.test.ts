// The purchasing pages inside the shell on the device's own data (owner by the mode): a shop owner adds
// a supplier, orders shirts, receives them with a double press and then deletes the order; then both
// pages and the editor in Persian and English, light and dark, at 1280 and 1024 px.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { BOTH_LOOKS, nativeBoxes, shellPages, SHOTS, type Look } from '../../../tests/support/shellRoute';
import { rowActionsOutOfView } from '../../../tests/support/rowActions';
import { answerQuestion } from '../../../tests/support/question';

const openShell = shellPages();
const native = nativeBoxes();

const SHOP = {
  products: [{ id: 1, organization_id: 1, title: 'Linen shirt' }],
  product_variants: [
    { id: 11, organization_id: 1, product_id: 1, sku: 'SH-S', cost: 300000 },
    { id: 12, organization_id: 1, product_id: 1, sku: 'SH-M', cost: 310000 },
  ],
  warehouses: [{ id: 1, organization_id: 1, name: 'Main store', is_default: true }],
  raw_materials: [{ id: 1, organization_id: 1, name: 'پارچه کرپ', code: 'MAT-101', unit: 'متر', category: 'fabric', current_stock: 4, unit_cost: 200000 }],
};

const go = (page: Page, route: string) => page.evaluate((key) => window.__pelmoraShell!.navigate(key), route);
const stored = (page: Page, collection: string) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(`pelmora_db_${key}`) ?? '[]') as Array<Record<string, unknown>>, collection);
const press = (page: Page, name: string) => page.getByRole('button', { name, exact: true }).click();
const onHand = async (page: Page, variant: number) => (await stored(page, 'inventory_items')).filter((i) => i.variant_id === variant).reduce((s, i) => s + Number(i.quantity), 0);

describe('purchasing pages', () => {
  it('take a new supplier to a received order, booking it once on a double press, and delete it back', async () => {
    const page = await openShell('purchasing/suppliers', { locale: 'en', width: 1280 }, SHOP, { native });

    await press(page, 'Add New Supplier');
    await page.getByLabel('Company / Manufacturer Name', { exact: true }).fill('Novin Fabrics');
    await page.getByLabel('Contact Person', { exact: true }).fill('Mr Ahmadi');
    await press(page, 'Save Supplier');
    await page.getByRole('cell', { name: /Novin Fabrics/ }).waitFor();

    await go(page, 'purchasing/orders');
    await press(page, 'Create Purchase Order');
    await page.getByTestId('variant-picker').click();
    await page.getByTestId('variant-picker-search').fill('SH-S');
    await page.getByTestId('variant-picker-option').first().click();
    await page.getByLabel('Quantity', { exact: true }).fill('12');
    await press(page, 'Add');
    await page.getByText('No items added yet.').waitFor({ state: 'detached' });
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${SHOTS}/purchasing-editor-en-1280.png` });
    await press(page, 'Submit Order (Send to Supplier)');
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    expect((await stored(page, 'purchase_orders')).map((o) => [o.status, o.total])).toEqual([['ordered', 3_600_000]]);

    // Two presses as fast as a user can make them book the receipt once.
    const receive = page.getByRole('button', { name: 'Receive Stock', exact: true });
    await receive.dblclick();
    await expect.poll(async () => (await stored(page, 'purchase_orders'))[0]?.status).toBe('received');
    await page.getByRole('button', { name: 'Receive Stock', exact: true }).waitFor({ state: 'detached' });
    expect(await onHand(page, 11)).toBe(12);
    expect((await stored(page, 'inventory_movements')).map((m) => [m.type, m.quantity])).toEqual([['purchase', 12]]);
    const invoices = (await stored(page, 'person_transactions')).filter((e) => e.transaction_type === 'purchase_invoice');
    expect(invoices.map((e) => [e.party_name, e.amount, e.status])).toEqual([['Novin Fabrics', 3_600_000, 'pending']]);

    // The supplier has a document now: deleting it is refused with a message.
    await go(page, 'purchasing/suppliers');
    await press(page, 'Delete');
    expect(await answerQuestion(page)).toBe('Are you sure you want to delete this supplier? (Novin Fabrics)');
    await page.getByRole('alert').waitFor();
    expect(await page.getByRole('alert').textContent()).toContain('cannot be deleted');

    await go(page, 'purchasing/orders');
    await page.getByRole('button', { name: 'Delete', exact: true }).click();
    expect(await answerQuestion(page)).toMatch(/^Are you sure you want to delete this purchase order\? \(PO-\d+\)$/);
    await expect.poll(async () => (await stored(page, 'purchase_orders')).length).toBe(0);
    expect(await onHand(page, 11)).toBe(0);
    expect((await stored(page, 'person_transactions')).map((e) => e.status)).toEqual(['cancelled']);
    await page.context().close();
  });

  it('finds a raw material by typing in the picker and receives it at once', async () => {
    const shop = {
      ...SHOP,
      suppliers: [{ id: 1, organization_id: 1, name: 'Novin Fabrics', status: 'active', balance: 0 }],
      raw_materials: [
        { id: 1, organization_id: 1, name: 'پارچه كرپ', code: 'MAT-101', unit: 'متر', category: 'fabric', current_stock: 4, unit_cost: 200000 },
        { id: 2, organization_id: 1, name: 'دکمه فلزی', code: 'MAT-102', unit: 'عدد', category: 'button', current_stock: 500, unit_cost: 5000 },
        { id: 3, organization_id: 1, name: 'زیپ', code: 'MAT-103', unit: 'عدد', category: 'zipper', current_stock: 0 },
      ],
    };
    const page = await openShell('purchasing/orders/create', { locale: 'en', width: 1280 }, shop, { native });
    await page.getByTestId('po-editor').waitFor();
    await press(page, 'Raw materials and trimmings (production)');
    await page.getByTestId('material-picker').click();
    await expect.poll(() => page.getByTestId('material-picker-option').count()).toBe(3);
    // The Persian kaf finds the name stored with the Arabic one; a unit finds its materials.
    await page.getByTestId('material-picker-search').pressSequentially('کرپ');
    await expect.poll(() => page.getByTestId('material-picker-option').allTextContents()).toEqual([expect.stringMatching(/پارچه كرپ.*MAT-101.*Unit: متر.*Stock: 4.*Unit cost: 200,000/)]);
    await page.getByTestId('material-picker-search').fill('عدد');
    await expect.poll(() => page.getByTestId('material-picker-option').count()).toBe(2);
    await page.getByTestId('material-picker-search').fill('چرم');
    await page.getByTestId('material-picker-empty').getByText('No raw material found.').waitFor();
    await page.getByTestId('material-picker-search').fill('کرپ');
    await expect.poll(() => page.getByTestId('material-picker-option').count()).toBe(1);
    await page.keyboard.press('Enter');
    expect(await page.getByTestId('material-picker-chosen').textContent()).toMatch(/پارچه كرپ.*MAT-101/);
    expect(await page.getByLabel('Unit Purchase Cost').inputValue()).toBe('200,000');
    await page.getByLabel('Quantity (متر)').fill('2.5');
    await press(page, 'Add');
    await page.getByText('پارچه كرپ (MAT-101)').waitFor();
    await press(page, 'Instant Receive & Stock');
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    expect((await stored(page, 'purchase_orders')).map((o) => [o.status, o.purchase_type, o.total])).toEqual([['received', 'raw_material', 500_000]]);
    await expect.poll(async () => (await stored(page, 'raw_materials')).find((m) => m.id === 1)?.current_stock).toBe(6.5);
    await page.context().close();
  });

  const SEEDED = {
    ...SHOP,
    suppliers: [
      { id: 1, organization_id: 1, name: 'پارچه‌سرای نوین', contact_name: 'آقای احمدی', phone: '09121234567', email: 'sales@novin.ir', address: 'تهران، بازار بزرگ', status: 'active', balance: 0, date_created: '2026-12-01T09:00:00.000Z' },
    ],
    purchase_orders: [
      { id: 1, organization_id: 1, supplier_id: 1, warehouse_id: 1, purchase_number: 'PO-481516', purchase_type: 'product', status: 'ordered', total: 3600000, date_created: '2026-12-10T09:00:00.000Z' },
      { id: 2, organization_id: 1, supplier_id: 1, warehouse_id: 1, purchase_number: 'PO-234200', purchase_type: 'raw_material', status: 'received', total: 2000000, date_created: '2026-12-05T09:00:00.000Z' },
    ],
    purchase_order_items: [
      { id: 1, organization_id: 1, purchase_order_id: 1, variant_id: 11, quantity_ordered: 12, unit_cost: 300000, total: 3600000 },
      { id: 2, organization_id: 1, purchase_order_id: 2, raw_material_id: 1, quantity_ordered: 10, quantity_received: 10, unit_cost: 200000, total: 2000000, raw_material_booked: 10 },
    ],
  };

  it.each([
    { locale: 'en', width: 1280, theme: 'light' },
    { locale: 'fa', width: 1024, theme: 'dark' },
  ] as Look[])('keep every order action in view and named in $locale at $width px', async (look) => {
    const page = await openShell('purchasing/orders', look, SEEDED, { native });
    await page.getByText('PO-234200').waitFor();
    expect(await rowActionsOutOfView(page)).toEqual([]);
    const receive = look.locale === 'fa' ? 'دریافت کالا به انبار' : 'Receive Stock';
    await page.getByRole('button', { name: receive, exact: true }).waitFor();
    await page.context().close();
  });

  it.each(BOTH_LOOKS)('show both pages and the editor in $locale at $width px ($theme)', async (look) => {
    const page = await openShell('purchasing/suppliers', look, SEEDED, { native });
    for (const route of ['suppliers', 'orders']) {
      await go(page, `purchasing/${route}`);
      await page.getByRole('heading', { level: 1 }).waitFor();
      await page.getByText('پارچه‌سرای نوین').first().waitFor();
      await page.screenshot({ path: `${SHOTS}/purchasing-${route}-${look.locale}-${look.width}-${look.theme}.png`, fullPage: true });
      expect(await rowActionsOutOfView(page)).toEqual([]);
    }
    await page.getByRole('button', { name: look.locale === 'fa' ? 'جزئیات' : 'Details', exact: true }).last().click();
    await page.getByTestId('po-details').getByText('پارچه کرپ (MAT-101)').waitFor();
    await page.screenshot({ path: `${SHOTS}/purchasing-details-${look.locale}-${look.width}-${look.theme}.png` });
    await page.keyboard.press('Escape');
    await go(page, 'purchasing/orders/create');
    await page.getByTestId('po-editor').waitFor();
    await page.getByRole('button', { name: look.locale === 'fa' ? 'خرید مواد اولیه و خرج‌کار (تولید)' : 'Raw materials and trimmings (production)' }).click();
    await page.getByTestId('material-picker').click();
    await page.getByTestId('material-picker-search').fill('mat-۱۰۱');
    await expect.poll(() => page.getByTestId('material-picker-option').count()).toBe(1);
    await page.screenshot({ path: `${SHOTS}/purchasing-material-picker-${look.locale}-${look.width}-${look.theme}.png` });
    await page.getByTestId('material-picker-option').click();
    await page.getByLabel(look.locale === 'fa' ? 'مقدار (متر)' : 'Quantity (متر)').fill('2.5');
    await press(page, look.locale === 'fa' ? 'افزودن' : 'Add');
    await page.waitForTimeout(300);
    await page.screenshot({ path: `${SHOTS}/purchasing-editor-raw-${look.locale}-${look.width}-${look.theme}.png` });
    await page.context().close();
  });
});
