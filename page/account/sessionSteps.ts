// The steps of the sign-in session, apart from React state: restoring at start, signing in, registering
// and signing out, with the keys they keep on this device.
import { isNetworkFailure, isRefusal } from '../store/cloud/cloudFailure';
import { failureReason } from '../i18n/failureText';
import type { OrganizationOperations } from './orgOperations';
import type { CloudUser, OrganizationEntry, RegistrationInput } from '../store/cloud/authCalls';
import { CloudRequestError, type CloudRecord, type DirectusClient } from '../store/cloud/directusClient';
import { ACTIVE_ORG_KEY, CACHED_PROFILE_KEY, REFRESH_TOKEN_KEY, TOKEN_KEY, removeKey } from '../store/cloud/sessionKeys';
import { withoutPassword } from '../store/without-password';
import { readCachedProfile } from './orgRecords';
import { clearCachedSummaries } from '../reports/dashboard/dashboardData';

export const ACTIVITY_KEY = 'pelmora_last_activity_timestamp';
/** A session left untouched this long is ended at the next start. */
export const INACTIVITY_LIMIT_MS = 86_400_000;

export const MESSAGES = {
  profileFailed: 'دریافت اطلاعات حساب کاربری با خطا مواجه شد.',
  badCredentials: 'نام کاربری (ایمیل) یا کلمه عبور نادرست است.',
  emailAndPasswordRequired: 'وارد کردن آدرس ایمیل و کلمه عبور الزامی است.',
  registeredSignInAgain: 'حساب و سازمان ایجاد شدند، لطفاً وارد شوید.',
  emailTaken: 'این آدرس ایمیل قبلاً در سرور آنلاین ثبت شده است. لطفاً وارد شوید.',
  registrationFailed: 'خطا در ثبت‌نام: ',
  registrationRefused: 'ثبت‌نام انجام نشد: سرویس درخواست را نپذیرفت یا در دسترس نبود. اطلاعات را بررسی کنید و دوباره تلاش کنید.',
  profileUpdateFailed: 'خطا در بروزرسانی مشخصات کاربر',
  passwordNeedsCloud: 'تغییر کلمه عبور فقط پس از ورود به حساب آنلاین ممکن است.',
  tooManyAttempts: 'تلاش‌ها از این نشانی بیش از حد مجاز بود؛ یک دقیقه دیگر دوباره امتحان کنید.',
} as const;

// The service counts sign-ins and sign-ups per address and answers 429 past its limit (a registration's
// fallback passes on only the words).
const isTooMany = (error: unknown) =>
  (error instanceof CloudRequestError && error.status === 429) || (error instanceof Error && /too many requests/i.test(error.message));

export type UserProfile = CloudUser & {
  activeOrganization?: OrganizationEntry | null;
  active_organization?: OrganizationEntry | null;
  organizations?: OrganizationEntry[];
};

/** What the session needs of the storage manager. */
export interface SessionStorage {
  setMode(mode: string): void;
  resumeCloudSession(): void;
  getLocalAdapter(): Pick<OrganizationOperations, 'saveOrganization'>;
}

export interface SessionDeps {
  client: DirectusClient;
  storage: SessionStorage;
  now: () => number;
}

export const hasIdentity = (user: CloudRecord | null | undefined): boolean => !!(user?.id || user?.email);
const errorText = (error: unknown) => (error instanceof Error ? error.message : typeof error === 'string' ? error : '');

function store(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // A full storage keeps the session working for this run.
  }
}

export function recordActivity(now: number): void {
  store(ACTIVITY_KEY, String(now));
}

export function storeProfile(profile: CloudRecord): void {
  store(CACHED_PROFILE_KEY, JSON.stringify(withoutPassword(profile)));
}

/** Forgets the session on this device; the local records stay. */
export function signOutLocally({ client, storage }: SessionDeps): void {
  client.setToken(null);
  for (const key of [CACHED_PROFILE_KEY, TOKEN_KEY, REFRESH_TOKEN_KEY, ACTIVE_ORG_KEY, ACTIVITY_KEY]) removeKey(key);
  clearCachedSummaries();
  storage.setMode('local_offline');
}

export function isInactive(now: number): boolean {
  const text = localStorage.getItem(ACTIVITY_KEY);
  if (text === null) return false;
  return now - Number(text) > INACTIVITY_LIMIT_MS;
}

const activeOf = (user: CloudRecord | null | undefined) =>
  ((user?.active_organization ?? user?.activeOrganization) as OrganizationEntry | null | undefined) ?? null;

/** The user with its active organization and organization list settled (asking the service when it lists none). */
export async function withOrganizations(client: DirectusClient, user: CloudUser): Promise<UserProfile> {
  let active = activeOf(user);
  let list = Array.isArray(user.organizations) ? user.organizations : [];
  if (list.length === 0) {
    const listed = await client.getOrganizations().catch(() => [] as OrganizationEntry[]);
    if (listed.length > 0) {
      list = listed;
      active ??= listed[0];
    }
  }
  return { ...user, activeOrganization: active, active_organization: active, organizations: list };
}

