import { describe, expect, it } from 'vitest';
import { AccessRefused, REFUSALS, accessOf, checkMemberDelete, checkMemberSave, checkOrganizationUpdate, resolveAccess, resolveUserRole, rolesOffered } from './memberRole';
import type { StoredRecord } from '../store/records';
import type { RoleName } from './roles';

type R = StoredRecord;

const user = { id: 'u-1', email: 'sara@shop.test' };

describe('role of the signed-in user', () => {
  it.each([
    ['a cloud user without any role information', {}, 'viewer'],
    ['an empty member role and nothing else', { members: [{ organization_id: 1, user_id: 'u-1', role: '' }] }, 'viewer'],
    ['an unknown member role', { members: [{ organization_id: 1, user_id: 'u-1', role: 'cashier' }] }, 'viewer'],
    ['the member row found by e-mail in other capitals', { members: [{ organization_id: 1, user_id: 'x', email: 'SARA@Shop.test', role: 'sales' }] }, 'sales'],
    ['the member row of an expanded user', { members: [{ organization_id: { id: 1 }, user_id: { id: 'u-1' }, role: 'Warehouse' }] }, 'warehouse'],
    ['the member row before the organization entry', { members: [{ organization_id: 1, user_id: 'u-1', role: 'sales' }], org: { id: 1, user_role: 'owner' } }, 'sales'],
    ['"administrator" on the organization entry', { org: { user_role: 'ADMINISTRATOR' } }, 'owner'],
    ['the account role record', { account: { role: { name: 'Manager' } } }, 'manager'],
    ['another member\'s row only', { members: [{ organization_id: 1, user_id: 'u-2', email: 'ali@shop.test', role: 'owner' }] }, 'viewer'],
    ['the user\'s row of the organization switched from', { members: [{ organization_id: 2, user_id: 'u-1', role: 'owner' }], org: { id: 1, user_role: 'sales' } }, 'sales'],
  ])('%s → %s (cloud session)', (_name, given: { members?: R[]; org?: R; account?: R }, role) => {
    const context = {
      user: { ...user, ...(given.account ?? {}) },
      activeOrganization: given.org ?? { id: 1 },
      members: given.members ?? [],
      cloudSession: true,
    };
    expect(resolveUserRole(context)).toBe(role);
  });

  it.each([
    ['a suspended owner row', { organization_id: 1, user_id: 'u-1', role: 'owner', status: 'suspended' }, false],
    ['a suspended row behind an owner organization entry', { organization_id: 1, user_id: 'u-1', role: 'manager', status: 'Suspended' }, false],
    ['an invited sales row', { organization_id: 1, user_id: 'u-1', role: 'sales', status: 'invited' }, true],
  ])('%s: may act at all → %s', (_name, row: R, any) => {
    const access = resolveAccess({ user, activeOrganization: { id: 1, user_role: 'owner' }, members: [row], cloudSession: true });
    expect(Object.values(access.permissions).some(Boolean)).toBe(any);
    if (!any) expect(access.isOwner).toBe(false);
  });

  it('makes the user owner in local offline mode, whatever the rows say', () => {
    expect(resolveUserRole({ user, activeOrganization: null, members: [{ user_id: 'u-1', role: 'viewer' }], cloudSession: false })).toBe('owner');
  });
});

const owner = accessOf('owner');
const manager = accessOf('manager');
const members = [
  { id: 1, user_id: 'u-1', role: 'owner', status: 'active' },
  { id: 2, user_id: 'u-2', role: 'sales', status: 'active' },
];
const twoOwners = [...members, { id: 3, user_id: 'u-3', role: 'owner', status: 'active' }];

function refusal(run: () => void): string | null {
  try {
    run();
    return null;
  } catch (error) {
    expect(error).toBeInstanceOf(AccessRefused);
    return (error as AccessRefused).english;
  }
}

