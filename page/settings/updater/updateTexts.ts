// The updater's texts in both languages, and which line a check's result shows.
import { localText, type TwoLanguageText } from '../../i18n/localTexts';
import type { UpdateCheckResult, UpdateErrorKind } from './updateService';

const TEXTS = {
  cardTitle: { fa: 'نسخه جدید پلمورا آماده نصب است', en: 'A new version of PELMORA is ready to install' },
  currentVersion: { fa: 'نسخه فعلی شما: {version}', en: 'Your current version: v{version}' },
  notesTitle: { fa: 'تغییرات و امکانات نسخه جدید:', en: 'Changes and features of the new version:' },
  installError: { fa: 'خطا در نصب به‌روزرسانی: {error}', en: 'The update was not installed: {error}' },
  manualDownload: { fa: 'دانلود مستقیم فایل نصبی جدید از سرور پلمورا', en: 'Download the new installer directly from the PELMORA server' },
  wait: { fa: 'لطفاً تا پایان عملیات نصب شکیبا باشید...', en: 'Please wait until the installation ends...' },
  later: { fa: 'بعداً یادآوری کن', en: 'Remind me later' },
  install: { fa: 'دریافت و نصب نسخه جدید', en: 'Download and install the new version' },
  close: { fa: 'بستن', en: 'Close' },
  connecting: { fa: 'در حال اتصال و دریافت بسته‌ی به‌روزرسانی...', en: 'Connecting and fetching the update package...' },
  progressKnown: { fa: 'در حال دریافت: ٪{percent} ({received} / {total} مگابایت)', en: 'Downloading: {percent}% ({received} / {total} MB)' },
  progressUnknown: { fa: 'در حال دریافت... ({received} مگابایت)', en: 'Downloading... ({received} MB)' },
  restarting: { fa: 'دریافت تکمیل شد. در حال اعمال و راه‌اندازی مجدد برنامه...', en: 'Download complete. Applying the update and restarting the program...' },
  installFailedNoText: { fa: 'مشکل در برقراری ارتباط با سرور یا نصب به‌روزرسانی', en: 'Problem connecting to the server or installing the update' },
  found: { fa: 'نسخه جدید {version} یافت شد. پنجره دانلود و نصب باز گردید.', en: 'New version v{version} found. The download and install window was opened.' },
  latest: {
    fa: 'شما در حال حاضر از آخرین نسخه برنامه پلمورا ({version}) استفاده می‌کنید و به‌روزرسانی جدیدتری منتشر نشده است.',
    en: 'You are using the latest version of PELMORA (v{version}); no newer update has been published.',
  },
  checkFailed: { fa: 'خطا در بررسی به‌روزرسانی: {error}', en: 'The update check failed: {error}' },
  checkThrew: { fa: 'خطای غیرمنتظره در بررسی نسخه جدید: {error}', en: 'Unexpected error while checking for a new version: {error}' },
} satisfies Record<string, TwoLanguageText>;

