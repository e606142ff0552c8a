// The resource table: per language, the namespace dictionaries. The dictionaries themselves are JSON
// files under locales/<language>/<namespace>.json, kept editable for translators.
import faCommon from './locales/fa/common.json';
import enCommon from './locales/en/common.json';
import faNavigation from './locales/fa/navigation.json';
import enNavigation from './locales/en/navigation.json';
import faAuth from './locales/fa/auth.json';
import enAuth from './locales/en/auth.json';
import faOnboarding from './locales/fa/onboarding.json';
import enOnboarding from './locales/en/onboarding.json';

export type DictionaryTree = { readonly [segment: string]: string | DictionaryTree };
export type Language = 'fa' | 'en';
export type ResourceTable = Readonly<Record<Language, Readonly<Record<string, DictionaryTree>>>>;

// Still to import once their dictionaries are written: dashboard, orders (and its alias order),
// purchasing, customers (and its alias customer), settings, reports, accounting, woocommerce, production.

// `product`, `order` and `customer` are aliases: the same object as their plural namespace.
const fa = {
  common: faCommon,
  navigation: faNavigation,
  auth: faAuth,
  onboarding: faOnboarding,
} as const;

const en = {
  common: enCommon,
  navigation: enNavigation,
  auth: enAuth,
  onboarding: enOnboarding,
} as const;

// Dotted keys of a dictionary tree, namespace first ("onboarding.dashboard.welcome.title").
type KeysOf<Tree> = {
  [Segment in keyof Tree & string]: Tree[Segment] extends string ? Segment : `${Segment}.${KeysOf<Tree[Segment]>}`;
}[keyof Tree & string];

// Texts that exist only in Persian; the English interface falls back to them.
type PersianOnlyKey =
  | 'navigation.productionGroup'
  | 'inventory.safetyStock'
  | 'inventory.damagedQuantity'
  | 'inventory.editThresholdsShort'
  | 'inventory.reorderPointNotice'
  | 'inventory.safetyStockNotice';

type Expect<Missing extends never> = Missing;

/** Fails to compile, naming the keys, when English lacks a Persian key or holds one Persian lacks. */
export type EnglishMatchesPersian = [
  Expect<Exclude<KeysOf<typeof fa>, KeysOf<typeof en> | PersianOnlyKey>>,
  Expect<Exclude<KeysOf<typeof en>, KeysOf<typeof fa>>>,
];

export const resources: ResourceTable = { fa, en };
