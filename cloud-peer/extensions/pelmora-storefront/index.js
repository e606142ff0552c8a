// A shop's storefront link works on the service itself: "/c/<slug>" (and "/catalog/<slug>") answer the built
// storefront page, which reads the catalog at "/api/public-catalog/<slug>" of the same site. Those calls are
// the public catalog endpoint's own, so they are counted, checked and answered exactly as it does; nothing
// here needs a sign-in or reads anything a visitor may not see.
import { publicShop } from '../../lib/public-catalog.mjs';
import { SITE_HEADERS, decodedSlug, publicCallPath, siteFile, sitePage, storefrontSiteDir, storefrontSlugOf } from '../../lib/storefront-site.mjs';

export default ({ init }, { env, database, logger }) => {
  const dir = storefrontSiteDir(env);
  const read = (collection, where) => database(collection).where(where).orderBy('id');

  // Before everything else, so the limits per address and the permissions meet the service's own paths.
  init('middlewares.before', ({ app }) => {
    app.use((req, _res, next) => {
      const own = publicCallPath(req.url);
      if (own !== null && (req.method === 'GET' || req.method === 'HEAD' || req.method === 'POST')) req.url = own;
      next();
    });
  });

  init('routes.custom.before', ({ app }) => {
    app.get('/c/_site/*', (req, res, next) => {
      const file = siteFile(dir, req.path);
      if (!file) return next();
      // The file names carry their content's hash.
      res.set({ 'Content-Type': file.type, 'Cache-Control': 'public, max-age=31536000, immutable', 'X-Content-Type-Options': 'nosniff' });
      return res.send(file.body);
    });

    // A pattern without named parts: the slug is decoded here, so a broken escape is a missing shop.
    app.get(/^\/(?:c|catalog)\/[^/]+\/?$/, async (req, res, next) => {
      const piece = storefrontSlugOf(req.path);
      if (piece === null) return next();
      try {
        // Read at every visit (it is small): a new build names new files, and the old ones are gone.
        const page = sitePage(dir);
        if (!page) {
          logger.warn(`the storefront page is not built (${dir}); run npm run build`);
          return res.status(503).set('Retry-After', '60').type('text/plain').send('The storefront is not available yet.');
        }
        const slug = decodedSlug(piece);
        const shop = slug === null ? null : await publicShop(read, slug);
        // The page says itself that the address names no open catalog.
        return res.status(shop ? 200 : 404).set(SITE_HEADERS).type('text/html; charset=utf-8').send(page);
      } catch (error) {
        return next(error);
      }
    });
  });
};