/** Keeps the active organization's id and a local copy of every organization, so the stores find them offline. */
export async function keepOrganizationsLocally(
  { storage }: SessionDeps,
  active: OrganizationEntry | null | undefined,
  list: readonly CloudRecord[],
): Promise<void> {
  const local = storage.getLocalAdapter();
  try {
    if (active?.id !== undefined && active.id !== null) {
      store(ACTIVE_ORG_KEY, String(active.id));
      await local.saveOrganization(active);
    }
    for (const org of list) if (org.id !== undefined && org.id !== null && org.name) await local.saveOrganization(org);
  } catch (error) {
    // The session stands without the local copies; the organization context reads the service again.
    console.error('[AuthContext] Could not keep the organizations locally:', error);
  }
}

/**
 * The session is opened on this device: cloud mode, the profile and its organizations kept. A session that
 * resumes keeps the local mode when the user chose it.
 */
async function openSession(deps: SessionDeps, profile: UserProfile, organizations: readonly CloudRecord[], resumed = false): Promise<void> {
  if (resumed) deps.storage.resumeCloudSession();
  else deps.storage.setMode('cloud_synced');
  storeProfile(profile);
  await keepOrganizationsLocally(deps, activeOf(profile), organizations);
}

/**
 * The service did not answer for reasons of its own (no network, overloaded): the token may still be
 * good. A refused token or a refused request is an answer, and ends the session.
 */
function isConnectionTrouble(client: DirectusClient, error: unknown): boolean {
  if (!client.getToken()) return false;
  return !isRefusal(error);
}

export type RestoreResult = { user: UserProfile; offline: boolean } | null;

export async function restoreSession(deps: SessionDeps): Promise<RestoreResult> {
  const now = deps.now();
  if (isInactive(now)) {
    console.warn('[Auth] Session expired due to inactivity. Forcing re-login.');
    signOutLocally(deps);
    return null;
  }
  if (!deps.client.getToken()) {
    signOutLocally(deps);
    return null;
  }
  let me: CloudUser | null = null;
  let failure: unknown = null;
  try {
    me = await deps.client.getMe();
  } catch (error) {
    failure = error;
  }
  // Only a refused token ends the session here; anything else (no network, an overloaded service, a
  // portal page instead of the service) leaves a signed-in shop working on its cached profile.
  const refused = failure !== null && !isConnectionTrouble(deps.client, failure);
  if (!hasIdentity(me) && !refused) {
    const cached = readCachedProfile() as UserProfile | null;
    if (cached && hasIdentity(cached)) {
      console.warn('[Auth] Cloud service unreachable; continuing with the cached profile:', errorText(failure));
      recordActivity(now);
      deps.storage.resumeCloudSession();
      return { user: cached, offline: true };
    }
  }
  if (!me || !hasIdentity(me)) {
    signOutLocally(deps);
    return null;
  }
  const profile = await withOrganizations(deps.client, me);
  recordActivity(now);
  await openSession(deps, profile, profile.organizations ?? [], true);
  return { user: profile, offline: false };
}

/** A refusal of the e-mail and password themselves (not an outage, not a locked account). */
const refusedCredentials = (error: unknown) => error instanceof CloudRequestError && (error.status === 401 || /credentials/i.test(error.message));

/**
 * The password as typed first; then, when the service refuses it, the same password with its digits in the
 * other sets, so a password set in Persian digits signs in when typed on a Latin keyboard and the other way
 * round. The password itself is never read as a number nor changed when it is set.
 */
export function passwordTries(typed: string): string[] {
  const latin = typed.replace(/[\u06F0-\u06F9]/g, (d) => String(d.charCodeAt(0) - 0x06f0)).replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660));
  const persian = latin.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));
  // Each try counts against the service's sign-in limit: a password without digits is tried once, one
  // with digits at most three times (as typed, in Latin and in Persian digits).
  return [...new Set([typed, latin, persian])];
}

export async function loginAsTyped<T>(client: { login(email: string, password: string): Promise<T> }, email: string, password: string): Promise<T> {
  const tries = passwordTries(password);
  for (const [index, form] of tries.entries()) {
    try {
      return await client.login(email, form);
    } catch (error) {
      if (index === tries.length - 1 || !refusedCredentials(error)) throw error;
    }
  }
  throw new Error(MESSAGES.badCredentials);
}

export async function signIn(deps: SessionDeps, email: string, password: string): Promise<UserProfile> {
  deps.client.setToken(null);
  const answer = await loginAsTyped(deps.client, email, password);
  const me = await deps.client.getMe().catch(() => null);
  const active = answer.activeOrganization ?? me?.activeOrganization ?? me?.active_organization ?? null;
  const list = answer.organizations?.length
    ? answer.organizations
    : me?.organizations?.length
      ? me.organizations
      : active
        ? [active]
        : [];
  const profile: UserProfile = {
    ...answer.user,
    ...(me ?? {}),
    email: String(email ?? '').trim().toLowerCase(),
    activeOrganization: active,
    active_organization: active,
    organizations: list,
  };
  if (!hasIdentity(profile)) throw new Error(MESSAGES.profileFailed);
  await openSession(deps, profile, list);
  return profile;
}

