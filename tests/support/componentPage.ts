// Browser tests of single components. startComponentPages() serves tests/fixtures/component-page, built with
// the project's own config (React, Tailwind, the font; every fixture a chunk of its own), on 127.0.0.1 with a
// free port; fixturePage(name) gives the address that mounts the default export of
// page/<area>/<Name>.fixture.tsx. The build is made once a run (in the folder the run's set-up provides) and
// served to every test file: loading bundled, production code is what makes a page quick to open on a
// machine with two cores, where building it again for each file, or serving it module by module, was not.
// launchChromium() starts Debian's chromium headless. Usage in a *.browser.test.ts:
//   const pages = await startComponentPages();           // beforeAll
//   const browser = await launchChromium();
//   await page.goto(pages.fixturePage('page/i18n/JalaliDateInput.fixture.tsx', { value: '2024-03-20' }));
//   await browser.close(); await pages.close();           // afterAll
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, inject } from 'vitest';
import { build, preview } from 'vite';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

const repoRoot = fileURLToPath(new URL('../..', import.meta.url));
const configFile = fileURLToPath(new URL('../../vite.config.ts', import.meta.url));
const MOUNT_PAGE = 'tests/fixtures/component-page/index.html';

export interface ComponentPages {
  fixturePage(fixture: string, query?: Record<string, string>): string;
  close(): Promise<void>;
}

/** The run's build of the fixture pages, made by the first caller; a folder of its own where the run provides none. */
async function builtFixtures(): Promise<{ outDir: string; owned: boolean }> {
  const shared = inject('pageBuildDir');
  const outDir = shared ? join(shared, 'fixtures') : mkdtempSync(join(tmpdir(), 'pelmora-fixtures-'));
  const stamp = join(outDir, '.built');
  if (!existsSync(stamp)) {
    await build({
      configFile,
      root: repoRoot,
      publicDir: 'page/public',
      logLevel: 'error',
      // Not minified: a failing test's stack stays readable, and the build is quicker.
      build: { outDir, emptyOutDir: true, minify: false, rollupOptions: { input: join(repoRoot, MOUNT_PAGE) } },
    });
    writeFileSync(stamp, '');
  }
  return { outDir, owned: !shared };
}

export async function startComponentPages(): Promise<ComponentPages> {
  const { outDir, owned } = await builtFixtures();
  const server = await preview({
    configFile,
    root: repoRoot,
    logLevel: 'error',
    build: { outDir },
    preview: { host: '127.0.0.1', port: 0, strictPort: false, open: false },
  });
  const { port } = server.httpServer.address() as AddressInfo;
  return {
    fixturePage(fixture, query = {}) {
      const search = new URLSearchParams({ fixture, ...query });
      return `http://127.0.0.1:${port}/${MOUNT_PAGE}?${search}`;
    },
    close: async () => {
      await server.close();
      if (owned) rmSync(outDir, { recursive: true, force: true });
    },
  };
}

export function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      '--disable-sync',
    ],
  });
}

/**
 * Leaves the page's origin holding one shop on the device's own storage: organization 1 ("شعبه یک",
 * its dashboard tour seen) with the given records per collection. The caller loads the page afterwards.
 */
export async function seedLocalShop(page: Page, collections: Record<string, unknown[]>, organization: Record<string, unknown> = {}): Promise<void> {
  await page.evaluate(
    ([stored, org]) => {
      localStorage.clear();
      localStorage.setItem('pelmora_db_organizations', JSON.stringify([{ id: 1, name: 'شعبه یک', slug: 'branch-1', status: 'active', ...org }]));
      localStorage.setItem('pelmora_active_org_id', '1');
      localStorage.setItem('pelmora_tour_seen_dashboard_1', 'true');
      for (const [name, records] of Object.entries(stored)) localStorage.setItem(`pelmora_db_${name}`, JSON.stringify(records));
    },
    [collections, organization] as const,
  );
}

export interface ComponentBrowser {
  readonly pages: ComponentPages;
  readonly browser: Browser;
  /** One context for the file: its pages share the HTTP cache, so only the first one waits for the modules. */
  readonly context: BrowserContext;
}

/**
 * The component pages and chromium for a whole test file: started before its tests (with the screenshot
 * folder made when one is given), closed after them.
 */
export function useComponentBrowser(options: { screenshots?: string } = {}): ComponentBrowser {
  let started: ComponentBrowser | undefined;
  beforeAll(async () => {
    const pages = await startComponentPages();
    const browser = await launchChromium();
    started = { pages, browser, context: await browser.newContext() };
    if (options.screenshots) mkdirSync(options.screenshots, { recursive: true });
  });
  afterAll(async () => {
    await started?.browser.close();
    await started?.pages.close();
  });
  const ready = (): ComponentBrowser => {
    if (!started) throw new Error('The component pages are started in beforeAll');
    return started;
  };
  return {
    get pages() {
      return ready().pages;
    },
    get browser() {
      return ready().browser;
    },
    get context() {
      return ready().context;
    },
  };
}

/** Every load of the page starts in the given language (and theme), as on a device where they were chosen. */
export async function startIn(page: Page, locale: string, theme?: string): Promise<void> {
  await page.addInitScript(
    ([storedLocale, storedTheme]) => {
      localStorage.setItem('pelmora_locale', storedLocale!);
      if (storedTheme) localStorage.setItem('pelmora_theme_mode', storedTheme);
    },
    [locale, theme ?? ''],
  );
}

/** Opens a route as a shop owner does: its group in the sidebar, then its entry. */
export async function openFromSidebar(page: Page, group: string, route: string): Promise<void> {
  await page.locator(`#tour-nav-${group}`).click();
  await page.locator(`[data-route="${route}"]`).click();
}

/**
 * Runs `open` in a 1280 px window, where the sidebar shows every group, and then narrows the window to
 * `width`, as a shop owner does who opens a screen and then makes the window smaller.
 */
export async function openThenNarrow(page: Page, width: number, open: () => Promise<void>): Promise<void> {
  await page.setViewportSize({ width: 1280, height: 900 });
  await open();
  await page.setViewportSize({ width, height: 900 });
}

/** What a shop owner last chose on this device; the default is Persian, light, 1280 × 900 px. */
export interface ShellLook {
  locale?: string;
  theme?: string;
  width?: number;
  height?: number;
}

/**
 * A new page showing `fixture` on a shop seeded with `collections` (see seedLocalShop), loaded again in the
 * chosen language and theme.
 */
export async function openSeededShop(
  run: ComponentBrowser,
  fixture: string,
  collections: Record<string, unknown[]>,
  look: ShellLook = {},
): Promise<Page> {
  const page = await run.browser.newPage();
  await page.setViewportSize({ width: look.width ?? 1280, height: look.height ?? 900 });
  await page.goto(run.pages.fixturePage(fixture));
  await seedLocalShop(page, collections);
  await page.evaluate(
    ([locale, theme]) => {
      localStorage.setItem('pelmora_locale', locale!);
      localStorage.setItem('pelmora_theme_mode', theme!);
    },
    [look.locale ?? 'fa', look.theme ?? 'light'] as const,
  );
  await page.reload();
  return page;
}
