// Directus filters reads, changes and deletions by permission (lib/access.mjs), but not creations, nor what a
// payload names: this hook refuses a member's write that would place a record outside the organizations it is
// an active member of, that its role may not make (lib/roles.mjs), or that names another organization's
// record. It keeps the owners' rules (only an owner makes, changes or removes an owner; the last owner
// stays), keeps the shop link's secrets out of every query, and keeps filters through a reference inside the
// member's organizations. Only an organization's owners change its settings (the storefront's among them).
// It also gives sign-ups the member role, stamps creation and change times the program did not send, and lets
// visitors reach a picture only by its own address, never a list of them.
import { ForbiddenError, InvalidPayloadError } from '@directus/errors';
import { COLLECTIONS, ownerPaths, referenceTarget, unknownFields, unknownFieldsReason } from '../../lib/schema.mjs';
import { BOOKED_EFFECTS, BOOKED_FIGURES, EFFECT_REFERENCES, OWN_SHIFT, SECRET_FIELDS, flagsFor, isActiveMember, roleKey, roleMay } from '../../lib/roles.mjs';
import { MEMBER_ROLE_ID } from '../../lib/settings.mjs';
import { FIGURE_CAUSES, FigureWriteError, JOURNALS, SHIFT_ORDER_FIELDS, SHIFT_TOTALS, bookCause, changesCause, checkFigureWrite, heldShiftTotals, knexFigures, prepareFigures } from '../../lib/figures.mjs';

