// Texts of the inventory screens that the shared dictionaries do not hold, in both languages.
import { cloudFailureKind, cloudFailureKindText } from '../../i18n/failureText';
import { writeRefusalText } from '../../account/writeAccess';
import type { InventoryRefusal } from '../inventory-errors';
import { toPersianDigits } from '../../i18n/formatting';
import { ValueError, valueErrorText } from '../../store/value-checks';

const TEXTS = {
  notAllowed: { fa: 'شما اجازهٔ تغییر موجودی و انبارها را ندارید.', en: 'You are not allowed to change stock or warehouses.' },
  negativeCount: { fa: 'موجودی شمارش‌شده نمی‌تواند منفی باشد.', en: 'A counted balance cannot be negative.' },
  wrongSign: { fa: 'ورود کالا نمی‌تواند منفی باشد؛ برای کم کردن موجودی نوع خروجی را انتخاب کنید.', en: 'Stock coming in cannot be negative; choose an outgoing type to lower the stock.' },
  insufficientStock: { fa: 'انبار مبدأ این تعداد کالا را ندارد.', en: 'The source warehouse does not hold that many units.' },
  destinationSold: {
    fa: 'این حواله حذف نمی‌شود: انبار مقصد از کالای {sku} فقط {held} عدد دارد و حواله {wanted} عدد آورده بود (بخشی فروخته یا جابه‌جا شده است). چیزی تغییر نکرد.',
    en: 'This transfer cannot be deleted: the destination holds only {held} of {sku}, and the transfer brought {wanted} (some were sold or moved). Nothing was changed.',
  },
  warehouseInUse: {
    fa: 'این انبار موجودی دارد یا در اسناد و موقعیت‌ها به کار رفته است و حذف نمی‌شود.',
    en: 'This warehouse holds stock or is used by documents or locations, so it cannot be deleted.',
  },
  locationInUse: {
    fa: 'این موقعیت در موجودی، گردش کالا یا موقعیت دیگری به کار رفته است و حذف نمی‌شود.',
    en: 'This location is used by stock, movements or another location, so it cannot be deleted.',
  },
  stockNotBooked: {
    fa: 'حواله ذخیره شد اما موجودی آن هنوز ثبت نشده است. دوباره همان دکمه را بزنید.',
    en: 'The transfer is saved but its stock is not booked yet. Press the same button again.',
  },
  waitForSync: {
    fa: 'این حواله هنوز به سرور نرسیده است. پس از همگام‌سازی دوباره ارسال کنید.',
    en: 'This transfer has not reached the service yet. Send it again after syncing.',
  },
  organizationRequired: { fa: 'ابتدا یک سازمان را انتخاب کنید.', en: 'Choose an organization first.' },
  saveFailed: { fa: 'ذخیره انجام نشد. دوباره تلاش کنید؛ چیزی از دست نرفته است.', en: 'Could not save. Try again; nothing was lost.' },
  deleteFailed: { fa: 'حذف انجام نشد. دوباره تلاش کنید.', en: 'Could not delete. Try again.' },
  pageFiguresOnly: {
    fa: 'جمع کل در دسترس نیست؛ ارقام فقط مربوط به ردیف‌های همین صفحه است.',
    en: 'Totals are unavailable; the figures cover only the rows on this page.',
  },
  transferItems: { fa: 'اقلام حواله', en: 'Transfer items' },
  variant: { fa: 'تنوع کالا', en: 'Variant' },
  invalidNumber: { fa: 'یک عدد معتبر وارد کنید.', en: 'Enter a valid number.' },
  directionFixed: { fa: 'این نوع حرکت همیشه موجودی را کم می‌کند.', en: 'This movement type always lowers the stock.' },
} as const;

export type InventoryText = keyof typeof TEXTS;

export function inventoryText(key: InventoryText, isPersian: boolean): string {
  return isPersian ? TEXTS[key].fa : TEXTS[key].en;
}

/** The translated message of a failed write: the store's refusal when it gave one, else the screen's own. */
export function failureText(error: unknown, isPersian: boolean, fallback: InventoryText = 'saveFailed'): string {
  const refused = writeRefusalText(error, !isPersian);
  if (refused) return refused;
  if (error instanceof ValueError) return valueErrorText(error, isPersian ? 'fa' : 'en');
  // A cloud failure says what happened (no connection, a refusal) rather than only that the save failed.
  const cloud = cloudFailureKind(error);
  if (cloud) return cloudFailureKindText(cloud.kind, isPersian ? 'fa' : 'en', cloud.detail);
  const refusal = error as { reason?: InventoryRefusal; detail?: { values?: Record<string, string | number> } } | null;
  const reason = refusal?.reason;
  const text = inventoryText(reason && reason in TEXTS ? reason : fallback, isPersian);
  const values = refusal?.detail?.values ?? {};
  return text.replace(/\{(\w+)\}/g, (whole, name: string) => (name in values ? (isPersian && typeof values[name] === 'number' ? toPersianDigits(values[name], true) : String(values[name])) : whole));
}
