// The translation lookup as a pure function over a resource table, so it can be checked with small tables.
import { toPersianDigits } from './formatting';
import { readNumber } from './numberEntry';

export type TranslationTree = { readonly [segment: string]: string | TranslationTree };
export type TranslationTable = { readonly [locale: string]: TranslationTree | undefined };
export type TranslationParams = Readonly<Record<string, unknown>>;

const FALLBACK_LOCALE = 'fa';

/**
 * A text that names a count, one form per plural category of its language ("1 order", "2 orders"); the
 * `count` parameter picks the form. Persian keeps one plain text: its numbers take a singular noun.
 */
export type PluralForms = { readonly other: string } & { readonly [form in Exclude<Intl.LDMLPluralRule, 'other'>]?: string };

const PLURAL_CATEGORIES: ReadonlySet<string> = new Set<Intl.LDMLPluralRule>(['zero', 'one', 'two', 'few', 'many', 'other']);

/** A group holding only plural forms, `other` among them, is one text rather than a group of keys. */
export function isPluralForms(value: unknown): value is PluralForms {
  if (typeof value !== 'object' || value === null || typeof (value as { other?: unknown }).other !== 'string') return false;
  return Object.entries(value).every(([form, text]) => PLURAL_CATEGORIES.has(form) && typeof text === 'string');
}

const pluralRules = new Map<string, Intl.PluralRules>();

/** The count as a number: callers may hand it over already written in Persian digits or grouped ("۱", "1,200"). */
function countOf(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value !== 'string') return undefined;
  const reading = readNumber(value);
  return reading.kind === 'number' ? reading.value : undefined;
}

/** The form of the texts for the count under the language's plural rules; `other` without a readable count. */
export function pluralForm(forms: PluralForms, language: string, count: unknown): string {
  const value = countOf(count);
  if (value === undefined) return forms.other;
  let rules = pluralRules.get(language);
  if (!rules) {
    rules = new Intl.PluralRules(language);
    pluralRules.set(language, rules);
  }
  return forms[rules.select(value)] ?? forms.other;
}

function isGroup(value: unknown): value is TranslationTree {
  return typeof value === 'object' && value !== null;
}

function isParams(value: unknown): value is TranslationParams {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The value at the path, or undefined when a segment is missing. Only own entries count. */
function walk(root: TranslationTree | undefined, segments: readonly string[]): string | TranslationTree | undefined {
  let current: string | TranslationTree | undefined = root;
  for (const segment of segments) {
    if (!isGroup(current) || !Object.hasOwn(current, segment)) return undefined;
    current = current[segment];
  }
  return current;
}

/** Fills "{name}" placeholders in one pass: inserted values are never searched again. */
export function fillPlaceholders(text: string, params: TranslationParams): string {
  return text.replace(/\{([^{}]+)\}/g, (placeholder, name: string) =>
    Object.hasOwn(params, name) ? String(params[name] ?? '') : placeholder,
  );
}

export function translate(
  table: TranslationTable,
  locale: string,
  key: string,
  second?: unknown,
  third?: unknown,
): string {
  const defaultText = typeof second === 'string' ? second : typeof third === 'string' ? third : undefined;
  const params = isParams(second) ? second : undefined;
  const orDefault = defaultText || key;
  const segments = String(key).split('.');
  const own = Object.hasOwn(table, locale) ? walk(table[locale], segments) : undefined;
  const [found, language] = own === undefined ? [walk(table[FALLBACK_LOCALE], segments), FALLBACK_LOCALE] : [own, locale];
  const text = typeof found === 'string' ? found : isPluralForms(found) ? pluralForm(found, language, params?.count) : orDefault;
  return params ? fillPlaceholders(text, locale === 'fa' ? withPersianFigures(params) : params) : text;
}

/**
 * In the Persian interface a number given to a sentence ("{count} items") shows in Persian digits. Texts
 * are inserted as given: a code, a phone number or a document number stays as stored.
 */
function withPersianFigures(params: TranslationParams): TranslationParams {
  if (!Object.values(params).some((value) => typeof value === 'number')) return params;
  return Object.fromEntries(Object.entries(params).map(([name, value]) => [name, typeof value === 'number' ? toPersianDigits(value, true) : value]));
}
