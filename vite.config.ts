import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

const fontPath = fileURLToPath(new URL('./node_modules/vazirmatn/fonts/variable/Vazirmatn[wght].ttf', import.meta.url));

// The font comes from the npm package and is served as /vazirmatn.ttf; nothing is fetched at build time.
export function vazirmatnFont(): Plugin {
  return {
    name: 'pelmora-vazirmatn',
    configureServer(server) {
      server.middlewares.use('/vazirmatn.ttf', (_req, res) => {
        res.setHeader('Content-Type', 'font/ttf');
        res.end(readFileSync(fontPath));
      });
    },
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'vazirmatn.ttf', source: readFileSync(fontPath) });
    },
  };
}

export default defineConfig({
  root: 'page',
  publicDir: 'public',
  plugins: [react(), tailwindcss(), vazirmatnFont()],
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4000,
  },
  server: { host: '127.0.0.1' },
});
