// Members added through the cloud engine against the real peer: the service makes the person's account
// from the e-mail and password, the row never holds the password, and an existing account is linked
// without its password being touched. Only the organization's owners and managers change or remove its members.
import { describe, expect, it } from 'vitest';
import { newDevice, uniqueEmail, use, type Device } from '../../tests/support/peer';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import type { CloudRecord } from '../store/cloud/directusClient';
import { CloudOrgStorage } from './cloudOrgStorage';
import { memberFormOf, memberToSave } from './members/memberForm';
import { loginAsTyped } from './sessionSteps';

async function register(name: string) {
  const device = newDevice();
  const email = uniqueEmail(name);
  const password = `pass-${name}-12345`;
  const answer = await device.client.register({ first_name: name, last_name: 'T', user_phone: '09120000000', email, password, org_name: `shop ${name}`, currency: 'TOMAN' });
  return { device, email, password, orgId: Number((answer.organization as CloudRecord).id) };
}

const storeOf = (device: Device) => {
  use(device);
  return new CloudOrgStorage(new CloudStorageBase({ client: device.client, localAdapter: new LocalStorageAdapter() }));
};

describe('members on the peer', () => {
  it('a member added with e-mail and password signs in as the service user the row names', async () => {
    const owner = await register('parisa');
    const email = uniqueEmail('clerk');
    const saved = await storeOf(owner.device).saveOrganizationUser({ organization_id: owner.orgId, email, first_name: 'Clerk', role: 'sales', status: 'active', password: 'clerk-pass-1' });
    expect(saved).not.toHaveProperty('password');
    const clerk = newDevice();
    const { user } = await clerk.client.login(email, 'clerk-pass-1');
    expect(String((user as CloudRecord).id)).toBe(String(saved.user_id));
    const [row] = await storeOf(owner.device).getOrganizationUsers({ organization_id: owner.orgId }).then((rows) => rows.filter((r) => r.email === email));
    expect(row).toMatchObject({ email, first_name: 'Clerk', role: 'sales' });
  });

  it.each([
    ['in Persian digits, as set', '۱۲۳۴۵۶۷۸', true],
    ['on a Latin keyboard', '12345678', true],
    ['in Arabic digits', '١٢٣٤٥٦٧٨', true],
    ['with one digit wrong', '12345679', false],
  ])('a password set as "۱۲۳۴۵۶۷۸" and typed %s (%s) signs in: %s', async (_case, typed, signsIn) => {
    const owner = await register(`digits${typed.length}${signsIn}`);
    const email = uniqueEmail('cashier');
    await storeOf(owner.device).saveOrganizationUser({ organization_id: owner.orgId, email, first_name: 'Cashier', role: 'sales', status: 'active', password: '۱۲۳۴۵۶۷۸' });
    const cashier = newDevice();
    const tried = loginAsTyped(cashier.client, email, typed);
    if (signsIn) await expect(tried).resolves.toHaveProperty('user');
    else await expect(tried).rejects.toThrow();
  });

  it('linking someone who already has an account leaves their password theirs', async () => {
    const owner = await register('kian');
    const other = await register('dara');
    const linked = await storeOf(owner.device).saveOrganizationUser({ organization_id: owner.orgId, email: other.email, role: 'sales', status: 'active', password: 'not-theirs-1' });
    expect(linked.user_id).toBeTruthy();
    use(other.device);
    await other.device.client.login(other.email, other.password);
    await expect(other.device.client.login(other.email, 'not-theirs-1')).rejects.toThrow();
  });

  it('a slug another organization holds is refused by the service; a free one is saved', async () => {
    const first = await register('sepideh');
    const second = await register('navid');
    const store = storeOf(second.device);
    await storeOf(first.device).saveOrganization({ id: first.orgId, name: 'shop sepideh', slug: `sepideh-${first.orgId}` });
    use(second.device);
    await expect(store.saveOrganization({ id: second.orgId, name: 'shop navid', slug: `sepideh-${first.orgId}` })).rejects.toThrow(/slug is already taken/);
    expect((await store.saveOrganization({ id: second.orgId, name: 'shop navid', slug: `navid-${second.orgId}` })).slug).toBe(`navid-${second.orgId}`);
  });
});

describe('changing a member on the peer', () => {
  /** A member added by the owner with a password, signed in on a device of its own. */
  async function addMember(owner: Awaited<ReturnType<typeof register>>, name: string, role: string) {
    const email = uniqueEmail(name);
    const saved = await storeOf(owner.device).saveOrganizationUser({ organization_id: owner.orgId, email, first_name: name, role, status: 'active', password: `${name}-pass-1` });
    const device = newDevice();
    await device.client.login(email, `${name}-pass-1`);
    return { device, id: saved.id as number };
  }

  const rowOf = async (owner: Awaited<ReturnType<typeof register>>, id: number) =>
    (await storeOf(owner.device).getOrganizationUsers({ organization_id: owner.orgId })).find((row) => row.id === id);

  it('the owner changes a member\'s role as the members page sends it, and removes the member', async () => {
    const owner = await register('omid');
    const seller = await addMember(owner, 'seller', 'sales');
    const row = (await rowOf(owner, seller.id))!;
    const form = { ...memberFormOf(row), role: 'manager' as const };
    const saved = await storeOf(owner.device).saveOrganizationUser({ ...memberToSave(form, row, false), organization_id: owner.orgId });
    expect(saved.role).toBe('manager');
    expect(await rowOf(owner, seller.id)).toMatchObject({ role: 'manager', email: row.email, user_id: row.user_id });
    await storeOf(owner.device).deleteOrganizationUser(seller.id);
    expect(await rowOf(owner, seller.id)).toBeUndefined();
  });

  it('a member who does not manage the organization may not change its members', async () => {
    const owner = await register('shirin');
    const seller = await addMember(owner, 'clerk', 'sales');
    const colleague = await addMember(owner, 'colleague', 'sales');
    const elsewhere = await register('bahram');
    const otherManager = await addMember(elsewhere, 'boss', 'manager');
    const refused: [string, Device][] = [
      ['a sales member of the same organization', colleague.device],
      ['a manager of another organization', otherManager.device],
    ];
    for (const [who, device] of refused) {
      await expect(use(device).updateItem('organization_users', seller.id, { role: 'manager' }), who).rejects.toThrow(/permission/);
      await expect(use(device).deleteItem('organization_users', seller.id), who).rejects.toThrow(/permission/);
    }
    expect(await rowOf(owner, seller.id)).toMatchObject({ role: 'sales' });
  });
});
