// The signed-in user's role in the active organization, and the rules that guard member changes.
import { hasId, normalizeId, type StoredRecord } from '../store/records';
import { getRolePermissions, PERMISSION_FLAGS, ROLE_NAMES, roleKey, type Permissions, type RoleName } from './roles';

type R = StoredRecord;

const lower = (value: unknown) => (typeof value === 'string' ? value.trim().toLowerCase() : '');
const present = (value: unknown): value is string => typeof value === 'string' && value.trim() !== '';

/** The member row of the user: by user reference (id or expanded user), else by e-mail in any capitals. */
export function findMemberOf(user: R | null | undefined, members: readonly R[]): R | undefined {
  if (!user) return undefined;
  const userId = user.id === undefined || user.id === null ? '' : String(user.id);
  const email = lower(user.email);
  return members.find((member) => {
    const ref = member.user_id;
    const expanded = ref && typeof ref === 'object' ? (ref as R) : null;
    const refId = expanded ? expanded.id : ref;
    if (userId && refId !== undefined && refId !== null && String(refId) === userId) return true;
    if (!email) return false;
    return lower(expanded?.email) === email || lower(member.email) === email;
  });
}

/** The organization a member row belongs to (a reference, or the expanded organization). */
function organizationOf(member: R): number | undefined {
  const ref = member.organization_id;
  return normalizeId(ref && typeof ref === 'object' ? (ref as R).id : ref);
}

export interface RoleContext {
  user: R | null | undefined;
  activeOrganization: R | null | undefined;
  members: readonly R[];
  /** A cloud session is open; without one the device's own data is the user's: owner by the mode. */
  cloudSession: boolean;
}

export function resolveUserRole({ user, activeOrganization, members, cloudSession }: RoleContext): RoleName {
  if (!cloudSession) return 'owner';
  const userRole = user?.role;
  // While the organization switches, the list may still hold the previous one's members: they never count.
  const organizationId = normalizeId(activeOrganization?.id);
  const own = members.filter((m) => organizationId !== undefined && organizationOf(m) === organizationId);
  const candidates = [
    findMemberOf(user, own)?.role,
    activeOrganization?.user_role,
    user?.user_role,
    userRole && typeof userRole === 'object' ? (userRole as R).name : userRole,
  ];
  return roleKey(candidates.find(present));
}

export interface Access {
  role: RoleName;
  permissions: Permissions;
  isOwner: boolean;
  /** The member's row in the active organization is suspended. */
  suspended?: boolean;
}

export function accessOf(role: RoleName): Access {
  const permissions = getRolePermissions(role);
  return { role, permissions, isOwner: role === 'owner' || permissions.canManageOrgSettings };
}

const NO_PERMISSIONS = Object.freeze(Object.fromEntries(PERMISSION_FLAGS.map((flag) => [flag, false]))) as Permissions;

/** A suspended member keeps the row but may do nothing at all; no other source of a role counts then. */
export const SUSPENDED_ACCESS: Access = Object.freeze({ role: 'viewer', permissions: NO_PERMISSIONS, isOwner: false, suspended: true });

/** What the signed-in user may do in the active organization. */
export function resolveAccess(context: RoleContext): Access {
  if (context.cloudSession) {
    const organizationId = normalizeId(context.activeOrganization?.id);
    const own = context.members.filter((m) => organizationId !== undefined && organizationOf(m) === organizationId);
    if (lower(findMemberOf(context.user, own)?.status) === 'suspended') return SUSPENDED_ACCESS;
  }
  return accessOf(resolveUserRole(context));
}

/** A change the member's role does not allow; the message is the shop's own, in both languages. */
export class AccessRefused extends Error {
  override readonly name = 'AccessRefused';
  constructor(
    message: string,
    readonly english: string,
  ) {
    super(message);
  }
}

/** The message of a failed change in the interface's language (a storage error stays as it is). */
export function failureText(error: unknown, persian: boolean): string {
  if (error instanceof AccessRefused) return persian ? error.message : error.english;
  return error instanceof Error ? error.message : String(error);
}