describe('who may change members', () => {
  it.each<[string, RoleName, R, R[], readonly string[] | null]>([
    ['a manager adds a sales member', 'manager', { role: 'sales', email: 'new@shop.test' }, members, null],
    ['a manager adds an owner', 'manager', { role: 'owner' }, members, REFUSALS.ownerRole],
    ['a manager adds an "Admin"', 'manager', { role: 'Admin' }, members, REFUSALS.ownerRole],
    ['a manager promotes a sales member to owner', 'manager', { id: 2, role: 'owner' }, members, REFUSALS.ownerRole],
    ['a manager demotes an owner', 'manager', { id: 3, role: 'sales' }, twoOwners, REFUSALS.ownerRole],
    ['a manager renames an owner', 'manager', { id: 1, first_name: 'Sara' }, members, null],
    ['an owner promotes a sales member', 'owner', { id: 2, role: 'owner' }, members, null],
    ['an owner demotes one of two owners', 'owner', { id: 3, role: 'manager' }, twoOwners, null],
    ['an owner demotes the last owner', 'owner', { id: 1, role: 'manager' }, members, REFUSALS.lastOwner],
    ['an owner deactivates the last owner', 'owner', { id: 1, status: 'inactive' }, members, REFUSALS.lastOwner],
    ['an owner suspends the last owner', 'owner', { id: 1, status: 'suspended' }, members, REFUSALS.lastOwner],
    ['an owner empties the last owner\'s role (reads as viewer)', 'owner', { id: 1, role: '' }, members, REFUSALS.lastOwner],
    ['an owner suspends one of two owners', 'owner', { id: 3, status: 'suspended' }, twoOwners, null],
    ['a manager suspends an owner', 'manager', { id: 3, status: 'suspended' }, twoOwners, REFUSALS.ownerRole],
    ['a manager gives an empty role (reads as viewer)', 'manager', { id: 2, role: '' }, members, null],
    ['the last owner keeps the role while renamed by an owner', 'owner', { id: 1, role: 'owner', first_name: 'S' }, members, null],
    ['a sales member edits anyone', 'sales', { id: 2, first_name: 'Ali' }, members, REFUSALS.manageUsers],
    ['a viewer adds a viewer', 'viewer', { role: 'viewer' }, members, REFUSALS.manageUsers],
  ])('%s', (_name, actor, member, list, expected) => {
    expect(refusal(() => checkMemberSave(accessOf(actor), member, list))).toBe(expected ? expected[1] : null);
  });

  it.each<[string, RoleName, unknown, R[], readonly string[] | null]>([
    ['a manager removes a sales member', 'manager', 2, members, null],
    ['a manager removes an owner', 'manager', 3, twoOwners, REFUSALS.ownerRole],
    ['an owner removes one of two owners', 'owner', '3', twoOwners, null],
    ['an owner removes the last owner', 'owner', 1, members, REFUSALS.lastOwner],
    ['a warehouse member removes anyone', 'warehouse', 2, members, REFUSALS.manageUsers],
  ])('%s', (_name, actor, id, list, expected) => {
    expect(refusal(() => checkMemberDelete(accessOf(actor), id, list))).toBe(expected ? expected[1] : null);
  });

  it('lets only the owner change the organization', () => {
    expect(refusal(() => checkOrganizationUpdate(owner))).toBeNull();
    expect(refusal(() => checkOrganizationUpdate(manager))).toBe(REFUSALS.orgSettings[1]);
  });
});

describe('the roles the member form offers', () => {
  const ALL = ['owner', 'manager', 'warehouse', 'sales', 'viewer'];
  const BELOW_OWNER = ['manager', 'warehouse', 'sales', 'viewer'];
  it.each<[string, RoleName, unknown, string[]]>([
    ['an owner, for a new member', 'owner', undefined, ALL],
    ['an owner, for a clerk', 'owner', 'sales', ALL],
    ['a manager, for a new member', 'manager', undefined, BELOW_OWNER],
    ['a manager, for a clerk', 'manager', 'sales', BELOW_OWNER],
    // The owner's row keeps its role; only an owner changes it.
    ['a manager, for the owner', 'manager', 'owner', ['owner']],
  ])('to %s', (_name, actor, current, offered) => {
    expect(rolesOffered({ role: actor }, current)).toEqual(offered);
  });
});
