// What every store checks in the values it takes, whatever screen or import sends them: money numeric,
// not negative, within the currency's unit and below a ceiling; names not empty and without control or
// direction-override characters. Typed text is read by the one number reader.
import { NUMBER_CEILING, readNumber } from '../i18n/numberEntry';
import { localText, type TwoLanguageText } from '../i18n/localTexts';

export type ValueProblem =
  | 'notNumber'
  | 'negative'
  | 'tooPrecise'
  | 'beyondCeiling'
  | 'duplicateSku'
  | 'emptyName'
  | 'emptyTitle'
  | 'taxRateRange'
  | 'notWhole'
  | 'hiddenCharacters'
  | 'codeTooLong'
  | 'notPhone';

/** The longest SKU or barcode a store takes: scanners and labels read far shorter codes. */
export const CODE_MAX_LENGTH = 64;

/** The largest amount a store takes: far below where whole numbers stop being exact (2^53). */
export const MONEY_CEILING = NUMBER_CEILING;

/** Currencies counted in whole units (no smaller coin in use). */
const WHOLE_UNIT_CURRENCIES = new Set(['TOMAN', 'IRT', 'IRR', 'RIAL']);

const TEXTS: Record<ValueProblem, TwoLanguageText> = {
  notNumber: { fa: 'مقدار «{field}» باید عدد باشد.', en: 'The value of “{field}” must be a number.' },
  negative: { fa: 'مقدار «{field}» نمی‌تواند منفی باشد.', en: 'The value of “{field}” cannot be negative.' },
  tooPrecise: { fa: 'مقدار «{field}» بیش از واحد پول اعشار دارد ({value}).', en: 'The value of “{field}” has more decimals than the currency has ({value}).' },
  beyondCeiling: { fa: 'مقدار «{field}» از سقف مجاز بزرگ‌تر است ({value}).', en: 'The value of “{field}” is beyond the largest amount allowed ({value}).' },
  duplicateSku: { fa: 'کد کالای «{value}» پیش‌تر برای کالای دیگری ثبت شده است.', en: 'The SKU “{value}” is already used by another variant.' },
  emptyName: { fa: 'نام نمی‌تواند خالی باشد.', en: 'The name cannot be empty.' },
  emptyTitle: { fa: 'عنوان نمی‌تواند خالی باشد.', en: 'The title cannot be empty.' },
  taxRateRange: { fa: 'نرخ مالیات باید عددی از ۰ تا ۱۰۰ باشد ({value}).', en: 'The tax rate must be a number from 0 to 100 ({value}).' },
  notWhole: { fa: 'مقدار «{field}» باید عدد صحیح باشد ({value}).', en: 'The value of “{field}” must be a whole number ({value}).' },
  hiddenCharacters: { fa: '«{field}» نویسه‌ی کنترلی یا تغییر جهت دارد؛ آن را دوباره بنویسید.', en: 'The “{field}” holds a control or direction-override character; type it again.' },
  codeTooLong: { fa: '«{field}» بیش از ۶۴ نویسه است.', en: 'The “{field}” is longer than 64 characters.' },
  notPhone: { fa: 'شماره تلفن «{value}» فقط می‌تواند رقم، فاصله، خط تیره، پرانتز و + داشته باشد.', en: 'The phone number “{value}” may hold only digits, spaces, hyphens, brackets and +.' },
};

/** A value a store refused; nothing was written. */
export class ValueError extends Error {
  override readonly name = 'ValueError';
  constructor(
    readonly problem: ValueProblem,
    readonly field: string,
    readonly value: unknown = undefined,
  ) {
    super(`${field}: ${problem}${value !== undefined ? ` (${String(value)})` : ''}`);
  }
}

/** The refusal in the interface's language (`fa` or `en`). */
export function valueErrorText(error: ValueError, locale: string): string {
  return localText(TEXTS[error.problem], locale, { field: error.field, value: error.value === undefined ? '' : String(error.value) });
}

/** Whole units for rial and toman (and a record without a currency), cents otherwise. */
const decimalsOf = (currency: unknown) => (typeof currency !== 'string' || !currency.trim() || WHOLE_UNIT_CURRENCIES.has(currency.trim().toUpperCase()) ? 0 : 2);

