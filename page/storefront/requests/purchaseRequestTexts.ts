import { localText } from '../../i18n/localTexts';

// Texts of the purchase-requests screen, in both languages.
const TEXTS = {
  title: { fa: 'درخواست‌های خرید ویترین', en: 'Storefront purchase requests' },
  subtitle: { fa: 'درخواست‌هایی که مشتریان از کاتالوگ آنلاین فرستاده‌اند', en: 'Requests customers sent from the online catalog' },
  cloudOnly: {
    fa: 'درخواست‌های خرید از کاتالوگ آنلاین به فضای ابری می‌رسند. برای دیدن آن‌ها وارد حساب ابری شوید و حالت همگام‌سازی ابری را روشن کنید.',
    en: 'Purchase requests from the online catalog arrive in the cloud. Sign in to the cloud and switch on cloud sync mode to see them.',
  },
  filterNew: { fa: 'رسیدگی‌نشده', en: 'Open' },
  filterHandled: { fa: 'رسیدگی‌شده', en: 'Handled' },
  filterAll: { fa: 'همه', en: 'All' },
  search: { fa: 'جستجوی نام، تلفن یا کالا...', en: 'Search name, phone or product...' },
  empty: { fa: 'درخواستی برای نمایش نیست.', en: 'No requests to show.' },
  loadFailed: { fa: 'فهرست درخواست‌ها بارگذاری نشد. اتصال را بررسی کنید و دوباره تلاش کنید.', en: 'The requests could not be loaded. Check the connection and try again.' },
  retry: { fa: 'تلاش دوباره', en: 'Try again' },
  size: { fa: 'سایز: {size}', en: 'Size: {size}' },
  statusNew: { fa: 'جدید', en: 'New' },
  statusHandled: { fa: 'رسیدگی شد', en: 'Handled' },
  markHandled: { fa: 'رسیدگی شد', en: 'Mark handled' },
  markNew: { fa: 'بازگشت به جدید', en: 'Mark as new' },
  delete: { fa: 'حذف', en: 'Delete' },
  confirmDelete: { fa: 'درخواست «{name}» برای «{product}» حذف شود؟', en: 'Delete the request of "{name}" for "{product}"?' },
  saveFailed: { fa: 'تغییر ذخیره نشد. اتصال را بررسی کنید و دوباره تلاش کنید.', en: 'The change was not saved. Check the connection and try again.' },
  noPermission: { fa: 'شما اجازه تغییر درخواست‌های خرید را ندارید (نیاز به دسترسی ویرایش سفارش‌ها).', en: 'You may not change purchase requests (it needs the permission to edit orders).' },
  noOrganization: { fa: 'ابتدا یک سازمان را فعال کنید.', en: 'Choose an active organization first.' },
  total: { fa: '{count} درخواست', en: { one: '{count} request', other: '{count} requests' } },
} as const;

export type PurchaseRequestText = keyof typeof TEXTS;

export function purchaseRequestText(key: PurchaseRequestText, locale: string, params: Record<string, string | number> = {}): string {
  return localText(TEXTS[key], locale, params);
}