export const REFUSALS = {
  manageUsers: ['ویرایش اعضا نیازمند نقش مالک یا مدیر است.', 'Editing members requires Owner or Manager role.'],
  ownerRole: [
    'فقط مالک سازمان می‌تواند نقش مالک را به عضوی بدهد یا از او بگیرد.',
    'Only an organization owner can give or take the owner role.',
  ],
  lastOwner: [
    'آخرین مالک سازمان را نمی‌توان حذف کرد یا از نقش مالک کنار گذاشت.',
    'The last owner of the organization can be neither removed nor demoted.',
  ],
  newMemberOffline: [
    'افزودن عضو جدید به اتصال به سرویس ابری نیاز دارد؛ رمز عبور را نمی‌توان برای بعد نگه داشت. پس از برقراری اتصال دوباره تلاش کنید.',
    'Adding a member needs a connection to the cloud service: a password cannot be kept for later. Try again once connected.',
  ],
  passwordNotSent: [
    'تغییرات عضو ذخیره شد و پس از اتصال ارسال می‌شود، اما رمز عبور تغییر نکرد؛ پس از اتصال دوباره آن را تعیین کنید.',
    'The member\'s changes were kept and will be sent once connected, but the password was not changed: set it again once connected.',
  ],
  orgSettings: [
    'تغییر تنظیمات سازمان فقط برای مالک سازمان مجاز است.',
    "Only the organization's owner can change its settings.",
  ],
} as const;

export const refuse = (which: keyof typeof REFUSALS) => new AccessRefused(REFUSALS[which][0], REFUSALS[which][1]);

const isActiveOwner = (member: R) => roleKey(member.role) === 'owner' && (member.status ?? 'active') === 'active';

function guardOwnerLoss(actor: Access, stored: R, members: readonly R[]): void {
  if (actor.role !== 'owner') throw refuse('ownerRole');
  const others = members.filter((m) => !hasId(m, stored.id) && isActiveOwner(m));
  if (others.length === 0) throw refuse('lastOwner');
}

/** Throws when the actor may not save this member (new, or changed from the stored row among `members`). */
export function checkMemberSave(actor: Access, member: R, members: readonly R[]): void {
  if (!actor.permissions.canManageUsers) throw refuse('manageUsers');
  const known = member.id !== undefined && member.id !== null && member.id !== '';
  const stored = known ? members.find((m) => hasId(m, member.id)) : undefined;
  const roleGiven = member.role !== undefined;
  const nextRole = roleGiven ? roleKey(member.role) : stored ? roleKey(stored.role) : 'viewer';
  if (stored && isActiveOwner(stored)) {
    const staysOwner = nextRole === 'owner' && (member.status ?? stored.status ?? 'active') === 'active';
    if (!staysOwner) guardOwnerLoss(actor, stored, members);
    return;
  }
  if (nextRole === 'owner' && actor.role !== 'owner') throw refuse('ownerRole');
}

/**
 * The roles the member form offers the actor for a member now holding `current`: only an owner gives the
 * owner role; an owner's row, which only an owner may change, keeps its role in the list.
 */
export function rolesOffered(actor: Pick<Access, 'role'>, current: unknown): RoleName[] {
  if (actor.role === 'owner') return [...ROLE_NAMES];
  return roleKey(current) === 'owner' && current !== undefined ? ['owner'] : ROLE_NAMES.filter((r) => r !== 'owner');
}

export function checkMemberDelete(actor: Access, id: unknown, members: readonly R[]): void {
  if (!actor.permissions.canManageUsers) throw refuse('manageUsers');
  const stored = members.find((m) => hasId(m, id));
  if (stored && isActiveOwner(stored)) guardOwnerLoss(actor, stored, members);
}

export function checkOrganizationUpdate(actor: Access): void {
  if (!actor.permissions.canManageOrgSettings) throw refuse('orgSettings');
}