/** A stored or typed number, else NaN: numbers as they are, texts through the one number reader. */
export function numberOf(value: unknown): number {
  if (typeof value === 'number') return value;
  if (typeof value !== 'string') return NaN;
  const read = readNumber(value);
  if (read.kind === 'refused' && read.problem === 'tooLarge') return Infinity;
  return read.kind === 'number' ? read.value : NaN;
}

/** The record with a typed amount ("۱۰۰", "1,200") as the number it reads as; other values as given. */
export function withAmountRead<T extends Record<string, unknown>>(record: T, field = 'amount'): T {
  const value = record[field];
  if (typeof value !== 'string' || value.trim() === '') return record;
  const n = numberOf(value);
  return Number.isFinite(n) ? { ...record, [field]: n } : record;
}

/**
 * An amount of money a store takes: numeric, not negative (unless `signed`), no finer than the currency's
 * unit and at most the ceiling; answered as a number. Empty values are for the caller to default.
 */
export function checkedMoney(value: unknown, field: string, options: { currency?: unknown; signed?: boolean } = {}): number {
  const n = numberOf(value);
  if (!Number.isFinite(n)) throw new ValueError(Number.isNaN(n) ? 'notNumber' : 'beyondCeiling', field, value);
  if (n < 0 && !options.signed) throw new ValueError('negative', field, value);
  if (Math.abs(n) > MONEY_CEILING) throw new ValueError('beyondCeiling', field, value);
  const scale = 10 ** decimalsOf(options.currency);
  if (Math.abs(Math.round(n * scale) - n * scale) > 1e-6) throw new ValueError('tooPrecise', field, value);
  return n === 0 ? 0 : n;
}

/**
 * A quantity of material a store takes (metres of cloth, kilograms of thread): numeric, not negative
 * (unless `signed`, for a stock move) and at most the ceiling; its decimals are kept.
 */
export function checkedQuantity(value: unknown, field: string, options: { signed?: boolean } = {}): number {
  const n = numberOf(value);
  if (!Number.isFinite(n)) throw new ValueError(Number.isNaN(n) ? 'notNumber' : 'beyondCeiling', field, value);
  if (n < 0 && !options.signed) throw new ValueError('negative', field, value);
  if (Math.abs(n) > MONEY_CEILING) throw new ValueError('beyondCeiling', field, value);
  return n === 0 ? 0 : n;
}

/** Checks the quantity fields present on a record (empty ones are left as they are). */
export function checkQuantityFields<T extends Record<string, unknown>>(record: T, fields: readonly string[]): T {
  const checked: Record<string, unknown> = { ...record };
  for (const field of fields) {
    const value = record[field];
    if (value === undefined || value === null || value === '') continue;
    checked[field] = checkedQuantity(value, field);
  }
  return checked as T;
}

/** The quantities of a raw material and of a bill-of-materials line. */
export const MATERIAL_QUANTITY_FIELDS = ['current_stock', 'min_stock'] as const;
export const BOM_LINE_QUANTITY_FIELDS = ['quantity_required'] as const;

/** Rounds an amount to the currency's unit: whole units for rial and toman, cents otherwise. */
export function roundToCurrencyUnit(amount: number, currency: unknown): number {
  const code = typeof currency === 'string' && currency.trim() ? currency.trim().toUpperCase() : 'TOMAN';
  const scale = WHOLE_UNIT_CURRENCIES.has(code) ? 1 : 100;
  return Math.round((amount + Number.EPSILON * Math.sign(amount)) * scale) / scale;
}

/** A computed amount (a share, a unit cost) rounded once to the currency's unit when stored. */
export const storedAmount = (amount: number, currency?: unknown): number => roundToCurrencyUnit(amount, currency);

/**
 * The amounts present on a record are numbers within the ceiling (a total the arithmetic made may carry
 * finer decimals than a typed amount, so only these two are checked). Empty ones are left as they are.
 */
export function checkWithinCeiling(record: Record<string, unknown>, fields: readonly string[]): void {
  for (const field of fields) {
    const value = record[field];
    if (value === undefined || value === null || value === '') continue;
    const n = numberOf(value);
    if (Number.isNaN(n)) throw new ValueError('notNumber', field, value);
    if (!(Math.abs(n) <= MONEY_CEILING)) throw new ValueError('beyondCeiling', field, value);
  }
}

