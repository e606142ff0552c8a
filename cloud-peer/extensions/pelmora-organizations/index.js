// POST /auth/create-org makes an organization for the signed-in user: the organization, the user as its
// owner, and the starting records sign-up makes (a category and the default warehouse), in one transaction.
// The organization and the membership are written with the user's own rights, so the access rules and the
// tenancy checks (a taken slug, unknown fields, who may add the first owner) refuse here as they refuse the
// same writes made one by one; the starting records are the service's own writes for the new owner (the
// checks of this transaction have read the membership before it existed). The service's own /auth routes
// come first; this one is reached only for the path they do not answer.
import { randomBytes } from 'node:crypto';
import { ForbiddenError, InvalidPayloadError } from '@directus/errors';

/** The organization fields a creation takes. */
const FIELDS = ['name', 'slug', 'currency', 'timezone', 'status', 'phone', 'mobile', 'address'];

const text = (value) => (typeof value === 'string' ? value.trim() : '');

function newSlug() {
  return `org-${Date.now().toString(36)}-${randomBytes(3).toString('hex').slice(0, 3)}`;
}

export default {
  id: 'auth',
  handler: (router, { database, services, getSchema }) => {
    router.post('/create-org', async (req, res, next) => {
      try {
        const accountability = req.accountability;
        if (!accountability?.user) throw new ForbiddenError();
        const body = req.body && typeof req.body === 'object' ? req.body : {};
        const name = text(body.name);
        if (!name) throw new InvalidPayloadError({ reason: 'Organization name is required.' });
        const organization = { currency: 'TOMAN', timezone: 'Asia/Tehran', status: 'active' };
        for (const field of FIELDS) if (text(body[field])) organization[field] = text(body[field]);
        organization.name = name;
        organization.slug = text(body.slug) || newSlug();
        const schema = req.schema ?? (await getSchema());
        const created = await database.transaction(async (trx) => {
          const items = (collection, as = accountability) => new services.ItemsService(collection, { knex: trx, schema, accountability: as });
          const id = await items('organizations').createOne(organization);
          await items('organization_users').createOne({
            organization_id: id,
            user_id: accountability.user,
            role: 'owner',
            status: 'active',
            date_joined: new Date().toISOString(),
          });
          await items('categories', null).createOne({ organization_id: id, name: text(body.initial_category_name) || 'پوشاک عمومی', slug: `cat-${Date.now().toString(36)}`, status: 'active' });
          await items('warehouses', null).createOne({ organization_id: id, name: text(body.initial_warehouse_name) || 'انبار مرکزی', code: 'WH-MAIN', is_default: true, status: 'active' });
          return items('organizations', null).readOne(id);
        });
        const { members: _members, ...organizationRecord } = created;
        const entry = { ...organizationRecord, user_role: 'owner' };
        res.set('Cache-Control', 'no-store').json({ data: { organization: entry, activeOrganization: entry } });
      } catch (error) {
        next(error);
      }
    });
  },
};
