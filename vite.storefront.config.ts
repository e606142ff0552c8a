// The public storefront as a page of its own, for the cloud service to serve at "/c/<slug>": only the
// storefront's code, its files under the service's storefront path.
import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { SITE_BASE } from './cloud-peer/lib/storefront-site.mjs';
import { vazirmatnFont } from './vite.config';

// The page's style names the font at the site's root; here it lives beside the storefront's files.
function fontBesideTheFiles(): Plugin {
  return {
    name: 'pelmora-storefront-font',
    enforce: 'pre',
    transform(code, id) {
      return id.split('?')[0]!.endsWith('/index.css') ? code.replace(/url\(["']?\/vazirmatn\.ttf["']?\)/, `url("${SITE_BASE}vazirmatn.ttf")`) : null;
    },
  };
}

export default defineConfig({
  root: 'page',
  base: SITE_BASE,
  publicDir: false,
  plugins: [react(), tailwindcss(), vazirmatnFont(), fontBesideTheFiles()],
  build: {
    outDir: '../dist-storefront',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rollupOptions: { input: 'page/storefront-site.html' },
  },
});
