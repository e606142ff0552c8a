// The till in cloud mode notices by itself, within a few seconds, that the service stopped or came back:
// the till's badge, the full-screen terminal and the header say so without the cashier doing anything, and
// with changes waiting the header offers to send them once the service answers again.
import { describe, expect, it } from 'vitest';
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
    cloud.control.seed('product_variants', [{ id: 11, organization_id: org, product_id: 10, sku: 'SH-101', price: 150000 }]);
    cloud.control.seed('inventory_items', [{ id: 1, organization_id: org, variant_id: 11, warehouse_id: 2, quantity: 10 }]);
  },
  screenshots: SCREENSHOTS,
});

const LOOKS = [
  { locale: 'fa', width: 1280, offline: 'آفلاین؛ فروش‌ها در صف ارسال می‌مانند', back: 'اتصال برقرار شد، ۲ تغییر منتظر' },
  { locale: 'en', width: 1024, offline: 'Offline; sales wait to be sent', back: 'Back online, 2 changes waiting' },
];

describe('the till and the service', () => {
  it.each(LOOKS)('sees the service stop and come back without a request of its own ($locale, $width)', async ({ locale, width, offline, back }) => {
    const page = await cloudProfilePage(run.browser, run.cloud.url, run.app.url('/'), { locale, width });
    try {
      await signInOnForm(page, 'owner@shop.test', PASSWORD);
      await page.evaluate(() => window.__pelmoraShell!.navigate('orders/create'));
      const badge = page.getByTestId('pos-connection');
      await expect.poll(() => badge.getAttribute('data-online')).toBe('true');
      await page.getByText('پیراهن کتان').first().waitFor();

      // Stopped while the cashier does nothing: the till, the terminal and the header say offline.
      run.cloud.control.setDown(true);
      await expect.poll(() => badge.getAttribute('data-online')).toBe('false');
      await page.getByTestId('connection-offline').waitFor();
      await page.getByTestId('pos-fullscreen').click();
      const terminal = page.getByTestId('terminal-connection');
      await expect.poll(() => terminal.getAttribute('data-online')).toBe('false');
      expect(await terminal.textContent()).toBe(offline);
      expect(await terminal.locator('span').evaluate((el) => el.scrollWidth <= el.clientWidth)).toBe(true);
      await page.screenshot({ path: `${SCREENSHOTS}/terminal-offline-${locale}-${width}.png` });

      // Back, with two changes waiting: the terminal follows, and the header offers to send them.
      await page.evaluate(() => window.dispatchEvent(new CustomEvent('pelmora_sync_queue_updated', { detail: 2 })));
      run.cloud.control.setDown(false);
      await expect.poll(() => terminal.getAttribute('data-online')).toBe('true');
      await page.keyboard.press('Escape');
      await page.getByTestId('pos-terminal').waitFor({ state: 'detached' });
      const backOnline = page.getByTestId('back-online');
      await backOnline.waitFor();
      expect(await backOnline.textContent()).toContain(back);
      // The whole sentence is in view, not cut short.
      expect(await backOnline.locator('span').first().evaluate((el) => el.scrollWidth <= el.clientWidth)).toBe(true);
      expect(await page.getByTestId('sync-badge').textContent()).toBe(locale === 'fa' ? '۲' : '2');
      await page.screenshot({ path: `${SCREENSHOTS}/back-online-${locale}-${width}.png` });
      // One press sends them; with nothing left the offer goes.
      await page.getByTestId('back-online-send').click();
      await backOnline.waitFor({ state: 'detached' });
    } finally {
      run.cloud.control.setDown(false);
      await page.context().close();
    }
  });
});
