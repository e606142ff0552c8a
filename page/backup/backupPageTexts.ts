// Texts of the backup page beside the shared dictionaries, in both languages.
import type { CountedText, TwoLanguageText } from '../i18n/localTexts';

export const PAGE_TEXTS = {
  // Where the shop lives names the page: this computer, or the cloud service.
  localTitle: { fa: 'پشتیبان‌گیری و بازیابی فروشگاهِ روی این رایانه', en: 'Backup & Restore of the shop on this computer' },
  localSubtitle: {
    fa: 'از اطلاعات کسب‌وکار محافظت کنید، آن را به دستگاه دیگر منتقل کنید و بدون اینترنت بازیابی کنید',
    en: 'Protect business data, transfer across machines, and restore instantly without internet',
  },
  cloudTitle: { fa: 'پشتیبان‌گیری و بازیابی فروشگاهِ سرور ابری', en: 'Backup & Restore of the shop in the cloud service' },
  cloudSubtitle: {
    fa: 'فایلی از رکوردهای فروشگاه در سرور ابری نگه دارید و هر زمان لازم شد آن را به سرور ابری بازگردانید',
    en: "Keep a file of the shop's records in the cloud service and put it back there whenever needed",
  },
  localFigures: { fa: 'آمار رکوردهای روی این رایانه', en: 'Records on this computer' },
  cloudFigures: { fa: 'آمار رکوردهای سرور ابری', en: 'Records in the cloud service' },
  backupDone: {
    fa: 'فایل پشتیبان سازمان «{name}» با موفقیت دانلود شد. این فایل را در مکانی امن نگهداری کنید.',
    en: 'The backup of "{name}" was downloaded. Keep the file in a safe place.',
  },
  savedTo: { fa: 'فایل در این مسیر ذخیره شد:', en: 'The file was saved as' },
  fromDeviceCopy: {
    fa: 'سرور ابری در دسترس نبود؛ این پشتیبان از نسخهٔ ذخیره‌شده روی همین دستگاه تهیه شد و ممکن است تغییرات تازهٔ دستگاه‌های دیگر را نداشته باشد.',
    en: 'The cloud service could not be reached: this backup was made from the copy kept on this device and may lack recent changes made on other devices.',
  },
  current: { fa: 'فعلی', en: 'current organization' },
  backupFailed: { fa: 'خطا در تهیهٔ فایل پشتیبان: {reason}', en: 'Could not make the backup: {reason}' },
  csvDone: { fa: 'خروجی اکسل {label} با موفقیت دانلود شد.', en: 'The {label} CSV file was downloaded.' },
  csvEmpty: { fa: 'داده‌ای در این بخش برای خروجی اکسل وجود ندارد.', en: 'There is nothing in this section to export.' },
  csvFailed: { fa: 'خطا در دانلود خروجی اکسل: {reason}', en: 'Could not export the CSV file: {reason}' },
  invalidFile: { fa: 'فایل نامعتبر است.', en: 'The file is not valid.' },
  restored: { fa: 'اطلاعات با موفقیت بازیابی شد ({count} رکورد بازگردانی شد).', en: { one: 'Restore complete ({count} record restored).', other: 'Restore complete ({count} records restored).' } },
  toMend: {
    fa: '{count} مقدار با قواعد امروز برنامه نمی‌خواند و باید اصلاح شود: {list}',
    en: { one: '{count} value breaks today’s checks and needs mending: {list}', other: '{count} values break today’s checks and need mending: {list}' },
  },
  renumbered: {
    fa: '{count} رکورد که شناسه‌اش در سازمان دیگری به کار رفته بود، شناسهٔ تازه گرفت.',
    en: {
      one: '{count} record whose id another organization uses was given a new id.',
      other: '{count} records whose ids another organization uses were given new ids.',
    },
  },
  clearedCloud: { fa: 'اطلاعات سازمان در سرور ابری پاکسازی شد.', en: "The organization's data in the cloud was wiped." },
  seededCloud: { fa: 'داده‌های دموی صنف پوشاک در سازمان ابری بارگذاری شد.', en: 'The apparel demo data was loaded into the cloud organization.' },
  cloudClearButton: { fa: 'پاکسازی اطلاعات فروشگاه در سرور ابری', en: "Wipe the shop's records in the cloud service" },
  cloudClearTitle: { fa: 'تأیید پاکسازی اطلاعات فروشگاه در سرور ابری', en: "Confirm wiping the shop's records in the cloud service" },
  cloudClearWarning: { fa: 'هشدار: همهٔ رکوردهای فروشگاه در سرور ابری پاک می‌شوند!', en: "Warning: every record of the shop in the cloud service will be erased!" },
  cloudClearNote: {
    fa: 'این کار همهٔ رکوردهای سازمان را از سرور ابری پاک می‌کند و در همهٔ دستگاه‌های سازمان دیده می‌شود. خود سازمان و اعضای آن می‌مانند.',
    en: 'This removes every record of the organization from the cloud service, for every device of the organization. The organization and its members stay.',
  },
  csvFromDeviceCopy: {
    fa: 'سرور ابری در دسترس نبود؛ این فایل از نسخهٔ ذخیره‌شده روی همین دستگاه تهیه شد و ممکن است کامل نباشد.',
    en: 'The cloud service could not be reached: this file was made from the copy kept on this device and may be incomplete.',
  },
  cleared: { fa: 'اطلاعات محلی سازمان با موفقیت پاکسازی شد.', en: "The organization's local data was cleared." },
  seeded: { fa: 'داده‌های دموی صنف پوشاک با موفقیت در پایگاه داده محلی بارگذاری شد.', en: 'The apparel demo data was loaded into the local database.' },
  expenses: { fa: 'هزینه‌ها', en: 'Expenses' },
  cheques: { fa: 'چک‌ها', en: 'Cheques' },
  ownerOnlyNote: {
    fa: 'بازیابی، پاکسازی و بارگذاری داده‌های دمو فقط برای مالک سازمان است.',
    en: 'Restoring, wiping and loading demo data are for the organization owner only.',
  },
  otherOrganizationNote: {
    fa: 'این فایل پشتیبانِ سازمان دیگری ({name}) است. با بازیابی، رکوردهای آن به سازمان فعال منتقل می‌شوند؛ مشخصات و اعضای آن سازمان منتقل نمی‌شوند.',
    en: 'This backup belongs to another organization ({name}). Restoring it moves its records into the active organization; that organization’s details and members are not brought in.',
  },
  bringIntoActive: { fa: 'رکوردها را به سازمان فعال بیاور', en: 'Bring the records into the active organization' },
  backupProgress: { fa: 'در حال تهیهٔ پشتیبان… ({done} از {total} بخش)', en: 'Making the backup… ({done} of {total} sections)' },
  restoreProgress: { fa: 'در حال بازیابی… ({done} از {total} رکورد)', en: { one: 'Restoring… ({done} of {total} record)', other: 'Restoring… ({done} of {total} records)' } },
  reading: { fa: 'در حال بررسی فایل…', en: 'Checking the file…' },
  close: { fa: 'بستن', en: 'Close' },
} as const satisfies Record<string, TwoLanguageText | CountedText>;
