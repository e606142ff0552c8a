// The whole page in chromium against the fake cloud service: sign-in, the guard per role, the sidebar per
// role, the palette, the synchronisation badge and the storefront address.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { useCloudApp } from '../../tests/support/appPage';
import { cloudProfilePage, signInOnForm, type CloudProfileLook } from '../../tests/support/signedInPage';
import type { RoleName } from '../account/roles';

const SCREENSHOTS = 'test-results/screenshots';
const PASSWORD = 'secret-pass-1';
const ROLES: RoleName[] = ['owner', 'manager', 'warehouse', 'sales', 'viewer'];
const emailOf = (role: RoleName) => `${role}@shop-a.test`;

const run = useCloudApp({
  seed: (cloud) => {
    const owner = cloud.control.addUser({ email: emailOf('owner'), password: PASSWORD, first_name: 'سارا', last_name: 'احمدی' });
    const shop = cloud.control.addOrganization({ name: 'پوشاک آریا', slug: 'shop-a' }, owner.id);
    cloud.control.addOrganization({ name: 'شعبه دوم', slug: 'shop-b' }, owner.id);
    for (const role of ROLES.slice(1)) {
      const user = cloud.control.addUser({ email: emailOf(role), password: PASSWORD, first_name: role });
      cloud.control.addMember(shop.id, user.id, role);
    }
  },
  screenshots: SCREENSHOTS,
});

/** A page of a fresh browser profile that talks to the fake cloud, in the given language and theme. */
const openPage = (options: CloudProfileLook & { path?: string } = {}): Promise<Page> =>
  cloudProfilePage(run.browser, run.cloud.url, run.app.url(options.path ?? '/'), { height: 800, ...options });

const signIn = (page: Page, role: RoleName): Promise<void> => signInOnForm(page, emailOf(role), PASSWORD);

async function openRoute(page: Page, route: string): Promise<'denied' | 'page'> {
  await page.evaluate((key) => window.__pelmoraShell!.navigate(key), route);
  const area = page.locator(`[data-testid=page-area][data-route="${route}"]`);
  await area.waitFor();
  return (await area.getByTestId('access-denied').count()) > 0 ? 'denied' : 'page';
}

const groupsOf = (page: Page) => page.locator('[data-testid=sidebar] [data-nav]').evaluateAll((els) => els.map((e) => e.getAttribute('data-nav')));

// Roles in the order owner, manager, warehouse, sales, viewer.
const OUTCOMES: Array<[string, string]> = [
  ['dashboard', 'PPPPP'],
  ['accounting/tax', 'PPDDD'],
  ['orders/create', 'PPDPD'],
  ['customers/all', 'PPDPP'],
  ['inventory/transfers', 'PPPDD'],
  ['purchasing/orders', 'PPPDD'],
  ['reports/inventory', 'PPPPP'],
  ['reports/apparel', 'PPPPP'],
  ['sales/woocommerce/logs', 'PPPPP'],
  ['settings/appearance', 'PPDDD'],
  ['settings/members', 'PPDDD'],
  ['products/all', 'PPPPP'],
];

const GROUPS: Record<RoleName, string[]> = {
  owner: ['dashboard', 'orders', 'inventory', 'products', 'production', 'purchasing', 'accounting', 'reports', 'online_catalog', 'woocommerce', 'settings'],
  manager: ['dashboard', 'orders', 'inventory', 'products', 'production', 'purchasing', 'accounting', 'reports', 'online_catalog', 'woocommerce', 'settings'],
  warehouse: ['dashboard', 'orders', 'inventory', 'products', 'production', 'purchasing', 'reports', 'online_catalog', 'woocommerce', 'settings'],
  sales: ['dashboard', 'orders', 'inventory', 'products', 'production', 'reports', 'online_catalog', 'woocommerce', 'settings'],
  viewer: ['dashboard', 'orders', 'inventory', 'products', 'production', 'reports', 'online_catalog', 'woocommerce', 'settings'],
};

describe.each(ROLES.map((role, index) => [role, index] as const))('signed in as %s', (role, index) => {
  let page: Page;
  beforeAll(async () => {
    page = await openPage();
    await signIn(page, role);
    await page.getByTestId('sidebar-footer').getByText(emailOf(role)).waitFor();
  });
  afterAll(async () => {
    await page?.context().close();
  });

  it('offers its groups in the sidebar', async () => {
    await expect.poll(() => groupsOf(page)).toEqual(GROUPS[role]);
  });

  it('opens or refuses each route as its flags say', async () => {
    const seen: string[] = [];
    for (const [route] of OUTCOMES) seen.push((await openRoute(page, route)) === 'denied' ? 'D' : 'P');
    expect(seen).toEqual(OUTCOMES.map(([, outcomes]) => outcomes[index]));
  });

  it.runIf(role === 'warehouse')('names the role on the refusal card and returns to the dashboard', async () => {
    await openRoute(page, 'accounting/tax');
    const card = page.getByTestId('access-denied');
    expect(await card.textContent()).toContain('شما با نقش «انباردار» به این صفحه یا عملیات دسترسی ندارید.');
    await card.getByRole('button').click();
    await page.locator('[data-testid=page-area][data-route=dashboard]').waitFor();
    await page.getByTestId('dashboard').waitFor();
  });
});

