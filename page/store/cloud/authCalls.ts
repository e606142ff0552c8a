// Sign-in traffic with the cloud service: login and logout, the current user and the organizations they
// belong to, registration (through the gateway, else directly on the data server) and organization
// switching. Passwords only ever travel to the service; nothing here stores or logs one.
import type { CloudRecord, DirectusClient } from './directusClient';
import { DEFAULT_USER_ROLE_ID, DIRECTUS_TENANT_ROLE_ID, DIRECTUS_USER_ROLE_ID } from './cloudSettings';
import { withoutPassword } from '../without-password';
import { ACTIVE_ORG_KEY, CACHED_PROFILE_KEY, STORAGE_MODE_KEY, removeKey, writeKey } from './sessionKeys';

export type OrganizationEntry = CloudRecord & { id: number; name: string; user_role: string };

export type CloudUser = CloudRecord & {
  id?: string | number;
  email?: string;
  organizations?: OrganizationEntry[];
  activeOrganization?: OrganizationEntry | null;
  active_organization?: OrganizationEntry | null;
};

export interface LoginAnswer {
  access_token: string | null;
  user: CloudUser;
  activeOrganization: OrganizationEntry | null;
  organizations: OrganizationEntry[];
}

export interface RegistrationInput {
  first_name?: string;
  last_name?: string;
  user_phone?: string;
  email: string;
  password: string;
  org_name?: string;
  org_slug?: string;
  currency?: string;
  initial_category_name?: string;
  initial_warehouse_name?: string;
}

const text = (value: unknown): string | undefined => (typeof value === 'string' && value ? value : undefined);
const errorMessage = (error: unknown): string => (error instanceof Error ? error.message : String(error ?? ''));
const normalizeEmail = (email: string): string => String(email ?? '').trim().toLowerCase();
const post = (body: unknown) => ({ method: 'POST', body: JSON.stringify(body) });

function storeTokens(client: DirectusClient, answer: CloudRecord): string | null {
  const token = text(answer.token) ?? text(answer.access_token) ?? null;
  if (token) client.setToken(token, text(answer.refresh_token));
  return token;
}

function storeActiveOrg(org: { id?: unknown } | null | undefined): void {
  if (org?.id !== undefined && org.id !== null && org.id !== '') writeKey(ACTIVE_ORG_KEY, String(org.id));
}

function activeOf(record: CloudRecord | null | undefined): OrganizationEntry | undefined {
  return (record?.activeOrganization ?? record?.active_organization ?? undefined) as OrganizationEntry | undefined;
}

export async function login(client: DirectusClient, email: string, password: string): Promise<LoginAnswer> {
  const normalized = normalizeEmail(email);
  const answer = await client.request<CloudRecord>('/auth/login', post({ email: normalized, password, mode: 'json' }));
  const token = storeTokens(client, answer);
  let user = answer.user as CloudUser | undefined;
  let active = activeOf(answer);
  let list = answer.organizations as OrganizationEntry[] | undefined;
  if (!user || !active || !list?.length) {
    const me = await getMe(client).catch(() => null);
    if (me) {
      user ??= me;
      active ??= activeOf(me);
      if (!list) list = me.organizations;
    }
  }
  if (!list?.length) {
    const organizations = await getOrganizations(client);
    if (organizations.length) {
      list = organizations;
      active ??= organizations[0];
    }
  }
  storeActiveOrg(active);
  const organizations = list?.length ? list : active ? [active] : [];
  const activeOrganization = active ?? organizations[0] ?? null;
  const shown: CloudUser = {
    ...withoutPassword(user ?? {}),
    email: normalized,
    activeOrganization,
    active_organization: activeOrganization,
    organizations,
  };
  return { access_token: token, user: shown, activeOrganization, organizations };
}

/** Ends the session here and asks the service to end it too, without waiting for its answer. */
export function logout(client: DirectusClient): void {
  const token = client.getToken();
  const refreshToken = client.getRefreshToken();
  if (token || refreshToken) {
    void fetch(`${client.getBaseUrl()}/auth/logout`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body: JSON.stringify({ refresh_token: refreshToken, mode: 'json' }),
      keepalive: true,
    }).catch(() => undefined);
  }
  client.clearSession();
  removeKey(ACTIVE_ORG_KEY);
  removeKey(STORAGE_MODE_KEY);
}

