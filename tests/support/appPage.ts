// Browser tests of the whole page: startAppPage() builds page/ with the project's own config into a
// temporary folder and serves it on 127.0.0.1 with a free port; any path that names no file answers
// index.html, as the host does.
//   const app = await startAppPage();                      // beforeAll
//   await page.goto(app.url('/c/shop-a'));
//   await app.close();                                     // afterAll
// With `apiTarget`, "/api/..." is passed on to that service without the "/api", as the public site does.
import { mkdtempSync, rmSync } from 'node:fs';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, preview } from 'vite';

export interface AppPage {
  url(path?: string): string;
  close(): Promise<void>;
}

const configFile = fileURLToPath(new URL('../../vite.config.ts', import.meta.url));

export async function startAppPage(options: { apiTarget?: string } = {}): Promise<AppPage> {
  const outDir = mkdtempSync(join(tmpdir(), 'pelmora-page-'));
  await build({ configFile, logLevel: 'error', build: { outDir, emptyOutDir: true } });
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
      rmSync(outDir, { recursive: true, force: true });
    },
  };
}