function idOf(value) {
  const id = value !== null && typeof value === 'object' ? value.id : value;
  const number = Number(id);
  return Number.isInteger(number) && number > 0 ? number : null;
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

async function membership(database, organizationId, userId) {
  return database('organization_users').where({ organization_id: organizationId, user_id: userId }).first();
}

/** The user's membership of the organization when it is active, else null. */
async function activeMembership(database, organizationId, userId) {
  const row = await readOnce(database, `member:${organizationId}:${userId}`, () => membership(database, organizationId, userId));
  return row && isActiveMember(row) ? row : null;
}

/** The organizations the user is an active member of. */
async function activeOrganizations(database, userId) {
  const rows = await database('organization_users').where({ user_id: userId }).select('organization_id', 'status');
  return rows.filter(isActiveMember).map((row) => idOf(row.organization_id)).filter((id) => id !== null);
}

/** The organizations a stored record belongs to ([] when the service does not hold it). */
async function recordOrganizations(database, collection, id) {
  const row = await readOnce(database, `row:${collection}:${id}`, () => database(collection).where({ id }).first());
  if (!row) return [];
  if (collection === 'organizations') return [id];
  return targetOrganizations(database, collection, row);
}

/** Whether the member's role may make this write of the record (`row` as it will be, `payload` as sent). */
async function mayWrite(collection, action, member, row, payload, database, userId) {
  if (roleMay(member.role, flagsFor(collection, action))) return true;
  const effect = BOOKED_EFFECTS.includes(collection) ? EFFECT_REFERENCES[row.reference_type] : undefined;
  if (effect && roleMay(member.role, effect.flags)) {
    // An effect is booked under its action's flags when the record it names is the organization's own (or
    // one the service does not hold yet).
    if (effect.collection === null) return true;
    const referenced = idOf(row.reference_id);
    if (referenced === null) return false;
    const theirs = await recordOrganizations(database, effect.collection, referenced);
    return theirs.every((organization) => organization === idOf(member.organization_id));
  }
  const figures = BOOKED_FIGURES[collection];
  if (figures && action !== 'delete' && roleMay(member.role, figures.flags)) {
    return Object.keys(payload).every((field) => field === 'id' || figures.fields.includes(field));
  }
  if (collection === OWN_SHIFT.collection && action !== 'delete' && roleMay(member.role, OWN_SHIFT.flags)) {
    return String(row[OWN_SHIFT.owner] ?? '') === String(userId);
  }
  return false;
}

// A record names only records of its own organization: a reference to another organization's record is
// refused (one the service does not hold is let through, as the program may send it before its target).
async function checkReferences(collection, payload, organizations, database) {
  const fields = COLLECTIONS[collection];
  for (const [field, value] of Object.entries(payload)) {
    const target = fields[field] ? referenceTarget(fields[field]) : null;
    const id = target ? idOf(value) : null;
    if (id === null || target === 'organizations') continue;
    const theirs = await recordOrganizations(database, target, id);
    if (theirs.some((organization) => !organizations.includes(organization))) {
      throw new InvalidPayloadError({ reason: `${field} names a record of another organization` });
    }
  }
}

async function checkWrite(collection, action, row, payload, { database, accountability }) {
  const userId = accountability.user;
  const organizations = await targetOrganizations(database, collection, row);
  if (organizations.length === 0) {
    if (action === 'create') throw new ForbiddenError();
    return;
  }
  for (const organizationId of organizations) {
    const member = await activeMembership(database, organizationId, userId);
    if (!member || !(await mayWrite(collection, action, member, row, payload, database, userId))) throw new ForbiddenError();
  }
  await checkReferences(collection, payload, organizations, database);
}

/** The records a change or removal names, as they are stored. */
async function storedRows(database, collection, keys) {
  const ids = (keys ?? []).map(idOf).filter((id) => id !== null);
  return ids.length === 0 ? [] : database(collection).whereIn('id', ids);
}

const isOwnerRow = (row) => roleKey(row.role) === 'owner';

/** Refuses leaving the organization without an active owner once the row is changed (`after`) or removed. */
async function keepAnOwner(database, row, after) {
  if (!isOwnerRow(row) || !isActiveMember(row)) return;
  if (after && isOwnerRow(after) && isActiveMember(after)) return;
  const others = await database('organization_users').where({ organization_id: row.organization_id }).whereNot({ id: row.id });
  if (!others.some((other) => isOwnerRow(other) && isActiveMember(other))) {
    throw new InvalidPayloadError({ reason: 'The last owner of an organization can be neither demoted nor removed' });
  }
}

// Managers manage the members; only an owner gives or takes the owner role, or changes or removes an owner.
async function checkMemberChange(stored, after, { database, accountability }) {
  const organizationId = idOf(stored.organization_id);
  if (after && idOf(after.organization_id) !== organizationId) throw new ForbiddenError();
  const actor = await activeMembership(database, organizationId, accountability.user);
  if (!actor || !roleMay(actor.role, flagsFor('organization_users', after ? 'update' : 'delete'))) throw new ForbiddenError();
  if ((isOwnerRow(stored) || (after && isOwnerRow(after))) && !isOwnerRow(actor)) throw new ForbiddenError();
  await keepAnOwner(database, stored, after);
  if (after) await checkReferences('organization_users', after, [organizationId], database);
}

// Members are added by an organization's owners and managers (an owner only by an owner); the creator of a
// new organization, which has no members yet, may add itself (the registration makes it the owner).
async function checkNewMember(payload, { database, accountability }) {
  const userId = accountability.user;
  const organizationId = idOf(payload.organization_id);
  if (organizationId === null) throw new ForbiddenError();
  const mine = await activeMembership(database, organizationId, userId);
  if (mine && roleMay(mine.role, flagsFor('organization_users', 'create'))) {
    if (isOwnerRow(payload) && !isOwnerRow(mine)) throw new ForbiddenError();
    return checkReferences('organization_users', payload, [organizationId], database);
  }
  const organization = await database('organizations').where({ id: organizationId }).first();
  const anyMember = await database('organization_users').where({ organization_id: organizationId }).first();
  const addsItself = String(payload.user_id?.id ?? payload.user_id ?? '') === userId;
  if (!organization || anyMember || organization.user_created !== userId || !addsItself) throw new ForbiddenError();
}

const OPERATOR = /^_/;
const isNested = (value) => value !== null && typeof value === 'object' && !Array.isArray(value) && Object.keys(value).some((key) => !OPERATOR.test(key));

/** The condition that keeps a record of the collection inside the organizations. */
function insideOrganizations(collection, organizations) {
  const within = { _in: organizations.length ? organizations : [0] };
  if (collection === 'organizations') return { id: within };
  const paths = ownerPaths(collection).map((path) => path.reduceRight((inner, field) => ({ [field]: inner }), within));
  return paths.length === 1 ? paths[0] : { _or: paths };
}

// A filter that follows a reference (`customer_id.name`) reads the record it reaches: each step is kept
// inside the member's organizations, so a reference to another organization's record answers nothing.
function containFilter(collection, filter, organizations) {
  if (Array.isArray(filter)) return filter.map((part) => containFilter(collection, part, organizations));
  if (filter === null || typeof filter !== 'object') return filter;
  const kept = {};
  const inside = [];
  for (const [key, value] of Object.entries(filter)) {
    if (key === '_and' || key === '_or') {
      kept[key] = containFilter(collection, value, organizations);
      continue;
    }
    const kind = COLLECTIONS[collection]?.[key];
    const target = kind ? referenceTarget(kind) : null;
    if (target && isNested(value)) {
      kept[key] = containFilter(target, value, organizations);
      inside.push({ [key]: insideOrganizations(target, organizations) });
    } else kept[key] = value;
  }
  return inside.length ? { _and: [kept, ...inside] } : kept;
}

/** Whether a filter, sort, aggregate or grouping names one of the fields. */
function mentions(value, fields) {
  if (typeof value === 'string') return fields.some((field) => value.replace(/^-/, '').split('.').includes(field) || value.includes(`(${field})`));
  if (Array.isArray(value)) return value.some((part) => mentions(part, fields));
  if (value !== null && typeof value === 'object') return Object.entries(value).some(([key, inner]) => mentions(key, fields) || mentions(inner, fields));
  return false;
}

// The shop link's secrets are read by the relay only: no member query may name them, and a search (which
// would look through every text field) is not answered on those records.
function checkSecrets(collection, query) {
  const secrets = SECRET_FIELDS[collection];
  if (!secrets) return;
  const { filter, sort, aggregate, groupBy, search, deep, fields } = query;
  if ((search !== undefined && search !== null && search !== '') || [filter, sort, aggregate, groupBy, deep, fields].some((part) => mentions(part, secrets))) {
    throw new ForbiddenError();
  }
}

// The settings hold what the public storefront shows and whether it is on: only an owner changes them.
async function checkSettingsOwner(keys, { database, accountability }) {
  for (const key of keys ?? []) {
    const mine = await activeMembership(database, idOf(key), accountability.user);
    if (!mine || !isOwnerRow(mine)) throw new ForbiddenError();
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
  // A role is kept as the permissions compare it: "Manager " is the manager.
  if (collection === 'organization_users' && typeof stamped.role === 'string') stamped.role = stamped.role.trim().toLowerCase();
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

// A figure the service keeps is refused in a member's write with the peer's own kind of error.
function figureChecked(collection, action, payload, stored) {
  try {
    return checkFigureWrite(collection, action, payload, stored);
  } catch (error) {
    if (error instanceof FigureWriteError) throw new InvalidPayloadError({ reason: error.message });
    throw error;
  }
}

/**
 * Directus changes records outside the filter's transaction: a change that touches what the records move
 * is made here, through the member's own service (its permissions apply), in one transaction with the
 * figures (the old effect taken back, the new one booked). Directus then writes the same values again.
 */
async function changeCauses(collection, keys, payload, { database, schema, accountability, services, getSchema }) {
  // The stock journals only grow: a movement changed leaves the stock as counted, as a later adjustment sets it.
  if (JOURNALS.includes(collection)) return;
  await database.transaction(async (trx) => {
    const port = knexFigures(trx);
    const rows = await lockedRows(trx, collection, keys);
    for (const row of rows) await bookCause(port, collection, row, -1);
    const items = new services.ItemsService(collection, { knex: trx, schema: schema ?? (await getSchema()), accountability });
    await items.updateMany(rows.map((row) => row.id), payload, { emitEvents: false });
    for (const row of await trx(collection).whereIn('id', rows.map((r) => r.id))) await bookCause(port, collection, row, 1);
  });
}

/**
 * A shift that closes counts its totals from the sales stamped with it, its row held first so that a sale
 * landing meanwhile is either counted here or adds itself once the close is in (reopened, it holds none).
 * The change goes through the member's own service in the same transaction; Directus writes it again.
 */
async function settleShifts(keys, payload, { database, schema, accountability, services, getSchema }) {
  await database.transaction(async (trx) => {
    const rows = await lockedRows(trx, 'pos_shifts', keys);
    if (rows.length === 0) return;
    const items = new services.ItemsService('pos_shifts', { knex: trx, schema: schema ?? (await getSchema()), accountability });
    await items.updateMany(rows.map((row) => row.id), payload, { emitEvents: false });
    for (const row of rows) {
      const sales = payload.status === 'closed' ? await trx('orders').where({ pos_shift_id: row.id, organization_id: row.organization_id }).select(SHIFT_ORDER_FIELDS) : [];
      await trx('pos_shifts').where({ id: row.id }).update(heldShiftTotals(payload.status, row.id, sales));
    }
  });
}

/** A new shift holds no totals of its own: none while open, and none yet sold under it when made closed. */
function newShift(row) {
  const fresh = Object.fromEntries(Object.entries(row).filter(([field]) => !SHIFT_TOTALS.includes(field)));
  return { ...fresh, ...heldShiftTotals(row.status, null, []) };
}

async function removeCauses(collection, keys, database) {
  await database.transaction(async (trx) => {
    const port = knexFigures(trx);
    const rows = await lockedRows(trx, collection, keys);
    for (const row of rows) await bookCause(port, collection, row, -1);
    if (rows.length) await trx(collection).whereIn('id', rows.map((row) => row.id)).delete();
  });
}

/** The stored records, held against a concurrent change until the transaction ends (SQLite writes one at a time). */
function lockedRows(trx, collection, keys) {
  const ids = (keys ?? []).map(idOf).filter((id) => id !== null);
  if (ids.length === 0) return Promise.resolve([]);
  const query = trx(collection).whereIn('id', ids);
  return /pg|postgres/.test(String(trx.client.config.client)) ? query.forUpdate() : query;
}

export default ({ filter, init }, extensionContext) => {
  init('app.after', () => prepareFigures(extensionContext.database));

  filter('items.query', async (query, { collection }, context) => {
    if (!COLLECTIONS[collection] || !isMember(context.accountability)) return query;
    checkSecrets(collection, query);
    if (!query.filter) return query;
    // Only a filter that follows a reference is changed (and only then are the memberships read).
    if (JSON.stringify(containFilter(collection, query.filter, [])) === JSON.stringify(query.filter)) return query;
    const organizations = await activeOrganizations(context.database, context.accountability.user);
    return { ...query, filter: containFilter(collection, query.filter, organizations) };
  });

  filter('items.create', async (payload, { collection }, context) => {
    if (!COLLECTIONS[collection]) return payload;
    restoreValidation(collection, context.accountability);
    if (isMember(context.accountability) && collection !== 'organizations') {
      if (collection === 'organization_users') await checkNewMember(payload, context);
      else await checkWrite(collection, 'create', payload, payload, context);
    }
    if (collection === 'organizations') await checkSlugFree(payload, [], context.database);
    const row = collection === 'organization_users' ? await memberAccount(payload, { ...extensionContext, ...context }) : payload;
    if (isMember(context.accountability)) checkFields(collection, row);
    const stamped = stamp(collection, collection === 'pos_shifts' ? newShift(row) : row, ['date_created', 'created_at']);
    // The filter runs in the transaction that stores the record: its figure moves with it or not at all.
    await bookCause(knexFigures(context.database), collection, stamped, 1);
    return stamped;
  });

  filter('items.update', async (given, { collection, keys }, context) => {
    if (!COLLECTIONS[collection]) return given;
    let payload = given;
    if (isMember(context.accountability)) {
      if (collection === 'organizations') {
        if (payload.settings !== undefined) await checkSettingsOwner(keys, context);
      } else {
        for (const stored of await storedRows(context.database, collection, keys)) {
          payload = figureChecked(collection, 'update', payload, stored);
          const after = { ...stored, ...payload };
          // A record stays in its organization: a change naming another one (sent under the wrong shop) is refused.
          if (collection !== 'organization_users' && 'organization_id' in payload && idOf(payload.organization_id) !== idOf(stored.organization_id)) {
            throw new InvalidPayloadError({ reason: 'A record stays in the organization it belongs to' });
          }
          if (collection === 'organization_users') await checkMemberChange(stored, after, context);
          else await checkWrite(collection, 'update', after, payload, context);
        }
      }
    }
    if (FIGURE_CAUSES[collection] && changesCause(collection, payload)) await changeCauses(collection, keys, payload, { ...extensionContext, ...context });
    if (collection === 'pos_shifts' && 'status' in payload) {
      payload = Object.fromEntries(Object.entries(payload).filter(([field]) => !SHIFT_TOTALS.includes(field)));
      await settleShifts(keys, payload, { ...extensionContext, ...context });
    }
    if (collection === 'organizations') await checkSlugFree(payload, keys, context.database);
    if (collection === 'organization_users' && payload.password !== undefined) {
      throw new InvalidPayloadError({ reason: "A member's password is set when the member is added" });
    }
    if (isMember(context.accountability)) checkFields(collection, payload);
    return stamp(collection, payload, ['date_updated', 'updated_at']);
  });

  // Directus removes records outside the filter's transaction: the causing records go here, in one
  // transaction with the figures they take back (what Directus then removes is already gone).
  filter('items.delete', async (keys, { collection }, context) => {
    if (FIGURE_CAUSES[collection] !== undefined && !JOURNALS.includes(collection)) await removeCauses(collection, keys, context.database);
    return keys;
  });

  filter('organization_users.items.delete', async (keys, _meta, context) => {
    if (!isMember(context.accountability)) return keys;
    for (const stored of await storedRows(context.database, 'organization_users', keys)) await checkMemberChange(stored, null, context);
    return keys;
  });

  filter('users.create', (payload, _meta, { accountability }) =>
    isVisitor(accountability) ? { ...payload, role: MEMBER_ROLE_ID } : payload,
  );

  filter('files.query', (query, _meta, { accountability }) => {
    if (!isVisitor(accountability) || typeof query.filter?.id?._eq === 'string') return query;
    return { ...query, filter: { id: { _null: true } } };
  });
};
