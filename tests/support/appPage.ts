// Browser tests of the whole page: startAppPage() serves page/ through Vite's dev server (the project's own
// config) on 127.0.0.1 with a free port; any path that names no file answers index.html, as the host does.
//   const app = await startAppPage();                      // beforeAll
//   await page.goto(app.url('/c/shop-a'));
//   await app.close();                                     // afterAll
import { fileURLToPath } from 'node:url';
import type { AddressInfo } from 'node:net';
import { createServer } from 'vite';

export interface AppPage {
  url(path?: string): string;
  close(): Promise<void>;
}

const PREBUNDLED = ['react', 'react/jsx-dev-runtime', 'react-dom', 'react-dom/client', 'lucide-react', 'driver.js'];

export async function startAppPage(): Promise<AppPage> {
  const server = await createServer({
    configFile: fileURLToPath(new URL('../../vite.config.ts', import.meta.url)),
    cacheDir: fileURLToPath(new URL('../../node_modules/.vite/app-page', import.meta.url)),
    logLevel: 'error',
    clearScreen: false,
    optimizeDeps: { include: PREBUNDLED },
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false, watch: null },
  });
  await server.listen();
  const { port } = server.httpServer!.address() as AddressInfo;
  return {
    url: (path = '/') => `http://127.0.0.1:${port}${path}`,
    close: () => server.close(),
  };
}
