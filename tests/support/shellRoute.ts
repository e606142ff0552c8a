// Opens one shell route on a seeded local shop in a fresh browser context, in the given language, theme
// and window width. The caller closes page.context() when done.
import type { Browser, Page } from 'playwright-core';
import { seedLocalShop, useComponentBrowser, type ComponentPages } from './componentPage';

export const SHOTS = 'test-results/screenshots';

/** The fixture that mounts the whole shell. */
const SHELL_FIXTURE = 'page/catalog/attributes/AttributeScreens.fixture.tsx';

export interface Look {
  locale: 'fa' | 'en';
  width: number;
  theme: 'light' | 'dark';
}

export async function openShellRoute(
  browser: Browser,
  pages: ComponentPages,
  route: string,
  look: Look,
  shop: Record<string, unknown[]>,
): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: look.width, height: 900 } });
  const page = await context.newPage();
  await page.goto(pages.fixturePage(SHELL_FIXTURE));
  await seedLocalShop(page, shop, { currency: 'TOMAN' });
  await page.evaluate(([locale, theme]) => {
    localStorage.setItem('pelmora_locale', locale);
    localStorage.setItem('pelmora_theme_mode', theme);
  }, [look.locale, look.theme] as const);
  await page.reload();
  await page.waitForFunction(() => typeof window.__pelmoraShell?.navigate === 'function');
  await page.evaluate((key) => window.__pelmoraShell!.navigate(key), route);
  return page;
}

/**
 * For a test file: serves the page and starts Chromium before its tests and stops both after them.
 * `extraDependencies` are bundled up front (see startComponentPages).
 */
export function shellPages(extraDependencies: string[] = []) {
  const run = useComponentBrowser({ dependencies: extraDependencies, screenshots: SHOTS });
  return (route: string, look: Look, shop: Record<string, unknown[]>) => openShellRoute(run.browser, run.pages, route, look, shop);
}
