// The shell on the device's own data (owner by the mode) with a dashboard probe that carries the tour's
// anchors: the guided tour, the confirmation question, the drawer and the icon rail.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openFromSidebar, useComponentBrowser } from '../../tests/support/componentPage';

const FIXTURE = 'page/shell/Shell.fixture.tsx';
const ORGANIZATIONS = [
  { id: 1, name: 'شعبه یک', slug: 'branch-1', status: 'active' },
  { id: 2, name: 'شعبه دو', slug: 'branch-2', status: 'active' },
];

const run = useComponentBrowser();

/** A fresh page on two local organizations, with its timers under the test's control. */
async function openShell(width: number, { tourSeen = false } = {}): Promise<Page> {
  const page = await run.context.newPage();
  await page.setViewportSize({ width, height: 800 });
  await page.clock.install();
  await page.goto(run.pages.fixturePage(FIXTURE));
  await page.evaluate(
    ([orgs, seen]) => {
      localStorage.clear();
      localStorage.setItem('pelmora_db_organizations', JSON.stringify(orgs));
      localStorage.setItem('pelmora_active_org_id', '1');
      localStorage.setItem('pelmora_theme_mode', 'light');
      if (seen) localStorage.setItem('pelmora_tour_seen_dashboard_1', 'true');
    },
    [ORGANIZATIONS, tourSeen] as const,
  );
  await page.reload();
  await page.getByTestId('org-switcher').getByText('شعبه یک').waitFor();
  return page;
}

const popover = (page: Page) => page.locator('.driver-popover');

describe('the guided tour', () => {
  it('starts once per organization on a window 1024 pixels wide', async () => {
    const page = await openShell(1024);
    await page.clock.runFor(1000);
    await popover(page).waitFor();
    expect(await popover(page).locator('.pelmora-tour-step').textContent()).toBe('مرحله ۱ از ۷');
    expect(await popover(page).locator('.driver-popover-title').textContent()).toBe('به نرم‌افزار پلمورا (PELMORA) خوش آمدید!');
    await page.keyboard.press('Escape');
    await page.clock.runFor(1000);
    expect(await popover(page).count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem('pelmora_tour_seen_dashboard_1'))).toBe('true');

    await page.reload();
    await page.getByTestId('org-switcher').waitFor();
    await page.clock.runFor(3000);
    expect(await popover(page).count()).toBe(0);

    await page.getByTestId('org-switcher').click();
    await page.getByTestId('org-menu').getByText('شعبه دو').click();
    await page.clock.runFor(1000);
    await popover(page).waitFor();
    await popover(page).locator('.driver-popover-close-btn').click();
    await page.clock.runFor(1000);
    expect(await page.evaluate(() => localStorage.getItem('pelmora_tour_seen_dashboard_2'))).toBe('true');
    await page.close();
  });

  it('never starts on a window 1023 pixels wide', async () => {
    const page = await openShell(1023);
    await page.clock.runFor(3000);
    expect(await popover(page).count()).toBe(0);
    expect(await page.evaluate(() => localStorage.getItem('pelmora_tour_seen_dashboard_1'))).toBeNull();
    await page.close();
  });
});

describe('the confirmation question', () => {
  it('stays open on Escape and on the overlay; only its buttons answer', async () => {
    const page = await openShell(1280, { tourSeen: true });
    const ask = page.getByTestId('ask');
    const dialog = page.getByTestId('confirm-dialog');
    await ask.click();
    await dialog.waitFor();
    // Over every dialog (their backdrops stand at 100000), so a question asked from one is seen.
    expect(Number(await dialog.evaluate((el) => getComputedStyle(el).zIndex))).toBeGreaterThan(100000);
    await page.keyboard.press('Escape');
    await page.mouse.click(10, 10);
    expect(await dialog.count()).toBe(1);
    expect(await ask.getAttribute('data-answer')).toBeNull();
    await dialog.getByRole('button', { name: 'انصراف' }).click();
    await expect.poll(() => ask.getAttribute('data-answer')).toBe('false');

    await ask.click();
    await dialog.getByRole('button', { name: /بله، حذف شود/ }).click();
    await expect.poll(() => ask.getAttribute('data-answer')).toBe('true');
    expect(await dialog.count()).toBe(0);
    await page.close();
  });
});

describe('a page that fails to draw', () => {
  it('shows the error card in the layout; retry opens the dashboard and another route forgets it', async () => {
    const page = await openShell(1280, { tourSeen: true });
    const open = (route: string) => page.evaluate((key) => window.__pelmoraShell!.navigate(key), route);
    await open('settings/org');
    const card = page.getByTestId('error-card');
    await card.waitFor();
    expect(await card.textContent()).toContain('settings exploded');
    expect(await page.getByTestId('sidebar').count()).toBe(1);
    await card.getByRole('button', { name: 'تلاش مجدد' }).click();
    await page.locator('[data-testid=page-area][data-route=dashboard] #tour-dashboard-ribbon').waitFor();

    await open('settings/members');
    await card.waitFor();
    await open('products/all');
    await page.locator('[data-testid=page-area][data-route="products/all"]').getByTestId('screen-not-ready').waitFor();
    expect(await card.count()).toBe(0);
    await page.close();
  });
});

describe('the sidebar', () => {
  it('becomes a drawer below 1024 pixels that closes when an entry is chosen', async () => {
    const page = await openShell(800, { tourSeen: true });
    const sidebar = page.getByTestId('sidebar');
    expect(await sidebar.getAttribute('data-open')).toBe('false');
    await page.locator('#tour-mobile-menu-btn').click();
    expect(await sidebar.getAttribute('data-open')).toBe('true');
    expect(await page.evaluate(() => getComputedStyle(document.body).overflow)).toBe('hidden');
    await openFromSidebar(page, 'products', 'products/sizes');
    await page.locator('[data-testid=page-area][data-route="products/sizes"]').waitFor();
    expect(await sidebar.getAttribute('data-open')).toBe('false');
    expect(await page.evaluate(() => getComputedStyle(document.body).overflow)).toBe('visible');
    await page.close();
  });

  it('folds to a rail whose flyout survives the move into it and goes on scroll', async () => {
    const page = await openShell(1280, { tourSeen: true });
    await page.getByTestId('collapse-sidebar').click();
    const rail = page.getByTestId('sidebar');
    expect((await rail.boundingBox())!.width).toBe(72);
    const inventory = page.locator('#tour-nav-inventory');
    await inventory.hover();
    const flyout = page.getByTestId('sidebar-flyout');
    await flyout.waitFor();
    expect(await flyout.locator('[role=menuitem]').count()).toBe(6);
    // Leaving the button and entering the flyout before 150 ms keeps it.
    const box = (await flyout.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + 10);
    await page.clock.runFor(300);
    expect(await flyout.count()).toBe(1);
    await page.mouse.wheel(0, 200);
    await page.getByTestId('page-area').dispatchEvent('scroll');
    await expect.poll(() => flyout.count()).toBe(0);
    await page.close();
  });
});
