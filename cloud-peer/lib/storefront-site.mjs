// The storefront as the cloud service serves it to customers, shared by the peer and the fake service:
// "/c/<slug>" and "/catalog/<slug>" answer the built storefront page (page/storefront-site.html, built by
// vite.storefront.config.ts into dist-storefront/), its files are under SITE_BASE, and the page's public
// calls "/api/public-catalog/…" and "/api/assets/<id>" are the service's own "/public-catalog/…" and
// "/assets/<id>" on the same site. Nothing here needs or reads credentials.
import { existsSync, readFileSync, statSync } from 'node:fs';
import { dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

/** Where the storefront page's own files are served from; no slug has two segments, so none is shadowed. */
export const SITE_BASE = '/c/_site/';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

/** The folder of the built storefront: PELMORA_STOREFRONT_DIR, else dist-storefront/ of the repository. */
export function storefrontSiteDir(env = process.env) {
  return env.PELMORA_STOREFRONT_DIR ? resolve(env.PELMORA_STOREFRONT_DIR) : join(ROOT, 'dist-storefront');
}

/** The slug an address names by the path forms, still percent-encoded, or null for any other path. */
export function storefrontSlugOf(path) {
  const match = /^\/(?:c|catalog)\/([^/]+)\/?$/.exec(path);
  if (!match || `/c/${match[1]}/` === SITE_BASE) return null;
  return match[1];
}

/** The service's own path for a public call the storefront page makes under "/api", else null. */
export function publicCallPath(url) {
  return /^\/api\/(public-catalog|assets)\//.test(url) ? url.slice('/api'.length) : null;
}

/** The decoded slug, or null when the address holds a broken escape. */
export function decodedSlug(piece) {
  try {
    return decodeURIComponent(piece);
  } catch {
    return null;
  }
}

const TYPES = {
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.ttf': 'font/ttf',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
};

/**
 * A file of the built page under SITE_BASE: { body, type } for a plain name in the build's folder (never a
 * path out of it), else null.
 */
export function siteFile(dir, path) {
  if (!path.startsWith(SITE_BASE)) return null;
  const rest = path.slice(SITE_BASE.length);
  if (!/^(assets\/)?[A-Za-z0-9_-][A-Za-z0-9_.-]*$/.test(rest) || rest.includes('..')) return null;
  const type = TYPES[extname(rest)];
  const file = join(dir, rest);
  if (!type || !existsSync(file) || !statSync(file).isFile()) return null;
  return { body: readFileSync(file), type };
}

/** The storefront page itself, or null when it was not built. */
export function sitePage(dir) {
  const file = join(dir, 'storefront-site.html');
  return existsSync(file) ? readFileSync(file, 'utf8') : null;
}

/** What a visitor's browser may do with the page: its own scripts and styles, pictures from the service. */
export const SITE_HEADERS = {
  'Cache-Control': 'no-store',
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
  'Content-Security-Policy':
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self'; connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'",
};
