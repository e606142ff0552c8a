// The reason of a failed write as the user reads it: a cloud failure in the interface's language, the
// service's own words only as a detail, never a browser's network error; any other error as it stands.
import { cloudFailureOf, isNetworkFailure } from '../store/cloud/cloudFailure';
import { languageText, type TwoLanguageText } from './localTexts';

const TEXTS = {
  unreachable: {
    fa: 'سرور ابری در دسترس نیست. اتصال اینترنت را بررسی کنید و دوباره تلاش کنید.',
    en: 'The cloud service cannot be reached. Check the internet connection and try again.',
  },
  // The service answered, but could not serve: the connection is fine, waiting or a retry may help.
  failed: {
    fa: 'سرور ابری در انجام این درخواست با خطا روبه‌رو شد (اتصال اینترنت برقرار است). کمی بعد دوباره تلاش کنید.',
    en: 'The cloud service failed to serve this request (the internet connection works). Try again a little later.',
  },
  invalid: { fa: 'سرور ابری این اطلاعات را نپذیرفت.', en: 'The cloud service did not accept this data.' },
  session: { fa: 'نشست شما در سرور ابری پایان یافته است؛ دوباره وارد شوید.', en: 'Your cloud session has ended; sign in again.' },
  forbidden: { fa: 'سرور ابری اجازهٔ این کار را به شما نمی‌دهد.', en: 'The cloud service does not allow you to do this.' },
  missing: { fa: 'این رکورد دیگر در سرور ابری نیست.', en: 'This record is no longer in the cloud service.' },
  conflict: { fa: 'این تغییر با اطلاعات دیگری در سرور ابری تداخل دارد.', en: 'This change conflicts with other data in the cloud service.' },
  refused: { fa: 'سرور ابری این درخواست را رد کرد.', en: 'The cloud service refused this request.' },
  notSent: { fa: 'این تغییر به سرور ابری نرسید.', en: 'This change did not reach the cloud service.' },
  waiting: {
    fa: 'منتظر رکورد دیگری است که هنوز به سرور ابری نرسیده است.',
    en: 'Waits for another record that has not reached the cloud service yet.',
  },
} as const satisfies Record<string, TwoLanguageText>;

export type CloudFailureKind = keyof typeof TEXTS;

/** The kind of a refusal by its status. */
function refusalKind(status: number | undefined): CloudFailureKind {
  if (status !== undefined && status >= 500) return 'failed';
  if (status === 400 || status === 422) return 'invalid';
  if (status === 401) return 'session';
  if (status === 403) return 'forbidden';
  if (status === 404) return 'missing';
  if (status === 409) return 'conflict';
  return 'refused';
}

/** A queued change whose reference has not landed yet (the queue's own wording). */
const WAITING = /has not reached the cloud|is being sent to the cloud|^Waits for /i;

/** What went wrong, as far as the cloud is concerned; null for an error of another kind. */
export function cloudFailureKind(error: unknown): { kind: CloudFailureKind; detail?: string } | null {
  const failure = cloudFailureOf(error);
  if (failure?.unreachable && failure.status !== undefined && failure.status >= 500) return { kind: 'failed' };
  if (failure) return failure.unreachable ? { kind: 'unreachable' } : { kind: refusalKind(failure.status), detail: failure.message };
  if (isNetworkFailure(error)) return { kind: 'unreachable' };
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  if (WAITING.test(text)) return { kind: 'waiting' };
  return null;
}

/** The translated text of a cloud failure kind, with the service's words after it when it gave any. */
export function cloudFailureKindText(kind: CloudFailureKind, locale: string, detail?: string): string {
  const text = languageText(TEXTS[kind], locale === 'en');
  return detail ? `${text} (${detail})` : text;
}

/** The page's language, as the formatters read it. */
function documentLocale(): string {
  return typeof document !== 'undefined' && document.documentElement.lang === 'en' ? 'en' : 'fa';
}

/** The reason of a failure as shown to the user, in `locale` (else the page's language). */
export function failureReason(error: unknown, locale: string = documentLocale()): string {
  const cloud = cloudFailureKind(error);
  if (cloud) return cloudFailureKindText(cloud.kind, locale, cloud.detail);
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : String(error);
}

/** Why a queued change was not sent, from what its last try left: the status answered (0: no answer) and the text. */
export function queuedFailureText(lastError: string | undefined, lastStatus: number | undefined, locale: string): string {
  const { text, detail } = queuedFailureParts(lastError, lastStatus, locale);
  return detail ? `${text} (${detail})` : text;
}

/**
 * The same, as the translated sentence and the service's own words apart, so that a screen can set each in
 * its own direction (a Persian sentence, an English detail).
 */
export function queuedFailureParts(lastError: string | undefined, lastStatus: number | undefined, locale: string): { text: string; detail?: string } {
  const part = (kind: CloudFailureKind, detail?: string) => ({ text: languageText(TEXTS[kind], locale === 'en'), ...(detail ? { detail } : {}) });
  if (lastStatus === 0) return part('unreachable');
  if (lastStatus !== undefined && lastStatus >= 500) return part('failed');
  if (lastStatus !== undefined) return part(refusalKind(lastStatus), lastError);
  const known = cloudFailureKind(lastError ?? '');
  if (known) return part(known.kind, known.detail);
  return part('notSent', lastError);
}
