// The member role and what members and visitors may do. A member reads, changes and deletes only records of
// organizations it belongs to (followed through the memberships); which organization a new or moved record
// may go to is checked by the tenancy hook, since Directus does not filter creations.
import { COLLECTIONS, MEMBERSHIPS_FIELD, MEMBERS_FIELD, ownerPaths } from './schema.mjs';
import { MEMBER_ROLE_ID } from './settings.mjs';

const ME = { _eq: '$CURRENT_USER' };
const IS_MEMBER = { [MEMBERS_FIELD]: { user_id: ME } };
const IS_MANAGER = { [MEMBERS_FIELD]: { user_id: ME, role: { _in: ['owner', 'manager'] } } };
const IS_OWNER = { [MEMBERS_FIELD]: { user_id: ME, role: { _eq: 'owner' } } };
// The creator sees a new organization until it has its first member (the registration adds the owner).
const IS_NEW_AND_MINE = { _and: [{ user_created: ME }, { [MEMBERS_FIELD]: { _none: { id: { _nnull: true } } } }] };

function along(path, leaf) {
  return path.reduceRight((inner, field) => ({ [field]: inner }), leaf);
}

/** The rule's conditions one by one: `{ members: { user_id, role } }` gives one per field of the member. */
function conditionsOf(rule) {
  const [[field, inner]] = Object.entries(rule);
  const keys = Object.keys(inner);
  if (keys.length < 2 || keys.some((key) => key.startsWith('_'))) return [rule];
  return keys.map((key) => ({ [field]: { [key]: inner[key] } }));
}

// Directus reads a relation's conditions past the first step only one at a time: two conditions on the
// member (me, and a managing role) under `organization_id` would not be applied. Given as one `_and` of
// single conditions along the same path they are, and on the same member row (the join is shared).
function alongAll(path, rule) {
  const parts = conditionsOf(rule).map((condition) => along(path, condition));
  return parts.length === 1 ? parts[0] : { _and: parts };
}

/** The filter that keeps the records of the collection that belong to the user's organizations. */
export function memberFilter(collection, organizationRule = IS_MEMBER) {
  const paths = ownerPaths(collection).map((path) => alongAll(path, organizationRule));
  return paths.length === 1 ? paths[0] : { _or: paths };
}

const USER_READ_FIELDS = ['id', 'email', 'first_name', 'last_name', 'title', 'avatar', 'user_phone', 'role', 'status', 'language'];
// `current_password` is accepted (and ignored) because the program sends it with a password change.
const USER_UPDATE_FIELDS = ['first_name', 'last_name', 'title', 'avatar', 'user_phone', 'password', 'current_password', 'language'];
const SIGN_UP_FIELDS = ['email', 'password', 'first_name', 'last_name', 'user_phone', 'status', 'role'];

function rule(role, collection, action, permissions = {}, fields = ['*'], validation = {}) {
  return { role, collection, action, permissions, validation, presets: null, fields };
}

function crud(collection, read, write = read, remove = write) {
  const m = MEMBER_ROLE_ID;
  return [
    rule(m, collection, 'create'),
    rule(m, collection, 'read', read),
    rule(m, collection, 'update', write),
    rule(m, collection, 'delete', remove),
  ];
}

export function accessRules() {
  const m = MEMBER_ROLE_ID;
  const rules = [];
  for (const collection of Object.keys(COLLECTIONS)) {
    if (collection === 'organizations') {
      rules.push(...crud(collection, { _or: [IS_MEMBER, IS_NEW_AND_MINE] }, IS_MANAGER, IS_OWNER));
    } else if (collection === 'organization_users') {
      const managed = memberFilter(collection, IS_MANAGER);
      rules.push(...crud(collection, { _or: [{ user_id: ME }, memberFilter(collection)] }, managed));
    } else if (collection === 'woocommerce_settings') {
      // The shop's settings carry its secrets: owners and managers change them (the tenancy hook also
      // checks creations and hides the secrets from the other members' reads).
      const managed = memberFilter(collection, IS_MANAGER);
      rules.push(rule(m, collection, 'create'), rule(m, collection, 'read', memberFilter(collection)));
      rules.push(rule(m, collection, 'update', managed), rule(m, collection, 'delete', managed));
    } else if (collection === 'feedbacks') {
      rules.push(rule(m, collection, 'create', {}, ['subject', 'message', 'status', 'user_id']));
      rules.push(rule(m, collection, 'read', { user_id: ME }));
    } else {
      rules.push(...crud(collection, memberFilter(collection)));
    }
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
