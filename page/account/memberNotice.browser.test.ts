// What a member meets who cannot work in the shop: a suspended membership is told so, not an empty shell;
// sign-in with the service unreachable says so in the interface's language.
import { describe, expect, it } from 'vitest';
import { useCloudApp } from '../../tests/support/appPage';
import { cloudProfilePage, signInOnForm } from '../../tests/support/signedInPage';

const SCREENSHOTS = 'test-results/screenshots';
const PASSWORD = 'secret-pass-1';

const run = useCloudApp({
  seed: (cloud) => {
    const owner = cloud.control.addUser({ email: 'owner@shop.test', password: PASSWORD, first_name: 'سارا' });
    const shop = cloud.control.addOrganization({ name: 'پوشاک آریا', slug: 'arya' }, owner.id);
    const clerk = cloud.control.addUser({ email: 'clerk@shop.test', password: PASSWORD, first_name: 'مینا' });
    cloud.control.addMember(shop.id, clerk.id, 'sales', 'suspended');
  },
  screenshots: SCREENSHOTS,
});

const LOOKS = [
  { locale: 'fa', width: 1280, suspended: 'عضویت شما در «پوشاک آریا» تعلیق شده است', unreachable: 'سرور ابری در دسترس نیست' },
  { locale: 'en', width: 1024, suspended: 'Your membership of “پوشاک آریا” is suspended', unreachable: 'The cloud service cannot be reached' },
];

describe('a member who cannot work in the shop', () => {
  it.each(LOOKS)('is told the membership is suspended, and no figure waits for ever ($locale, $width)', async ({ locale, width, suspended }) => {
    const page = await cloudProfilePage(run.browser, run.cloud.url, run.app.url('/'), { locale, width });
    await signInOnForm(page, 'clerk@shop.test', PASSWORD);
    const card = page.getByTestId('membership-suspended');
    await card.waitFor();
    expect(await card.textContent()).toContain(suspended);
    expect(await page.getByTestId('dashboard').count()).toBe(0);
    await page.screenshot({ path: `${SCREENSHOTS}/membership-suspended-${locale}-${width}.png` });
    await page.context().close();
  });

  it.each(LOOKS)('signing in with the service unreachable says so in the interface language ($locale)', async ({ locale, width, unreachable }) => {
    const page = await cloudProfilePage(run.browser, run.cloud.url, run.app.url('/'), { locale, width });
    try {
      await page.locator('input[type=email]').waitFor();
      run.cloud.control.setDown(true);
      await page.locator('input[type=email]').fill('owner@shop.test');
      await page.locator('input[type=password]').fill(PASSWORD);
      await page.locator('form button[type=submit]').first().click();
      const alert = page.getByRole('alert').first();
      await expect.poll(() => alert.textContent()).toContain(unreachable);
      expect(await alert.textContent()).not.toMatch(/fetch|socket|network|Request failed/i);
      await page.screenshot({ path: `${SCREENSHOTS}/sign-in-unreachable-${locale}-${width}.png` });
    } finally {
      run.cloud.control.setDown(false);
      await page.context().close();
    }
  });
});
