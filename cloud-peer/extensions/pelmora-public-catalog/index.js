// The public storefront under /public-catalog: GET /<slug> answers what a visitor may see of a shop, POST
// /inquiry keeps a visitor's purchase request for the shop. Both read the database directly, as a visitor
// has no permissions of its own; what leaves it is decided in lib/public-catalog.mjs.
import { PublicCatalogError, inquiryLimiter, inquiryRecord, publicCatalogAnswer } from '../../lib/public-catalog.mjs';

function sendError(res, error, logger) {
  if (error instanceof PublicCatalogError) {
    if (error.retryAfterSeconds) res.set('Retry-After', String(error.retryAfterSeconds));
    return res.status(error.status).json({ errors: [{ message: error.message, extensions: { code: error.code } }] });
  }
  logger.error(error, 'public catalog');
  return res.status(500).json({ errors: [{ message: 'Internal error', extensions: { code: 'INTERNAL_SERVER_ERROR' } }] });
}

export default {
  id: 'public-catalog',
  handler: (router, { database, logger }) => {
    const read = (collection, where) => database(collection).where(where).orderBy('id');
    const limiter = inquiryLimiter();

    router.post('/inquiry', async (req, res) => {
      try {
        const record = await inquiryRecord(read, req.body);
        limiter.take(req.ip ?? req.socket?.remoteAddress ?? '', record.organization_id);
        const [id] = await database('catalog_inquiries').insert(record);
        res.status(201).json({ data: { id: typeof id === 'object' ? id.id : id } });
      } catch (error) {
        sendError(res, error, logger);
      }
    });

    router.get('/:slug', async (req, res) => {
      try {
        const answer = await publicCatalogAnswer(read, req.params.slug);
        if (!answer) throw new PublicCatalogError(404, 'No public catalog at this address', 'NOT_FOUND');
        res.set('Cache-Control', 'no-store').json(answer);
      } catch (error) {
        sendError(res, error, logger);
      }
    });
  },
};
