// Browser tests of the whole page: startAppPage() builds page/ with the project's own config (once a run,
// into the folder the run's set-up provides) and serves it on 127.0.0.1 with a free port; any path that names no file answers
// index.html, as the host does.
//   const app = await startAppPage();                      // beforeAll
//   await page.goto(app.url('/c/shop-a'));
//   await app.close();                                     // afterAll
// With `apiTarget`, "/api/..." is passed on to that service without the "/api", as the public site does.
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, preview } from 'vite';
import type { Browser } from 'playwright-core';
import { inject } from 'vitest';
import { startFakeCloud, type FakeCloud } from '../fake-cloud/server.mjs';
import { launchChromium } from './componentPage';
import { useStarted } from './fileScope';

export interface AppPage {
  url(path?: string): string;
  close(): Promise<void>;
}

const configFile = fileURLToPath(new URL('../../vite.config.ts', import.meta.url));

/**
 * The run's build of the page for the VITE_ settings in force (a test may set some before it starts the page),
 * made by the first caller; a folder of its own where the run provides none.
 */
async function builtPage(): Promise<{ outDir: string; owned: boolean }> {
  const shared = inject('pageBuildDir');
  const settings = Object.entries(process.env).filter(([name]) => name.startsWith('VITE_')).sort(([a], [b]) => a.localeCompare(b));
  const key = createHash('sha256').update(JSON.stringify(settings)).digest('hex').slice(0, 16);
  const outDir = shared ? join(shared, key) : mkdtempSync(join(tmpdir(), 'pelmora-page-'));
  const stamp = join(outDir, '.built');
  if (!existsSync(stamp)) {
    await build({ configFile, logLevel: 'error', build: { outDir, emptyOutDir: true } });
    writeFileSync(stamp, '');
  }
  return { outDir, owned: !shared };
}

export async function startAppPage(options: { apiTarget?: string } = {}): Promise<AppPage> {
  const { outDir, owned } = await builtPage();
  const server = await preview({
    configFile,
    logLevel: 'error',
    build: { outDir },
    preview: {
      host: '127.0.0.1',
      port: 0,
      strictPort: false,
      open: false,
      proxy: options.apiTarget
        ? { '/api': { target: options.apiTarget, changeOrigin: true, rewrite: (path: string) => path.replace(/^\/api/, '') } }
        : undefined,
    },
  });
  const { port } = server.httpServer.address() as AddressInfo;
  return {
    url: (path = '/') => `http://127.0.0.1:${port}${path}`,
    close: async () => {
      await server.close();
      if (owned) rmSync(outDir, { recursive: true, force: true });
    },
  };
}

export interface CloudApp {
  readonly app: AppPage;
  readonly cloud: FakeCloud;
  readonly browser: Browser;
}

/**
 * For a test file: the built page, the fake cloud service (given its first records by `seed`) and
 * chromium, started before its tests with the screenshot folder made, stopped after them. With
 * `throughApi` the page passes "/api/..." on to the service, as the public site does.
 */
export function useCloudApp(options: { seed?: (cloud: FakeCloud) => void; throughApi?: boolean; screenshots?: string } = {}): CloudApp {
  return useStarted(
    async () => {
      const cloud = await startFakeCloud();
      const [app, browser] = await Promise.all([startAppPage(options.throughApi ? { apiTarget: cloud.url } : {}), launchChromium()]);
      options.seed?.(cloud);
      if (options.screenshots) mkdirSync(options.screenshots, { recursive: true });
      return { app, cloud, browser };
    },
    async ({ app, cloud, browser }) => {
      await browser.close();
      await cloud.stop();
      await app.close();
    },
  );
}
