// In-memory data of the fake cloud service: collections, users, tokens, files and memberships.
import { randomBytes, randomUUID } from 'node:crypto';
import { isActiveMember } from '../../cloud-peer/lib/roles.mjs';
import { relatedCollection } from './query.mjs';

export function createState() {
  return {
    collections: new Map(),
    nextIds: new Map(),
    users: [],
    accessTokens: new Map(), // token -> { userId, expired, activeOrgId }
    refreshTokens: new Map(), // token -> userId
    files: new Map(), // uuid -> { bytes, type, filename }
    faults: [],
    down: false,
    requests: [],
    waiters: [],
    options: { loginAnswersProfile: true, leakOtherOrganizations: false },
  };
}

export function rows(state, collection) {
  if (!state.collections.has(collection)) state.collections.set(collection, []);
  return state.collections.get(collection);
}

export function insert(state, collection, record) {
  const list = rows(state, collection);
  const next = state.nextIds.get(collection) ?? 1;
  const given = Number(record.id);
  const id = Number.isInteger(given) && given > 0 ? given : next;
  state.nextIds.set(collection, Math.max(next, id + 1));
  const stored = { ...record, id };
  const at = list.findIndex((r) => r.id === id);
  if (at >= 0) list[at] = stored;
  else list.push(stored);
  return stored;
}

export function findById(state, collection, id) {
  return rows(state, collection).find((r) => String(r.id) === String(id)) ?? null;
}

/** A user as the service shows it: never its password. */
export function publicUser(user) {
  if (!user) return null;
  const { password: _password, ...rest } = user;
  return rest;
}

export function addUser(state, fields) {
  const user = {
    id: randomUUID(),
    first_name: '',
    last_name: '',
    user_phone: '',
    status: 'active',
    role: null,
    ...fields,
    email: String(fields.email ?? '').trim().toLowerCase(),
  };
  state.users.push(user);
  return publicUser(user);
}

export function issueTokens(state, userId, activeOrgId = null) {
  const access = `at_${randomBytes(12).toString('hex')}`;
  const refresh = `rt_${randomBytes(12).toString('hex')}`;
  state.accessTokens.set(access, { userId, expired: false, activeOrgId });
  state.refreshTokens.set(refresh, userId);
  return { access_token: access, refresh_token: refresh, expires: 900000 };
}

/** Reference value as a plain id (a number, a numeric text or an expanded record). */
export function refId(value) {
  if (value && typeof value === 'object') return refId(value.id);
  if (value === null || value === undefined || value === '') return null;
  return String(value);
}

export function memberships(state, userId) {
  return rows(state, 'organization_users').filter(
    (m) => refId(m.user_id) === String(userId) && isActiveMember(m),
  );
}

export function memberOrgIds(state, userId) {
  return new Set(memberships(state, userId).map((m) => refId(m.organization_id)));
}

export function organizationsOf(state, userId) {
  const seen = new Set();
  const list = [];
  for (const m of memberships(state, userId)) {
    const id = refId(m.organization_id);
    const org = findById(state, 'organizations', id);
    if (org && !seen.has(id)) {
      seen.add(id);
      list.push({ ...org, user_role: m.role ?? 'viewer' });
    }
  }
  return list;
}

export function addOrganization(state, fields, ownerId) {
  const org = insert(state, 'organizations', {
    currency: 'TOMAN',
    timezone: 'Asia/Tehran',
    status: 'active',
    ...fields,
  });
  if (ownerId) addMember(state, org.id, ownerId, 'owner');
  return org;
}

export function addMember(state, orgId, userId, role = 'viewer', status = 'active') {
  return insert(state, 'organization_users', {
    organization_id: Number(orgId),
    user_id: userId,
    role,
    status,
    date_joined: new Date().toISOString(),
  });
}

/** Resolver for relational filters and "x.*" fields. */
export function resolver(state) {
  return (field, value) => {
    const collection = relatedCollection(field);
    const id = refId(value);
    if (!collection || id === null) return null;
    if (collection === 'users') return publicUser(state.users.find((u) => u.id === id));
    return findById(state, collection, id);
  };
}
