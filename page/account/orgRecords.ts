// Organization and member records: their defaults, the placeholder organization of a fresh local store,
// and the cached profile that stands in for the organization list on this device.
import { CACHED_PROFILE_KEY, readKey } from '../store/cloud/sessionKeys';
import type { StoredRecord } from '../store/records';

export type OrgRecord = StoredRecord & { name?: unknown; slug?: unknown; user_role?: unknown };
export type MemberRecord = StoredRecord;

export const ORGANIZATION_DEFAULTS = {
  name: 'سازمان جدید',
  slug: 'new-org',
  currency: 'TOMAN',
  timezone: 'Asia/Tehran',
  status: 'active',
} as const;

export const PLACEHOLDER_SLUG = 'main-org';
export const PLACEHOLDER_NAME = 'سازمان اصلی';

/** The default organization of a fresh local store. */
export function isPlaceholderOrganization(org: OrgRecord | null | undefined): boolean {
  return !!org && (org.slug === PLACEHOLDER_SLUG || org.name === PLACEHOLDER_NAME);
}

/** Drops placeholder organizations when real ones exist; a list of placeholders alone is kept. */
export function withoutPlaceholders<T extends OrgRecord>(list: readonly T[]): T[] {
  if (list.length <= 1) return [...list];
  const real = list.filter((org) => !isPlaceholderOrganization(org));
  return real.length > 0 ? real : [...list];
}

export interface CachedProfile extends StoredRecord {
  email?: unknown;
  organizations?: unknown;
  activeOrganization?: unknown;
  active_organization?: unknown;
}

export function readCachedProfile(): CachedProfile | null {
  const text = readKey(CACHED_PROFILE_KEY);
  if (!text) return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as CachedProfile) : null;
  } catch {
    return null;
  }
}

const isRecord = (value: unknown): value is OrgRecord => !!value && typeof value === 'object' && !Array.isArray(value);

/** A profile's active organization: `activeOrganization`, else `active_organization`. */
export function activeOrganizationOf(profile: CachedProfile | null | undefined): OrgRecord | null {
  const active = profile?.activeOrganization ?? profile?.active_organization;
  return isRecord(active) ? active : null;
}

/** A profile's organizations when it lists some, else its active organization alone, else empty. */
export function organizationsOf(profile: CachedProfile | null | undefined): OrgRecord[] {
  const list = Array.isArray(profile?.organizations) ? (profile.organizations as unknown[]).filter(isRecord) : [];
  if (list.length > 0) return list;
  const active = activeOrganizationOf(profile);
  return active ? [active] : [];
}

/** The cached profile's organizations, or null when no usable profile lists any. */
export function cachedOrganizations(): OrgRecord[] | null {
  const list = organizationsOf(readCachedProfile());
  return list.length > 0 ? list : null;
}

/** A member's reference to a warehouse or account as a number; none when empty. */
export function referenceOrNone(value: unknown): number | null {
  if (value === undefined || value === null || value === '') return null;
  const raw = typeof value === 'object' ? (value as { id?: unknown }).id : value;
  const n = Number(raw);
  return Number.isFinite(n) ? n : null;
}

export function asBoolean(value: unknown): boolean {
  if (typeof value === 'string') return value !== '' && value !== 'false' && value !== '0';
  return Boolean(value);
}

const env = import.meta.env as Record<string, string | undefined>;
/** E-mail of the owner membership written when the signed-in user has none. */
export const OWNER_PLACEHOLDER_EMAIL = env.VITE_PELMORA_OWNER_PLACEHOLDER_EMAIL ?? 'owner@pelmora.local';
