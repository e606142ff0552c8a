// The settings page in chromium against the fake cloud service: the members tab with the owner rules as
// a manager meets them, the organization editor and the appearance switches, in both languages.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useCloudApp } from '../../tests/support/appPage';
import { cloudProfilePage, signInOnForm, type CloudProfileLook } from '../../tests/support/signedInPage';

const SCREENSHOTS = 'test-results/screenshots';
const PASSWORD = 'secret-pass-1';

const run = useCloudApp({
  seed: (cloud) => {
    const owner = cloud.control.addUser({ email: 'owner@shop.test', password: PASSWORD, first_name: 'سارا', last_name: 'احمدی' });
    const shop = cloud.control.addOrganization({ name: 'پوشاک آریا', slug: 'arya' }, owner.id);
    for (const [email, role, first] of [['manager@shop.test', 'manager', 'رضا'], ['clerk@shop.test', 'sales', 'مینا']] as const) {
      const user = cloud.control.addUser({ email, password: PASSWORD, first_name: first });
      cloud.control.addMember(shop.id, user.id, role);
    }
  },
  screenshots: SCREENSHOTS,
});

async function signedIn(email: string, look: CloudProfileLook = {}): Promise<Page> {
  const page = await cloudProfilePage(run.browser, run.cloud.url, run.app.url('/'), look);
  await signInOnForm(page, email, PASSWORD);
  return page;
}

async function open(page: Page, route: string): Promise<void> {
  await page.evaluate((key) => window.__pelmoraShell!.navigate(key), route);
  await page.getByTestId('settings-page').waitFor();
}

describe('members tab', () => {
  it('a manager sees no remove button on the owner and is offered no owner role', async () => {
    const page = await signedIn('manager@shop.test');
    await open(page, 'settings/members');
    const cards = page.getByTestId('member-card');
    await expect.poll(() => cards.count()).toBe(3);
    const ownerCard = cards.filter({ hasText: 'owner@shop.test' });
    await expect.poll(() => ownerCard.getByRole('button', { name: 'حذف عضو' }).count()).toBe(0);
    await page.screenshot({ path: `${SCREENSHOTS}/settings-members-fa-1280.png`, fullPage: true });

    await cards.filter({ hasText: 'clerk@shop.test' }).getByRole('button', { name: 'ویرایش دسترسی' }).click();
    const offered = await page.getByTestId('member-role').locator('option').evaluateAll((options) => options.map((o) => (o as HTMLOptionElement).value));
    expect(offered).toEqual(['manager', 'warehouse', 'sales', 'viewer']);
    await page.screenshot({ path: `${SCREENSHOTS}/settings-member-roles-fa.png` });
    await page.context().close();
  });

  it.each([
    { locale: 'fa', width: 1280, role: 'نقش: مدیر فروشگاه' },
    { locale: 'en', width: 1024, role: 'Store Manager' },
  ])('the general tab names the member\'s role ($locale)', async ({ locale, width, role }) => {
    const page = await signedIn('manager@shop.test', { locale, width });
    await open(page, 'settings/org');
    const shown = page.getByTestId('account-role');
    await expect.poll(() => shown.textContent()).toContain(role.replace(/^نقش: /, ''));
    // The account's role in the service is an id, never shown.
    expect(await shown.textContent()).not.toMatch(/[0-9a-f]{8}-[0-9a-f]{4}/);
    // Nowhere on the tab is the role's key.
    expect(await page.getByTestId('settings-page').textContent()).not.toMatch(/\bmanager\b(?!@)/);
    await page.screenshot({ path: `${SCREENSHOTS}/settings-general-role-${locale}-${width}.png` });
    await page.context().close();
  });

  it('an owner adds a member, in English at 1024 px, dark', async () => {
    const page = await signedIn('owner@shop.test', { width: 1024, locale: 'en', theme: 'dark' });
    await open(page, 'settings/members');
    await page.getByRole('button', { name: 'Add / Invite New Member' }).click();
    await page.getByLabel('نام *').fill('Nima');
    await page.getByLabel('آدرس ایمیل *').fill('nima@shop.test');
    await page.getByLabel('رمز عبور ورود *').fill('abc   ');
    await page.screenshot({ path: `${SCREENSHOTS}/settings-member-form-en-1024.png` });
    await page.getByRole('button', { name: 'Save Member Changes' }).click();
    await expect.poll(() => page.getByRole('alert').textContent()).toBe('Password must be at least 6 characters.');
    await page.getByLabel('رمز عبور ورود *').fill('nima-pass-1');
    await page.getByRole('button', { name: 'Save Member Changes' }).click();
    await page.waitForTimeout(1500);
    await page.screenshot({ path: `${SCREENSHOTS}/settings-member-saved-en.png` });
    await expect.poll(() => page.getByTestId('member-card').filter({ hasText: 'nima@shop.test' }).count()).toBe(1);
    await page.screenshot({ path: `${SCREENSHOTS}/settings-members-en-1024-dark.png`, fullPage: true });
    await page.context().close();
  });
});