describe('the signed-in owner', () => {
  let page: Page;
  beforeAll(async () => {
    page = await openPage();
    await signIn(page, 'owner');
  });
  afterAll(async () => {
    await page?.context().close();
  });

  it('finds a page typed with the Arabic kaf and yeh through Ctrl+K and opens it with Enter', async () => {
    await page.keyboard.press('Control+k');
    const field = page.getByTestId('quick-search-field');
    await expect.poll(() => field.evaluate((el) => el === document.activeElement)).toBe(true);
    await field.fill('\u0643\u064A\u0641');
    expect(await page.locator('[data-entry]').evaluateAll((els) => els.map((e) => e.getAttribute('data-entry')))).toEqual(['nav_prod_all']);
    await page.keyboard.press('Enter');
    await page.locator('[data-testid=page-area][data-route="products/all"]').waitFor();
    expect(await page.getByTestId('quick-search').count()).toBe(0);
    // The sidebar opens the item's group after the page has changed.
    await expect.poll(() => page.locator('[data-route="products/all"][aria-current=page]').count()).toBe(1);

    await page.keyboard.press('Control+Shift+K');
    await page.getByTestId('quick-search').waitFor();
    await page.keyboard.press('Control+k');
    expect(await page.getByTestId('quick-search').count()).toBe(0);
  });

  it('shows the waiting changes on the sync button as the queue reports them', async () => {
    const badge = page.getByTestId('sync-badge');
    const announce = (count: number) =>
      page.evaluate((n) => window.dispatchEvent(new CustomEvent('pelmora_sync_queue_updated', { detail: n })), count);
    // The header draws the count on its next render, not inside the event: wait for it.
    await announce(3);
    await expect.poll(() => badge.textContent()).toBe('۳');
    await announce(150);
    await expect.poll(() => badge.textContent()).toBe('۹۹+');
    await expect.poll(() => page.getByTestId('sync-button').getAttribute('title')).toBe('۱۵۰ تغییر در انتظار همگام‌سازی - همگام‌سازی فوری');
    await announce(0);
    await expect.poll(() => badge.count()).toBe(0);
    await expect.poll(() => page.getByTestId('sync-dot').getAttribute('class')).toContain('bg-sky-500');
  });

  it('switches the organization from the header and keeps the route', async () => {
    await openRoute(page, 'inventory/overview');
    await page.getByTestId('org-switcher').click();
    await page.getByTestId('org-menu').getByText('شعبه دوم').click();
    await expect.poll(() => page.getByTestId('org-switcher').textContent()).toContain('شعبه دوم');
    expect(await page.getByTestId('page-area').getAttribute('data-route')).toBe('inventory/overview');
  });
});

describe('the sign-in gate', () => {
  it('signs in through the sign-in page, navigates from the sidebar and signs out after the question', async () => {
    const page = await openPage();
    await page.locator('input[type=email]').waitFor();
    await signIn(page, 'manager');
    await page.locator('#tour-nav-inventory').click();
    await page.locator('[data-route="inventory/movements"]').click();
    await page.locator('[data-testid=page-area][data-route="inventory/movements"]').waitFor();

    await page.getByTestId('sign-out').click();
    await page.getByTestId('confirm-sign-out').click();
    await page.locator('input[type=email]').waitFor();
    expect(await page.evaluate(() => [localStorage.getItem('pelmora_directus_token'), localStorage.getItem('pelmora_storage_mode')])).toEqual([
      null,
      'local_offline',
    ]);
    await page.context().close();
  });

  it('shows the storefront of "/c/shop-a" without signing in', async () => {
    const page = await openPage({ path: '/c/shop-a' });
    await page.getByTestId('storefront').waitFor();
    expect(await page.locator('input[type=password]').count()).toBe(0);
    await page.context().close();
  });
});

describe('the signed-in page in both languages and themes', () => {
  it.each([
    ['fa', 'light'],
    ['fa', 'dark'],
    ['en', 'light'],
    ['en', 'dark'],
  ])('draws in %s, %s', async (locale, theme) => {
    const page = await openPage({ locale, theme });
    await signIn(page, 'owner');
    await page.locator('#tour-nav-products').click();
    expect(await page.evaluate(() => [document.documentElement.dir, document.documentElement.classList.contains('dark')])).toEqual([
      locale === 'fa' ? 'rtl' : 'ltr',
      theme === 'dark',
    ]);
    // The sidebar stands at the start edge of the window.
    const box = await page.getByTestId('sidebar').boundingBox();
    expect(locale === 'fa' ? box!.x + box!.width : box!.x).toBe(locale === 'fa' ? 1280 : 0);
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: `${SCREENSHOTS}/shell-${locale}-${theme}.png` });
    await page.context().close();
  });
});
