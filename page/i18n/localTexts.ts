// Texts a screen keeps beside its code, outside the shared dictionaries, in both languages.
import { toPersianDigits } from './formatting';
import { fillPlaceholders, pluralForm, type PluralForms } from './translate';

export interface TwoLanguageText {
  readonly fa: string;
  readonly en: string;
}

/** A text naming a count: English has its plural forms, picked by the `count` parameter; Persian one text. */
export interface CountedText {
  readonly fa: string;
  readonly en: PluralForms;
}

/** The text of one language, a counted English text in its form for `count`; placeholders left as they are. */
export function languageText(text: TwoLanguageText | CountedText, english: boolean, count?: unknown): string {
  if (!english) return text.fa;
  return typeof text.en === 'string' ? text.en : pluralForm(text.en, 'en', count);
}

// A figure ("12", "1,200", "15%") takes Persian digits; a text with letters (an e-mail address, a code such as
// "ORD-000123", a name) is shown as stored, as scanners and other systems read it.
const FIGURE = /^[\d\s.,%+\-\u2212#/]*$/;

function shownInPersian(value: string | number): string {
  return typeof value === 'number' || FIGURE.test(value) ? toPersianDigits(value, true) : value;
}

/** The text in the interface's language with its placeholders filled, numbers in that language's digits. */
export function localText(text: TwoLanguageText | CountedText, locale: string, params: Readonly<Record<string, string | number>> = {}): string {
  const english = locale === 'en';
  const shown = Object.fromEntries(Object.entries(params).map(([name, value]) => [name, english ? String(value) : shownInPersian(value)]));
  return fillPlaceholders(languageText(text, english, params.count), shown);
}
