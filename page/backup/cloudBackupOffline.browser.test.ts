// A backup in cloud mode in a plain browser while the service cannot be reached: with nothing of the shop
// kept on the device it fails in the user's language and offers no file; with the device's copy it offers
// that copy and says so.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useCloudApp } from '../../tests/support/appPage';
import { cloudProfilePage, signInOnForm } from '../../tests/support/signedInPage';

const PASSWORD = 'secret-pass-1';

const run = useCloudApp({
  seed: (cloud) => {
    const owner = cloud.control.addUser({ email: 'owner@shop.test', password: PASSWORD, first_name: 'سارا' });
    const org = cloud.control.addOrganization({ name: 'پوشاک آریا', slug: 'arya' }, owner.id).id;
    cloud.control.seed('products', [{ id: 10, organization_id: org, title: 'پیراهن کتان', status: 'published' }]);
    cloud.control.seed('orders', [{ id: 20, organization_id: org, order_number: 'ORD-000020', status: 'completed', total: 150000 }]);
    cloud.control.seed('customers', [{ id: 5, organization_id: org, name: 'مریم رضایی', phone: '09120000000' }]);
  },
});

async function open(page: Page, route: string): Promise<void> {
  await page.evaluate((key) => window.__pelmoraShell!.navigate(key), route);
}

async function backupOffline(page: Page): Promise<{ downloaded: boolean; banner: string; role: string }> {
  await open(page, 'settings/sync');
  await page.getByTestId('backup-download').waitFor();
  run.cloud.control.setDown(true);
  try {
    let downloaded = false;
    page.once('download', () => (downloaded = true));
    await page.getByTestId('backup-download').click();
    const banner = page.locator('[role=alert], [role=status]').filter({ hasText: /پشتیبان|backup/i }).first();
    await banner.waitFor({ timeout: 20_000 });
    return { downloaded, banner: (await banner.textContent()) ?? '', role: (await banner.getAttribute('role')) ?? '' };
  } finally {
    run.cloud.control.setDown(false);
  }
}

describe('a backup in cloud mode with the service unreachable, in a plain browser', () => {
  it('fails in the user’s language when the device keeps nothing of the shop', async () => {
    const page = await cloudProfilePage(run.browser, run.cloud.url, run.app.url('/'), { locale: 'fa' });
    await signInOnForm(page, 'owner@shop.test', PASSWORD);
    const answer = await backupOffline(page);
    expect(answer).toMatchObject({ downloaded: false, role: 'alert' });
    expect(answer.banner).toContain('سرور ابری در دسترس نیست');
    await page.context().close();
  });

  // Seen on this device: the catalog, or only the accounts the treasury starts with.
  it.each([
    ['products/all', 'پیراهن کتان'],
    ['accounting/accounts', null],
  ])('offers the device’s copy and says so once %s was seen on this device', async (route, record) => {
    const page = await cloudProfilePage(run.browser, run.cloud.url, run.app.url('/'), { locale: 'en' });
    await signInOnForm(page, 'owner@shop.test', PASSWORD);
    await open(page, route);
    if (record) await page.locator('main').getByText(record).first().waitFor();
    else await page.waitForFunction(() => Object.keys(localStorage).some((k) => k.includes('financial_accounts') && (localStorage.getItem(k) ?? '').length > 2));
    const answer = await backupOffline(page);
    expect(answer).toMatchObject({ downloaded: true, role: 'status' });
    expect(answer.banner).toContain('made from the copy kept on this device');
    await page.context().close();
  });
});
