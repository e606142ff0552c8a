// What a list's search looks in: one folded text per record, built from its own fields and the names of
// the records it refers to. The SQLite engine keeps these texts in a search table of its own (kept up to
// date inside each unit of work, never backed up); the other engines build them when they search.
// A list that searches adds its collection here.
import { LETTER_FOLDS, normalizeSearchText } from '../i18n/searchFolding';
import type { CollectionName } from './collections';
import { normalizeId, type StoredRecord } from './records';

/** A reference whose record's name is searched, or, without one, the name the record carries. */
export interface SearchedName {
  field: string;
  from: CollectionName;
  carried?: string;
}

export interface SearchedCollection {
  collection: CollectionName;
  /** Own fields whose text is searched. */
  fields: readonly string[];
  names: readonly SearchedName[];
  /** The record this one belongs to: a search of either also finds the other (a variant and its product). */
  parent?: { field: string; collection: CollectionName };
  /**
   * The field the collection's list is ordered by, kept beside the text so that a search of short words
   * walks the search table in the list's order and stops at the page. Without it the list is by id.
   */
  order?: string;
}

export const SEARCHED: readonly SearchedCollection[] = [
  {
    collection: 'products',
    fields: ['title', 'slug', 'sku', 'barcode', 'code', 'description', 'tags', 'brand'],
    names: [
      { field: 'brand_id', from: 'brands' },
      { field: 'category_id', from: 'categories' },
      { field: 'collection_id', from: 'collections' },
      { field: 'season_id', from: 'seasons' },
    ],
  },
  {
    collection: 'product_variants',
    fields: ['sku', 'barcode'],
    names: [
      { field: 'color_id', from: 'colors', carried: 'color_name' },
      { field: 'size_id', from: 'sizes', carried: 'size_name' },
    ],
    parent: { field: 'product_id', collection: 'products' },
  },
  {
    collection: 'orders',
    fields: ['order_number', 'notes'],
    names: [{ field: 'customer_id', from: 'customers', carried: 'customer_name' }],
    order: 'date_created',
  },
  { collection: 'customers', fields: ['name', 'phone', 'email'], names: [] },
  {
    collection: 'purchase_orders',
    fields: ['purchase_number', 'notes'],
    names: [{ field: 'supplier_id', from: 'suppliers', carried: 'supplier_name' }],
    order: 'date_created',
  },
  { collection: 'expenses', fields: ['title', 'description', 'paid_to', 'reference_code', 'notes'], names: [] },
  {
    // A sale's, purchase's or transfer's movement carries no SKU of its own: its variant lends it one.
    collection: 'inventory_movements',
    fields: ['sku', 'reference_id', 'note'],
    names: [{ field: 'variant_id', from: 'product_variants', carried: 'sku' }],
    order: 'created_at',
  },
  {
    collection: 'stock_transfers',
    fields: ['transfer_number', 'notes'],
    names: [
      { field: 'from_warehouse_id', from: 'warehouses' },
      { field: 'to_warehouse_id', from: 'warehouses' },
    ],
  },
];

/** Fields a named record lends the texts that name it: its name, and a customer's phone as well. */
const NAME_FIELDS: Partial<Record<CollectionName, readonly string[]>> = { customers: ['name', 'phone'], product_variants: ['sku', 'barcode'] };

export const nameFields = (collection: CollectionName): readonly string[] => NAME_FIELDS[collection] ?? ['name'];

/** The text a named record lends the texts that name it; none when its fields are empty. */
export function nameOf(collection: CollectionName, record: StoredRecord | null | undefined): string | undefined {
  if (!record) return undefined;
  const text = nameFields(collection)
    .map((f) => record[f])
    .filter((v) => typeof v === 'string' || typeof v === 'number')
    .map(String)
    .join(' ')
    .trim();
  return text || undefined;
}

export function searchedCollection(collection: CollectionName): SearchedCollection | undefined {
  return SEARCHED.find((s) => s.collection === collection);
}

/** Collections whose searched texts hold this one's names. */
export function namedBy(collection: CollectionName): Array<{ searched: SearchedCollection; field: string }> {
  return SEARCHED.flatMap((searched) => searched.names.filter((n) => n.from === collection).map((n) => ({ searched, field: n.field })));
}

/** Collections whose names the search texts hold. */
export const NAMED_COLLECTIONS: readonly CollectionName[] = [...new Set(SEARCHED.flatMap((s) => s.names.map((n) => n.from)))];

/** Names by collection and id. */
export type SearchNames = ReadonlyMap<CollectionName, ReadonlyMap<number, string>>;

