// Who may make each write, checked where the stores take it (every adapter's entry points), so a call that
// goes around the screens is refused as well; the screens read the same table to disable their buttons.
import { isShiftOfUser } from '../accounting/shift-rule';
import type { TwoLanguageText } from '../i18n/localTexts';
import { getActiveOrgId, normalizeId, type StoredRecord } from '../store/records';
import { PERMISSION_FLAGS, type PermissionFlag, type Permissions } from './roles';

type Flags = readonly PermissionFlag[];

const PRODUCTS: Flags = ['canEditProducts'];
const DELETE_PRODUCTS: Flags = ['canDeleteProducts'];
const STOCK: Flags = ['canManageInventory'];
const CUSTOMERS: Flags = ['canManageCustomers'];
const SELL: Flags = ['canCreateOrders'];
const EDIT_ORDERS: Flags = ['canEditOrders'];
const PURCHASING: Flags = ['canManagePurchasing'];
const PRODUCTION: Flags = ['canManageProduction'];
const MONEY: Flags = ['canViewFinancials'];
const SETTINGS: Flags = ['canManageOrgSettings'];

const isNew = (record: unknown) => normalizeId((record as StoredRecord | undefined)?.id) === undefined;

/**
 * The flags each write of the stores needs; a function when the arguments decide. Writes not listed
 * (the organization and its members, whose rules the organization context keeps; feedback) need none.
 */
export const WRITE_FLAGS: Readonly<Record<string, Flags | ((args: readonly unknown[]) => Flags)>> = {
  saveProduct: PRODUCTS,
  saveProductWithVariants: PRODUCTS,
  deleteProduct: DELETE_PRODUCTS,
  saveVariant: PRODUCTS,
  deleteVariant: DELETE_PRODUCTS,
  ...Object.fromEntries(
    ['Category', 'Collection', 'Brand', 'Season', 'Color', 'SizeGroup', 'Size', 'SizeGuideTemplate', 'SizeGuideMeasurement', 'SizeGuideValue']
      .flatMap((name) => [[`save${name}`, PRODUCTS], [`delete${name}`, PRODUCTS]]),
  ),

  ...Object.fromEntries(
    ['saveWarehouse', 'deleteWarehouse', 'saveWarehouseLocation', 'saveLocation', 'deleteWarehouseLocation', 'deleteLocation',
      'saveInventoryItem', 'deleteInventoryItem', 'saveInventoryMovement', 'recordMovement', 'saveStockTransfer',
      'deleteStockTransfer', 'bookReferenceStock', 'adjustStock'].map((op) => [op, STOCK]),
  ),

  saveCustomer: CUSTOMERS,
  deleteCustomer: CUSTOMERS,
  importCustomers: CUSTOMERS,
  submitSale: SELL,
  saveOrder: ([order]) => (isNew(order) ? SELL : EDIT_ORDERS),
  deleteOrder: EDIT_ORDERS,
  saveOrderItem: EDIT_ORDERS,
  deleteOrderItem: EDIT_ORDERS,
  changeOrderStatus: EDIT_ORDERS,
  settleOrder: EDIT_ORDERS,
  reconcileOrdersWithTreasury: MONEY,
  // A shift is the till's: whoever sells opens and closes their own; closing another member's needs
  // canViewFinancials as well (checked by the stores, which read the shift: `checkShiftClose`).
  savePosShift: SELL,
  closePosShift: SELL,
  deletePosShift: MONEY,

  ...Object.fromEntries(
    ['saveSupplier', 'deleteSupplier', 'savePurchaseOrder', 'deletePurchaseOrder', 'savePurchaseOrderItem',
      'deletePurchaseOrderItem', 'receivePurchaseOrder'].map((op) => [op, PURCHASING]),
  ),

  ...Object.fromEntries(
    ['saveExpenseCategory', 'deleteExpenseCategory', 'saveExpense', 'deleteExpense', 'savePersonTransaction',
      'deletePersonTransaction', 'saveFinancialAccount', 'deleteFinancialAccount', 'saveTreasuryTransaction',
      'deleteTreasuryTransaction', 'saveCheque', 'deleteCheque', 'updateChequeStatus', 'saveLandedCost', 'deleteLandedCost',
      'saveLandedCostAllocation', 'applyLandedCostToVariants'].map((op) => [op, MONEY]),
  ),

  ...Object.fromEntries(
    ['saveRawMaterial', 'deleteRawMaterial', 'saveBillOfMaterials', 'deleteBillOfMaterials', 'saveContractor',
      'deleteContractor', 'saveProductionOrder', 'deleteProductionOrder', 'adjustRawMaterialStock', 'recordRawMaterialMovement'].map((op) => [op, PRODUCTION]),
  ),
  settleContractor: ['canManageProduction', 'canViewFinancials'],
  bookContractorEntry: ['canManageProduction', 'canViewFinancials'],

  saveWooCommerceSettings: SETTINGS,
  addWooCommerceLog: SETTINGS,
  saveIntegrationMapping: SETTINGS,
};

