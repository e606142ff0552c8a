// GET /dashboard/summary?organization_id= answers the dashboard's key figures with the latest orders and
// movements, the categories and the warehouses; GET /dashboard/low-stock?organization_id=&limit= the
// stock records the low-stock rule counts, each as its variant; GET /dashboard/sales the sales and profit
// figures of a span of the caller's local days (see sales-figures.mjs); GET /dashboard/stock-picture,
// /dashboard/stock-flow, /dashboard/dead-stock and /dashboard/apparel the stock cards, flow, dead stock and
// apparel figures (stock-figures.mjs); GET /dashboard/code?organization_id=&code=… (once per spelling) the
// variants carrying a scanned code with their names and stock, in one answer (code-lookup.mjs). Only an active member of the organization is answered. The sums are made by the database;
// the records shown are read through the member's own permissions.
import { ForbiddenError, InvalidPayloadError } from '@directus/errors';
import { isActiveMember } from '../../lib/roles.mjs';
import { RECENT_COUNT, dashboardFigures, ensureFigureIndexes, figureIndexFailures, freshStatistics, lowStockIds, positiveInt } from '../../lib/dashboard.mjs';
import { codeQuery, lookUpCode } from '../../lib/code-lookup.mjs';
import { salesFigures, salesQuery } from '../../lib/sales-figures.mjs';
import { apparelFigures, deadStock, deadStockQuery, stockFlow, stockPicture } from '../../lib/stock-figures.mjs';

const MOST_LISTED = 200;

export default {
  id: 'dashboard',
  handler: (router, { database, services, getSchema, logger }) => {
    // Made on the first figure asked for: when the service starts the first time, its tables are not made yet.
    let indexed = false;
    // The failures last logged: the same ones again are not logged on every figure.
    let logged = '';
    async function ensureIndexes() {
      const failed = await ensureFigureIndexes(database);
      indexed = failed.length === 0;
      const text = indexed ? '' : figureIndexFailures(failed);
      if (text && text !== logged) logger.warn(text);
      logged = text;
    }
    /** The organization asked for, once the caller is known to be its member. */
    async function memberOrganization(req) {
      if (!indexed) await ensureIndexes();
      await freshStatistics(database);
      const organizationId = positiveInt(req.query.organization_id);
      if (!organizationId) throw new InvalidPayloadError({ reason: 'organization_id is required' });
      const userId = req.accountability?.user;
      if (!userId) throw new ForbiddenError();
      const member = await database('organization_users').where({ organization_id: organizationId, user_id: userId }).first();
      if (!member || !isActiveMember(member)) throw new ForbiddenError();
      return organizationId;
    }

    async function reader(req, collection) {
      const schema = req.schema ?? (await getSchema());
      return new services.ItemsService(collection, { schema, accountability: req.accountability, knex: database });
    }

    router.get('/summary', async (req, res, next) => {
      try {
        const organizationId = await memberOrganization(req);
        const own = { organization_id: { _eq: organizationId } };
        const [figures, orders, movements, categories, warehouses] = await Promise.all([
          dashboardFigures(database, organizationId),
          reader(req, 'orders').then((s) => s.readByQuery({ filter: own, sort: ['-date_created', '-id'], limit: RECENT_COUNT })),
          reader(req, 'inventory_movements').then((s) => s.readByQuery({ filter: own, sort: ['-created_at', '-id'], limit: RECENT_COUNT })),
          reader(req, 'categories').then((s) => s.readByQuery({ filter: own, limit: -1 })),
          reader(req, 'warehouses').then((s) => s.readByQuery({ filter: own, limit: -1 })),
        ]);
        res.set('Cache-Control', 'no-store').json({ data: { ...figures, recentOrders: orders, recentMovements: movements, categories, warehouses } });
      } catch (error) {
        next(error);
      }
    });

    /** A figure of the member's organization from the query, answered as it stands. */
    const figure = (path, answer) =>
      router.get(path, async (req, res, next) => {
        try {
          const organizationId = await memberOrganization(req);
          res.set('Cache-Control', 'no-store').json({ data: await answer(organizationId, req.query, req) });
        } catch (error) {
          next(error);
        }
      });
    const refusedOr = (query) => {
      if (query.refused) throw new InvalidPayloadError({ reason: query.refused });
      return query;
    };
    figure('/sales', (organizationId, params) => salesFigures(database, organizationId, refusedOr(salesQuery(params))));
    figure('/stock-picture', (organizationId) => stockPicture(database, organizationId));
    figure('/apparel', (organizationId) => apparelFigures(database, organizationId));
    figure('/stock-flow', (organizationId, params) => stockFlow(database, organizationId, refusedOr(salesQuery(params))));
    figure('/code', async (organizationId, params, req) =>
      lookUpCode(async (collection, filter, fields) => (await reader(req, collection)).readByQuery({ filter, fields, limit: -1 }), organizationId, refusedOr(codeQuery(params))),
    );
    figure('/dead-stock', (organizationId, params) => deadStock(database, organizationId, refusedOr(deadStockQuery(params))));

    router.get('/low-stock', async (req, res, next) => {
      try {
        const organizationId = await memberOrganization(req);
        const limit = Math.min(positiveInt(req.query.limit) ?? 50, MOST_LISTED);
        const low = await lowStockIds(database, organizationId, limit);
        const ids = low.map((v) => v.id);
        const productIds = [...new Set(low.map((v) => v.productId).filter((id) => id !== null))];
        const [variants, products] = await Promise.all([
          ids.length ? reader(req, 'product_variants').then((s) => s.readByQuery({ filter: { id: { _in: ids } }, limit: -1 })) : [],
          productIds.length ? reader(req, 'products').then((s) => s.readByQuery({ filter: { id: { _in: productIds } }, fields: ['id', 'title'], limit: -1 })) : [],
        ]);
        const byId = new Map(variants.map((v) => [Number(v.id), v]));
        const titles = new Map(products.map((p) => [Number(p.id), p.title]));
        const data = low.flatMap(({ id, productId, units, warehouseId }) => {
          const variant = byId.get(id);
          if (!variant) return [];
          const title = productId === null ? undefined : titles.get(productId);
          return [{ ...variant, stock_quantity: units, warehouse_id: warehouseId, ...(title != null ? { product_title: title } : {}) }];
        });
        res.set('Cache-Control', 'no-store').json({ data });
      } catch (error) {
        next(error);
      }
    });
  },
};
