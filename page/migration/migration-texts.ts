// Progress and error messages of the move between the local store and the service, in both languages.
import type { CountedText, TwoLanguageText } from '../i18n/localTexts';

export const MIGRATION_TEXTS = {
  reading: { fa: 'خواندن اطلاعات محلی…', en: 'Reading the local records…' },
  sending: { fa: 'ارسال «{collection}» به سرور ابری: {done} از {total}', en: 'Sending "{collection}" to the cloud: {done} of {total}' },
  fetching: { fa: 'دریافت «{collection}» از سرور ابری: {done} رکورد', en: { one: 'Fetching "{collection}" from the cloud: {done} record', other: 'Fetching "{collection}" from the cloud: {done} records' } },
  saving: { fa: 'ذخیره‌سازی اطلاعات در پایگاه‌داده محلی…', en: 'Saving the records into the local database…' },
  done: { fa: 'انتقال با موفقیت پایان یافت: {total} رکورد.', en: { one: 'The move finished: {total} record.', other: 'The move finished: {total} records.' } },
  ownerOnly: { fa: 'فقط مالک سازمان می‌تواند اطلاعات را جابه‌جا کند.', en: 'Only the organization owner can move its records.' },
  noOrganization: { fa: 'سازمان محلی یا ابری مشخص نیست.', en: 'The local or the cloud organization is not set.' },
  notSignedIn: { fa: 'برای انتقال ابتدا وارد حساب ابری شوید.', en: 'Sign in to the cloud first to move the records.' },
  sendFailed: {
    fa: 'ارسال اطلاعات به سرور ابری انجام نشد: {reason}. چیزی نیمه‌کاره در سرور ابری نمانده است؛ انتقال را دوباره اجرا کنید.',
    en: 'Sending the records to the cloud failed: {reason}. Nothing was left half-done in the cloud; run the move again.',
  },
  fetchFailed: {
    fa: 'دریافت «{collection}» از سرور ابری انجام نشد: {reason}. اطلاعات محلی دست‌نخورده ماند.',
    en: 'Fetching "{collection}" from the cloud failed: {reason}. The local records were left unchanged.',
  },
  saveFailed: { fa: 'ذخیرهٔ اطلاعات دریافتی انجام نشد: {reason}', en: 'Saving the fetched records failed: {reason}' },
  cloudEmpty: { fa: 'سازمان ابری رکوردی برای انتقال ندارد.', en: 'The cloud organization holds no records to move.' },
} as const satisfies Record<string, TwoLanguageText | CountedText>;

export type MigrationTextKey = keyof typeof MIGRATION_TEXTS;

export interface MigrationMessage {
  key: MigrationTextKey;
  params?: Record<string, string | number>;
  /** The failure behind the message, for wording it in the user's language. */
  failure?: unknown;
}