describe('the storage mode switch', () => {
  it.each([
    { locale: 'fa', width: 1280, toLocal: 'رفتن به حالت محلی', toCloud: 'رفتن به حالت ابری', says: 'اطلاعات فعلی منتقل نمی‌شود' },
    { locale: 'en', width: 1024, toLocal: 'Switch to local', toCloud: 'Switch to cloud', says: 'the records you see now are not moved' },
  ])('asks first and says whose records the lists will show, both ways ($locale, $width)', async ({ locale, width, toLocal, toCloud, says }) => {
    const page = await signedIn('owner@shop.test', { locale, width });
    await open(page, 'settings/sync');
    const mode = () => page.evaluate(() => localStorage.getItem('pelmora_storage_mode'));
    const dialog = page.getByTestId('confirm-dialog');
    expect(await mode()).toBe('cloud_synced');
    // No: nothing switches.
    await page.getByTestId('mode-local').click();
    await dialog.waitFor();
    expect(await dialog.textContent()).toContain(says);
    await page.screenshot({ path: `${SCREENSHOTS}/storage-switch-question-${locale}-${width}.png` });
    await dialog.getByRole('button').first().click();
    await dialog.waitFor({ state: 'detached' });
    expect(await mode()).toBe('cloud_synced');
    // Yes, named by what it does: local, then back to the cloud the same way.
    for (const [card, yes, next] of [['mode-local', toLocal, 'local_offline'], ['mode-cloud', toCloud, 'cloud_synced']] as const) {
      await page.getByTestId(card).click();
      await dialog.getByRole('button', { name: yes }).click();
      await expect.poll(mode).toBe(next);
    }
    // The mode already on asks nothing.
    await page.getByTestId('mode-cloud').click();
    expect(await dialog.count()).toBe(0);
    await page.context().close();
  });
});

describe('organization and appearance tabs', () => {
  it('the owner saves the slug in its storefront form; the language switch turns the page', async () => {
    const page = await signedIn('owner@shop.test');
    await open(page, 'settings');
    await page.screenshot({ path: `${SCREENSHOTS}/settings-org-fa-1280.png`, fullPage: true });
    await page.getByRole('button', { name: 'ویرایش مشخصات سازمان' }).first().click();
    const slug = page.getByTestId('edit-organization').locator('input[placeholder="slug-name"]');
    await slug.fill('  Arya Shop ');
    await page.screenshot({ path: `${SCREENSHOTS}/settings-org-editor-fa.png` });
    await page.getByTestId('edit-organization').locator('button[type=submit]').click();
    await expect.poll(() => run.cloud.control.items('organizations').find((o) => o.name === 'پوشاک آریا')?.slug).toBe('arya-shop');

    await open(page, 'settings/appearance');
    await page.getByTestId('language-en').click();
    await expect.poll(() => page.evaluate(() => document.documentElement.dir)).toBe('ltr');
    await page.screenshot({ path: `${SCREENSHOTS}/settings-appearance-en-1280.png`, fullPage: true });
    await open(page, 'settings/sync');
    await page.screenshot({ path: `${SCREENSHOTS}/settings-sync-en-1280.png`, fullPage: true });
    await page.context().close();
  });
});

describe('the storefront public address', () => {
  it.each([
    ['fa', 1280, 'light', 'ذخیره نشانی', 'نشانی عمومی ویترین ذخیره شد.'],
    ['en', 1024, 'dark', 'Save address', 'The storefront public address was saved.'],
  ] as const)('is set by the owner on the settings page and builds the storefront link and QR code (%s, %i px, %s)', async (locale, width, theme, save, saved) => {
    const page = await signedIn('owner@shop.test', { locale, width, theme });
    await open(page, 'settings');
    if (locale === 'en') {
      // Beside the names of the shop and the owner (and their initials in place of pictures) the page is in English.
      const names = new Set(['پوشاک', 'آریا', 'پ', 'سارا', 'احمدی', 'س']);
      const persian = (await page.getByTestId('settings-page').innerText()).match(/[\u0600-\u06FF]+/g) ?? [];
      expect(persian.filter((word) => !names.has(word))).toEqual([]);
    }
    const card = page.getByTestId('storefront-address');
    await card.getByRole('textbox').fill(`https://${locale}.arya.example/`);
    await card.getByRole('button', { name: save }).click();
    expect(await page.getByRole('status').filter({ hasText: saved }).textContent()).toBe(saved);
    const stored = () => run.cloud.control.items('organizations').find((o) => o.name === 'پوشاک آریا')?.settings as Record<string, unknown> | undefined;
    await expect.poll(() => stored()?.public_site_url).toBe(`https://${locale}.arya.example`);
    expect(await page.getByTestId('storefront-address-link').textContent()).toMatch(new RegExp(`https://${locale}\\.arya\\.example/c/arya`));
    await card.scrollIntoViewIfNeeded();
    await page.screenshot({ path: `${SCREENSHOTS}/settings-storefront-address-${locale}-${width}-${theme}.png` });

    await page.evaluate(() => window.__pelmoraShell!.navigate('sales/catalog'));
    expect(await page.getByTestId('catalog-link').textContent()).toMatch(new RegExp(`^https://${locale}\\.arya\\.example/c/arya`));
    await page.getByTestId('catalog-qr').waitFor();
    await page.screenshot({ path: `${SCREENSHOTS}/catalog-link-${locale}-${width}-${theme}.png` });
    await page.context().close();
  });
});

describe('sync tab: moving the shop', () => {
  it.each([
    ['fa', 1280, 'light', 'ارسال به سرور ابری'],
    ['en', 1024, 'dark', 'Send to the cloud'],
  ] as const)('offers the owner its cloud organization as the target (%s, %i px, %s)', async (locale, width, theme, send) => {
    const page = await signedIn('owner@shop.test', { locale, width, theme });
    await open(page, 'settings/sync');
    const panel = page.getByTestId('cloud-move');
    await panel.waitFor();
    const target = panel.locator('select').nth(1);
    await expect.poll(() => target.locator('option').allTextContents()).toContain('پوشاک آریا');
    // Nothing moves until both shops are chosen.
    expect(await panel.getByRole('button', { name: send }).isDisabled()).toBe(true);
    await panel.scrollIntoViewIfNeeded();
    await page.screenshot({ path: `${SCREENSHOTS}/settings-cloud-move-${locale}-${width}-${theme}.png` });
    await page.context().close();
  });
});
