// The till inside the shell on the device's own data: a sale by keyboard (scan, F9) and by mouse, in
// Persian and English, each one order. Screenshots go to PELMORA_SCREENSHOTS when set.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { shot, tillBrowser } from '../../tests/support/tillPage';

const openTill = tillBrowser();

const orders = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_db_orders') ?? '[]') as Array<Record<string, unknown>>);

describe('the till', () => {
  it('sells by keyboard: a scanned code in Persian digits, F9, one order', async () => {
    const page = await openTill();
    // The scan field holds the focus when the till opens; a scanner types and ends with Enter.
    await page.keyboard.type('۶۲۶۱۰۰۰۰۱۱', { delay: 5 });
    await page.keyboard.press('Enter');
    await page.keyboard.type('PLM-12', { delay: 5 });
    await page.keyboard.press('Enter');
    await expect.poll(() => page.getByTestId('pos-line').count()).toBe(2);
    expect(await page.locator('[data-testid="pos-line"][data-sku="PLM-12"]').textContent()).toContain('SKU: PLM-12 | سایز: L | رنگ: مشکی');
    await page.getByTestId('pos-tax').click();
    await shot(page, 'pos-fa-light-1280-cart');
    await page.keyboard.press('F9');
    await page.keyboard.press('F9');
    await page.getByTestId('pos-success').waitFor();
    await shot(page, 'pos-fa-light-1280-success');
    const stored = await orders(page);
    expect(stored).toHaveLength(1);
    // 350,000 + 350,000 with 9 % tax.
    expect(stored[0]).toMatchObject({ subtotal: 700000, tax: 63000, total: 763000, payment_status: 'paid', status: 'completed' });
    // A burst under the dialog goes into the new cart; the dialog stays.
    await page.keyboard.type('PLM-21', { delay: 5 });
    await page.keyboard.press('Enter');
    await expect.poll(() => page.getByTestId('pos-line').count()).toBe(1);
    expect(await page.getByTestId('pos-success').isVisible()).toBe(true);
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByTestId('pos-success').count()).toBe(0);
    // With the dialog closed, the page printed by the browser shows the sale's invoice; on screen it is hidden.
    const copy = page.locator('#printable-create-order-invoice');
    expect(await copy.isVisible()).toBe(false);
    await page.emulateMedia({ media: 'print' });
    expect(await copy.isVisible()).toBe(true);
    expect(await copy.textContent()).toContain(String(stored[0]!.order_number));
    await shot(page, 'pos-fa-light-1280-printed-page');
    await page.emulateMedia({ media: 'screen' });
    await page.close();
  });

  it.each([
    ['fa', 1024, '۴۵٬۰۰۰٬۰۰۰'],
    ['en', 1280, '45,000,000'],
    ['en', 1024, '45,000,000'],
    ['fa', 1280, '۴۵٬۰۰۰٬۰۰۰'],
  ] as const)('groups the cash received while it is typed in Persian digits (%s, %i px)', async (locale, width, shown) => {
    const page = await openTill({ locale, width });
    await page.locator('[data-testid="pos-card"][data-sku="PLM-11"]').click();
    await page.getByTestId('pos-pay-cash').click();
    const cash = page.getByTestId('pos-cash');
    await cash.pressSequentially('۴۵۰۰۰');
    expect(await cash.inputValue()).toBe(locale === 'fa' ? '۴۵٬۰۰۰' : '45,000');
    await cash.pressSequentially('۰۰۰');
    expect(await cash.inputValue()).toBe(shown);
    await shot(page, `pos-${locale}-${width}-cash-typing`);
    await cash.blur();
    expect(await cash.inputValue()).toBe(shown);
    await page.close();
  });

  it.each([
    ['en', 'light', 1280],
    ['en', 'dark', 1024],
    ['fa', 'dark', 1280],
    ['fa', 'light', 1024],
  ])('sells by mouse in %s (%s, %i px) with a cash change', async (locale, theme, width) => {
    const page = await openTill({ locale, theme, width });
    await page.locator('[data-testid="pos-card"][data-sku="PLM-11"]').click();
    await page.locator('[data-testid="pos-card"][data-sku="PLM-42"]').click();
    await page.getByTestId('pos-pay-cash').click();
    await page.getByTestId('pos-customer').click();
    await page.getByTestId('pos-customer-search').fill(locale === 'fa' ? '۰۹۱۲۱۲' : '091212');
    await expect.poll(() => page.getByTestId('pos-customer-option').count()).toBe(2);
    await shot(page, `pos-${locale}-${theme}-${width}-customer`);
    await page.getByTestId('pos-customer-option').nth(1).click();
    await page.getByTestId('pos-cash').fill(locale === 'fa' ? '۳٬۰۰۰٬۰۰۰' : '3,000,000');
    await shot(page, `pos-${locale}-${theme}-${width}-cart`);
    await page.getByTestId('pos-submit').dblclick();
    await page.getByTestId('pos-success').waitFor();
    await shot(page, `pos-${locale}-${theme}-${width}-success`);
    const stored = await orders(page);
    expect(stored).toHaveLength(1);
    expect(stored[0]).toMatchObject({ payment_method: 'cash', customer_id: 1, status: 'completed' });
    await page.getByTestId('pos-next-order').click();
    await page.close();
  });
});

