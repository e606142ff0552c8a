// POST /restore/shop puts a whole set of an organization's records in place (lib/shop-restore.mjs) inside one
// database transaction: a restore or a move cut at any point leaves the shop as it was. Only an active owner
// of the organization is answered. The body is read here, not by the service's JSON reader, whose size limit
// is meant for single records.
import { ForbiddenError, InvalidPayloadError } from '@directus/errors';
import { COLLECTIONS, ownerPaths, referenceTarget } from '../../lib/schema.mjs';
import { isActiveMember, roleKey } from '../../lib/roles.mjs';
import { RestoreRefused, checkRestore, restoreShop } from '../../lib/shop-restore.mjs';

const LIMIT = 256 * 1024 * 1024;
const CHUNK = 500;

function readBody(req) {
  return new Promise((resolveBody, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > LIMIT) {
        reject(new InvalidPayloadError({ reason: 'The restore is larger than the service takes' }));
        req.destroy();
      } else chunks.push(chunk);
    });
    req.on('end', () => resolveBody(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

/** The ids of the collection's records that reach the organization along one of its owner paths. */
function ownedIds(knex, collection, organizationId) {
  const along = (current, path) => {
    const query = knex(current).select('id');
    if (path.length === 1) return query.where(path[0], organizationId);
    return query.whereIn(path[0], along(referenceTarget(COLLECTIONS[current][path[0]]), path.slice(1)));
  };
  const paths = ownerPaths(collection);
  return knex(collection)
    .select('id')
    .where(function () {
      for (const path of paths) {
        if (path.length === 1) this.orWhere(path[0], organizationId);
        else this.orWhereIn(path[0], along(referenceTarget(COLLECTIONS[collection][path[0]]), path.slice(1)));
      }
    })
    .then((rows) => rows.map((r) => Number(r.id)));
}

function chunks(list) {
  const out = [];
  for (let at = 0; at < list.length; at += CHUNK) out.push(list.slice(at, at + CHUNK));
  return out;
}

/** The store the restore writes through: the service's own item writes (types as the service keeps them), no hooks. */
function transactionStore(trx, services, schema) {
  const items = (collection) => new services.ItemsService(collection, { knex: trx, schema, accountability: null });
  const quiet = { emitEvents: false, bypassLimits: true, autoPurgeCache: false };
  return {
    heldIds: (collection, organizationId) => ownedIds(trx, collection, organizationId),
    async readRows(collection, ids) {
      const rows = [];
      for (const part of chunks(ids)) rows.push(...(await items(collection).readMany(part, { fields: ['*'], limit: -1 })));
      return rows;
    },
    insert: (collection, rows) => (rows.length === 0 ? [] : items(collection).createMany(rows, quiet)),
    update: (collection, id, changes) => items(collection).updateOne(id, changes, quiet),
    async remove(collection, ids) {
      for (const part of chunks(ids)) await trx(collection).whereIn('id', part).del();
    },
  };
}

export default {
  id: 'restore',
  handler: (router, { database, services, getSchema }) => {
    router.post('/shop', async (req, res, next) => {
      try {
        const userId = req.accountability?.user;
        if (!userId) throw new ForbiddenError();
        let body;
        try {
          body = JSON.parse(await readBody(req));
        } catch (error) {
          if (error instanceof InvalidPayloadError) throw error;
          throw new InvalidPayloadError({ reason: 'The restore is not JSON' });
        }
        let plan;
        try {
          plan = checkRestore(body);
        } catch (error) {
          if (error instanceof RestoreRefused) throw new InvalidPayloadError({ reason: error.message });
          throw error;
        }
        const member = await database('organization_users').where({ organization_id: plan.organizationId, user_id: userId }).first();
        if (!member || !isActiveMember(member) || roleKey(member.role) !== 'owner') throw new ForbiddenError();
        const schema = await getSchema();
        const answer = await database
          .transaction((trx) => restoreShop(transactionStore(trx, services, schema), plan))
          .catch((error) => {
            throw error instanceof RestoreRefused ? new InvalidPayloadError({ reason: error.message }) : error;
          });
        res.set('Cache-Control', 'no-store').json({ data: answer });
      } catch (error) {
        next(error);
      }
    });
  },
};
