// Texts a screen keeps beside its code, outside the shared dictionaries, in both languages.
import { toPersianDigits } from './formatting';
import { fillPlaceholders } from './translate';

export interface TwoLanguageText {
  readonly fa: string;
  readonly en: string;
}

/** The text in the interface's language with its placeholders filled, numbers in that language's digits. */
export function localText(text: TwoLanguageText, locale: string, params: Readonly<Record<string, string | number>> = {}): string {
  const english = locale === 'en';
  const shown = Object.fromEntries(Object.entries(params).map(([name, value]) => [name, english ? String(value) : toPersianDigits(value, true)]));
  return fillPlaceholders(english ? text.en : text.fa, shown);
}
