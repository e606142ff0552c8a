import { describe, expect, it } from 'vitest';
import type { DictionaryTree } from '../resources';
import { isPluralForms, type PluralForms } from '../translate';

// The fixture holds, per namespace, the agreed key order of both languages, the texts whose wording is
// fixed (as handed over, without zero-width non-joiners) and the keys that take parameters.
type Replacement = { readonly from: string; readonly to: string };
type Fixture = {
  readonly namespace: string;
  readonly fa: readonly string[];
  readonly en: readonly string[];
  readonly quoted: Readonly<Record<string, { readonly fa: string; readonly en?: string }>>;
  readonly placeholders: Readonly<Record<string, readonly string[]>>;
  // Words of the handed-over texts that were wrong and are written differently in the dictionary.
  readonly corrections?: Readonly<Record<string, { readonly fa?: Replacement; readonly en?: Replacement }>>;
};

const NAMESPACES = [
  'common', 'navigation', 'dashboard', 'products', 'orders', 'inventory', 'purchasing', 'customers',
  'sizeguides', 'settings', 'auth', 'reports', 'accounting', 'woocommerce', 'onboarding', 'production',
] as const;

const fixtures = import.meta.glob<Fixture>('./fixture/*.json', { eager: true, import: 'default' });
const persian = import.meta.glob<DictionaryTree>('./fa/*.json', { eager: true, import: 'default' });
const english = import.meta.glob<DictionaryTree>('./en/*.json', { eager: true, import: 'default' });

const ZWNJ = /\u200C/g;
const ARABIC_YEH_OR_KAF = /[\u064A\u0643]/;

// A text with plural forms is one key; its "other" form stands for it in the checks below.
function flatten(tree: DictionaryTree, prefix = ''): [string, string][] {
  return Object.entries(tree).flatMap(([segment, value]): [string, string][] => {
    if (typeof value === 'string') return [[prefix + segment, value]];
    return isPluralForms(value) ? [[prefix + segment, value.other]] : flatten(value, `${prefix}${segment}.`);
  });
}

function pluralTexts(tree: DictionaryTree, prefix = ''): [string, PluralForms][] {
  return Object.entries(tree).flatMap(([segment, value]): [string, PluralForms][] => {
    if (typeof value === 'string') return [];
    return isPluralForms(value) ? [[prefix + segment, value]] : pluralTexts(value, `${prefix}${segment}.`);
  });
}

function placeholderNames(text: string): string[] {
  return [...new Set([...text.matchAll(/\{(\w+)\}/g)].map((match) => match[1]!))].sort();
}

function corrected(text: string, replacement: Replacement | undefined): string {
  return replacement ? text.replace(replacement.from, replacement.to) : text;
}

function withParameters(entries: [string, string][]): Record<string, string[]> {
  return Object.fromEntries(
    entries.map(([key, text]) => [key, placeholderNames(text)] as const).filter(([, names]) => names.length > 0),
  );
}

describe('dictionary fixture', () => {
  const all = NAMESPACES.map((namespace) => fixtures[`./fixture/${namespace}.json`]!);

  it('covers the sixteen namespaces with 2,052 Persian, 2,052 English and 31 parameterised keys', () => {
    expect(all.every(Boolean)).toBe(true);
    expect(all.reduce((sum, fixture) => sum + fixture.fa.length, 0)).toBe(2052);
    expect(all.reduce((sum, fixture) => sum + fixture.en.length, 0)).toBe(2052);
    expect(all.reduce((sum, fixture) => sum + Object.keys(fixture.placeholders).length, 0)).toBe(31);
  });
});

describe.each(NAMESPACES)('the %s dictionaries', (namespace) => {
  const fixture = fixtures[`./fixture/${namespace}.json`]!;
  const fa = persian[`./fa/${namespace}.json`];
  const en = english[`./en/${namespace}.json`];

  if (!fa && !en) {
    it.todo('are written in both languages');
    return;
  }

  it('exist in both languages', () => {
    expect(fa, 'Persian file').toBeDefined();
    expect(en, 'English file').toBeDefined();
  });
  if (!fa || !en) return;

  const faEntries = flatten(fa);
  const enEntries = flatten(en);
  const faTexts = Object.fromEntries(faEntries);
  const enTexts = Object.fromEntries(enEntries);

  it('give English every Persian key, and Persian every English one', () => {
    expect(fixture.en.filter((key) => !fixture.fa.includes(key))).toEqual([]);
    expect(fixture.fa.filter((key) => !fixture.en.includes(key))).toEqual([]);
  });

  it('hold every listed key in the listed order', () => {
    expect(faEntries.map(([key]) => key)).toEqual(fixture.fa);
    expect(enEntries.map(([key]) => key)).toEqual(fixture.en);
  });

  it('keep the fixed texts word for word', () => {
    for (const [key, quoted] of Object.entries(fixture.quoted)) {
      const correction = fixture.corrections?.[key];
      const expectedFa = corrected(quoted.fa, correction?.fa);
      expect(faTexts[key]?.replace(ZWNJ, ''), `fa ${key}`).toBe(expectedFa.replace(ZWNJ, ''));
      if (quoted.en === undefined) continue;
      expect(enTexts[key]?.replace(ZWNJ, ''), `en ${key}`).toBe(corrected(quoted.en, correction?.en).replace(ZWNJ, ''));
    }
  });

  it('give parameters to exactly the agreed keys, with the same names in both languages', () => {
    expect(withParameters(faEntries)).toEqual(fixture.placeholders);
    const englishOfParameterised = Object.fromEntries(
      Object.keys(fixture.placeholders).map((key) => [key, placeholderNames(enTexts[key] ?? '')]),
    );
    expect(withParameters(enEntries)).toEqual(englishOfParameterised);
    expect(englishOfParameterised).toEqual(fixture.placeholders);
  });

  it('write Persian with Persian letters and well-placed non-joiners', () => {
    for (const [key, text] of faEntries) {
      expect(ARABIC_YEH_OR_KAF.test(text), `Arabic yeh or kaf in ${key}: ${text}`).toBe(false);
      expect(/^\u200C|\u200C$|\s\u200C|\u200C\s|\u200C\u200C/.test(text), `stray non-joiner in ${key}`).toBe(false);
      expect(text.trim(), `empty text of ${key}`).not.toBe('');
    }
    for (const [key, text] of enEntries) expect(text.trim(), `empty English text of ${key}`).not.toBe('');
  });

  it('write a counted English text in its two forms with the same parameters, and Persian in one', () => {
    expect(pluralTexts(fa).map(([key]) => key), 'Persian plural forms').toEqual([]);
    for (const [key, forms] of pluralTexts(en)) {
      expect(Object.keys(forms).sort(), `forms of ${key}`).toEqual(['one', 'other']);
      expect(placeholderNames(forms.one ?? ''), `parameters of ${key}`).toEqual(placeholderNames(forms.other));
      expect(forms.one?.trim(), `empty singular of ${key}`).not.toBe('');
    }
  });
});
