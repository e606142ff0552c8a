// The five member roles and what each may do. The table is fixed in the program; roles are not configurable.

export const ROLE_NAMES = ['owner', 'manager', 'warehouse', 'sales', 'viewer'] as const;
export type RoleName = (typeof ROLE_NAMES)[number];

/** The permission flags, in the order every set lists them. */
export const PERMISSION_FLAGS = [
  'canManageOrgSettings',
  'canManageUsers',
  'canViewProducts',
  'canEditProducts',
  'canDeleteProducts',
  'canViewInventory',
  'canManageInventory',
  'canViewOrders',
  'canCreateOrders',
  'canEditOrders',
  'canViewPurchasing',
  'canManagePurchasing',
  'canViewCustomers',
  'canManageCustomers',
  'canViewFinancials',
  'canViewProduction',
  'canManageProduction',
] as const;
export type PermissionFlag = (typeof PERMISSION_FLAGS)[number];
export type Permissions = Readonly<Record<PermissionFlag, boolean>>;

export interface RoleInfo {
  key: RoleName;
  labelFa: string;
  labelEn: string;
  descriptionFa: string;
  descriptionEn: string;
  badgeVariant: 'primary' | 'info' | 'secondary' | 'warning' | 'neutral';
  permissions: Permissions;
}

// One letter per flag in PERMISSION_FLAGS order: Y grants, - denies.
function flags(row: string): Permissions {
  const set = {} as Record<PermissionFlag, boolean>;
  PERMISSION_FLAGS.forEach((flag, i) => (set[flag] = row[i] === 'Y'));
  return Object.freeze(set);
}

export const ROLES: Readonly<Record<RoleName, RoleInfo>> = Object.freeze({
  owner: {
    key: 'owner',
    labelFa: 'مالک سازمان',
    labelEn: 'Organization Owner',
    descriptionFa: 'دسترسی کامل به تمام امکانات سیستم، مدیریت مالی، اعضا و تنظیمات سازمان',
    descriptionEn: 'Full access to all system features, financial management, team members, and organization settings.',
    badgeVariant: 'primary',
    permissions: flags('YYYYYYYYYYYYYYYYY'),
  },
  manager: {
    key: 'manager',
    labelFa: 'مدیر فروشگاه',
    labelEn: 'Store Manager',
    descriptionFa:
      'مدیر کل فروشگاه و انبار، ثبت و ویرایش محصولات، سفارشات و خریدها (بدون دسترسی به تنظیمات اصلی سازمان و حذف اعضا)',
    descriptionEn:
      'Store and warehouse management, products, orders, and purchasing (excluding organization settings and member deletion).',
    badgeVariant: 'info',
    permissions: flags('-YYYYYYYYYYYYYYYY'),
  },
  warehouse: {
    key: 'warehouse',
    labelFa: 'انباردار',
    labelEn: 'Warehouse Manager',
    descriptionFa: 'دسترسی کامل به مدیریت موجودی انبار، انبارها، جایگاه‌ها، انتقال کالا، چاپ بارکد و رسید سفارشات خرید',
    descriptionEn: 'Full inventory control, warehouses, bins/locations, stock transfers, barcode printing, and purchase receipts.',
    badgeVariant: 'secondary',
    permissions: flags('--Y--YYY--YY---Y-'),
  },
  sales: {
    key: 'sales',
    labelFa: 'فروشنده / صندوقدار',
    labelEn: 'Sales Representative',
    descriptionFa: 'دسترسی به مشاهده محصولات، مشتریان و ثبت سفارشات فروش جدید (بدون دسترسی به تنظیمات انبار و خرید)',
    descriptionEn: 'Access to catalog products, customers, and creating sales orders (without inventory/purchasing administration).',
    badgeVariant: 'warning',
    permissions: flags('--Y--Y-YYY--YY---'),
  },
  viewer: {
    key: 'viewer',
    labelFa: 'مشاهده‌گر',
    labelEn: 'Viewer',
    descriptionFa: 'فقط مشاهده کاتالوگ محصولات، موجودی‌ها و راهنمای سایز (بدون قابلیت تغییر داده‌ها)',
    descriptionEn: 'Read-only access to catalog products, inventory levels, and size guides (no write permissions).',
    badgeVariant: 'neutral',
    permissions: flags('--Y--Y-Y----Y----'),
  },
});

/**
 * The role a name stands for. "admin" and "administrator" are the owner; an empty, missing or unknown
 * name gives the least rights. Whether a member without a role is an owner (local offline mode) is
 * decided by the organization context before it asks here.
 */
export function roleKey(name: unknown): RoleName {
  const lower = typeof name === 'string' ? name.trim().toLowerCase() : '';
  if ((ROLE_NAMES as readonly string[]).includes(lower)) return lower as RoleName;
  if (lower === 'admin' || lower === 'administrator') return 'owner';
  return 'viewer';
}

export function getRoleInfo(name: unknown): RoleInfo {
  return ROLES[roleKey(name)];
}

/** A role as the member reads it, in the interface's language ("مدیر فروشگاه", never "manager"). */
export function roleLabel(name: unknown, persian: boolean): string {
  const info = getRoleInfo(name);
  return persian ? info.labelFa : info.labelEn;
}

export function getRolePermissions(name: unknown): Permissions {
  return getRoleInfo(name).permissions;
}