/** The message a failed sign-in shows: a refused password in the shop's words, else the service's text. */
export function signInFailureText(error: unknown): string {
  if (isTooMany(error)) return MESSAGES.tooManyAttempts;
  if (refusedCredentials(error)) {
    return MESSAGES.badCredentials;
  }
  // No answer, or a service that failed: said in the interface's language, never the browser's words.
  if (isNetworkFailure(error) || (error instanceof CloudRequestError && error.status !== undefined && error.status >= 500)) return failureReason(error);
  return errorText(error) || MESSAGES.badCredentials;
}

/** Registration form of the sign-in screens. */
export interface RegistrationForm {
  firstName?: string;
  lastName?: string;
  userPhone?: string;
  user_phone?: string;
  email?: string;
  pass?: string;
  password?: string;
  orgName?: string;
  orgSlug?: string;
  currency?: string;
  initialCategoryName?: string;
  initialWarehouseName?: string;
}

const trimmed = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

export function organizationNameFor(form: RegistrationForm): string {
  const given = trimmed(form.orgName);
  if (given) return given;
  const first = trimmed(form.firstName);
  return first ? `فروشگاه ${first} ${trimmed(form.lastName)}`.trim() : 'فروشگاه من';
}

/** The registration request, or null when the e-mail or the password is missing. */
export function registrationInput(form: RegistrationForm): RegistrationInput | null {
  const email = trimmed(form.email);
  // The password goes to the service exactly as typed; only a blank one counts as missing.
  const typed = form.pass ?? form.password;
  const password = typeof typed === 'string' ? typed : '';
  if (!email || !password.trim()) return null;
  return {
    first_name: trimmed(form.firstName),
    last_name: trimmed(form.lastName),
    user_phone: trimmed(form.userPhone ?? form.user_phone),
    email,
    password,
    org_name: organizationNameFor(form),
    org_slug: trimmed(form.orgSlug),
    currency: trimmed(form.currency) || 'TOMAN',
    initial_category_name: trimmed(form.initialCategoryName),
    initial_warehouse_name: trimmed(form.initialWarehouseName),
  };
}

/** Registers and opens the session; null when the account was made but no user came back. */
export async function registerAccount(deps: SessionDeps, input: RegistrationInput): Promise<UserProfile | null> {
  deps.client.setToken(null);
  const answer = await deps.client.register(input);
  const me = await deps.client.getMe().catch(() => null);
  const user = (me ?? (answer.user as CloudUser | undefined) ?? null) as UserProfile | null;
  if (!user || !hasIdentity(user)) return null;
  const active =
    activeOf(user) ??
    ((answer.organization ?? answer.activeOrganization) as OrganizationEntry | undefined) ??
    null;
  const profile: UserProfile = {
    ...user,
    activeOrganization: user.activeOrganization ?? active,
    active_organization: user.active_organization ?? active,
    organizations: user.organizations?.length ? user.organizations : active ? [active] : [],
  };
  deps.storage.setMode('cloud_synced');
  storeProfile(profile);
  await keepOrganizationsLocally(deps, active, profile.organizations ?? []);
  return profile;
}

export function registrationFailureText(error: unknown): string {
  if (isTooMany(error)) return MESSAGES.tooManyAttempts;
  const text = errorText(error);
  const lower = text.toLowerCase();
  if (lower.includes('unique') || lower.includes('already exists') || text.includes('RECORD_NOT_UNIQUE')) {
    return MESSAGES.emailTaken;
  }
  const field = /field "([A-Za-z_]+)"/.exec(text)?.[1];
  if (field && Object.hasOwn(REGISTRATION_FIELD_NAMES, field)) {
    return `${MESSAGES.registrationFailed}«${REGISTRATION_FIELD_NAMES[field]}» پذیرفته نشد؛ آن را بررسی و اصلاح کنید.`;
  }
  // The service's own words are English: only a Persian text of the program's own is shown as it is.
  return /[\u0600-\u06FF]/.test(text) ? MESSAGES.registrationFailed + text : MESSAGES.registrationRefused;
}

/** The registration form's fields as the service names them, in the form's words. */
const REGISTRATION_FIELD_NAMES: Record<string, string> = {
  email: 'پست الکترونیک (ایمیل)',
  password: 'کلمه عبور',
  first_name: 'نام',
  last_name: 'نام خانوادگی',
  phone: 'شماره موبایل',
  name: 'نام فروشگاه یا برند',
  slug: 'نام انگلیسی سازمان (Slug)',
};

/** Profile fields a user may change on this device. */
export const PROFILE_FIELDS = ['first_name', 'last_name', 'title', 'avatar'] as const;
