// The catalog's search as filters the cloud service answers: the service compares stored text as it is,
// so each folded word is asked for in the forms text may be stored in (either digit set, Persian or
// Arabic kaf and yeh, alef with madda or hamza, teh marbuta…), and names of colours, sizes, brands… are
// matched here and asked for by id.
import { normalizeSearchText } from '../i18n/searchFolding';
import { normalizeId, type StoredRecord } from '../store/records';
import { searchWords } from '../store/search-index';

type Filter = Record<string, unknown>;
type Lists = Record<'colors' | 'sizes' | 'brands' | 'categories' | 'collections' | 'seasons', StoredRecord[]>;

const DIGIT_SETS = [0x30, 0x06f0, 0x0660];
const ARABIC_LETTERS: Record<string, string> = { '\u06A9': '\u0643', '\u06CC': '\u064A' };

/**
 * The other letters the search folds into a folded letter, as stored text may hold them: alef with madda
 * or hamza, waw with hamza, yeh with hamza inside a word and alef maksura at its end, teh marbuta at its end.
 * (Arabic kaf and yeh come with the Arabic keyboard as a whole.)
 */
function otherLetters(letter: string, last: boolean): string[] {
  switch (letter) {
    case '\u0627':
      return ['\u0622', '\u0623', '\u0625'];
    case '\u0648':
      return ['\u0624'];
    case '\u06CC':
    case '\u064A':
      return last ? ['\u0649'] : ['\u0626'];
    case '\u0647':
      return last ? ['\u0629'] : [];
    default:
      return [];
  }
}

/** At most this many forms of one word are asked for. */
const MOST_FORMS = 24;
/**
 * At most about this many conditions go into one request's filter: the filter travels in the address,
 * which the service refuses past its length (a 431 answer), so a search of many words asks for fewer
 * forms of each.
 */
export const MOST_CONDITIONS = 100;

/** The word with one of its letters in each other stored form (one letter at a time). */
function withOneLetterChanged(word: string): string[] {
  const letters = [...word];
  return letters.flatMap((letter, i) => otherLetters(letter, i === letters.length - 1).map((other) => [...letters.slice(0, i), other, ...letters.slice(i + 1)].join('')));
}

/**
 * The folded word in the forms stored text may hold it, so the service's plain comparison finds what the
 * local search finds: every digit set, the Persian or Arabic keyboard's kaf and yeh, and each letter the
 * search folds (آ أ إ into ا, ة into ه, ى ئ into ی, ؤ into و) in its stored forms. Vowel marks and
 * zero-width marks need no forms: the word is folded without them, and a mark in stored text sits between
 * two words. The likeliest forms come first, so a shorter list (`most`) keeps them.
 */
export function storedForms(word: string, most = MOST_FORMS): string[] {
  const digitSets = /[0-9]/.test(word) ? DIGIT_SETS : [0x30];
  const persian = digitSets.map((zero) => word.replace(/[0-9]/g, (d) => String.fromCharCode(zero + Number(d))));
  const arabic = persian.map((form) => form.replace(/[\u06A9\u06CC]/g, (c) => ARABIC_LETTERS[c]!));
  // Text typed on a Persian keyboard first (with its madda and hamza where they belong), then the Arabic keyboard's.
  const forms = new Set([...persian, ...persian.flatMap(withOneLetterChanged), ...arabic, ...arabic.flatMap(withOneLetterChanged)]);
  return [...forms].slice(0, Math.max(1, Math.min(most, MOST_FORMS)));
}

/** How many forms of each word fit a request of `words` words, each form asked for in `fieldsPerForm` conditions. */
export function formsPerWord(words: number, fieldsPerForm: number): number {
  return Math.max(1, Math.floor(MOST_CONDITIONS / (Math.max(1, words) * Math.max(1, fieldsPerForm))));
}

/** Each word in one of the conditions `textOf` gives each of its stored forms: the `_and` of a search's filter. */
export function everyWordIn(words: readonly string[], textOf: (form: string) => Filter[]): Filter[] {
  const most = formsPerWord(words.length, textOf('').length);
  return words.map((word) => ({ _or: storedForms(word, most).flatMap(textOf) }));
}

const textIn = (fields: readonly string[], word: string, most?: number): Filter[] =>
  storedForms(word, most).flatMap((form) => fields.map((field) => ({ [field]: { _icontains: form } })));

/** Ids (as number and text) of the records whose folded name holds the word. */
function named(records: readonly StoredRecord[], word: string): Array<number | string> {
  return records.filter((r) => normalizeSearchText(r.name).includes(word)).flatMap((r) => {
    const id = normalizeId(r.id);
    return id === undefined ? [] : [id, String(id)];
  });
}

const among = (field: string, values: ReadonlyArray<number | string>): Filter[] => (values.length > 0 ? [{ [field]: { _in: values } }] : []);

// A product's SKUs and barcodes live on its variants (the service's products have no such fields).
export const PRODUCT_TEXT_FIELDS = ['title', 'slug', 'code', 'description', 'tags'];
const VARIANT_TEXT_FIELDS = ['sku', 'barcode'];

export interface SearchReads {
  lists(): Promise<Lists>;
  /** Values of `field` of the records of the collection matching the filter. */
  values(collection: 'products' | 'product_variants', field: string, filter: Filter): Promise<unknown[]>;
}

const idForms = (values: unknown[]) =>
  [...new Set(values.map(normalizeId).filter((id): id is number => id !== undefined))].flatMap((id) => [id, String(id)]);

/** Products whose texts, names or variants hold every word of the search; null for a blank search. */
export async function productSearchFilter(search: string, reads: SearchReads): Promise<Filter | null> {
  const words = searchWords(search);
  if (words.length === 0) return null;
  const lists = await reads.lists();
  const most = formsPerWord(words.length, PRODUCT_TEXT_FIELDS.length);
  const parts = await Promise.all(
    words.map(async (word) => {
      const viaVariants = await reads.values('product_variants', 'product_id', {
        _or: [...textIn(VARIANT_TEXT_FIELDS, word), ...among('color_id', named(lists.colors, word)), ...among('size_id', named(lists.sizes, word))],
      });
      return {
        _or: [
          ...textIn(PRODUCT_TEXT_FIELDS, word, most),
          ...among('brand_id', named(lists.brands, word)),
          ...among('category_id', named(lists.categories, word)),
          ...among('collection_id', named(lists.collections, word)),
          ...among('season_id', named(lists.seasons, word)),
          ...among('id', idForms(viaVariants)),
        ],
      };
    }),
  );
  return { _and: parts };
}

/** Variants whose SKU, barcode, colour, size or product title hold every word; null for a blank search. */
export async function variantSearchFilter(search: string, reads: SearchReads): Promise<Filter | null> {
  const words = searchWords(search);
  if (words.length === 0) return null;
  const lists = await reads.lists();
  const most = formsPerWord(words.length, VARIANT_TEXT_FIELDS.length);
  const parts = await Promise.all(
    words.map(async (word) => {
      const titled = await reads.values('products', 'id', { _or: textIn(['title'], word) });
      return {
        _or: [
          ...textIn(VARIANT_TEXT_FIELDS, word, most),
          ...among('color_id', named(lists.colors, word)),
          ...among('size_id', named(lists.sizes, word)),
          ...among('product_id', idForms(titled)),
        ],
      };
    }),
  );
  return { _and: parts };
}
