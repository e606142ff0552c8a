// The member role and what members and visitors may do. A member reaches only records of organizations it is
// an active member of (followed through the memberships), and of those only what its role's flags allow
// (lib/roles.mjs). Which organization a new or moved record may go to, creations by role, the records a
// payload names and the owners' rules are checked by the tenancy hook, since Directus does not filter
// creations.
import { COLLECTIONS, MEMBERSHIPS_FIELD, MEMBERS_FIELD, ownerPaths } from './schema.mjs';
import { ANY_MEMBER, BOOKED_EFFECTS, BOOKED_FIGURES, EFFECT_REFERENCES, OWN_SHIFT, ROLE_NAMES, SECRET_FIELDS, flagsFor, roleMay } from './roles.mjs';
import { MEMBER_ROLE_ID } from './settings.mjs';

const ME = { _eq: '$CURRENT_USER' };
const ACTIVE = { _or: [{ status: { _null: true } }, { status: { _in: ['active', ''] } }] };
const IS_MEMBER = { [MEMBERS_FIELD]: { user_id: ME } };
// The creator sees a new organization until it has its first member (the registration adds the owner).
const IS_NEW_AND_MINE = { _and: [{ user_created: ME }, { [MEMBERS_FIELD]: { _none: { id: { _nnull: true } } } }] };

function along(path, leaf) {
  return path.reduceRight((inner, field) => ({ [field]: inner }), leaf);
}

/** The condition on the member's role that grants any of the flags (null: every role). */
function roleCondition(flags) {
  if (flags.includes(ANY_MEMBER)) return null;
  const granted = ROLE_NAMES.filter((role) => roleMay(role, flags));
  // An empty or unknown role is a viewer: where a viewer is granted, only the named other roles are refused.
  if (granted.includes('viewer')) {
    const refused = ROLE_NAMES.filter((role) => !granted.includes(role));
    return refused.length === 0 ? null : { _or: [{ role: { _null: true } }, { role: { _nin: refused } }] };
  }
  if (granted.length === 0) return { role: { _in: ['-'] } };
  return { role: { _in: granted.includes('owner') ? [...granted, 'admin', 'administrator'] : granted } };
}

/** A condition on the member row, moved along the path (an `_or` or `_and` of them stays on that row). */
function onMemberRow(path, condition) {
  if (condition._or) return { _or: condition._or.map((c) => onMemberRow(path, c)) };
  if (condition._and) return { _and: condition._and.map((c) => onMemberRow(path, c)) };
  return along([...path, MEMBERS_FIELD], condition);
}

// Directus joins a relation once per path in a query, so every condition along the same path is about the
// same member row: me, active, with a role that holds the flags.
export function memberFilter(collection, flags = [ANY_MEMBER]) {
  const conditions = [{ user_id: ME }, ACTIVE, roleCondition(flags)].filter(Boolean);
  const paths = collection === 'organizations' ? [[]] : ownerPaths(collection);
  const filters = paths.map((path) => ({ _and: conditions.map((c) => onMemberRow(path, c)) }));
  return filters.length === 1 ? filters[0] : { _or: filters };
}

const either = (...filters) => (filters.length === 1 ? filters[0] : { _or: filters });

/** The records of the collection the member may reach by the action (read, update, delete). */
export function actionFilter(collection, action) {
  const filters = [memberFilter(collection, flagsFor(collection, action))];
  if (BOOKED_EFFECTS.includes(collection)) {
    for (const [type, { flags }] of Object.entries(EFFECT_REFERENCES)) {
      filters.push({ _and: [{ reference_type: { _eq: type } }, memberFilter(collection, flags)] });
    }
  }
  if (BOOKED_FIGURES[collection] && action === 'update') filters.push(memberFilter(collection, BOOKED_FIGURES[collection].flags));
  if (collection === OWN_SHIFT.collection && action !== 'delete') {
    const mine = { [OWN_SHIFT.owner]: ME };
    const reached = action === 'read' ? { _or: [mine, { status: { _eq: 'open' } }] } : mine;
    filters.push({ _and: [reached, memberFilter(collection, OWN_SHIFT.flags)] });
  }
  return either(...filters);
}

