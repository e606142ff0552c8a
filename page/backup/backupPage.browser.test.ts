// The backup panel in the signed-in shell on the device's own data (localStorage engine): figures, a
// file of another organization that must be brought in on purpose, a restore and its banner, in both
// languages, light and dark, at 1280 and 1024 px.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openFromSidebar, openSeededShop, useComponentBrowser } from '../../tests/support/componentPage';
import { SHELL_FIXTURE, SHOTS as SCREENSHOTS } from '../../tests/support/shellRoute';

const shop = {
  products: [
    { id: 1, organization_id: 1, title: 'مانتو کتان' },
    { id: 2, organization_id: 1, title: 'شلوار جین' },
  ],
  product_variants: [{ id: 1, product_id: 1, sku: 'MT-1' }],
  orders: [{ id: 1, organization_id: 1, order_number: 'ORD-100001', total: 100 }],
};

const otherShopFile = JSON.stringify({
  metadata: { organization: { id: 7, name: 'بوتیک دیگر' }, exported_at_jalali: '۲۶ آذر ۱۴۰۵' },
  data: { organizations: [{ id: 7, name: 'بوتیک دیگر' }], products: [{ id: 40, organization_id: 7, title: 'کت پاییزه' }] },
});

const run = useComponentBrowser({ screenshots: SCREENSHOTS });

async function openBackup(width: number, locale: 'fa' | 'en', theme: 'light' | 'dark'): Promise<Page> {
  const page = await openSeededShop(run, SHELL_FIXTURE, shop, { locale, theme, width, height: 1000 });
  await openFromSidebar(page, 'settings', 'settings/sync');
  await page.getByTestId('backup-page').waitFor();
  return page;
}

describe('the backup panel', () => {
  it.each([
    ['fa', 'light', 1280, '۲', 'بازیابی'],
    ['fa', 'dark', 1024, '۲', 'بازیابی'],
    ['en', 'light', 1024, '2', 'Restore'],
    ['en', 'dark', 1280, '2', 'Restore'],
  ] as const)('restores another shop’s file only when brought in on purpose (%s, %s, %d px)', async (locale, theme, width, two, restoreWord) => {
    const page = await openBackup(width, locale, theme);
    await expect.poll(() => page.getByTestId('figure-products').textContent()).toBe(two);
    await page.getByTestId('backup-page').screenshot({ path: `${SCREENSHOTS}/backup-${locale}-${theme}-${width}.png` });

    await page.getByTestId('backup-file').setInputFiles({ name: 'other.json', mimeType: 'application/json', buffer: Buffer.from(otherShopFile) });
    await page.getByTestId('bring-into-active').waitFor();
    expect(await page.getByTestId('confirm-restore').isDisabled()).toBe(true);
    await page.screenshot({ path: `${SCREENSHOTS}/backup-restore-dialog-${locale}-${theme}-${width}.png` });
    await page.getByTestId('bring-into-active').check();
    await page.getByTestId('confirm-restore').click();
    await expect.poll(() => page.getByRole('status').first().textContent()).toContain(restoreWord);
    await expect.poll(() => page.getByTestId('figure-products').textContent()).toBe(locale === 'fa' ? '۱' : '1');
    const products = await page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_db_products') ?? '[]'));
    expect(products).toEqual([{ id: 40, organization_id: 1, title: 'کت پاییزه' }]);
    await page.context().close();
  });

  it('refuses a file that is not a backup and keeps the records', async () => {
    const page = await openBackup(1280, 'fa', 'light');
    await page.getByTestId('backup-file').setInputFiles({ name: 'x.json', mimeType: 'application/json', buffer: Buffer.from('{"data": {"invoices": [{"id": 1}]}}') });
    await expect.poll(() => page.getByRole('alert').textContent()).toContain('invoices');
    const products = await page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_db_products') ?? '[]'));
    expect(products).toHaveLength(2);
    await page.context().close();
  });
});