export async function getMe(client: DirectusClient): Promise<CloudUser> {
  let answer: CloudRecord;
  try {
    answer = await client.request<CloudRecord>('/auth/me');
  } catch {
    answer = await client.request<CloudRecord>('/users/me');
  }
  const user = withoutPassword(((answer?.data as CloudRecord | undefined) ?? answer ?? {}) as CloudUser);
  if ((user.id || user.email) && !user.organizations?.length) {
    const organizations = await resolveUserOrganizations(client, user).catch(() => []);
    if (organizations.length) {
      user.organizations = organizations;
      if (!user.activeOrganization && !user.active_organization) {
        user.activeOrganization = organizations[0];
        user.active_organization = organizations[0];
      }
    }
  }
  return user;
}

const MEMBERSHIP_FIELDS = ['id', 'role', 'status', 'organization_id.*', 'organization_id'];

function membershipFilters(user: CloudUser): Record<string, unknown>[] {
  const filters: Record<string, unknown>[] = [];
  if (user.id) {
    filters.push({ user_id: { _eq: user.id } }, { user_id: { id: { _eq: user.id } } });
  }
  if (user.email) filters.push({ user_id: { email: { _eq: normalizeEmail(user.email) } } });
  return filters;
}

function referenceNumber(value: unknown): number | null {
  const raw = value && typeof value === 'object' ? (value as { id?: unknown }).id : value;
  const n = typeof raw === 'number' ? raw : typeof raw === 'string' && raw.trim() !== '' ? Number(raw) : NaN;
  return Number.isFinite(n) ? n : null;
}

async function membershipOrganization(client: DirectusClient, row: CloudRecord): Promise<CloudRecord | null> {
  const ref = row.organization_id as CloudRecord | number | string | null | undefined;
  if (ref && typeof ref === 'object' && ref.id !== undefined && ref.name) return ref;
  const id = referenceNumber(ref);
  if (id === null) return null;
  const org = await client.getItemById<CloudRecord>('organizations', id).catch(() => null);
  return org?.id !== undefined && org?.name ? org : null;
}

export async function resolveUserOrganizations(client: DirectusClient, user: CloudUser): Promise<OrganizationEntry[]> {
  if (!user?.id && !user?.email) return [];
  let rows: CloudRecord[] = [];
  for (const filter of membershipFilters(user)) {
    rows = await client.getItems('organization_users', { filter, fields: MEMBERSHIP_FIELDS }).catch(() => []);
    if (rows.length) break;
  }
  const entries: OrganizationEntry[] = [];
  const seen = new Set<number>();
  for (const row of rows) {
    const org = await membershipOrganization(client, row);
    const id = referenceNumber(org?.id);
    if (!org || id === null || id <= 0 || seen.has(id)) continue;
    seen.add(id);
    entries.push({ ...org, id, name: String(org.name), user_role: text(row.role) ?? 'viewer' });
  }
  return entries;
}

export async function getOrganizations(client: DirectusClient): Promise<OrganizationEntry[]> {
  try {
    const me = await getMe(client).catch(() => null);
    if (me?.organizations?.length) return me.organizations;
    const active = activeOf(me);
    if (active) return [active];
    if (me && (me.id || me.email)) return await resolveUserOrganizations(client, me);
    return [];
  } catch {
    return [];
  }
}

export async function updateMe(client: DirectusClient, changes: CloudRecord): Promise<CloudUser> {
  try {
    const answer = await client.request<CloudRecord>('/auth/me', { method: 'PATCH', body: JSON.stringify(changes) });
    return withoutPassword(((answer?.user as CloudUser | undefined) ?? answer) as CloudUser);
  } catch {
    const answer = await client.request<CloudRecord>('/users/me', { method: 'PATCH', body: JSON.stringify(changes) });
    return withoutPassword(((answer?.data as CloudUser | undefined) ?? answer) as CloudUser);
  }
}

export async function switchOrganization(client: DirectusClient, id: number | string): Promise<CloudRecord> {
  const answer = await client.request<CloudRecord>('/auth/switch-org', post({ targetOrganizationId: id }));
  if (text(answer?.token)) client.setToken(answer.token as string, text(answer.refresh_token));
  const active = activeOf(answer);
  writeKey(ACTIVE_ORG_KEY, String(active?.id ?? id));
  return answer;
}

export async function createOrganization(client: DirectusClient, fields: CloudRecord): Promise<CloudRecord | undefined> {
  const answer = await client.request<CloudRecord>('/auth/create-org', post(fields));
  if (text(answer?.token)) client.setToken(answer.token as string, text(answer.refresh_token));
  const org = (answer?.organization ?? answer?.activeOrganization) as CloudRecord | undefined;
  storeActiveOrg((answer?.activeOrganization ?? answer?.organization) as CloudRecord | undefined);
  return org ?? undefined;
}

