// Opens one shell route on a seeded local shop in a fresh browser context, in the given language, theme
// and window width. The caller closes page.context() when done.
import { afterEach, expect } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { seedLocalShop, useComponentBrowser, type ComponentPages } from './componentPage';

export const SHOTS = 'test-results/screenshots';

/** The fixture that mounts the whole shell. */
export const SHELL_FIXTURE = 'page/catalog/attributes/AttributeScreens.fixture.tsx';

export interface Look {
  locale: 'fa' | 'en';
  width: number;
  /** Light unless given. */
  theme?: 'light' | 'dark';
}

/** The two looks every screen is drawn in at least: Persian, wide and light; English, narrower and dark. */
export const BOTH_LOOKS: Look[] = [
  { locale: 'fa', width: 1280, theme: 'light' },
  { locale: 'en', width: 1024, theme: 'dark' },
];

export interface RouteOptions {
  /** Another fixture that mounts the shell. */
  fixture?: string;
  /** Collects the messages of the browser's own boxes the page shows from its first load (see nativeBoxes). */
  native?: string[];
}

export async function openShellRoute(
  browser: Browser,
  pages: ComponentPages,
  route: string,
  look: Look,
  shop: Record<string, unknown[]>,
  options: RouteOptions = {},
): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: look.width, height: 900 } });
  const page = await context.newPage();
  const { native } = options;
  if (native) {
    page.on('dialog', (dialog) => {
      native.push(dialog.message());
      void dialog.dismiss();
    });
  }
  await page.goto(pages.fixturePage(options.fixture ?? SHELL_FIXTURE));
  await seedLocalShop(page, shop, { currency: 'TOMAN' });
  await page.evaluate(([locale, theme]) => {
    localStorage.setItem('pelmora_locale', locale);
    localStorage.setItem('pelmora_theme_mode', theme);
  }, [look.locale, look.theme ?? 'light'] as const);
  await page.reload();
  await page.waitForFunction(() => typeof window.__pelmoraShell?.navigate === 'function');
  await page.evaluate((key) => window.__pelmoraShell!.navigate(key), route);
  return page;
}

/** For a test file: serves the page and starts Chromium before its tests and stops both after them. */
export function shellPages() {
  const run = useComponentBrowser({ screenshots: SHOTS });
  return (route: string, look: Look, shop: Record<string, unknown[]>, options?: RouteOptions) =>
    openShellRoute(run.browser, run.pages, route, look, shop, options);
}

/**
 * For a test file: the messages of the browser's own boxes (alert, confirm) shown by pages opened with
 * `{ native }`. The pages ask and tell through the in-app dialog, so any box fails the test that showed it.
 */
export function nativeBoxes(): string[] {
  const native: string[] = [];
  afterEach(() => {
    expect(native.splice(0)).toEqual([]);
  });
  return native;
}
