// Sign-in endpoints of the fake service: Directus's own and the maker's extra ones.
import { ServiceError, forbidden, invalidPayload } from './http.mjs';
import { MIN_PASSWORD_LENGTH } from '../../cloud-peer/lib/hardening.mjs';
import {
  addOrganization,
  addUser,
  insert,
  issueTokens,
  memberOrgIds,
  organizationsOf,
  publicUser,
} from './state.mjs';

const badCredentials = () => new ServiceError(401, 'Invalid user credentials.', 'INVALID_CREDENTIALS');

function profile(state, user, activeOrgId) {
  const organizations = organizationsOf(state, user.id);
  const active = organizations.find((o) => String(o.id) === String(activeOrgId)) ?? organizations[0] ?? null;
  return { user: { ...publicUser(user), organizations, activeOrganization: active }, organizations, active };
}

function login(state, body) {
  const email = String(body.email ?? '').trim().toLowerCase();
  const user = state.users.find((u) => u.email === email);
  if (!user || user.password !== body.password) throw badCredentials();
  const tokens = issueTokens(state, user.id);
  if (!state.options.loginAnswersProfile) return tokens;
  const { user: shown, organizations, active } = profile(state, user, null);
  return { ...tokens, user: shown, organizations, activeOrganization: active };
}

function refresh(state, body) {
  const userId = state.refreshTokens.get(body.refresh_token);
  if (!userId) throw badCredentials();
  state.refreshTokens.delete(body.refresh_token);
  return issueTokens(state, userId);
}

// The service's password policy: too short a password is refused as a failed validation.
function checkPassword(password) {
  if (String(password).length < MIN_PASSWORD_LENGTH) {
    throw new ServiceError(400, "Provided password doesn't match password policy", 'FAILED_VALIDATION');
  }
}

function register(state, body) {
  const email = String(body.email ?? '').trim().toLowerCase();
  if (!email || !body.password) throw invalidPayload('Email and password are required.');
  checkPassword(body.password);
  if (state.users.some((u) => u.email === email)) {
    throw new ServiceError(400, 'Value for field "email" in collection "directus_users" has to be unique.', 'RECORD_NOT_UNIQUE');
  }
  const user = addUser(state, {
    email,
    password: body.password,
    first_name: body.first_name ?? '',
    last_name: body.last_name ?? '',
    user_phone: body.user_phone ?? '',
  });
  const org = addOrganization(
    state,
    { name: body.org_name || 'فروشگاه من', slug: body.org_slug || `org-${Date.now().toString(36)}`, currency: body.currency || 'TOMAN' },
    user.id,
  );
  insert(state, 'categories', { organization_id: org.id, name: body.initial_category_name || 'پوشاک عمومی', status: 'active' });
  insert(state, 'warehouses', {
    organization_id: org.id,
    name: body.initial_warehouse_name || 'انبار مرکزی',
    code: 'WH-MAIN',
    is_default: true,
    status: 'active',
  });
  const tokens = issueTokens(state, user.id, org.id);
  const active = { ...org, user_role: 'owner' };
  return { ...tokens, user: { ...user, organizations: [active], activeOrganization: active }, organization: active, activeOrganization: active, organizations: [active] };
}

function createUser(state, body) {
  const email = String(body.email ?? '').trim().toLowerCase();
  if (!email || !body.password) throw invalidPayload('Email and password are required.');
  checkPassword(body.password);
  if (state.users.some((u) => u.email === email)) {
    throw new ServiceError(400, 'Value for field "email" in collection "directus_users" has to be unique.', 'RECORD_NOT_UNIQUE');
  }
  const { email: _e, ...rest } = body;
  return addUser(state, { ...rest, email });
}

function switchOrg(state, session, body) {
  const target = String(body.targetOrganizationId ?? '');
  if (!memberOrgIds(state, session.user.id).has(target)) throw forbidden();
  const tokens = issueTokens(state, session.user.id, Number(target));
  const active = organizationsOf(state, session.user.id).find((o) => String(o.id) === target);
  return { token: tokens.access_token, refresh_token: tokens.refresh_token, activeOrganization: active };
}

// As the peer: the organization with its maker as owner and the starting records of a sign-up; a taken slug
// and a missing name are refused.
function createOrg(state, session, body) {
  const name = String(body.name ?? '').trim();
  if (!name) throw invalidPayload('Organization name is required.');
  const slug = String(body.slug ?? '').trim() || `org-${Date.now().toString(36)}`;
  if (state.collections.get('organizations')?.some((o) => o.slug === slug)) throw invalidPayload('This slug is already taken by another organization');
  const fields = Object.fromEntries(['currency', 'timezone', 'status', 'phone', 'mobile', 'address'].filter((f) => body[f]).map((f) => [f, body[f]]));
  const org = addOrganization(state, { ...fields, name, slug }, session.user.id);
  insert(state, 'categories', { organization_id: org.id, name: body.initial_category_name || 'پوشاک عمومی', status: 'active' });
  insert(state, 'warehouses', { organization_id: org.id, name: body.initial_warehouse_name || 'انبار مرکزی', code: 'WH-MAIN', is_default: true, status: 'active' });
  const entry = { ...org, user_role: 'owner' };
  return { organization: entry, activeOrganization: entry };
}

function updateUser(user, body) {
  const { id: _id, email: _email, role: _role, ...changes } = body;
  Object.assign(user, changes);
  return publicUser(user);
}

/** Answers the request or returns undefined when the path is not a sign-in path. */
export function authRoute(state, { method, path, body, params, session, requireSession }) {
  if (method === 'POST' && path === '/auth/login') return { data: login(state, body) };
  if (method === 'POST' && path === '/auth/refresh') return { data: refresh(state, body) };
  if (method === 'POST' && path === '/auth/logout') {
    state.refreshTokens.delete(body.refresh_token);
    if (session) state.accessTokens.delete(session.token);
    return { status: 204 };
  }
  if (method === 'POST' && path === '/auth/register') return { data: register(state, body) };
  if (method === 'POST' && path === '/users') return { data: createUser(state, body) };
  if (method === 'GET' && path === '/users') {
    // Only the e-mail lookup of a sign-up is offered, and only ids and e-mails are shown.
    const email = String(params.get('filter[email][_eq]') ?? '').toLowerCase();
    return { data: state.users.filter((u) => email && u.email === email).map((u) => ({ id: u.id, email: u.email })) };
  }
  if (path === '/auth/me' || path === '/users/me') {
    const { user } = requireSession();
    if (method === 'PATCH') {
      const updated = updateUser(user, body);
      return { data: path === '/auth/me' ? { user: updated } : updated };
    }
    if (path === '/users/me') return { data: publicUser(user) };
    return { data: profile(state, user, session.activeOrgId).user };
  }
  if (method === 'POST' && path === '/auth/switch-org') return { data: switchOrg(state, requireSession(), body) };
  if (method === 'POST' && path === '/auth/create-org') return { data: createOrg(state, requireSession(), body) };
  return undefined;
}

