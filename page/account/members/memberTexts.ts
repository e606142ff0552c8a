// Texts of the members page that the shared dictionaries do not hold, in both languages.
const TEXTS = {
  title: { fa: 'مدیریت اعضا و دسترسی‌های سازمان', en: 'Organization Members & Roles' },
  add: { fa: 'افزودن / دعوت عضو جدید', en: 'Add / Invite New Member' },
  noRights: {
    fa: 'شما دسترسی کافی جهت افزودن یا تغییر نقش اعضای سازمان را ندارید. ویرایش اعضا نیازمند نقش مالک یا مدیر است.',
    en: 'You do not have permissions to manage team members. Editing members requires Owner or Manager role.',
  },
  search: { fa: 'جستجو بر اساس نام یا ایمیل عضو...', en: 'Search by member name or email...' },
  noneFound: { fa: 'عضوی با این مشخصات یافت نشد', en: 'No members found' },
  noneFoundHelp: {
    fa: 'با کلیک روی «افزودن عضو جدید» کارمندان خود را اضافه کنید.',
    en: 'Click "Add / Invite New Member" to add team members.',
  },
  unnamed: { fa: 'کاربر بدون نام', en: 'Unnamed User' },
  noEmail: { fa: 'بدون ایمیل', en: 'No Email' },
  statusActive: { fa: 'فعال', en: 'Active' },
  statusInvited: { fa: 'دعوت‌شده', en: 'Invited' },
  statusSuspended: { fa: 'تعلیق‌شده', en: 'Suspended' },
  edit: { fa: 'ویرایش دسترسی', en: 'Edit Member' },
  remove: { fa: 'حذف عضو', en: 'Remove Member' },
  warehouseNo: { fa: 'انبار #', en: 'Warehouse #' },
  accountNo: { fa: 'حساب #', en: 'Account #' },
  locked: { fa: 'انبار قفل‌شده', en: 'Locked Branch' },
  joined: { fa: 'عضویت:', en: 'Joined:' },
  editTitle: { fa: 'ویرایش سطح دسترسی عضو', en: 'Edit Member Access' },
  addTitle: { fa: 'افزودن یا دعوت عضو جدید به سازمان', en: 'Add or Invite New Member' },
  branchTitle: { fa: 'اختصاص شعبه، انبار و صندوق به کاربر', en: 'Branch & POS Assignment' },
  branchTag: { fa: 'تنظیمات صندوق فروشگاهی', en: 'POS Settings' },
  defaultWarehouse: { fa: 'انبار / شعبه پیش‌فرض کاربر', en: 'Default Warehouse / Branch' },
  noWarehouse: { fa: 'بدون انبار پیش‌فرض (همه انبارها)', en: 'No Default (All Warehouses)' },
  main: { fa: '(اصلی)', en: '(Main)' },
  defaultAccount: { fa: 'صندوق نقدی یا دستگاه پوز پیش‌فرض', en: 'Default Cashbox / POS Account' },
  noAccount: { fa: 'بدون صندوق اختصاصی (انتخاب آزاد)', en: 'No Dedicated Cashbox' },
  allowChange: { fa: 'اجازه تغییر انبار در ثبت سفارش / فاکتور فروش', en: 'Allow changing warehouse on Order creation' },
  allowChangeNote: {
    fa: 'اگر این گزینه غیرفعال باشد، کاربر فقط می‌تواند از انبار اختصاص‌داده‌شده فاکتور صادر کند و امکان انتخاب انبار دیگر را نخواهد داشت.',
    en: 'If disabled, cashier is strictly locked to their assigned warehouse during order creation.',
  },
  rolePermissions: { fa: 'اختیارات نقش انتخاب شده', en: 'Selected Role Permissions' },
  save: { fa: 'ذخیره تغییرات عضو', en: 'Save Member Changes' },
  removeTitle: { fa: 'تایید حذف عضو از سازمان', en: 'Confirm Remove Member' },
  removeText: {
    fa: 'آیا از حذف این کاربر از لیست اعضای سازمان اطمینان دارید؟ این کاربر دیگر به اطلاعات و منوهای این سازمان دسترسی نخواهد داشت.',
    en: 'Are you sure you want to remove this member? They will no longer have access to this organization.',
  },
  nameOrEmail: { fa: 'لطفاً نام یا ایمیل عضو را وارد کنید.', en: 'Please enter name or email.' },
  passwordRequired: { fa: 'لطفاً رمز عبور ورود را تعیین کنید.', en: 'Please set a password.' },
  passwordShort: { fa: 'رمز عبور باید حداقل ۶ کاراکتر باشد.', en: 'Password must be at least 6 characters.' },
  saveError: { fa: 'خطا در ذخیره‌سازی: ', en: 'Save error: ' },
  deleteError: { fa: 'خطا در حذف: ', en: 'Delete error: ' },
} as const;

export type MemberText = keyof typeof TEXTS;

export function memberText(key: MemberText, persian: boolean): string {
  return TEXTS[key][persian ? 'fa' : 'en'];
}

// Field labels and choices stay Persian in both languages.
export const FIELD_LABELS = {
  firstName: 'نام *',
  lastName: 'نام خانوادگی',
  email: 'آدرس ایمیل *',
  passwordNew: 'رمز عبور ورود *',
  passwordEdit: 'رمز عبور جدید (اختیاری)',
  passwordNewHint: 'حداقل ۶ کاراکتر',
  passwordEditHint: 'جهت تغییر رمز عبور وارد کنید',
  show: 'نمایش رمز عبور',
  hide: 'مخفی‌سازی رمز عبور',
  role: 'نقش و سطح دسترسی *',
  status: 'وضعیت حساب عضو',
} as const;

export const ROLE_CHOICES = [
  { value: 'owner', label: 'مالک سازمان (Owner)' },
  { value: 'manager', label: 'مدیر فروشگاه (Store Manager)' },
  { value: 'warehouse', label: 'انباردار (Warehouse)' },
  { value: 'sales', label: 'فروشنده / صندوق‌دار (Sales)' },
  { value: 'viewer', label: 'مشاهده‌گر (Viewer)' },
] as const;

export const STATUS_CHOICES = [
  { value: 'active', label: 'فعال (Active)' },
  { value: 'invited', label: 'دعوت‌نامه ارسال شده (Invited)' },
  { value: 'suspended', label: 'تعلیق شده (Suspended)' },
] as const;

/** The role matrix: fixed content, one row per area, a yes per role in table order. */
export const ROLE_MATRIX: readonly (readonly [string, readonly boolean[]])[] = [
  ['settings.matrixOrgSettings', [true, false, false, false, false]],
  ['settings.matrixMemberManagement', [true, true, false, false, false]],
  ['settings.matrixProductManagement', [true, true, false, false, false]],
  ['settings.matrixInventoryManagement', [true, true, true, false, false]],
  ['settings.matrixSalesOrders', [true, true, false, true, false]],
  ['settings.matrixPurchasing', [true, true, true, false, false]],
  ['settings.matrixFinancialProfit', [true, true, false, false, false]],
];