/** Writes that file a record of an organization; the organization's own record and feedback are not. */
const UNSCOPED_WRITES: ReadonlySet<string> = new Set(['saveOrganization', 'saveOrganizationUser', 'deleteOrganizationUser', 'submitFeedback']);

/** The member the stores act for: what they may do, and who they are (for "their own" shift). */
export interface MemberAccess {
  permissions: Partial<Permissions>;
  user?: { id?: unknown; email?: unknown } | null;
}

// Without a member named (the device's own data before anyone signs in, and tools that work on a store
// directly), the device's owner acts: the organization context names the member as soon as it knows it.
const DEVICE_OWNER: MemberAccess = Object.freeze({
  permissions: Object.freeze(Object.fromEntries(PERMISSION_FLAGS.map((flag) => [flag, true]))) as Permissions,
  user: null,
});

let member: MemberAccess | null = null;

/** Names the member the stores act for from now on; null goes back to the device's owner. */
export function setMemberAccess(access: MemberAccess | null): void {
  member = access;
}

export function memberAccess(): MemberAccess {
  return member ?? DEVICE_OWNER;
}

export const WRITE_REFUSED_TEXT: TwoLanguageText = { fa: 'برای این کار دسترسی ندارید.', en: 'You are not allowed to do this.' };
export const ORGANIZATION_REQUIRED_TEXT: TwoLanguageText = {
  fa: 'سازمان فعالی انتخاب نشده است؛ ابتدا سازمان را انتخاب کنید.',
  en: 'No active organization is selected; choose an organization first.',
};

/** A write the member's role does not allow; `text` is its message in both languages. */
export class WriteRefused extends Error {
  override readonly name = 'WriteRefused';
  readonly text = WRITE_REFUSED_TEXT;
  constructor(
    readonly operation: string,
    readonly flags: Flags,
  ) {
    super(`${operation} not allowed for this member (needs ${flags.join(', ')})`);
  }
}

/** A write of an organization's records made while no organization is active. */
export class OrganizationRequired extends Error {
  override readonly name = 'OrganizationRequired';
  readonly text = ORGANIZATION_REQUIRED_TEXT;
  constructor() {
    super('Active organization ID required');
  }
}

/** The flags the write needs with these arguments (none for an operation that is not a write). */
export function flagsOf(operation: string, args: readonly unknown[] = []): Flags {
  const rule = WRITE_FLAGS[operation];
  if (!rule) return [];
  return typeof rule === 'function' ? rule(args) : rule;
}

/** Whether a member with these flags may make the write (what the screens' buttons follow). */
export function mayWrite(permissions: Partial<Permissions>, operation: string, args: readonly unknown[] = []): boolean {
  return flagsOf(operation, args).every((flag) => permissions[flag] === true);
}

/**
 * The check of a store's entry point: throws when the acting member lacks a flag of the write, or when a
 * new record of an organization would be filed with no organization named and none active.
 */
export function checkWrite(operation: string, args: readonly unknown[]): void {
  const flags = flagsOf(operation, args);
  if (!flags.every((flag) => memberAccess().permissions[flag] === true)) throw new WriteRefused(operation, flags);
  if (flags.length > 0 && !UNSCOPED_WRITES.has(operation) && lacksOrganization(args)) throw new OrganizationRequired();
}

/** A new record that names no organization while none is active; an id (a record already filed) names one. */
function lacksOrganization(args: readonly unknown[]): boolean {
  const [first, second] = args;
  if (getActiveOrgId() !== undefined) return false;
  if (first && typeof first === 'object' && !Array.isArray(first)) {
    const record = first as StoredRecord;
    return normalizeId(record.organization_id) === undefined && isNew(record);
  }
  // A list of records (an import) with its options as the second argument.
  if (Array.isArray(first)) return getActiveOrgId(second as StoredRecord | undefined) === undefined;
  return false;
}

/** The shift belongs to the acting member (by account id or e-mail). */
export function isOwnShift(shift: StoredRecord, access: MemberAccess = memberAccess()): boolean {
  const { id, email } = access.user ?? {};
  const mail = typeof email === 'string' ? email : '';
  return isShiftOfUser(shift, id) || (!!mail && (isShiftOfUser(shift, mail) || String(shift.user_email ?? '') === mail));
}

/** Closing another member's shift needs canViewFinancials; the stores call this with the stored shift. */
export function checkShiftClose(shift: StoredRecord): void {
  const access = memberAccess();
  if (access.permissions.canViewFinancials === true || isOwnShift(shift, access)) return;
  throw new WriteRefused('closePosShift', ['canViewFinancials']);
}

/** The translated message of a refusal made here, else undefined (the caller keeps its own text). */
export function writeRefusalText(error: unknown, english: boolean): string | undefined {
  if (error instanceof WriteRefused || error instanceof OrganizationRequired) return english ? error.text.en : error.text.fa;
  if (error instanceof Error && error.message === 'Active organization ID required') return english ? ORGANIZATION_REQUIRED_TEXT.en : ORGANIZATION_REQUIRED_TEXT.fa;
  return undefined;
}
