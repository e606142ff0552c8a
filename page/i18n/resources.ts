// The resource table: per language, the namespace dictionaries. The dictionaries themselves are JSON
// files under locales/<language>/<namespace>.json, kept editable for translators.
import faCommon from './locales/fa/common.json';
import enCommon from './locales/en/common.json';
import faNavigation from './locales/fa/navigation.json';
import enNavigation from './locales/en/navigation.json';
import faDashboard from './locales/fa/dashboard.json';
import enDashboard from './locales/en/dashboard.json';
import faProducts from './locales/fa/products.json';
import enProducts from './locales/en/products.json';
import faOrders from './locales/fa/orders.json';
import enOrders from './locales/en/orders.json';
import faInventory from './locales/fa/inventory.json';
import enInventory from './locales/en/inventory.json';
import faPurchasing from './locales/fa/purchasing.json';
import enPurchasing from './locales/en/purchasing.json';
import faCustomers from './locales/fa/customers.json';
import enCustomers from './locales/en/customers.json';
import faSizeguides from './locales/fa/sizeguides.json';
import enSizeguides from './locales/en/sizeguides.json';
import faSettings from './locales/fa/settings.json';
import enSettings from './locales/en/settings.json';
import faAuth from './locales/fa/auth.json';
import enAuth from './locales/en/auth.json';
import faReports from './locales/fa/reports.json';
import enReports from './locales/en/reports.json';
import faAccounting from './locales/fa/accounting.json';
import enAccounting from './locales/en/accounting.json';
import faWoocommerce from './locales/fa/woocommerce.json';
import enWoocommerce from './locales/en/woocommerce.json';
import faOnboarding from './locales/fa/onboarding.json';
import enOnboarding from './locales/en/onboarding.json';
import faProduction from './locales/fa/production.json';
import enProduction from './locales/en/production.json';

export type DictionaryTree = { readonly [segment: string]: string | DictionaryTree };
export type Language = 'fa' | 'en';
export type ResourceTable = Readonly<Record<Language, Readonly<Record<string, DictionaryTree>>>>;

// `product`, `order` and `customer` are aliases: the same object as their plural namespace.
const fa = {
  common: faCommon,
  navigation: faNavigation,
  dashboard: faDashboard,
  products: faProducts,
  product: faProducts,
  orders: faOrders,
  order: faOrders,
  inventory: faInventory,
  purchasing: faPurchasing,
  customers: faCustomers,
  customer: faCustomers,
  sizeguides: faSizeguides,
  settings: faSettings,
  auth: faAuth,
  reports: faReports,
  accounting: faAccounting,
  woocommerce: faWoocommerce,
  onboarding: faOnboarding,
  production: faProduction,
} as const;

const en = {
  common: enCommon,
  navigation: enNavigation,
  dashboard: enDashboard,
  products: enProducts,
  product: enProducts,
  orders: enOrders,
  order: enOrders,
  inventory: enInventory,
  purchasing: enPurchasing,
  customers: enCustomers,
  customer: enCustomers,
  sizeguides: enSizeguides,
  settings: enSettings,
  auth: enAuth,
  reports: enReports,
  accounting: enAccounting,
  woocommerce: enWoocommerce,
  onboarding: enOnboarding,
  production: enProduction,
} as const;

// A text: a string, or a group holding only plural forms ("one", "other"...), which counts as one key.
type IsText<Value> = Value extends string
  ? true
  : Value extends { readonly other: string }
    ? [Exclude<keyof Value, Intl.LDMLPluralRule>] extends [never] ? true : false
    : false;

// Dotted keys of a dictionary tree, namespace first ("onboarding.dashboard.welcome.title").
type KeysOf<Tree> = {
  [Segment in keyof Tree & string]: IsText<Tree[Segment]> extends true ? Segment : `${Segment}.${KeysOf<Tree[Segment]>}`;
}[keyof Tree & string];

type Expect<Missing extends never> = Missing;

/** Fails to compile, naming the keys, when English lacks a Persian key or holds one Persian lacks. */
export type EnglishMatchesPersian = [
  Expect<Exclude<KeysOf<typeof fa>, KeysOf<typeof en>>>,
  Expect<Exclude<KeysOf<typeof en>, KeysOf<typeof fa>>>,
];

export const resources: ResourceTable = { fa, en };
