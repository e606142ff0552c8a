// Directus filters reads, changes and deletions by permission, but not which organization a new (or moved)
// record goes to: this hook refuses a member's write that would place a record outside its organizations.
// Only an organization's owners change its settings (the storefront's among them).
// It also gives sign-ups the member role, stamps creation and change times the program did not send, and lets
// visitors reach a picture only by its own address, never a list of them.
import { ForbiddenError, InvalidPayloadError } from '@directus/errors';
import { COLLECTIONS, ownerPaths, referenceTarget, unknownFields, unknownFieldsReason } from '../../lib/schema.mjs';
import { MEMBER_ROLE_ID } from '../../lib/settings.mjs';

const MANAGING_ROLES = ['owner', 'manager'];

function idOf(value) {
  const id = value !== null && typeof value === 'object' ? value.id : value;
  const number = Number(id);
  return Number.isInteger(number) && number > 0 ? number : null;
}

async function membership(database, organizationId, userId) {
  return database('organization_users').where({ organization_id: organizationId, user_id: userId }).first();
}

// A request that creates many records runs them in one transaction: what the checks read there (a
// membership, a parent's organization) is read once for the whole batch, not once per record.
const transactionReads = new WeakMap();
function readOnce(database, key, read) {
  if (!database.isTransaction) return read();
  let reads = transactionReads.get(database);
  if (!reads) transactionReads.set(database, (reads = new Map()));
  if (!reads.has(key)) reads.set(key, read());
  return reads.get(key);
}

/** The organization a record reaches along one owner path, starting from a value in the payload. */
async function organizationAlong(database, collection, path, value) {
  let id = idOf(value);
  let current = collection;
  for (let step = 0; step < path.length - 1 && id !== null; step++) {
    current = referenceTarget(COLLECTIONS[current][path[step]]);
    const parent = await readOnce(database, `row:${current}:${id}`, () => database(current).where({ id }).first());
    id = idOf(parent?.[path[step + 1]]);
  }
  return id;
}

/** The organizations the payload places the record in (only the paths the payload touches). */
async function targetOrganizations(database, collection, payload) {
  const found = [];
  for (const path of ownerPaths(collection)) {
    if (payload[path[0]] === undefined || payload[path[0]] === null) continue;
    const organizationId = await organizationAlong(database, collection, path, payload[path[0]]);
    if (organizationId !== null) found.push(organizationId);
  }
  return found;
}

async function checkPlacement(collection, payload, creating, { database, accountability }) {
  const userId = accountability.user;
  if (collection === 'organizations') return;
  if (collection === 'organization_users') return checkMembership(payload, creating, database, userId);
  const organizations = await targetOrganizations(database, collection, payload);
  if (creating && organizations.length === 0) throw new ForbiddenError();
  for (const organizationId of organizations) {
    const mine = await readOnce(database, `member:${organizationId}:${userId}`, () => membership(database, organizationId, userId));
    if (!mine) throw new ForbiddenError();
    // The shop link's settings carry its secrets: only owners and managers write them.
    if (collection === 'woocommerce_settings' && !MANAGING_ROLES.includes(mine.role)) throw new ForbiddenError();
  }
}

// Members are added by an organization's owners and managers; the creator of a new organization, which has
// no members yet, may add itself (the registration makes it the owner).
async function checkMembership(payload, creating, database, userId) {
  if (!creating && payload.organization_id === undefined) return;
  const organizationId = idOf(payload.organization_id);
  if (organizationId === null) throw new ForbiddenError();
  const mine = await membership(database, organizationId, userId);
  if (mine && MANAGING_ROLES.includes(mine.role)) return;
  if (!creating) throw new ForbiddenError();
  const organization = await database('organizations').where({ id: organizationId }).first();
  const anyMember = await database('organization_users').where({ organization_id: organizationId }).first();
  const addsItself = String(payload.user_id?.id ?? payload.user_id ?? '') === userId;
  if (!organization || anyMember || organization.user_created !== userId || !addsItself) throw new ForbiddenError();
}

// The settings hold what the public storefront shows and whether it is on: only an owner changes them.
async function checkSettingsOwner(keys, { database, accountability }) {
  for (const key of keys ?? []) {
    const mine = await membership(database, idOf(key), accountability.user);
    if (mine?.role !== 'owner') throw new ForbiddenError();
  }
}

function isMember(accountability) {
  return Boolean(accountability?.user) && accountability.admin !== true;
}

// Directus would drop a field it does not store without a word; the program would then read back less
// than it wrote. A member's write that names one is refused instead.
function checkFields(collection, payload) {
  const unknown = unknownFields(collection, payload);
  if (unknown.length > 0) throw new InvalidPayloadError({ reason: unknownFieldsReason(collection, unknown) });
}

