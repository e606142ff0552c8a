// The variants list's search, as both the store and the screen apply it: the SKU or the product title
// in lower case holds the search in lower case, or the barcode holds it as typed. Letters are not folded.
import { normalizeId, type StoredRecord } from '../store/records';
import { UNKNOWN_PRODUCT_TITLE } from './catalog-records';
import { variantProductTitle } from './catalog-read-fields';
import { referenceForms, type FindAny } from './product-search-prefilter';

const text = (value: unknown) => (typeof value === 'string' || typeof value === 'number' ? String(value) : '');

/** A blank search keeps every variant. */
export function matchesVariantSearch(variant: StoredRecord, search: string): boolean {
  if (search.trim() === '') return true;
  const needle = search.toLowerCase();
  return text(variant.sku).toLowerCase().includes(needle) || text(variant.barcode).includes(search) || text(variant.product_title).toLowerCase().includes(needle);
}

/** Above this many variants whose own text may hold the search, the list is read instead. */
export const VARIANT_CANDIDATE_LIMIT = 2000;

const ids = (values: readonly unknown[]) => [...new Set(values.map(normalizeId).filter((id): id is number => id !== undefined))];

/**
 * The ids of the variants a search finds, newest first, asking the database which records hold the
 * search: every variant of a product whose title holds it matches, the few others whose own text holds
 * it are read and matched. Null when the database cannot tell (a search with letters it compares by
 * case, or too many candidates): the caller reads the list.
 */
export async function searchedVariantIds(findAny: FindAny, search: string, organizationId?: number): Promise<number[] | null> {
  const needle = search.toLowerCase();
  // The stored text holds the search as typed only for text JSON writes as it is; letters other than
  // ASCII must have no case, since the database's LIKE ignores case for ASCII alone.
  const comparable = [...needle].every((c) => c >= ' ' && c !== '"' && c !== '\\' && (c <= '~' || c.toUpperCase() === c));
  if (!comparable || UNKNOWN_PRODUCT_TITLE.includes(needle)) return null;
  const [own, mayBeTitled] = await Promise.all([
    findAny('product_variants', organizationId, { contains: [needle] }, 'id'),
    findAny('products', organizationId, { contains: [needle] }),
  ]);
  if (!own || !mayBeTitled) return null;
  const titled = (mayBeTitled as StoredRecord[]).filter((p) => matchesVariantSearch({ product_title: variantProductTitle({}, p) }, search));
  const titledIds = ids(titled.map((p) => p.id));
  const ofTitled = titledIds.length > 0 ? await findAny('product_variants', organizationId, { fieldIn: { product_id: titledIds.flatMap(referenceForms) } }, 'id') : [];
  if (!ofTitled) return null;
  const found = new Set(ids(ofTitled));
  const others = ids(own).filter((id) => !found.has(id));
  if (others.length > VARIANT_CANDIDATE_LIMIT) return null;
  if (others.length > 0) {
    const variants = (await findAny('product_variants', organizationId, { fieldIn: { id: others } })) as StoredRecord[] | null;
    const productIds = variants ? ids(variants.map((v) => v.product_id)) : [];
    const products = productIds.length > 0 ? ((await findAny('products', organizationId, { fieldIn: { id: productIds } })) as StoredRecord[] | null) : [];
    if (!variants || !products) return null;
    const byId = new Map(products.map((p) => [normalizeId(p.id), p]));
    const matching = variants.filter((v) => matchesVariantSearch({ ...v, product_title: variantProductTitle(v, byId.get(normalizeId(v.product_id))) }, search));
    for (const id of ids(matching.map((v) => v.id))) found.add(id);
  }
  return [...found].sort((a, b) => b - a);
}
