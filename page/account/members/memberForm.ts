// The member form's values, its checks and the record a save sends; kept apart from the screen so the
// rules can be tried without drawing it.
import { normalizeId, type StoredRecord } from '../../store/records';
import { roleKey, type RoleName } from '../roles';

type R = StoredRecord;

export interface MemberForm {
  firstName: string;
  lastName: string;
  email: string;
  password: string;
  role: RoleName;
  status: string;
  warehouseId: string;
  accountId: string;
  canChangeWarehouse: boolean;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');
const idText = (value: unknown) => {
  const ref = value && typeof value === 'object' ? (value as R).id : value;
  return ref === undefined || ref === null || ref === '' ? '' : String(ref);
};

/** An empty form for a new member: sales, active, the first warehouse as default. */
export function newMemberForm(warehouses: readonly R[]): MemberForm {
  return {
    firstName: '',
    lastName: '',
    email: '',
    password: '',
    role: 'sales',
    status: 'active',
    warehouseId: idText(warehouses[0]?.id),
    accountId: '',
    canChangeWarehouse: true,
  };
}

/** The form of a stored member; the password always starts empty (it is never read back). */
export function memberFormOf(member: R): MemberForm {
  return {
    firstName: text(member.first_name),
    lastName: text(member.last_name),
    email: text(member.email),
    password: '',
    // An empty or unknown role reads as the least one.
    role: roleKey(member.role),
    status: text(member.status) || 'active',
    warehouseId: idText(member.warehouse_id),
    accountId: idText(member.financial_account_id),
    canChangeWarehouse: typeof member.can_change_warehouse === 'boolean' ? member.can_change_warehouse : true,
  };
}

export type FormProblem = 'nameOrEmail' | 'passwordRequired' | 'passwordShort';

/** The first check the form fails, or null. */
export function formProblem(form: MemberForm, isNew: boolean): FormProblem | null {
  if (form.email.trim() === '' && form.firstName.trim() === '') return 'nameOrEmail';
  const password = form.password.trim();
  if (isNew && password === '') return 'passwordRequired';
  if (password !== '' && password.length < 6) return 'passwordShort';
  return null;
}

/**
 * The record a save sends. A new member gets a local user id only in local mode; in the cloud the
 * service makes the user from the e-mail and password, so no id is made up here.
 */
export function memberToSave(form: MemberForm, editing: R | null, localIds: boolean, now: number = Date.now()): R {
  const password = form.password.trim();
  return {
    ...(editing ? { id: editing.id } : {}),
    first_name: form.firstName.trim(),
    last_name: form.lastName.trim(),
    email: form.email.trim(),
    ...(password ? { password } : {}),
    ...(editing ? { user_id: editing.user_id } : localIds ? { user_id: `usr_${now}` } : {}),
    role: form.role,
    status: form.status,
    warehouse_id: normalizeId(form.warehouseId) ?? null,
    financial_account_id: normalizeId(form.accountId) ?? null,
    can_change_warehouse: form.canChangeWarehouse,
  };
}

/** Whether a member matches the search: the joined name or the e-mail, in any case; the text as typed. */
export function memberMatches(member: R, search: string): boolean {
  if (search === '') return true;
  const wanted = search.toLowerCase();
  const name = `${text(member.first_name)} ${text(member.last_name)}`.toLowerCase();
  return name.includes(wanted) || text(member.email).toLowerCase().includes(wanted);
}
