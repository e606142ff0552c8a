// The public storefront under /public-catalog: GET /<slug> answers what a visitor may see of a shop, POST
// /inquiry keeps a visitor's purchase request for the shop. Both read the database directly, as a visitor
// has no permissions of its own; what leaves it is decided in lib/public-catalog.mjs.
import { INQUIRY_LIMITS, PublicCatalogError, checkInquiryLimit, inquiryRecord, publicCatalogAnswer } from '../../lib/public-catalog.mjs';

// When each purchase request was kept, from which address, for which shop: the limit is counted here, in
// the database every instance of the service shares, not in one process's memory.
const MARKS = 'pelmora_inquiry_marks';
// Takes turns between instances on PostgreSQL, so two requests at once cannot both see room for one more.
const INQUIRY_LOCK = 20401;

async function createMarks(database) {
  if (await database.schema.hasTable(MARKS)) return;
  try {
    await database.schema.createTable(MARKS, (table) => {
      table.increments('id');
      table.string('address', 64).notNullable().index();
      table.integer('organization_id').notNullable().index();
      table.bigInteger('kept_at').notNullable().index();
    });
  } catch (error) {
    // Another instance made it at the same moment.
    if (!(await database.schema.hasTable(MARKS))) throw error;
  }
}

function sendError(res, error, logger) {
  if (error instanceof PublicCatalogError) {
    if (error.retryAfterSeconds) res.set('Retry-After', String(error.retryAfterSeconds));
    return res.status(error.status).json({ errors: [{ message: error.message, extensions: { code: error.code } }] });
  }
  logger.error(error, 'public catalog');
  return res.status(500).json({ errors: [{ message: 'Internal error', extensions: { code: 'INTERNAL_SERVER_ERROR' } }] });
}

const idOf = (row) => (row !== null && typeof row === 'object' ? row.id : row);

/** Keeps the request when neither its address nor its shop has used the window; answers its id. */
async function keepWithinLimit(database, record, address, now = Date.now()) {
  return database.transaction(async (trx) => {
    if (trx.client.config.client === 'pg') await trx.raw('select pg_advisory_xact_lock(?)', [INQUIRY_LOCK]);
    await trx(MARKS).where('kept_at', '<=', now - INQUIRY_LIMITS.windowMs).delete();
    const times = async (where) => (await trx(MARKS).where(where).orderBy('kept_at').select('kept_at')).map((row) => Number(row.kept_at));
    checkInquiryLimit(await times({ address }), await times({ organization_id: record.organization_id }), now);
    const [kept] = await trx('catalog_inquiries').insert(record, ['id']);
    await trx(MARKS).insert({ address, organization_id: record.organization_id, kept_at: now });
    return idOf(kept);
  });
}

export default {
  id: 'public-catalog',
  handler: (router, { database, logger }) => {
    const read = (collection, where) => database(collection).where(where).orderBy('id');
    let marks = null;

    router.post('/inquiry', async (req, res) => {
      try {
        const record = await inquiryRecord(read, req.body);
        marks ??= createMarks(database).catch((error) => {
          marks = null;
          throw error;
        });
        await marks;
        const address = String(req.ip ?? req.socket?.remoteAddress ?? '').slice(0, 64);
        res.status(201).json({ data: { id: await keepWithinLimit(database, record, address) } });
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

    // A slug with a broken escape names no shop: the router could not even decode it.
    router.use((error, _req, res, next) => {
      if (!(error instanceof URIError)) return next(error);
      return sendError(res, new PublicCatalogError(404, 'No public catalog at this address', 'NOT_FOUND'), logger);
    });
  },
};
