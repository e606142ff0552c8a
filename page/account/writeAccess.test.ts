// The stores' own check of who may write, in all three engines: a call that goes around the screens is
// refused when the member's role lacks the flag, and leaves nothing behind; another member's shift is
// closed only with canViewFinancials; with no organization active a new record is refused, never filed
// under a fallback organization.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useInventoryEngines, type InventoryEngine } from '../../tests/support/inventory-engines';
import type { CollectionName } from '../store/collections';
import type { StorageAdapter } from '../store/adapter/operations';
import { ACTIVE_ORG_KEY, normalizeId, type StoredRecord } from '../store/records';
import { ROLE_NAMES, ROLES, type PermissionFlag, type RoleName } from './roles';
import { mayWrite, OrganizationRequired, setMemberAccess, WriteRefused, writeRefusalText } from './writeAccess';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));

const { shop, engines: ENGINES } = useInventoryEngines();

const actAs = (role: RoleName, userId = 'cashier-a') => setMemberAccess({ permissions: ROLES[role].permissions, user: { id: userId, email: `${userId}@shop.test` } });
afterEach(() => setMemberAccess(null));

type Write = [operation: string, flag: PermissionFlag, collection: CollectionName, call: (a: StorageAdapter, org: number) => Promise<unknown>];

/** One write per area the stores guard, each with the flag it needs. */
const WRITES: Write[] = [
  ['saveWarehouse', 'canManageInventory', 'warehouses', (a, org) => a.saveWarehouse({ organization_id: org, name: 'انبار دوم', code: 'W2' })],
  ['saveSupplier', 'canManagePurchasing', 'suppliers', (a, org) => a.saveSupplier({ organization_id: org, name: 'Textile Co' })],
  ['saveContractor', 'canManageProduction', 'contractors', (a, org) => a.saveContractor({ organization_id: org, name: 'Sewing shop' })],
  ['saveFinancialAccount', 'canViewFinancials', 'financial_accounts', (a, org) => a.saveFinancialAccount({ organization_id: org, name: 'Safe', type: 'cash' })],
  ['savePosShift', 'canCreateOrders', 'pos_shifts', (a, org) => a.savePosShift({ organization_id: org, user_id: 'cashier-a', warehouse_id: 1, opening_balance: '0' })],
  ['saveCustomer', 'canManageCustomers', 'customers', (a, org) => a.saveCustomer({ organization_id: org, name: 'Sara', phone: '09120000000' })],
  ['saveCategory', 'canEditProducts', 'categories', (a, org) => a.saveCategory({ organization_id: org, name: 'Coats' })],
  ['saveWooCommerceSettings', 'canManageOrgSettings', 'woocommerce_settings', (a, org) => a.saveWooCommerceSettings({ organization_id: org, site_url: 'https://shop.example', consumer_key: 'ck_1' })],
];

const CASES = ROLE_NAMES.flatMap((role) => WRITES.map(([operation, flag, collection, call]) => ({ role, operation, flag, collection, call, allowed: ROLES[role].permissions[flag] })));

type OrglessWrite = [operation: string, call: (a: StorageAdapter) => Promise<unknown>];

/** New records of the money and sale writes, named by no organization. */
const ORGLESS_WRITES: OrglessWrite[] = [
  ['saveExpenseCategory', (a) => a.saveExpenseCategory({ title: 'Rent' })],
  ['saveExpense', (a) => a.saveExpense({ title: 'Rent', amount: 5000, payment_method: 'cash' })],
  ['savePersonTransaction', (a) => a.savePersonTransaction({ party_type: 'customer', customer_id: 5, transaction_type: 'payment', amount: 5000 })],
  ['saveFinancialAccount', (a) => a.saveFinancialAccount({ name: 'Safe', type: 'cash' })],
  ['saveTreasuryTransaction', (a) => a.saveTreasuryTransaction({ type: 'deposit', destination_account_id: 1, amount: 5000 })],
  ['saveCheque', (a) => a.saveCheque({ type: 'received', sayad_id: '1234567890123456', cheque_number: '1', drawer_name: 'Sara', amount: 5000 })],
  ['saveLandedCost', (a) => a.saveLandedCost({ title: 'Freight', amount: 5000 })],
  ['savePosShift', (a) => a.savePosShift({ user_id: 'cashier-a', warehouse_id: 1, opening_balance: '0' })],
  ['submitSale', (a) => a.submitSale({ sale_key: 'orgless-1', warehouse_id: 1, payment_method: 'cash', lines: [{ variant_id: 1, quantity: 1, unit_price: 1000 }] })],
];

