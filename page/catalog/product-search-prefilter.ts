// A product search in a large catalog first asks the database which products can match at all: for
// each word, the products whose stored text (or whose variants' text) holds it, or that refer to a
// colour, size, brand or category whose name holds it. Only those are then read and matched exactly.
import { normalizeSearchText } from '../i18n/searchFolding';
import type { CollectionName } from '../store/collections';
import type { Scalar } from '../store/record-store';
import { normalizeId, type StoredRecord } from '../store/records';
import type { SearchLookups } from './catalog-read-fields';

export type FindAny = (
  collection: CollectionName,
  organizationId: number | undefined,
  any: { contains?: readonly string[]; fieldIn?: Readonly<Record<string, readonly Scalar[]>> },
  field?: string,
) => Promise<unknown[] | null>;

/** Above this many candidates the exact match reads the lists instead. */
export const CANDIDATE_LIMIT = 500;

/**
 * The texts a folded word can be stored as, when the database can look for them: letters and digits
 * of ASCII (its LIKE ignores their case), digits also in Persian and Arabic-Indic form. Null otherwise.
 */
export function storedForms(word: string): string[] | null {
  if (!/^[a-z0-9]+$/.test(word)) return null;
  if (!/[0-9]/.test(word)) return [word];
  const digits = (zero: number) => word.replace(/[0-9]/g, (d) => String.fromCharCode(zero + Number(d)));
  return [word, digits(0x06f0), digits(0x0660)];
}

/** Ids of the records whose name holds the word, as a number and as text (references are stored both ways). */
function namedIds(records: Map<number, StoredRecord> | undefined, word: string): Scalar[] {
  if (!records) return [];
  const ids: Scalar[] = [];
  for (const [id, record] of records) if (normalizeSearchText(record.name).includes(word)) ids.push(id, String(id));
  return ids;
}

/** Products that may match the search; null when the database cannot tell (the caller reads everything). */
export async function candidateProducts(findAny: FindAny, search: string, lookups: SearchLookups, organizationId?: number): Promise<Set<number> | null> {
  const words = normalizeSearchText(search).split(' ').filter(Boolean);
  if (words.length === 0) return null;
  let candidates: Set<number> | null = null;
  for (const word of words) {
    const forms = storedForms(word);
    if (!forms) return null;
    const [own, viaVariants] = await Promise.all([
      findAny('products', organizationId, {
        contains: forms,
        fieldIn: {
          brand_id: namedIds(lookups.brands, word),
          category_id: namedIds(lookups.categories, word),
          collection_id: namedIds(lookups.collections, word),
          season_id: namedIds(lookups.seasons, word),
        },
      }, 'id'),
      findAny('product_variants', organizationId, { contains: forms, fieldIn: { color_id: namedIds(lookups.colors, word), size_id: namedIds(lookups.sizes, word) } }, 'product_id'),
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
