// Messages of the backup functions, in both languages; the page shows the one of its locale.
import { failureReason } from '../i18n/failureText';
import { localText, type TwoLanguageText } from '../i18n/localTexts';

export const BACKUP_TEXTS = {
  tooLarge: { fa: 'حجم فایل پشتیبان بیش از ۱ گیگابایت است.', en: 'The backup file is larger than 1 GB.' },
  unreadable: { fa: 'خطا در خواندن فایل پشتیبان: {reason}', en: 'Could not read the backup file: {reason}' },
  damaged: { fa: 'فایل پشتیبان آسیب دیده یا ناقص است و خوانده نمی‌شود.', en: 'The backup file is damaged or incomplete and cannot be read.' },
  notObject: { fa: 'فایل بارگذاری شده ساختار معتبر JSON ندارد.', en: 'The uploaded file does not have a valid JSON structure.' },
  unknownCollection: { fa: 'بخش ناشناخته «{name}» در فایل پشتیبان است.', en: 'The backup file holds an unknown collection "{name}".' },
  notList: { fa: 'بخش «{name}» فهرستی از رکوردها نیست.', en: '"{name}" in the backup file is not a list of records.' },
  notRecord: { fa: 'رکوردی در «{name}» شیء معتبری نیست.', en: 'A record in "{name}" is not a valid object.' },
  badId: { fa: 'رکوردی در «{name}» شناسهٔ عددی مثبت ندارد.', en: 'A record in "{name}" has no positive whole-number id.' },
  duplicateId: { fa: 'شناسهٔ {id} در «{name}» دو بار آمده است.', en: 'Id {id} appears twice in "{name}".' },
  empty: { fa: 'فایل انتخاب شده حاوی داده‌های معتبر پایگاه داده پلمورا نیست.', en: 'The chosen file holds no valid PELMORA database records.' },
  otherOrganization: {
    fa: 'این فایل پشتیبانِ سازمان دیگری است. برای بازیابی، آوردن آن به سازمان فعال را انتخاب کنید.',
    en: 'This backup belongs to another organization. To restore it, choose to bring it into the active organization.',
  },
  offlineNoCopy: {
    fa: 'سرور ابری در دسترس نیست و این دستگاه نسخه‌ای از رکوردهای سازمان ندارد؛ پشتیبانی تهیه نشد. پس از برقراری اتصال دوباره تلاش کنید.',
    en: 'The cloud service cannot be reached and this device holds no copy of the organization’s records; no backup was made. Try again once connected.',
  },
  savePlace: {
    fa: 'فایل را نمی‌توان در این مکان ذخیره کرد؛ پوشهٔ دیگری مانند پوشهٔ اسناد را انتخاب کنید.',
    en: 'The file cannot be saved in this place; choose another folder, such as Documents.',
  },
  saveFailed: { fa: 'فایل ذخیره نشد ({reason}).', en: 'The file could not be saved ({reason}).' },
  noOrganization: { fa: 'سازمان فعالی انتخاب نشده است.', en: 'No active organization is selected.' },
  ownerOnly: { fa: 'فقط مالک سازمان می‌تواند این کار را انجام دهد.', en: 'Only the organization owner can do this.' },
  restoreFailed: { fa: 'خطا در بازیابی اطلاعات: {reason}', en: 'Restore failed: {reason}' },
  cloudFailed: {
    fa: 'اطلاعات به‌طور کامل به سرور ابری نرسید: {reason}. با اجرای دوباره، ارسال از همان‌جا ادامه می‌یابد و چیزی دو بار ثبت نمی‌شود.',
    en: 'The records did not all reach the cloud: {reason}. Run it again to continue from there; nothing is created twice.',
  },
  wipeQueued: {
    fa: '{count} تغییرِ این دستگاه هنوز به سرور ابری نرسیده است. پیش از پاکسازی، آن‌ها را همگام‌سازی کنید یا در تنظیمات همگام‌سازی کنار بگذارید.',
    en: 'Changes made on this device that have not reached the cloud service yet: {count}. Sync them, or discard them in the sync settings, before wiping.',
  },
  wipeStopped: {
    fa: 'پاکسازی اطلاعات در سرور ابری نیمه‌کاره ماند: {reason} تعداد رکوردهای پاک‌شده تا این لحظه: {count}. با اجرای دوباره، باقی رکوردها پاک می‌شود.',
    en: 'Wiping the data in the cloud stopped: {reason} Records removed so far: {count}. Run it again to remove the rest.',
  },
  demoNotEmpty: {
    fa: 'داده‌های دمو فقط در سازمانی بارگذاری می‌شود که هنوز کالایی ندارد.',
    en: 'Demo data can only be loaded into an organization that has no products yet.',
  },
} as const satisfies Record<string, TwoLanguageText>;

export type BackupTextKey = keyof typeof BACKUP_TEXTS;

/** A message with its placeholders, shown later in the page's language. */
export interface BackupMessage {
  key: BackupTextKey;
  params?: Record<string, string | number>;
  /** The failure behind the message: the page words it as `{reason}` in its own language. */
  failure?: unknown;
}

/** The message in `locale`, a failure behind it worded as `{reason}` in the same language. */
export function backupMessageText(message: BackupMessage, locale: string): string {
  const params = message.failure === undefined ? message.params : { ...message.params, reason: failureReason(message.failure, locale) };
  return localText(BACKUP_TEXTS[message.key], locale, params);
}

export class BackupError extends Error {
  constructor(readonly text: BackupMessage) {
    super(BACKUP_TEXTS[text.key].en.replace(/\{(\w+)\}/g, (_, name: string) => String(text.params?.[name] ?? '')));
  }
}
