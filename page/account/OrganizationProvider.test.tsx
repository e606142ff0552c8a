import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { browserStorage } from '../../tests/support/account';
import { OWNER, seedShop } from '../../tests/support/cloud';
import { startFakeCloud, type FakeCloud } from '../../tests/fake-cloud/server.mjs';
import { DirectusClient } from '../store/cloud/directusClient';
import { ACTIVE_ORG_KEY, CACHED_PROFILE_KEY, REFRESH_TOKEN_KEY, TOKEN_KEY } from '../store/cloud/sessionKeys';
import { DATA_RESTORED_EVENT } from '../store/sqlite-collection-store';
import { AuthProvider, useAuth } from './AuthProvider';
import { AccessRefused, REFUSALS } from './memberRole';
import { OrganizationProvider, useOrganization } from './OrganizationProvider';
import { ROLES } from './roles';

let fake: FakeCloud;
let shop: ReturnType<typeof seedShop>;
let north: { id: number };
let foreign: { id: number };

beforeAll(async () => {
  fake = await startFakeCloud();
  shop = seedShop(fake);
  north = fake.control.addOrganization({ name: 'شعبه شمال', slug: 'north' }, shop.user.id);
  foreign = fake.control.addOrganization({ name: 'فروشگاه رقیب', slug: 'rival' });
  for (const [email, role] of [['manager@shop.test', 'manager'], ['blank@shop.test', ''], ['cashier@shop.test', 'cashier']]) {
    const user = fake.control.addUser({ email, password: 'member-pass-1' });
    fake.control.addMember(shop.org.id, user.id, role);
  }
});
afterAll(() => fake.stop());
beforeEach(() => {
  fake.control.clearFaults();
  fake.control.setDown(false);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

/** A page start with a stored session of this user, up to the loaded organization context. */
async function startAs(email: string, { offline = false } = {}) {
  const tokens = fake.control.signIn(email);
  localStorage.setItem(TOKEN_KEY, tokens.access_token);
  localStorage.setItem(REFRESH_TOKEN_KEY, tokens.refresh_token);
  localStorage.setItem(ACTIVE_ORG_KEY, String(shop.org.id));
  fake.control.setDown(offline);
  const client = new DirectusClient(fake.url);
  const storage = browserStorage(client);
  function SignedIn({ children }: { children: ReactNode }) {
    const { user, isLoading } = useAuth();
    if (isLoading || !user) return null;
    return (
      <OrganizationProvider client={client} storage={storage}>
        {children}
      </OrganizationProvider>
    );
  }
  const wrapper = ({ children }: { children: ReactNode }) => (
    <AuthProvider client={client} storage={storage}>
      <SignedIn>{children}</SignedIn>
    </AuthProvider>
  );
  const hook = renderHook(() => useOrganization(), { wrapper });
  await waitFor(() => {
    expect(hook.result.current?.activeOrganization?.id).toBe(shop.org.id);
    if (!offline) expect(hook.result.current.organizationUsers.length).toBeGreaterThan(0);
  });
  fake.control.clearRequests();
  return hook.result;
}

async function refusalOf(run: () => Promise<unknown>): Promise<string> {
  const error = await run().then(
    () => null,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(AccessRefused);
  return (error as AccessRefused).english;
}

describe('the organizations of the signed-in user', () => {
  it('lists the memberships and switches only to one of them', async () => {
    const org = await startAs(OWNER.email);
    expect(org.current.organizations.map((o) => o.name).sort()).toEqual(['شعبه شمال', 'فروشگاه آبی']);

    await act(() => org.current.selectOrganization(foreign.id));
    expect(console.warn).toHaveBeenCalledWith(`[OrganizationContext] Denied switching to unauthorized organization #${foreign.id}`);
    expect(org.current.activeOrganization?.id).toBe(shop.org.id);
    expect(fake.control.requestsTo('/auth/switch-org')).toEqual([]);

    await act(() => org.current.selectOrganization(String(north.id)));
    expect(org.current.activeOrganization?.id).toBe(north.id);
    expect(localStorage.getItem(ACTIVE_ORG_KEY)).toBe(String(north.id));
    expect(fake.control.requestsTo('/auth/switch-org')[0].body).toEqual({ targetOrganizationId: north.id });
    await waitFor(() => expect(org.current.organizationUsers.every((m) => m.organization_id === north.id)).toBe(true));
  });

  it('reloads the list when data are restored', async () => {
    const org = await startAs(OWNER.email);
    const added = fake.control.addOrganization({ name: 'شعبه جنوب', slug: 'south' }, shop.user.id);
    act(() => void window.dispatchEvent(new Event(DATA_RESTORED_EVENT)));
    await waitFor(() => expect(org.current.organizations.map((o) => o.id)).toContain(added.id));
  });

  it('creates an organization through the service, makes it active, and links its owner once', async () => {
    const org = await startAs(OWNER.email);
    let created: { id?: unknown } = {};
    await act(async () => {
      created = await org.current.createOrganization({ name: 'بوتیک تازه', slug: 'fresh' });
    });
    expect(org.current.activeOrganization?.id).toBe(created.id);
    expect(localStorage.getItem(ACTIVE_ORG_KEY)).toBe(String(created.id));
    const owners = fake.control.items('organization_users').filter((m) => m.organization_id === created.id);
    expect(owners).toEqual([expect.objectContaining({ user_id: shop.user.id, role: 'owner' })]);
  });
});

describe('roles and what they allow', () => {
  it.each([
    [OWNER.email, 'owner'],
    ['manager@shop.test', 'manager'],
    ['blank@shop.test', 'viewer'],
    ['cashier@shop.test', 'viewer'],
  ])('%s works as %s', async (email, role) => {
    const org = await startAs(email);
    await waitFor(() => expect(org.current.userRole).toBe(role));
    expect(org.current.permissions).toBe(ROLES[role as keyof typeof ROLES].permissions);
    expect(org.current.isOwner).toBe(role === 'owner');
  });

  it('a clerk who starts without network keeps the role of the cached profile', async () => {
    const entry = { id: shop.org.id, name: 'فروشگاه آبی', user_role: 'sales' };
    localStorage.setItem(CACHED_PROFILE_KEY, JSON.stringify({ id: 'clerk', email: 'clerk@shop.test', organizations: [entry] }));
    const org = await startAs(OWNER.email, { offline: true });
    expect(org.current.organizations).toEqual([entry]);
    expect(org.current.userRole).toBe('sales');
    expect(org.current.permissions.canCreateOrders).toBe(true);
    fake.control.setDown(false);
  });

  it('a manager adds members but makes no one owner, and changes no organization settings', async () => {
    const org = await startAs('manager@shop.test');
    await waitFor(() => expect(org.current.userRole).toBe('manager'));
    const sales = await act(() => org.current.saveOrganizationUser({ email: 'new@shop.test', role: 'sales', password: 'new-pass-12' }));
    expect(sales).toMatchObject({ role: 'sales', organization_id: shop.org.id });
    fake.control.clearRequests();
    expect(await refusalOf(() => org.current.saveOrganizationUser({ email: 'boss@shop.test', role: 'owner' }))).toBe(REFUSALS.ownerRole[1]);
    expect(await refusalOf(() => org.current.saveOrganizationUser({ id: sales.id, role: 'Owner' }))).toBe(REFUSALS.ownerRole[1]);
    expect(await refusalOf(() => org.current.updateActiveOrganization({ name: 'نام تازه' }))).toBe(REFUSALS.orgSettings[1]);
    expect(fake.control.requests.filter((r) => r.method !== 'GET')).toEqual([]);
  });

  it('the last owner can be neither demoted nor removed', async () => {
    const org = await startAs(OWNER.email);
    const self = org.current.organizationUsers.find((m) => m.user_id === shop.user.id)!;
    expect(await refusalOf(() => org.current.saveOrganizationUser({ id: self.id, role: 'manager' }))).toBe(REFUSALS.lastOwner[1]);
    expect(await refusalOf(() => org.current.deleteOrganizationUser(self.id))).toBe(REFUSALS.lastOwner[1]);
    expect(fake.control.requests.filter((r) => r.method !== 'GET')).toEqual([]);
  });

  it('the owner changes the organization and keeps the role in it', async () => {
    const org = await startAs(OWNER.email);
    await act(() => org.current.updateActiveOrganization({ phone: '021-555' }));
    expect(org.current.activeOrganization).toMatchObject({ id: shop.org.id, phone: '021-555', user_role: 'owner' });
    expect(fake.control.items('organizations').find((o) => o.id === shop.org.id)).toMatchObject({ phone: '021-555' });
  });
});