/** Checks the money fields present on a record (empty ones are left as they are). */
export function checkMoneyFields<T extends Record<string, unknown>>(record: T, fields: readonly string[], currency?: unknown): T {
  const checked: Record<string, unknown> = { ...record };
  for (const field of fields) {
    const value = record[field];
    if (value === undefined || value === null || value === '') continue;
    checked[field] = checkedMoney(value, field, { currency });
  }
  return checked as T;
}

// C0 and C1 controls, and the bidirectional embeddings, overrides and isolates, which can make a name or a
// telephone read as something else on screen and on paper.
const LINE_BREAKS = /[\t\r\n\u2028\u2029]+/g;
const HIDDEN = /[\u0000-\u001F\u007F-\u009F\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/g;

/** A name or telephone as stored: control and direction-override characters removed, trimmed. */
export function cleanText(value: unknown): string {
  return String(value ?? '').replace(LINE_BREAKS, ' ').replace(HIDDEN, '').trim();
}

/** A tax rate in percent a store takes: a number from 0 to 100; empty is no tax. */
export function checkedTaxRate(value: unknown): number {
  if (value === undefined || value === null || value === '') return 0;
  const n = numberOf(value);
  if (!Number.isFinite(n) || n < 0 || n > 100) throw new ValueError('taxRateRange', 'tax_rate', value);
  return n;
}

/** A count of garments (units sold, bought, moved): a whole number within the ceiling, not negative unless `signed`. */
export function checkedCount(value: unknown, field: string, options: { signed?: boolean } = {}): number {
  const n = checkedQuantity(value, field, options);
  if (!Number.isInteger(n)) throw new ValueError('notWhole', field, value);
  return n;
}

/** Characters no code holds: controls, line breaks, the bidirectional embeddings, overrides and marks. */
const NOT_IN_CODES = /[\u0000-\u001F\u007F-\u009F\u200E\u200F\u202A-\u202E\u2066-\u2069\u061C]/;

/** A SKU or barcode a store takes: no hidden characters, at most the longest code; outer spaces dropped. */
export function checkedCode(value: unknown, field: string): string {
  const code = String(value ?? '').trim();
  if (NOT_IN_CODES.test(code)) throw new ValueError('hiddenCharacters', field);
  if (code.length > CODE_MAX_LENGTH) throw new ValueError('codeTooLong', field);
  return code;
}

// What a telephone may hold once its hidden characters are gone: digits (either set), spaces, "+", "-", ".", "()" and "/".
const PHONE = /^\+?[\d\u06F0-\u06F9\u0660-\u0669\s\-().\/]*$/;

/** A telephone a store takes: hidden characters removed, then only the signs a number is written with. */
export function checkedPhone(value: unknown): string {
  const phone = cleanText(value);
  if (phone.length > CODE_MAX_LENGTH) throw new ValueError('codeTooLong', 'phone');
  if (!PHONE.test(phone)) throw new ValueError('notPhone', 'phone', phone);
  return phone;
}

/** A title a store takes (a product's): cleaned, and not empty. */
export function checkedTitle(value: unknown, field = 'title'): string {
  const title = cleanText(value);
  if (!title) throw new ValueError('emptyTitle', field);
  return title;
}

/** A name a store takes: cleaned, and not empty. */
export function checkedName(value: unknown, field = 'name'): string {
  const name = cleanText(value);
  if (!name) throw new ValueError('emptyName', field);
  return name;
}

/** The money fields of a variant. */
export const VARIANT_MONEY_FIELDS = ['price', 'cost', 'buy_price', 'cost_price', 'wholesale_price'] as const;

/**
 * A variant's fields as a store takes them: money checked; a SKU already held by another variant of the
 * organization (`skuHolder` answers the id holding it, if any) refused.
 */
export async function checkedVariant<T extends Record<string, unknown>>(variant: T, ownId: number | undefined, skuHolder: (sku: string) => Promise<number[]>): Promise<T> {
  const checked: Record<string, unknown> = checkMoneyFields(variant, VARIANT_MONEY_FIELDS);
  for (const field of ['sku', 'barcode'] as const) if (typeof variant[field] === 'string') checked[field] = checkedCode(variant[field], field);
  const sku = typeof variant.sku === 'string' ? variant.sku.trim() : variant.sku == null ? '' : String(variant.sku);
  if (sku) {
    const holders = (await skuHolder(sku)).filter((id) => id !== ownId);
    if (holders.length > 0) throw new ValueError('duplicateSku', 'sku', sku);
  }
  return checked as T;
}

/** A product as a store takes it: a new one, or one whose title is given, has a title that is not empty. */
export function checkedProduct<T extends Record<string, unknown>>(product: T, isNew: boolean): T {
  if (!isNew && !('title' in product)) return product;
  return { ...product, title: checkedTitle(product.title) };
}

/** A supplier's telephone as a store takes it (its name has its own default). */
export function checkedSupplierPhone<T extends Record<string, unknown>>(supplier: T): T {
  return supplier.phone === undefined || supplier.phone === null ? supplier : { ...supplier, phone: checkedPhone(supplier.phone) };
}

/** A customer or supplier as a store takes it: a name given is cleaned and not empty; the telephone cleaned. */
export function checkedParty<T extends Record<string, unknown>>(party: T, _isNew?: boolean): T {
  const checked: Record<string, unknown> = { ...party };
  if ('name' in party) checked.name = checkedName(party.name);
  if (party.phone !== undefined && party.phone !== null) checked.phone = checkedPhone(party.phone);
  return checked as T;
}

/** A stored value that breaks the checks (a restored backup keeps it, for the owner to mend). */
export interface ValueToMend {
  collection: string;
  id: unknown;
  field: string;
  value: unknown;
  problem: ValueProblem;
}

const MONEY_FIELDS_OF: Readonly<Record<string, readonly string[]>> = {
  product_variants: VARIANT_MONEY_FIELDS,
  order_items: ['unit_price', 'discount', 'unit_cost'],
  expenses: ['amount'],
  treasury_transactions: ['amount'],
  purchase_order_items: ['unit_cost'],
};
const QUANTITY_FIELDS_OF: Readonly<Record<string, readonly string[]>> = {
  raw_materials: MATERIAL_QUANTITY_FIELDS,
  bom_items: BOM_LINE_QUANTITY_FIELDS,
};
const NAMED = new Set(['customers', 'suppliers']);
// Texts with a shape of their own: codes scanners read, telephones, a product's title.
const TEXT_CHECKS_OF: Readonly<Record<string, ReadonlyArray<readonly [string, (value: unknown) => unknown]>>> = {
  product_variants: [['sku', (v) => checkedCode(v, 'sku')], ['barcode', (v) => checkedCode(v, 'barcode')]],
  customers: [['phone', checkedPhone]],
  suppliers: [['phone', checkedPhone]],
  products: [['title', (v) => checkedTitle(v)]],
};

/** The values of a record that the stores would refuse today. */
export function valuesToMend(collection: string, record: Record<string, unknown>): ValueToMend[] {
  const found: ValueToMend[] = [];
  for (const field of MONEY_FIELDS_OF[collection] ?? []) {
    const value = record[field];
    if (value === undefined || value === null || value === '') continue;
    try {
      checkedMoney(value, field, { currency: record.currency });
    } catch (error) {
      if (error instanceof ValueError) found.push({ collection, id: record.id, field, value, problem: error.problem });
    }
  }
  for (const field of QUANTITY_FIELDS_OF[collection] ?? []) {
    const value = record[field];
    if (value === undefined || value === null || value === '') continue;
    try {
      checkedQuantity(value, field);
    } catch (error) {
      if (error instanceof ValueError) found.push({ collection, id: record.id, field, value, problem: error.problem });
    }
  }
  if (NAMED.has(collection) && !cleanText(record.name)) found.push({ collection, id: record.id, field: 'name', value: record.name, problem: 'emptyName' });
  for (const [field, check] of TEXT_CHECKS_OF[collection] ?? []) {
    const value = record[field];
    if ((value === undefined || value === null) && field !== 'title') continue;
    try {
      check(value);
    } catch (error) {
      if (error instanceof ValueError) found.push({ collection, id: record.id, field, value, problem: error.problem });
    }
  }
  return found;
}