function isVisitor(accountability) {
  return Boolean(accountability) && accountability.admin !== true && !accountability.user;
}

function stamp(collection, payload, names) {
  const fields = COLLECTIONS[collection];
  const now = new Date().toISOString();
  const stamped = { ...payload };
  for (const name of names) if (fields[name] && (stamped[name] === undefined || stamped[name] === null)) stamped[name] = now;
  return stamped;
}

// A member row that arrives with an e-mail and a password names a person to sign in: the service user is
// made here, and the password never reaches the row. An existing account is linked, never taken over (its
// password stays its owner's); a password is not changed through a member row.
async function memberAccount(payload, { services, getSchema, database }) {
  const { password, ...row } = payload;
  if (typeof password !== 'string' || password.trim() === '') return row;
  const email = typeof row.email === 'string' ? row.email.trim().toLowerCase() : '';
  if (!email) throw new InvalidPayloadError({ reason: 'A member with a password needs an e-mail' });
  const existing = await database('directus_users').whereRaw('lower(email) = ?', [email]).first();
  if (existing) return { ...row, user_id: existing.id };
  const users = new services.UsersService({ schema: await getSchema(), knex: database });
  const userId = await users.createOne({
    email,
    password,
    first_name: row.first_name || null,
    last_name: row.last_name || null,
    role: MEMBER_ROLE_ID,
  });
  return { ...row, user_id: userId };
}

// The storefront address is the slug: one organization per slug. The check reads every organization's
// slug here, in the service, so no member ever reads another organization to learn it is taken.
async function checkSlugFree(payload, keys, database) {
  if (typeof payload.slug !== 'string' || payload.slug === '') return;
  const taken = await database('organizations').where({ slug: payload.slug }).whereNotIn('id', keys ?? []).first();
  if (taken) throw new InvalidPayloadError({ reason: 'This slug is already taken by another organization' });
}

// Directus 10 widens a permission's validation in place each time it checks a record against it, so a
// request that creates many records checks the last against a rule nested once per record before it (a
// cost that grows with the square of the batch). Each record is checked against the role's rule as it is.
const roleValidation = new WeakMap();
function restoreValidation(collection, accountability) {
  const permission = accountability?.permissions?.find((p) => p.collection === collection && p.action === 'create');
  if (!permission) return;
  if (roleValidation.has(permission)) permission.validation = structuredClone(roleValidation.get(permission));
  else roleValidation.set(permission, structuredClone(permission.validation ?? null));
}

export default ({ filter }, extensionContext) => {
  filter('items.create', async (payload, { collection }, context) => {
    if (!COLLECTIONS[collection]) return payload;
    restoreValidation(collection, context.accountability);
    if (isMember(context.accountability)) await checkPlacement(collection, payload, true, context);
    if (collection === 'organizations') await checkSlugFree(payload, [], context.database);
    const row = collection === 'organization_users' ? await memberAccount(payload, { ...extensionContext, ...context }) : payload;
    if (isMember(context.accountability)) checkFields(collection, row);
    return stamp(collection, row, ['date_created', 'created_at']);
  });

  filter('items.update', async (payload, { collection, keys }, context) => {
    if (!COLLECTIONS[collection]) return payload;
    if (isMember(context.accountability)) {
      await checkPlacement(collection, payload, false, context);
      if (collection === 'organizations' && payload.settings !== undefined) await checkSettingsOwner(keys, context);
    }
    if (collection === 'organizations') await checkSlugFree(payload, keys, context.database);
    if (collection === 'organization_users' && payload.password !== undefined) {
      throw new InvalidPayloadError({ reason: "A member's password is set when the member is added" });
    }
    if (isMember(context.accountability)) checkFields(collection, payload);
    return stamp(collection, payload, ['date_updated', 'updated_at']);
  });

  // The shop link's secrets are read by owners and managers only (and the relay); other members get none.
  filter('woocommerce_settings.items.read', async (records, _meta, { accountability, database }) => {
    if (!isMember(accountability) || !Array.isArray(records)) return records;
    const kept = [];
    for (const record of records) {
      const mine = record.organization_id === undefined ? null : await membership(database, idOf(record.organization_id), accountability.user);
      if (mine && MANAGING_ROLES.includes(mine.role)) kept.push(record);
      else {
        const { consumer_secret: _secret, webhook_secret: _hook, ...rest } = record;
        kept.push(rest);
      }
    }
    return kept;
  });

  filter('users.create', (payload, _meta, { accountability }) =>
    isVisitor(accountability) ? { ...payload, role: MEMBER_ROLE_ID } : payload,
  );

  filter('files.query', (query, _meta, { accountability }) => {
    if (!isVisitor(accountability) || typeof query.filter?.id?._eq === 'string') return query;
    return { ...query, filter: { id: { _null: true } } };
  });
};
