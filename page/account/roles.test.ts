import { describe, expect, it } from 'vitest';
import { PERMISSION_FLAGS, ROLES, getRoleInfo, getRolePermissions, roleKey, type RoleName } from './roles';

// The role table, written out flag by flag (owner, manager, warehouse, sales, viewer).
const TABLE: Record<string, string> = {
  canManageOrgSettings: 'Y----',
  canManageUsers: 'YY---',
  canViewProducts: 'YYYYY',
  canEditProducts: 'YY---',
  canDeleteProducts: 'YY---',
  canViewInventory: 'YYYYY',
  canManageInventory: 'YYY--',
  canViewOrders: 'YYYYY',
  canCreateOrders: 'YY-Y-',
  canEditOrders: 'YY-Y-',
  canViewPurchasing: 'YYY--',
  canManagePurchasing: 'YYY--',
  canViewCustomers: 'YY-YY',
  canManageCustomers: 'YY-Y-',
  canViewFinancials: 'YY---',
  canViewProduction: 'YYY--',
  canManageProduction: 'YY---',
};
const ORDER: RoleName[] = ['owner', 'manager', 'warehouse', 'sales', 'viewer'];

describe('role table', () => {
  it.each(ORDER.map((role, column) => [role, column] as const))('%s has the flags of the table, in order', (role, column) => {
    const expected = Object.fromEntries(Object.entries(TABLE).map(([flag, row]) => [flag, row[column] === 'Y']));
    expect(getRolePermissions(role)).toEqual(expected);
    expect(Object.keys(ROLES[role].permissions)).toEqual([...PERMISSION_FLAGS]);
  });

  it('gives the labels and badge of each role', () => {
    expect(ORDER.map((r) => [ROLES[r].labelEn, ROLES[r].badgeVariant])).toEqual([
      ['Organization Owner', 'primary'],
      ['Store Manager', 'info'],
      ['Warehouse Manager', 'secondary'],
      ['Sales Representative', 'warning'],
      ['Viewer', 'neutral'],
    ]);
  });
});

describe('role lookup', () => {
  it.each([
    ['manager', 'manager'],
    ['MANAGER', 'manager'],
    [' Sales ', 'sales'],
    ['admin', 'owner'],
    ['Administrator', 'owner'],
    ['cashier', 'viewer'],
    ['', 'viewer'],
    [undefined, 'viewer'],
    [null, 'viewer'],
    [{ name: 'owner' }, 'viewer'],
  ])('%j is %s', (name, role) => {
    expect(roleKey(name)).toBe(role);
    expect(getRoleInfo(name).key).toBe(role);
    expect(getRolePermissions(name)).toBe(ROLES[role as RoleName].permissions);
  });
});