/** The fields a member reads: every one but the secrets. */
function readableFields(collection) {
  const secrets = SECRET_FIELDS[collection];
  if (!secrets) return ['*'];
  return ['id', ...Object.keys(COLLECTIONS[collection]).filter((field) => !secrets.includes(field))];
}

const USER_READ_FIELDS = ['id', 'email', 'first_name', 'last_name', 'title', 'avatar', 'user_phone', 'role', 'status', 'language'];
// `current_password` is accepted (and ignored) because the program sends it with a password change.
const USER_UPDATE_FIELDS = ['first_name', 'last_name', 'title', 'avatar', 'user_phone', 'password', 'current_password', 'language'];
const SIGN_UP_FIELDS = ['email', 'password', 'first_name', 'last_name', 'user_phone', 'status', 'role'];

function rule(role, collection, action, permissions = {}, fields = ['*'], validation = {}) {
  return { role, collection, action, permissions, validation, presets: null, fields };
}


export function accessRules() {
  const m = MEMBER_ROLE_ID;
  const rules = [];
  for (const collection of Object.keys(COLLECTIONS)) {
    if (collection === 'feedbacks') {
      rules.push(rule(m, collection, 'create', {}, ['subject', 'message', 'status', 'user_id']));
      rules.push(rule(m, collection, 'read', { user_id: ME }));
      continue;
    }
    let read = actionFilter(collection, 'read');
    // A member sees its own memberships whatever their status (the program shows it suspended), and the
    // creator a new organization until the registration has made it the owner.
    if (collection === 'organization_users') read = { _or: [{ user_id: ME }, read] };
    if (collection === 'organizations') read = { _or: [read, IS_NEW_AND_MINE] };
    rules.push(rule(m, collection, 'create'));
    rules.push(rule(m, collection, 'read', read, readableFields(collection)));
    rules.push(rule(m, collection, 'update', actionFilter(collection, 'update')));
    const remove = collection === 'organizations' ? memberFilter(collection, ['canManageOrgSettings']) : actionFilter(collection, 'delete');
    rules.push(rule(m, collection, 'delete', remove));
  }
  const coMember = { [MEMBERSHIPS_FIELD]: { organization_id: IS_MEMBER } };
  rules.push(rule(m, 'directus_users', 'read', { _or: [{ id: ME }, coMember] }, USER_READ_FIELDS));
  rules.push(rule(m, 'directus_users', 'update', { id: ME }, USER_UPDATE_FIELDS));
  const mine = { uploaded_by: ME };
  rules.push(rule(m, 'directus_files', 'create'), rule(m, 'directus_files', 'read', mine));
  rules.push(rule(m, 'directus_files', 'update', mine), rule(m, 'directus_files', 'delete', mine));

  // Visitors may sign up as members (the tenancy hook sets the role) and see pictures by their address,
  // as the program shows them in plain image elements.
  const signUp = { _and: [{ role: { _eq: m } }, { status: { _eq: 'active' } }] };
  rules.push(rule(null, 'directus_users', 'create', {}, SIGN_UP_FIELDS, signUp));
  rules.push(rule(null, 'directus_files', 'read', { type: { _starts_with: 'image/' } }, ['id']));
  return rules;
}

const RULE_PARTS = ['permissions', 'validation', 'presets', 'fields'];
const sameRule = (stored, wanted) =>
  RULE_PARTS.every((part) => JSON.stringify(stored[part] ?? null) === JSON.stringify(wanted[part] ?? null));

export async function applyAccess(api) {
  try {
    await api.get(`/roles/${MEMBER_ROLE_ID}`);
  } catch {
    await api.post('/roles', {
      id: MEMBER_ROLE_ID,
      name: 'Member',
      icon: 'storefront',
      description: 'Members of organizations; they reach only their organizations\' records.',
      admin_access: false,
      app_access: false,
    });
  }
  const existing = await api.get('/permissions?limit=-1');
  for (const wanted of accessRules()) {
    const found = existing.find(
      (p) => (p.role ?? null) === wanted.role && p.collection === wanted.collection && p.action === wanted.action,
    );
    if (!found) await api.post('/permissions', wanted);
    else if (!sameRule(found, wanted)) await api.patch(`/permissions/${found.id}`, wanted);
  }
}
