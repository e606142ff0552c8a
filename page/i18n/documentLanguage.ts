// The marks a language leaves on the document. They are written before React redraws, so the formatters,
// which read the document's language, never see a stale one.

export const LOCALE_STORAGE_KEY = 'pelmora_locale';
export const DEFAULT_LOCALE = 'fa';

export type Direction = 'rtl' | 'ltr';

export function directionOf(locale: string): Direction {
  return locale === 'fa' ? 'rtl' : 'ltr';
}

export function readStoredLocale(): string {
  try {
    return localStorage.getItem(LOCALE_STORAGE_KEY) || DEFAULT_LOCALE;
  } catch {
    return DEFAULT_LOCALE;
  }
}

export function applyDocumentLanguage(locale: string): void {
  try {
    localStorage.setItem(LOCALE_STORAGE_KEY, locale);
  } catch {
    // Storage unavailable: the language still applies to the running page, it is just not remembered.
  }
  const direction = directionOf(locale);
  document.documentElement.setAttribute('lang', locale);
  document.documentElement.setAttribute('dir', direction);
  const body = document.body;
  if (!body) return;
  body.classList.toggle('font-sans-en', direction === 'ltr');
  body.classList.toggle('font-vazir', direction === 'rtl');
}
