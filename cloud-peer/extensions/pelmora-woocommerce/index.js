// The WooCommerce relay under /woocommerce: the page's four actions for a signed-in active member of the
// organization whose role manages its settings, and the shop's webhook deliveries, refused unless signed with the organization's secret.
// The link itself (lib/woocommerce.mjs) reads the stored key and secret; neither ever leaves the service.
import { isActiveMember } from '../../lib/roles.mjs';
import { RELAY_ACTIONS, WooLinkError, receiveWebhook, runRelayAction } from '../../lib/woocommerce.mjs';
import { knexFigures } from '../../lib/figures.mjs';

const idOf = (value) => (Array.isArray(value) ? (typeof value[0] === 'object' ? value[0]?.id : value[0]) : value);

/** The database as the link's port; JSON values are written as text, as the columns keep them. */
function databasePort(database) {
  const port = {
    ...knexFigures(database),
    read: (collection, where) => database(collection).where(where).orderBy('id'),
    async insert(collection, record) {
      const row = Object.fromEntries(Object.entries(record).map(([k, v]) => [k, v !== null && typeof v === 'object' ? JSON.stringify(v) : v]));
      return idOf(await database(collection).insert(row, ['id']));
    },
    update: (collection, id, fields) => database(collection).where({ id }).update(fields),
    remove: (collection, ids) => database(collection).whereIn('id', ids).delete(),
    transaction: (fn) => database.transaction((trx) => fn(databasePort(trx))),
  };
  return port;
}

function sendError(res, error, logger) {
  if (error instanceof WooLinkError) {
    return res.status(error.status).json({ errors: [{ message: error.message, extensions: { code: error.code } }] });
  }
  logger.error(error, 'woocommerce relay');
  return res.status(500).json({ errors: [{ message: 'Internal error', extensions: { code: 'INTERNAL_SERVER_ERROR' } }] });
}

export default {
  id: 'woocommerce',
  handler: (router, { database, logger }) => {
    const port = databasePort(database);

    router.post('/webhook', async (req, res) => {
      try {
        res.json(await receiveWebhook(port, req.query.org_id, req.rawBody ?? Buffer.alloc(0), req.headers));
      } catch (error) {
        sendError(res, error, logger);
      }
    });

    router.post('/:action', async (req, res) => {
      try {
        if (!RELAY_ACTIONS.includes(req.params.action)) throw new WooLinkError(404, `Route /woocommerce/${req.params.action} doesn't exist.`, 'ROUTE_NOT_FOUND');
        const userId = req.accountability?.user;
        if (!userId) throw new WooLinkError(403, "You don't have permission to access this.", 'FORBIDDEN');
        const organizationId = Number(req.body?.organization_id);
        const member = Number.isInteger(organizationId)
          ? await database('organization_users').where({ organization_id: organizationId, user_id: userId }).first()
          : null;
        const role = member && isActiveMember(member) ? member.role || 'viewer' : null;
        res.json(await runRelayAction(port, req.params.action, req.body, role));
      } catch (error) {
        sendError(res, error, logger);
      }
    });
  },
};
