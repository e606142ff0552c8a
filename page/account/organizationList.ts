// Which organizations the signed-in user works in, and which one is active.
import type { OrganizationOperations } from './orgOperations';
import type { DirectusClient } from '../store/cloud/directusClient';
import { ACTIVE_ORG_KEY, readKey } from '../store/cloud/sessionKeys';
import {
  activeOrganizationOf,
  organizationsOf,
  readCachedProfile,
  withoutPlaceholders,
  type CachedProfile,
  type OrgRecord,
} from './orgRecords';

const sameId = (org: OrgRecord | null | undefined, id: string | null) =>
  !!org && id !== null && org.id !== undefined && org.id !== null && String(org.id) === id;

export function storedActiveId(): string | null {
  return readKey(ACTIVE_ORG_KEY);
}

/** The entry of the stored active id, else the first, else none. */
export function chooseActive(list: readonly OrgRecord[], storedId: string | null = storedActiveId()): OrgRecord | null {
  return list.find((org) => sameId(org, storedId)) ?? list[0] ?? null;
}

export interface OrganizationState {
  organizations: OrgRecord[];
  activeOrganization: OrgRecord | null;
}

/** What the context shows before anything is loaded: the cached profile's organizations. */
export function initialOrganizations(): OrganizationState {
  const profile = readCachedProfile();
  const organizations = organizationsOf(profile);
  const storedId = storedActiveId();
  const profileActive = activeOrganizationOf(profile);
  let activeOrganization: OrgRecord | null = null;
  if (profileActive?.id !== undefined && profileActive.id !== null && (storedId === null || sameId(profileActive, storedId))) {
    activeOrganization = profileActive;
  } else if (Array.isArray(profile?.organizations) && organizations.length > 0) {
    activeOrganization = chooseActive(organizations, storedId);
  }
  return { organizations, activeOrganization };
}

export interface ListSources {
  client: DirectusClient;
  adapter: Pick<OrganizationOperations, 'getOrganizations'>;
  user: CachedProfile | null;
  cloudSession: boolean;
}

/** The list: the service, else the cached profile, else the signed-in user, else the active store. */
export async function loadOrganizationList({ client, adapter, user, cloudSession }: ListSources): Promise<OrgRecord[]> {
  let list: OrgRecord[] = [];
  if (cloudSession || client.getToken()) list = await client.getOrganizations().catch(() => []);
  if (list.length === 0) list = organizationsOf(readCachedProfile());
  if (list.length === 0) list = organizationsOf(user);
  if (list.length === 0) list = await adapter.getOrganizations();
  return withoutPlaceholders(list);
}
