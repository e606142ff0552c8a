// A product search in a large catalog first asks the database which products can match at all: for
// each word, the products whose stored text (or whose variants' text) holds it, or that refer to a
// colour, size, brand or category whose name holds it. Only those are then read and matched exactly.
import { LETTER_FOLDS, normalizeSearchText } from '../i18n/searchFolding';
import type { CollectionName } from '../store/collections';
import type { FindAmong, FindAnyQuery } from '../store/sqlite-find-any';
import type { Scalar } from '../store/record-store';
import { normalizeId, type StoredRecord } from '../store/records';
import type { SearchLookups } from './catalog-read-fields';

export type FindAny = (
  collection: CollectionName,
  organizationId: number | undefined,
  any: FindAnyQuery,
  field?: string,
  among?: FindAmong,
) => Promise<unknown[] | null>;

/** Above this many candidates the exact match reads the lists instead. */
export const CANDIDATE_LIMIT = 2000;

/** The word in each of the three kinds of digits (stored text may hold any of them). */
function digitForms(word: string): string[] {
  if (!/[0-9]/.test(word)) return [word];
  const digits = (zero: number) => word.replace(/[0-9]/g, (d) => String.fromCharCode(zero + Number(d)));
  return [word, digits(0x06f0), digits(0x0660)];
}

/**
 * The folds that can turn stored text into the word: those into one of its letters, and the marks
 * that are removed. Other folds only make characters the word does not have.
 */
function foldsInto(word: string): Array<[string, string]> {
  return LETTER_FOLDS.filter(({ to }) => to === '' || word.includes(to)).flatMap(({ from, to }) => [...from].map((c): [string, string] => [c, to]));
}

/**
 * How the database can look for a folded word, null when it cannot: letters and digits of ASCII as
 * stored (its LIKE ignores their case); Persian and Arabic letters (which have no case) in the stored
 * text folded the way search folds it.
 */
export function storedSearch(word: string): Pick<FindAnyQuery, 'contains' | 'holds'> | null {
  if (/^[a-z0-9]+$/.test(word)) return { contains: digitForms(word) };
  if (/^[0-9\u0600-\u06FF]+$/.test(word)) return { holds: { texts: digitForms(word), replacing: foldsInto(word) } };
  return null;
}

/** A reference to the id as stored: a number or its text. */
export const referenceForms = (id: number | undefined): Scalar[] => (id === undefined ? [] : [id, String(id)]);

/** Ids of the records whose name holds the word, as a number and as text (references are stored both ways). */
function namedIds(records: Map<number, StoredRecord> | undefined, word: string): Scalar[] {
  if (!records) return [];
  const ids: Scalar[] = [];
  for (const [id, record] of records) if (normalizeSearchText(record.name).includes(word)) ids.push(id, String(id));
  return ids;
}

/** Products that may match the search; null when the database cannot tell (the caller reads everything). */
export async function candidateProducts(findAny: FindAny, search: string, lookups: SearchLookups, organizationId?: number): Promise<Set<number> | null> {
  // The longest word first: it likely narrows most, and the others are then looked for among its products.
  const words = [...new Set(normalizeSearchText(search).split(' ').filter(Boolean))].sort((a, b) => b.length - a.length);
  const searches = words.map(storedSearch);
  if (words.length === 0 || searches.includes(null)) return null;
  let candidates: Set<number> | null = null;
  for (const [i, word] of words.entries()) {
    const stored = searches[i]!;
    // A few products are looked up by id; among many, reading every row costs less.
    const ids = candidates && candidates.size <= CANDIDATE_LIMIT ? [...candidates] : null;
    const [own, viaVariants] = await Promise.all([
      findAny('products', organizationId, {
        ...stored,
        fieldIn: {
          brand_id: namedIds(lookups.brands, word),
          category_id: namedIds(lookups.categories, word),
          collection_id: namedIds(lookups.collections, word),
          season_id: namedIds(lookups.seasons, word),
        },
      }, 'id', ids ? { field: 'id', values: ids } : undefined),
      findAny(
        'product_variants',
        organizationId,
        { ...stored, fieldIn: { color_id: namedIds(lookups.colors, word), size_id: namedIds(lookups.sizes, word) } },
        'product_id',
        ids ? { field: 'product_id', values: ids.flatMap(referenceForms) } : undefined,
      ),
    ]);
    if (!own || !viaVariants) return null;
    const found = new Set<number>();
    for (const value of [...own, ...viaVariants]) {
      const id = normalizeId(value);
      if (id !== undefined && (!candidates || candidates.has(id))) found.add(id);
    }
    candidates = found;
    if (candidates.size === 0) break;
  }
  return candidates;
}