// One plain sentence per kind of failure the host reports.
const KIND_TEXTS: Record<UpdateErrorKind, TwoLanguageText> = {
  unavailable: {
    fa: 'به‌روزرسانی خودکار در این نسخه فعال نیست (نسخه فعلی: {version}). لطفاً یک‌بار نسخه جدیدتر را به صورت دستی دانلود و نصب کنید.',
    en: 'Automatic updating is not enabled in this build (installed version: v{version}). Please download and install a newer version by hand once.',
  },
  no_update: {
    fa: 'فایل مشخصات به‌روزرسانی (latest.json) روی سرور یافت نشد یا انتشار نسخه جدید هنوز نهایی نشده است.',
    en: 'The update information file (latest.json) was not found on the server, or the new release is not final yet.',
  },
  platform: {
    fa: 'برای این سیستم‌عامل (لینوکس) هنوز نسخه جدیدی منتشر نشده است (نسخه فعلی: {version}).',
    en: 'No new version has been published for this platform (Linux) yet (installed version: v{version}).',
  },
  network: {
    fa: 'اتصال به سرور به‌روزرسانی برقرار نشد. اتصال اینترنت را بررسی کنید و دوباره تلاش کنید.',
    en: 'Could not reach the update server. Check the internet connection and try again.',
  },
  certificate: {
    fa: 'هویت سرور به‌روزرسانی تأیید نشد (گواهی امنیتی نامعتبر است)؛ چیزی دریافت نشد.',
    en: "The update server's identity could not be verified (invalid certificate); nothing was downloaded.",
  },
  server: {
    fa: 'سرور به‌روزرسانی پاسخ نامعتبری داد. کمی بعد دوباره تلاش کنید.',
    en: 'The update server gave an invalid answer. Try again later.',
  },
  download: {
    fa: 'دریافت فایل به‌روزرسانی کامل نشد؛ برنامه فعلی دست‌نخورده ماند. دوباره تلاش کنید.',
    en: 'The update download did not complete; the installed program was left unchanged. Try again.',
  },
  signature: {
    fa: 'امضای فایل به‌روزرسانی معتبر نیست؛ فایل نصب نشد و برنامه فعلی دست‌نخورده ماند.',
    en: "The update's signature is not valid: it was not installed and the installed program was left unchanged.",
  },
  install: {
    fa: 'نصب به‌روزرسانی انجام نشد (فایل برنامه نوشته نشد)؛ برنامه فعلی دست‌نخورده ماند.',
    en: 'The update could not be installed (the program file could not be written); the installed program was left unchanged.',
  },
};

export type UpdateText = keyof typeof TEXTS;

/** Versions, sizes and percentages in the language's digits. */
export function updateText(key: UpdateText, locale: string, params: Record<string, string | number> = {}): string {
  return localText(TEXTS[key], locale, params);
}

/** The plain sentence for a failure of the given kind. */
export function kindText(kind: UpdateErrorKind, locale: string, version: string): string {
  return localText(KIND_TEXTS[kind], locale, { version });
}

export interface UpdateLine {
  type: 'success' | 'error' | 'info';
  text: string;
}

// Kinds that are news rather than faults.
const INFO_KINDS: readonly UpdateErrorKind[] = ['platform'];

/** The manual check's line for a result; `version` is the installed version. */
export function checkResultLine(result: UpdateCheckResult, version: string, locale: string): UpdateLine {
  if (result.available) return { type: 'success', text: updateText('found', locale, { version: result.version ?? '' }) };
  if (result.errorKind) return { type: INFO_KINDS.includes(result.errorKind) ? 'info' : 'error', text: kindText(result.errorKind, locale, version) };
  if (result.error) return { type: 'error', text: updateText('checkFailed', locale, { error: result.error }) };
  return { type: 'info', text: updateText('latest', locale, { version }) };
}

/** The card's error line for a failed install. */
export function installErrorLine(error: unknown, locale: string, version: string): string {
  const { kind, message } = (error ?? {}) as { kind?: UpdateErrorKind; message?: unknown };
  if (kind && kind in KIND_TEXTS) return updateText('installError', locale, { error: kindText(kind, locale, version) });
  return updateText('installError', locale, { error: typeof message === 'string' && message ? message : updateText('installFailedNoText', locale) });
}

/** "50.0" for 52,428,800 bytes. */
export function megabytes(bytes: number): string {
  return (bytes / 1_048_576).toFixed(1);
}

/** The status line and the percentage (unchanged when the total is unknown) for a progress report. */
export function progressLine(received: number, total: number, percent: number, locale: string): { status: string; percent: number } {
  if (total > 0) {
    const next = Math.round((received / total) * 100);
    return { status: updateText('progressKnown', locale, { percent: next, received: megabytes(received), total: megabytes(total) }), percent: next };
  }
  return { status: updateText('progressUnknown', locale, { received: megabytes(received) }), percent };
}