/** Where those writes would leave a record. */
const MONEY_AND_SALES: CollectionName[] = [
  'expense_categories', 'expenses', 'person_transactions', 'financial_accounts', 'treasury_transactions', 'cheques', 'landed_costs',
  'pos_shifts', 'orders', 'order_items', 'inventory_movements',
];

describe.each(ENGINES)('the %s engine', (name, make) => {
  let engine: InventoryEngine;
  beforeEach(async () => {
    setMemberAccess(null);
    engine = await make();
  });
  afterEach(() => engine.dispose());

  it.each(CASES)('$role: $operation ($flag) allowed $allowed', async ({ role, operation, collection, call, allowed }) => {
    const before = (await engine.all(collection)).length;
    actAs(role);
    expect(mayWrite(ROLES[role].permissions, operation)).toBe(allowed);
    if (allowed) {
      await expect(call(engine.adapter, shop.orgId)).resolves.toBeTruthy();
    } else {
      await expect(call(engine.adapter, shop.orgId)).rejects.toBeInstanceOf(WriteRefused);
      expect(await engine.all(collection)).toHaveLength(before);
    }
  });

  it('closes a member\'s own shift, and another member\'s only with canViewFinancials', async () => {
    actAs('sales', 'cashier-a');
    const shift = await engine.adapter.savePosShift({ organization_id: shop.orgId, user_id: 'cashier-a', warehouse_id: 1, opening_balance: '0' });
    const other = await engine.adapter.savePosShift({ organization_id: shop.orgId, user_id: 'cashier-b', warehouse_id: 2, opening_balance: '0' });
    const stateOf = async (s: StoredRecord) => (await engine.all('pos_shifts')).find((r) => normalizeId(r.id) === normalizeId(s.id))?.status;

    actAs('sales', 'cashier-b');
    await expect(engine.adapter.closePosShift(shift.id, 0)).rejects.toBeInstanceOf(WriteRefused);
    expect(await stateOf(shift)).toBe('open');
    await expect(engine.adapter.closePosShift(other.id, 0)).resolves.toMatchObject({ status: 'closed' });

    actAs('viewer', 'cashier-a');
    await expect(engine.adapter.closePosShift(shift.id, 0)).rejects.toBeInstanceOf(WriteRefused);
    actAs('manager', 'cashier-b');
    await expect(engine.adapter.closePosShift(shift.id, 0)).resolves.toMatchObject({ status: 'closed' });
  });

  it('refuses a new record while no organization is active, and files one under the active organization', async () => {
    localStorage.removeItem(ACTIVE_ORG_KEY);
    const before = (await engine.all('warehouses')).length;
    const refused = engine.adapter.saveWarehouse({ name: 'انبار بی‌سازمان', code: 'NOORG' });
    await expect(refused).rejects.toBeInstanceOf(OrganizationRequired);
    await expect(engine.adapter.saveCategory({ name: 'Shirts' })).rejects.toThrow('Active organization ID required');
    expect(await engine.all('warehouses')).toHaveLength(before);
    expect(writeRefusalText(await refused.catch((e: unknown) => e), false)).toBe('سازمان فعالی انتخاب نشده است؛ ابتدا سازمان را انتخاب کنید.');
    // The starting categories and accounts an engine offers are made for a named organization only.
    for (const starting of [engine.adapter.getDefaultExpenseCategories, engine.adapter.getDefaultFinancialAccounts]) {
      if (starting) await expect(starting.call(engine.adapter, undefined)).rejects.toThrow('Active organization ID required');
    }

    // The device's engines file it under whichever organization is active (the service knows the shop's only).
    const active = name === 'cloud' ? shop.orgId : shop.orgId + 5;
    localStorage.setItem(ACTIVE_ORG_KEY, String(active));
    const filed = await engine.adapter.saveCategory({ name: 'Shirts' });
    expect(normalizeId(filed.organization_id)).toBe(active);
  });

  it.each(ORGLESS_WRITES)('%s with no organization active is refused and stores nothing', async (_operation, call) => {
    localStorage.removeItem(ACTIVE_ORG_KEY);
    const counts = async () => Promise.all(MONEY_AND_SALES.map(async (c) => [c, (await engine.all(c)).length]));
    const before = await counts();
    const refused = await call(engine.adapter).then(() => undefined, (e: unknown) => e);
    expect(writeRefusalText(refused, true)).toBe('No active organization is selected; choose an organization first.');
    expect(await counts()).toEqual(before);
  });
});