describe('a price changed in the cart', () => {
  it.each([
    ['fa', 1024],
    ['en', 1280],
  ])('is noted inside its line\'s card (%s, %i px)', async (locale, width) => {
    const page = await openTill({ locale, width });
    await page.locator('[data-testid="pos-card"][data-sku="PLM-11"]').click();
    const line = page.getByTestId('pos-line').first();
    await line.getByTitle(locale === 'fa' ? 'ویرایش قیمت واحد' : 'Edit Unit Price').fill(locale === 'fa' ? '۹۹۰۰۰' : '99000');
    const note = line.getByTestId('pos-custom-price');
    await note.waitFor();
    const inside = await line.evaluate((card) => {
      const frame = card.getBoundingClientRect();
      const r = card.querySelector('[data-testid="pos-custom-price"]')!.getBoundingClientRect();
      return r.left >= frame.left - 1 && r.right <= frame.right + 1;
    });
    expect(inside).toBe(true);
    await shot(page, `pos-custom-price-${locale}-${width}`);
    await page.close();
  });
});

describe('the till in a narrow window', () => {
  it.each([
    ['fa', 'light', 800],
    ['en', 'dark', 800],
  ])('sells from the cart sheet opened by the bottom bar in %s (%s, %i px)', async (locale, theme, width) => {
    // The till is reached through the wide menu, then the window narrows.
    const page = await openTill({ locale, theme });
    await page.setViewportSize({ width, height: 860 });
    await expect.poll(() => page.getByTestId('pos-cart-bar').textContent()).toMatch(locale === 'fa' ? /خالی/ : /Empty/);
    await page.locator('[data-testid="pos-card"][data-sku="PLM-11"]').click();
    await page.locator('[data-testid="pos-card"][data-sku="PLM-11"]').click();
    await expect.poll(() => page.getByTestId('pos-cart-bar-count').textContent()).toBe(locale === 'fa' ? '۱' : '1');
    await expect.poll(() => page.getByTestId('pos-cart-bar-total').textContent()).toMatch(/700|۷۰۰/);
    await shot(page, `pos-${locale}-${theme}-${width}-bar`);
    await page.getByTestId('pos-cart-bar-open').click();
    await page.getByTestId('pos-cart-sheet').waitFor();
    expect(await page.getByTestId('pos-line').count()).toBe(1);
    await shot(page, `pos-${locale}-${theme}-${width}-sheet`);
    // Escape in the customer list closes the list only.
    await page.getByTestId('pos-customer').click();
    await page.getByTestId('pos-customer-search').waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByTestId('pos-customer-search').count()).toBe(0);
    expect(await page.getByTestId('pos-cart-sheet').isVisible()).toBe(true);
    // Tapping above the sheet closes it; the cart stays.
    await page.mouse.click(width / 2, 20);
    await expect.poll(() => page.getByTestId('pos-cart-sheet').count()).toBe(0);
    await page.getByTestId('pos-cart-bar-open').click();
    await page.getByTestId('pos-submit').dblclick();
    await page.getByTestId('pos-success').waitFor();
    await expect.poll(() => page.getByTestId('pos-cart-sheet').count()).toBe(0);
    await shot(page, `pos-${locale}-${theme}-${width}-success`);
    expect(await orders(page)).toHaveLength(1);
    await page.close();
  });
});

describe('a shift at the till', () => {
  it.each([
    ['fa', 'light', 1280],
    ['en', 'dark', 1024],
  ])('opens, sells into it and closes with the count in %s (%s, %i px)', async (locale, theme, width) => {
    const page = await openTill({ locale, theme, width });
    await page.getByTestId('pos-shift').click();
    await page.getByTestId('shift-opening').fill(locale === 'fa' ? '۵۰۰٬۰۰۰' : '500,000');
    await shot(page, `shift-${locale}-${theme}-${width}-open-form`);
    await page.getByTestId('shift-open').click();
    await page.getByTestId('shift-panel').waitFor();
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByTestId('shift-dialog').count()).toBe(0);
    await page.locator('[data-testid="pos-card"][data-sku="PLM-11"]').click();
    await page.getByTestId('pos-pay-cash').click();
    await page.getByTestId('pos-submit').click();
    await page.getByTestId('pos-success').waitFor();
    await page.getByTestId('pos-next-order').click();
    const [sold] = await orders(page);
    expect(sold!.pos_shift_id).toBeDefined();
    await page.getByTestId('pos-shift').click();
    await page.getByTestId('shift-counted').fill(locale === 'fa' ? '۸۰۰٬۰۰۰' : '800,000');
    await expect.poll(() => page.getByTestId('shift-difference').textContent()).toMatch(/50[,٬]000|۵۰[,٬]۰۰۰/);
    await shot(page, `shift-${locale}-${theme}-${width}-panel`);
    await page.getByTestId('shift-close').click();
    await page.getByTestId('shift-close-confirm').click();
    await page.getByTestId('shift-open-form').waitFor();
    await page.getByRole('tab').nth(1).click();
    await page.getByTestId('shift-history').waitFor();
    await shot(page, `shift-${locale}-${theme}-${width}-history`);
    const shifts = await page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_db_pos_shifts') ?? '[]') as Array<Record<string, unknown>>);
    expect(shifts[0]).toMatchObject({ status: 'closed', total_cash_amount: 350000, total_orders_count: 1 });
    await page.close();
  });
});