export function namesOf(lists: ReadonlyMap<CollectionName, readonly StoredRecord[]>): SearchNames {
  const names = new Map<CollectionName, Map<number, string>>();
  for (const [collection, records] of lists) {
    const byId = new Map<number, string>();
    for (const record of records) {
      const id = normalizeId(record.id);
      const name = nameOf(collection, record);
      if (id !== undefined && name !== undefined) byId.set(id, name);
    }
    names.set(collection, byId);
  }
  return names;
}

/** The text of a field: a record expanded in place gives its name, a list its items. */
function fieldText(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (Array.isArray(value)) return value.map(fieldText).join(' ');
  if (typeof value === 'object') return typeof (value as StoredRecord).name === 'string' ? String((value as StoredRecord).name) : '';
  return String(value);
}

/** The folded text a search of the record looks in. */
export function searchText(searched: SearchedCollection, record: StoredRecord, names: SearchNames): string {
  const parts = searched.fields.map((f) => fieldText(record[f]));
  for (const { field, from, carried } of searched.names) {
    const id = normalizeId(record[field]);
    const named = id === undefined ? undefined : names.get(from)?.get(id);
    parts.push(named ?? (carried ? fieldText(record[carried]) : ''));
  }
  return normalizeSearchText(parts.filter(Boolean).join(' '));
}

/** The folded words of a search, each once; none for a blank search. */
export function searchWords(search: string): string[] {
  return [...new Set(normalizeSearchText(search).split(' ').filter(Boolean))];
}

/**
 * Changes whenever folding or the searched fields change, so that stored texts folded another way are
 * built again.
 */
export const SEARCH_VERSION = (() => {
  const probe = LETTER_FOLDS.map((f) => f.from).join('') + '۰۱۲٣٤٥ABC-_/\\';
  const text = JSON.stringify([normalizeSearchText(probe), SEARCHED, NAME_FIELDS]);
  let hash = 0;
  for (let i = 0; i < text.length; i++) hash = (Math.imul(hash, 31) + text.charCodeAt(i)) | 0;
  return `2.${(hash >>> 0).toString(36)}`;
})();

/**
 * The records of `collection` (held in memory) that a search finds: every word is in the record's own
 * text or in its parent's (or, for a parent, one of its children's). For engines without a search table.
 */
export function searchInMemory(
  collection: CollectionName,
  words: readonly string[],
  records: readonly StoredRecord[],
  related: (collection: CollectionName) => readonly StoredRecord[],
  names: SearchNames,
): StoredRecord[] {
  const searched = searchedCollection(collection);
  if (!searched || words.length === 0) return [...records];
  const extra = new Map<number, string[]>();
  const add = (id: number | undefined, text: string) => {
    if (id === undefined) return;
    const list = extra.get(id) ?? [];
    list.push(text);
    extra.set(id, list);
  };
  if (searched.parent) {
    const parentSearch = searchedCollection(searched.parent.collection);
    const parentText = new Map<number, string>();
    if (parentSearch) for (const p of related(searched.parent.collection)) parentText.set(normalizeId(p.id) ?? -1, searchText(parentSearch, p, names));
    for (const r of records) {
      const text = parentText.get(normalizeId(r[searched.parent.field]) ?? -1);
      if (text) add(normalizeId(r.id), text);
    }
  }
  for (const child of SEARCHED.filter((s) => s.parent?.collection === collection)) {
    for (const c of related(child.collection)) add(normalizeId(c[child.parent!.field]), searchText(child, c, names));
  }
  return records.filter((r) => {
    const own = searchText(searched, r, names);
    const others = extra.get(normalizeId(r.id) ?? -1) ?? [];
    return words.every((w) => own.includes(w) || others.some((t) => t.includes(w)));
  });
}

/** The records a search finds among `records`, reading related records and names through `list`. */
export function searchedRecords(
  collection: CollectionName,
  search: string,
  records: readonly StoredRecord[],
  list: (collection: CollectionName) => readonly StoredRecord[],
): StoredRecord[] {
  const words = searchWords(search);
  if (words.length === 0) return [...records];
  const names = namesOf(new Map(namesUsedBy(collection).map((c) => [c, list(c)])));
  return searchInMemory(collection, words, records, list, names);
}

/** The named collections a search of the collection reads: its own names, its parent's and its children's. */
function namesUsedBy(collection: CollectionName): CollectionName[] {
  const searched = searchedCollection(collection);
  if (!searched) return [];
  const family = [searched, ...(searched.parent ? [searchedCollection(searched.parent.collection)] : []), ...SEARCHED.filter((s) => s.parent?.collection === collection)];
  return [...new Set(family.flatMap((s) => s?.names.map((n) => n.from) ?? []))];
}
