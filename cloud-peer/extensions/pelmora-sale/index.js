// POST /pelmora/sale lands a sale whole (lib/sale.mjs) in one database transaction. Every record goes
// through the items services with the member's own accountability on that transaction, so the member's
// permissions and the tenancy hook apply as to any write, and the figures move with their records.
import { ForbiddenError, InvalidPayloadError } from '@directus/errors';
import { SaleRefusal, landSale } from '../../lib/sale.mjs';

/** A port's `where`: a list is one of its values, anything else the value itself. */
const filterOf = (where) => ({ _and: Object.entries(where).map(([field, value]) => ({ [field]: Array.isArray(value) ? { _in: value } : { _eq: value } })) });

const isPostgres = (database) => /pg|postgres/.test(String(database.client.config.client));

function memberPort(trx, schema, accountability, services) {
  const items = (collection) => new services.ItemsService(collection, { schema, accountability, knex: trx });
  return {
    find: (collection, where) => items(collection).readByQuery({ filter: filterOf(where), sort: ['id'], limit: -1 }),
    async create(collection, records, answer) {
      const service = items(collection);
      const ids = await service.createMany(records);
      return answer ? service.readByQuery({ filter: { id: { _in: ids } }, sort: ['id'], limit: -1 }) : ids.map((id) => ({ id }));
    },
    holds: async (collection, where) => Boolean(await trx(collection).where(where).first('id')),
    // The stock record a sale takes from, held until the sale is in (SQLite writes one transaction at a time).
    stock(variant, warehouse) {
      const query = trx('inventory_items').where({ variant_id: variant, warehouse_id: warehouse }).orderBy('id');
      return (isPostgres(trx) ? query.forUpdate() : query).first();
    },
  };
}

// Two sales of one key at the same moment: the second finds the first once that one is in.
const isUniqueClash = (error) => /unique|duplicate/i.test(String(error?.message ?? '')) || error?.code === 'RECORD_NOT_UNIQUE';

export default {
  id: 'pelmora',
  handler: (router, { database, services, getSchema }) => {
    router.post('/sale', async (req, res, next) => {
      try {
        const accountability = req.accountability;
        if (!accountability?.user) throw new ForbiddenError();
        const schema = req.schema ?? (await getSchema());
        const land = () => database.transaction((trx) => landSale(memberPort(trx, schema, accountability, services), req.body));
        let answer;
        try {
          answer = await land();
        } catch (error) {
          if (!isUniqueClash(error)) throw error;
          answer = await land();
        }
        res.set('Cache-Control', 'no-store').json({ data: answer });
      } catch (error) {
        next(error instanceof SaleRefusal ? new InvalidPayloadError({ reason: error.message }) : error);
      }
    });
  },
};
