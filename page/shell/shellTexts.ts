// Texts of the shell's own slots that the shared dictionaries do not hold, in both languages.
import { languageText, localText } from '../i18n/localTexts';

const TEXTS = {
  notReadyTitle: { fa: 'این بخش هنوز در دسترس نیست', en: 'This section is not available yet' },
  notReadyText: {
    fa: 'این صفحه در نسخه‌ای بعدی پلمورا اضافه می‌شود. از منوی کناری بخش دیگری را انتخاب کنید.',
    en: 'This page arrives in a later version of PELMORA. Choose another section from the sidebar.',
  },
  syncStuck: { fa: 'تغییر ارسال نشد', en: { one: 'change could not be sent', other: 'changes could not be sent' } },
  syncStuckTitle: { fa: 'تغییرهایی که ارسال نشدند', en: 'Changes that could not be sent' },
  syncStuckHelp: {
    fa: 'این تغییرها به سرور ابری نرسیدند؛ زیر هر کدام آمده چه شد. دوباره امتحان کنید، یا تغییری را که دیگر لازم ندارید کنار بگذارید.',
    en: 'These changes did not reach the cloud service; each says what happened. Try them again, or discard one you no longer need.',
  },
  syncStuckRefused: { fa: 'سرور ابری این تغییر را نپذیرفت.', en: 'The cloud service refused this change.' },
  syncStuckTries: {
    fa: 'این تغییر {count} بار فرستاده شد و نرسید.',
    en: { one: 'This change was sent {count} time and did not arrive.', other: 'This change was sent {count} times and did not arrive.' },
  },
  syncWaitingCount: {
    fa: '{count} تغییر در انتظار ارسال',
    en: { one: '{count} change waiting to be sent', other: '{count} changes waiting to be sent' },
  },
  syncStuckCount: {
    fa: '{count} تغییر ارسال نشد',
    en: { one: '{count} change could not be sent', other: '{count} changes could not be sent' },
  },
  backOnline: {
    fa: 'اتصال برقرار شد، {count} تغییر منتظر',
    en: { one: 'Back online, {count} change waiting', other: 'Back online, {count} changes waiting' },
  },
  sendWaiting: { fa: 'ارسال', en: 'Send' },
  offlineFooter: { fa: 'آفلاین؛ تغییرها روی همین دستگاه می‌مانند', en: 'Offline; changes stay on this device' },
  syncRetry: { fa: 'تلاش دوباره', en: 'Try again' },
  syncRetryAll: { fa: 'تلاش دوباره برای همه', en: 'Try all again' },
  syncDiscard: { fa: 'کنار گذاشتن', en: 'Discard' },
  syncDiscardConfirm: { fa: 'این تغییر کنار گذاشته شود؟ دیگر به سرور ابری نمی‌رسد.', en: 'Discard this change? It will never reach the cloud.' },
  syncActionCREATE: { fa: 'ایجاد', en: 'New' },
  syncActionUPDATE: { fa: 'ویرایش', en: 'Edit' },
  syncActionDELETE: { fa: 'حذف', en: 'Delete' },
  signOutWaiting: { fa: 'تغییر هنوز به سرور ابری نرسیده است:', en: { one: 'change has not reached the cloud yet:', other: 'changes have not reached the cloud yet:' } },
  signOutSend: { fa: 'ارسال و خروج', en: 'Send them and sign out' },
  signOutKeep: { fa: 'نگه‌داشتن برای همین حساب و خروج', en: 'Keep them for this account and sign out' },
  signOutDiscard: { fa: 'کنار گذاشتن این تغییرها و خروج', en: 'Discard these changes and sign out' },
  signOutKeepNote: {
    fa: 'تغییرهای نگه‌داشته فقط وقتی همین حساب دوباره وارد شود ارسال می‌شوند؛ حساب دیگری آن‌ها را نمی‌بیند.',
    en: 'Kept changes are sent only when this account signs in again; no other account sees them.',
  },
  signOutNotSent: { fa: 'همهٔ تغییرها ارسال نشدند؛ آنچه مانده در فهرست است.', en: 'Not every change could be sent; what is left is listed.' },
  signOutDiscardConfirm: { fa: 'این تغییرها کنار گذاشته شوند؟ دیگر به سرور ابری نمی‌رسند.', en: 'Discard these changes? They will never reach the cloud.' },
  paletteHint: {
    fa: 'کلماتی مانند «انبار»، «سفارش»، «محصول»، «چاپ بارکد»، «سود و زیان» یا «تنظیمات» را امتحان کنید.',
    en: 'Try words such as “stock”, “order”, “product”, “barcode”, “profit” or “settings”.',
  },
  paletteMove: { fa: 'پیمایش', en: 'Move' },
  paletteChoose: { fa: 'انتخاب', en: 'Choose' },
  paletteClose: { fa: 'بستن', en: 'Close' },
} as const;

export type ShellText = keyof typeof TEXTS;

/** `count` picks the English form of a text that follows a number. */
export function shellText(key: ShellText, locale: string, count?: number): string {
  return languageText(TEXTS[key], locale === 'en', count);
}

/** A text that names its count, the count in the interface's digits. */
export function shellCountText(key: ShellText, locale: string, count: number): string {
  return localText(TEXTS[key], locale, { count });
}