export async function register(client: DirectusClient, input: RegistrationInput): Promise<CloudRecord> {
  const email = normalizeEmail(input.email);
  try {
    const answer = await client.request<CloudRecord>('/auth/register', post({ ...input, email }));
    storeTokens(client, answer);
    storeActiveOrg((answer?.activeOrganization ?? answer?.organization) as CloudRecord | undefined);
    return answer;
  } catch (first) {
    const base = client.getBaseUrl();
    if (!base || base === '/api' || !/^https?:\/\//i.test(base)) throw first;
    try {
      return await registerDirectly(client, { ...input, email });
    } catch (fallback) {
      throw new Error(errorMessage(fallback) || errorMessage(first) || 'خطا در ثبت نام در سرور آنلاین');
    }
  }
}

async function createOrFindUser(client: DirectusClient, input: RegistrationInput): Promise<CloudRecord> {
  const role = DIRECTUS_USER_ROLE_ID || DIRECTUS_TENANT_ROLE_ID || DEFAULT_USER_ROLE_ID;
  const fields: CloudRecord = {
    email: input.email,
    password: input.password,
    first_name: input.first_name ?? '',
    last_name: input.last_name ?? '',
    user_phone: input.user_phone ?? '',
    status: 'active',
  };
  if (role) fields.role = role;
  try {
    return withoutPassword(await client.request<CloudRecord>('/users', post(fields)));
  } catch (creation) {
    const query = `/users?filter[email][_eq]=${encodeURIComponent(input.email)}`;
    const found = await client.request<CloudRecord[]>(query).catch(() => []);
    if (Array.isArray(found) && found[0]) return withoutPassword(found[0]);
    throw creation;
  }
}

function organizationName(input: RegistrationInput): string {
  if (input.org_name) return input.org_name;
  if (input.first_name) return `فروشگاه ${input.first_name} ${input.last_name ?? ''}`.trim();
  return 'فروشگاه من';
}

const base36 = (n: number) => n.toString(36);
const randomBase36 = (count: number) =>
  Array.from({ length: count }, () => base36(Math.floor(Math.random() * 36))).join('');

async function createFirstOrganization(client: DirectusClient, input: RegistrationInput): Promise<CloudRecord | null> {
  try {
    return await client.createItem<CloudRecord>('organizations', {
      name: organizationName(input),
      slug: input.org_slug || `org-${base36(Date.now())}-${randomBase36(3)}`,
      currency: input.currency || 'TOMAN',
      timezone: 'Asia/Tehran',
      status: 'active',
    });
  } catch (error) {
    console.warn('[directusClient] Directus fallback organization creation notice:', errorMessage(error));
    return null;
  }
}

async function linkOwner(client: DirectusClient, orgId: unknown, userId: unknown, input: RegistrationInput) {
  try {
    await client.createItem('organization_users', {
      organization_id: orgId,
      user_id: userId,
      role: 'owner',
      status: 'active',
      date_joined: new Date().toISOString(),
    });
    console.info(`[directusClient] Linked organization_users: org ${orgId} -> user ${userId}`);
  } catch (error) {
    console.warn('[directusClient] Directus fallback organization_users creation notice:', errorMessage(error));
  }
  await Promise.all([
    client
      .createItem('categories', {
        organization_id: orgId,
        name: input.initial_category_name || 'پوشاک عمومی',
        slug: `cat-${base36(Date.now())}`,
        status: 'active',
      })
      .catch(() => undefined),
    client
      .createItem('warehouses', {
        organization_id: orgId,
        name: input.initial_warehouse_name || 'انبار مرکزی',
        code: 'WH-MAIN',
        is_default: true,
        status: 'active',
      })
      .catch(() => undefined),
  ]);
}

async function registerDirectly(client: DirectusClient, input: RegistrationInput): Promise<CloudRecord> {
  const created = await createOrFindUser(client, input);
  const signedIn = await login(client, input.email, input.password);
  const userId = created.id ?? signedIn.user.id;
  const org = await createFirstOrganization(client, input);
  if (org?.id !== undefined && userId !== undefined) await linkOwner(client, org.id, userId, input);
  const active = (org?.id !== undefined ? { ...org, user_role: 'owner' } : signedIn.activeOrganization) as
    | OrganizationEntry
    | null;
  const organizations = org?.id !== undefined && active ? [active] : signedIn.organizations;
  storeActiveOrg(active);
  const user: CloudUser = {
    ...withoutPassword(created.id !== undefined ? created : signedIn.user),
    id: userId as string,
    email: input.email,
    activeOrganization: active,
    active_organization: active,
    organizations,
  };
  writeKey(CACHED_PROFILE_KEY, JSON.stringify(user));
  return { success: true, user, token: signedIn.access_token, activeOrganization: active, organization: active, organizations };
}
