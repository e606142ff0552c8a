import { describe, expect, it } from 'vitest';
import type { DirectusClient } from '../store/cloud/directusClient';
import { ACTIVE_ORG_KEY, CACHED_PROFILE_KEY } from '../store/cloud/sessionKeys';
import type { CachedProfile, OrgRecord } from './orgRecords';
import { chooseActive, initialOrganizations, loadOrganizationList } from './organizationList';

const cloud = { id: 10, name: 'ابری', user_role: 'owner' };
const cached = { id: 20, name: 'از پروفایل' };
const own = { id: 30, name: 'از کاربر' };
const stored = { id: 40, name: 'از انبار محلی' };
const placeholder = { id: 1, name: 'سازمان اصلی', slug: 'main-org' };

function sources(given: { service?: object[]; profile?: object; user?: CachedProfile; adapter?: OrgRecord[]; token?: boolean }) {
  if (given.profile) localStorage.setItem(CACHED_PROFILE_KEY, JSON.stringify(given.profile));
  const client = {
    getToken: () => (given.token ? 'at_1' : null),
    getOrganizations: async () => given.service ?? [],
  } as unknown as DirectusClient;
  return { client, adapter: { getOrganizations: async () => given.adapter ?? [] }, user: given.user ?? null, cloudSession: !!given.service };
}

describe('the organization list', () => {
  it.each([
    ['the service', { service: [cloud], profile: { organizations: [cached] }, adapter: [stored] }, [cloud]],
    ['the cached profile when the service lists none', { service: [], profile: { organizations: [cached] }, adapter: [stored] }, [cached]],
    ['the profile\'s active organization alone', { profile: { organizations: [], activeOrganization: cached } }, [cached]],
    ['the signed-in user when no profile is cached', { user: { active_organization: own }, adapter: [stored] }, [own]],
    ['the active store as the last source', { adapter: [stored] }, [stored]],
    ['a list without the placeholder when others exist', { adapter: [placeholder, stored] }, [stored]],
    ['the placeholder when it is alone', { adapter: [placeholder] }, [placeholder]],
    ['the service whenever a token is stored', { token: true, service: [cloud] }, [cloud]],
  ])('comes from %s', async (_name, given, expected) => {
    expect(await loadOrganizationList(sources(given))).toEqual(expected);
  });
});

describe('the active organization', () => {
  it.each([
    ['the stored id', '20', 20],
    ['the first when the stored id is not listed', '99', 10],
    ['the first when none is stored', null, 10],
  ])('is %s', (_name, storedId, expected) => {
    expect(chooseActive([cloud, cached], storedId)?.id).toBe(expected);
  });

  it('starts from the cached profile, before anything is loaded', () => {
    localStorage.setItem(CACHED_PROFILE_KEY, JSON.stringify({ organizations: [cloud, cached], activeOrganization: cloud }));
    localStorage.setItem(ACTIVE_ORG_KEY, '20');
    expect(initialOrganizations()).toEqual({ organizations: [cloud, cached], activeOrganization: cached });
    localStorage.setItem(CACHED_PROFILE_KEY, '{broken');
    expect(initialOrganizations()).toEqual({ organizations: [], activeOrganization: null });
  });
});
