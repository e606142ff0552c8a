// The search tables of the database file: per searched collection one row per record (id, organization,
// parent, folded text) with an FTS5 trigram index over the text. The page folds the text, since the
// system's SQLite cannot fold Persian; words shorter than a trigram are looked for with instr.
// A record that has children (a product and its variants) also keeps its family's text: its own and its
// children's, kept by triggers, so a short word or a check is one instr per record, not one per child.
import type { CollectionName } from './collections';
import { SEARCHED, searchedCollection, type SearchedCollection } from './search-index';
import type { SqlStatement } from './sql-connection';

export const searchTable = (collection: CollectionName) => `search_${collection}`;
const ftsTable = (collection: CollectionName) => `search_${collection}_fts`;

export const SEARCH_META =
  'CREATE TABLE IF NOT EXISTS search_meta (collection TEXT PRIMARY KEY, version TEXT NOT NULL)';
export const READ_SEARCH_META = 'SELECT collection, version FROM search_meta';
/** Marks every search table for building anew at the next start. */
export const FORGET_SEARCH_VERSIONS = 'DELETE FROM search_meta';

function ftsStatements(collection: CollectionName): string[] {
  const table = searchTable(collection);
  const fts = ftsTable(collection);
  return [
    `CREATE VIRTUAL TABLE IF NOT EXISTS ${fts} USING fts5(text, content='${table}', content_rowid='id', tokenize='trigram')`,
    `CREATE TRIGGER IF NOT EXISTS ${table}_ai AFTER INSERT ON ${table} BEGIN ` +
      `INSERT INTO ${fts} (rowid, text) VALUES (new.id, new.text); END`,
    `CREATE TRIGGER IF NOT EXISTS ${table}_ad AFTER DELETE ON ${table} BEGIN ` +
      `INSERT INTO ${fts} (${fts}, rowid, text) VALUES ('delete', old.id, old.text); END`,
    `CREATE TRIGGER IF NOT EXISTS ${table}_au AFTER UPDATE OF text ON ${table} BEGIN ` +
      `INSERT INTO ${fts} (${fts}, rowid, text) VALUES ('delete', old.id, old.text); ` +
      `INSERT INTO ${fts} (rowid, text) VALUES (new.id, new.text); END`,
  ];
}

function tableStatements(collection: CollectionName): string[] {
  const table = searchTable(collection);
  return [
    `CREATE TABLE IF NOT EXISTS ${table} (id INTEGER PRIMARY KEY, organization_id INTEGER, parent_id INTEGER, text TEXT NOT NULL, family TEXT, sort)`,
    `CREATE INDEX IF NOT EXISTS idx_${table}_parent ON ${table} (parent_id)`,
    // A short word in the own texts of records that keep a long family text reads this index, not their rows.
    ...(hasFamily(collection) ? [`CREATE INDEX IF NOT EXISTS idx_${table}_text ON ${table} (text)`] : []),
  ];
}

/**
 * A list ordered by a field walks this index for a search of short words: it holds the text too, so the
 * walk reads no row, and stops once the page is full. Made only by a rebuild, which adds the column to
 * tables of older databases.
 */
function orderStatements(collection: CollectionName): string[] {
  if (!searchedCollection(collection)?.order) return [];
  const table = searchTable(collection);
  return [`CREATE INDEX IF NOT EXISTS idx_${table}_sort ON ${table} (sort, id, organization_id, text)`];
}

/** The searched collections whose records have children in another searched collection. */
const childrenOf = (collection: CollectionName) => SEARCHED.filter((s) => s.parent?.collection === collection);
const hasFamily = (collection: CollectionName) => childrenOf(collection).length > 0;

/**
 * A parent's family text: its own text and its children's, joined by spaces. A searched word holds no
 * space, so it is in the family text exactly when it is in one of the texts.
 */
function familyText(parent: CollectionName): string {
  const table = searchTable(parent);
  const children = childrenOf(parent).map(
    (c) => `COALESCE(' ' || (SELECT group_concat(c.text, ' ') FROM ${searchTable(c.collection)} c WHERE c.parent_id = ${table}.id), '')`,
  );
  return [`${table}.text`, ...children].join(' || ');
}

/**
 * Triggers that keep the family texts of `parent` as its own and its children's texts change, and every
 * family text computed anew (after a table was filled without triggers).
 */
function familyStatements(parent: CollectionName): string[] {
  if (!hasFamily(parent)) return [];
  const table = searchTable(parent);
  const own = (id: string) => `UPDATE ${table} SET family = ${familyText(parent)} WHERE id = ${id};`;
  const statements = [
    `CREATE TRIGGER IF NOT EXISTS ${table}_family_ai AFTER INSERT ON ${table} BEGIN ${own('new.id')} END`,
    `CREATE TRIGGER IF NOT EXISTS ${table}_family_au AFTER UPDATE OF text ON ${table} BEGIN ${own('new.id')} END`,
  ];
  for (const child of childrenOf(parent)) {
    const childTable = searchTable(child.collection);
    statements.push(
      `CREATE TRIGGER IF NOT EXISTS ${childTable}_family_ai AFTER INSERT ON ${childTable} BEGIN ${own('new.parent_id')} END`,
      `CREATE TRIGGER IF NOT EXISTS ${childTable}_family_ad AFTER DELETE ON ${childTable} BEGIN ${own('old.parent_id')} END`,
      `CREATE TRIGGER IF NOT EXISTS ${childTable}_family_au AFTER UPDATE OF text, parent_id ON ${childTable} BEGIN ` +
        `${own('old.parent_id')} ${own('new.parent_id')} END`,
    );
  }
  statements.push(`UPDATE ${table} SET family = ${familyText(parent)}`);
  return statements;
}

export function searchSchemaStatements(): string[] {
  return [SEARCH_META, ...SEARCHED.flatMap((s) => [...tableStatements(s.collection), ...ftsStatements(s.collection)])];
}

export interface SearchRow {
  id: number;
  organizationId: number;
  parentId: number | null;
  text: string;
  /** The value of the field the list is ordered by (null without one). */
  sort: string | number | null;
}

export function upsertSearchRow(collection: CollectionName, row: SearchRow): SqlStatement {
  return {
    query:
      `INSERT INTO ${searchTable(collection)} (id, organization_id, parent_id, text, sort) VALUES ($1, $2, $3, $4, $5) ` +
      'ON CONFLICT(id) DO UPDATE SET organization_id = excluded.organization_id, parent_id = excluded.parent_id, text = excluded.text, sort = excluded.sort',
    values: [row.id, row.organizationId, row.parentId, row.text, row.sort],
  };
}

export function deleteSearchRow(collection: CollectionName, id: number): SqlStatement {
  return { query: `DELETE FROM ${searchTable(collection)} WHERE id = $1`, values: [id] };
}

const ROWS_PER_STATEMENT = 5000;

/**
 * The whole table anew: dropped, filled with plain inserts, then indexed at once (faster than a
 * trigger per row), and its version noted.
 */
export function rebuildSearchTable(collection: CollectionName, rows: readonly SearchRow[], version: string): SqlStatement[] {
  const table = searchTable(collection);
  // The table first without its indexes: they are made once its rows are in, one sort each.
  const [create, ...indexes] = tableStatements(collection);
  const statements: SqlStatement[] = [`DROP TABLE IF EXISTS ${ftsTable(collection)}`, `DROP TABLE IF EXISTS ${table}`, create!].map((query) => ({ query, values: [] }));
  for (let i = 0; i < rows.length; i += ROWS_PER_STATEMENT) {
    const part = rows.slice(i, i + ROWS_PER_STATEMENT).map((r) => [r.id, r.organizationId, r.parentId, r.text, r.sort]);
    statements.push({
      query:
        `INSERT OR REPLACE INTO ${table} (id, organization_id, parent_id, text, sort) SELECT json_extract(value, '$[0]'), ` +
        `json_extract(value, '$[1]'), json_extract(value, '$[2]'), json_extract(value, '$[3]'), json_extract(value, '$[4]') FROM json_each($1)`,
      values: [JSON.stringify(part)],
    });
  }
  const fts = ftsTable(collection);
  // The family texts the table takes part in: its own as a parent, its parent's as a child.
  const families = [collection, ...(searchedCollection(collection)?.parent ? [searchedCollection(collection)!.parent!.collection] : [])];
  statements.push(
    ...[...indexes, ...orderStatements(collection)].map((query) => ({ query, values: [] })),
    ...ftsStatements(collection).map((query) => ({ query, values: [] })),
    { query: `INSERT INTO ${fts} (${fts}) VALUES ('rebuild')`, values: [] },
    ...families.flatMap(familyStatements).map((query) => ({ query, values: [] })),
    { query: 'INSERT OR REPLACE INTO search_meta (collection, version) VALUES ($1, $2)', values: [collection, version] },
  );
  return statements;
}

/** A word as an FTS5 string: the trigram tokenizer then finds it anywhere in the text. */
const ftsString = (word: string) => `"${word.replace(/"/g, '""')}"`;

type Add = (value: unknown) => string;

/** Ids of the collection's records whose own text holds the word. */
function ownHits(add: Add, collection: CollectionName, word: string): string {
  if ([...word].length >= 3) return `SELECT rowid FROM ${ftsTable(collection)} WHERE ${ftsTable(collection)} MATCH ${add(ftsString(word))}`;
  return `SELECT id FROM ${searchTable(collection)} WHERE instr(text, ${add(word)}) > 0`;
}

/**
 * Ids of the records a word finds: in their own text, their parent's (a variant through its product) or
 * one of their children's (a product through its variants).
 */
export function wordHits(add: Add, searched: SearchedCollection, word: string): string {
  const table = searchTable(searched.collection);
  // A short word has no index to use: one pass over the family texts finds own and children's hits.
  const short = [...word].length < 3 && hasFamily(searched.collection);
  const parts = [short ? `SELECT id FROM ${table} WHERE instr(family, ${add(word)}) > 0` : ownHits(add, searched.collection, word)];
  if (searched.parent && searchedCollection(searched.parent.collection)) {
    parts.push(`SELECT id FROM ${table} WHERE parent_id IN (${ownHits(add, searched.parent.collection, word)})`);
  }
  for (const child of short ? [] : childrenOf(searched.collection)) {
    const childTable = searchTable(child.collection);
    parts.push(
      [...word].length >= 3
        ? `SELECT parent_id FROM ${childTable} WHERE id IN (${ownHits(add, child.collection, word)})`
        : `SELECT parent_id FROM ${childTable} WHERE instr(text, ${add(word)}) > 0`,
    );
  }
  return parts.join(' UNION ');
}

/**
 * The words the first lookup takes and their ids. A collection whose texts stand alone (no parent, no
 * children) looks up all its words of a trigram or more in one index match, which intersects them
 * there: a common word beside a rare one then costs no more than the rare one. Otherwise the longest
 * word alone. The words left are checked on the rows found.
 */
export function firstHits(add: Add, searched: SearchedCollection, words: readonly string[]): { hits: string; taken: string[] } {
  const alone = !searched.parent && !SEARCHED.some((s) => s.parent?.collection === searched.collection);
  const long = words.filter((w) => [...w].length >= 3);
  if (alone && long.length > 1) {
    const fts = ftsTable(searched.collection);
    return { hits: `SELECT rowid FROM ${fts} WHERE ${fts} MATCH ${add(long.map(ftsString).join(' AND '))}`, taken: long };
  }
  return { hits: wordHits(add, searched, words[0]!), taken: [words[0]!] };
}

/**
 * Whether the record `${table}.id` holds the word in its own, its parent's or a child's text: checked
 * on the few rows the first word found, cheaper than another word's whole set of hits.
 */
export function wordCheck(add: Add, searched: SearchedCollection, word: string, table: string): string {
  const own = searchTable(searched.collection);
  const w = add(word);
  const family = hasFamily(searched.collection);
  const parts = [`EXISTS (SELECT 1 FROM ${own} s WHERE s.id = ${table}.id AND instr(s.${family ? 'family' : 'text'}, ${w}) > 0)`];
  if (searched.parent && searchedCollection(searched.parent.collection)) {
    parts.push(
      `EXISTS (SELECT 1 FROM ${own} s JOIN ${searchTable(searched.parent.collection)} p ON p.id = s.parent_id ` +
        `WHERE s.id = ${table}.id AND instr(p.text, ${w}) > 0)`,
    );
  }
  for (const child of family ? [] : childrenOf(searched.collection)) {
    parts.push(`EXISTS (SELECT 1 FROM ${searchTable(child.collection)} c WHERE c.parent_id = ${table}.id AND instr(c.text, ${w}) > 0)`);
  }
  return `(${parts.join(' OR ')})`;
}

/**
 * Whether a search walks the search table in the list's order: only short words (no trigram index to
 * find them, so they may hit most records and sorting the hits would cost a pass over all of them), a
 * collection whose texts stand alone, and a list in id order or in the order its search table keeps.
 */
export function walksInOrder(searched: SearchedCollection, words: readonly string[], orderField: string | undefined): boolean {
  const alone = !searched.parent && !hasFamily(searched.collection);
  return alone && words.length > 0 && words.every((w) => [...w].length < 3) && (orderField === undefined || orderField === searched.order);
}

/**
 * One page of the records holding every short word, and their total, in one statement: the page walks
 * the search table's order index and stops when full; the total counts the hits in the same table.
 * `rows` narrows to the records the page's filters keep (a condition on `${collection}`), if any.
 */
export function shortWordsPage(
  add: Add,
  searched: SearchedCollection,
  words: readonly string[],
  scope: (column: string) => string,
  rows: (() => string) | null,
  order: { direction: 'ASC' | 'DESC'; byField: boolean },
  page: { limit: number; offset: number } | null,
  countUpTo?: number,
): string {
  return searchTablePage(add, searched.collection, () => words.map((w) => `instr(s.text, ${add(w)}) > 0`), scope, rows, order, page, countUpTo);
}

/**
 * The page and total of the records of `collection` whose search rows `s` meet every condition. With
 * `countUpTo` the count stops one past it, so a word most records hold costs no pass over all of them;
 * the page then comes out of that same walk (the count reaches past the page), so the rows are walked
 * once. `sets` are named subqueries the conditions share, found once for the page and its count.
 */
function searchTablePage(
  add: Add,
  collection: CollectionName,
  conditions: () => string[],
  scope: (column: string) => string,
  rows: (() => string) | null,
  order: { direction: 'ASC' | 'DESC'; byField: boolean },
  page: { limit: number; offset: number } | null,
  countUpTo?: number,
  sets: readonly string[] = [],
): string {
  const table = searchTable(collection);
  const hits = () => {
    const parts = [scope('s.organization_id'), ...conditions()];
    // The filters' own indexes give the ids they keep; a lookup per hit would read every hit's row.
    if (rows) parts.push(`s.id IN (SELECT id FROM ${collection} WHERE ${rows()})`);
    return parts.join(' AND ');
  };
  const d = order.direction;
  const by = (of: string) => (order.byField ? `${of}.sort ${d}, ${of}.id ${d}` : `${of}.id ${d}`);
  const withSets = (more: readonly string[], statement: string) => {
    const all = [...sets, ...more];
    return all.length > 0 ? `WITH ${all.join(', ')} ${statement}` : statement;
  };
  if (page && countUpTo !== undefined && page.offset + page.limit <= countUpTo + 1) {
    const walk = `found AS MATERIALIZED (SELECT s.id, s.sort FROM ${table} s WHERE ${hits()} ORDER BY ${by('s')} LIMIT ${add(countUpTo + 1)})`;
    return withSets(
      [walk],
      `SELECT r.data, (SELECT COUNT(*) FROM found) AS total FROM (SELECT f.id, f.sort FROM found f ORDER BY ${by('f')} ` +
        `LIMIT ${add(page.limit)} OFFSET ${add(page.offset)}) p JOIN ${collection} r ON r.id = p.id ORDER BY ${by('p')}`,
    );
  }
  const count =
    countUpTo === undefined
      ? `SELECT COUNT(*) FROM ${table} s WHERE ${hits()}`
      : `SELECT COUNT(*) FROM (SELECT 1 FROM ${table} s WHERE ${hits()} LIMIT ${add(countUpTo + 1)})`;
  if (!page) return withSets([], `SELECT (${count}) AS total`);
  return withSets(
    [],
    `SELECT r.data, (${count}) AS total FROM (SELECT s.id, s.sort FROM ${table} s WHERE ${hits()} ORDER BY ${by('s')} ` +
      `LIMIT ${add(page.limit)} OFFSET ${add(page.offset)}) p JOIN ${collection} r ON r.id = p.id ORDER BY ${by('p')}`,
  );
}

/**
 * Whether a search takes the page of a collection whose records belong to a parent (variants of a
 * product): its words are looked up once per parent, and the records' own texts read in one pass, in id
 * order either way.
 */
export function searchesWithParent(searched: SearchedCollection, words: readonly string[], orderField: string | undefined): boolean {
  const inIdOrder = orderField === undefined || orderField === 'id';
  return words.length > 0 && !!searched.parent && !!searchedCollection(searched.parent.collection) && !hasFamily(searched.collection) && inIdOrder;
}

/** Up to this many records a word finds, its hits are looked up first and the rest of the search checked on them. */
export const FEW_HITS = 20_000;

/** What a hit looked up first costs against a row read by the walk in id order, which checks each row as it goes. */
const HIT_COST = 4;

/**
 * Up to how many records a word may find for its hits to be looked up first, in a search table of about
 * `rows` rows. Without a cap on the count the walk reads every row, so the hits win up to `FEW_HITS`. With
 * one, the walk stops after `countUpTo + 1` matches, about (countUpTo + 1) × rows / hits rows: a word
 * that a tenth of the records hold is then cheaper walked than its hits gathered and sorted.
 */
export function fewHits(rows: number | undefined, countUpTo: number | undefined): number {
  if (countUpTo === undefined || rows === undefined || !(rows > 0)) return FEW_HITS;
  return Math.min(FEW_HITS, Math.ceil(Math.sqrt(((countUpTo + 1) * rows) / HIT_COST)));
}

/** Ids of the parents whose text holds the word. */
function parentHits(add: Add, searched: SearchedCollection, word: string): string {
  return ownHits(add, searched.parent!.collection, word);
}

/**
 * For each word of a trigram or more: how many records it finds in their own or their parent's text,
 * counted up to just past `upTo` (each index lookup stops there). One statement, columns e0, e1, ...
 */
export function hitEstimates(add: Add, searched: SearchedCollection, words: readonly string[], upTo = FEW_HITS): string {
  const table = searchTable(searched.collection);
  const limit = add(upTo + 1);
  const counted = (query: string) => `(SELECT COUNT(*) FROM (${query} LIMIT ${limit}))`;
  const columns = words.map(
    (w, i) => `${counted(ownHits(add, searched.collection, w))} + ${counted(`SELECT id FROM ${table} WHERE parent_id IN (${parentHits(add, searched, w)})`)} AS e${i}`,
  );
  return `SELECT ${columns.join(', ')}`;
}

/**
 * One page of the records holding every word in their own or their parent's text, and their total, in
 * one statement. Each word's parents are found once (a set, shared by the page and its count), not per
 * record. With `driving`, a word that finds few records, its hits are the only rows read; without, one
 * pass over the search table in id order finds the page and stops when it is full, and the total is that
 * pass over every row (or up to the cap). The unary + keeps the planner from gathering every hit through
 * an index and sorting them.
 */
export function withParentPage(
  add: Add,
  searched: SearchedCollection,
  words: readonly string[],
  driving: string | null,
  scope: (column: string) => string,
  rows: (() => string) | null,
  page: { limit: number; offset: number } | null,
  countUpTo?: number,
  direction: 'ASC' | 'DESC' = 'DESC',
): string {
  const table = searchTable(searched.collection);
  const sets: string[] = [];
  const set = (query: string) => {
    const name = `w${sets.length}`;
    sets.push(`${name}(id) AS MATERIALIZED (${query})`);
    return name;
  };
  const parts = words
    .filter((w) => w !== driving)
    .map((w) => `(instr(s.text, ${add(w)}) > 0 OR +s.parent_id IN ${set(parentHits(add, searched, w))})`);
  if (driving !== null) {
    parts.unshift(`s.id IN ${set(`${ownHits(add, searched.collection, driving)} UNION SELECT id FROM ${table} WHERE parent_id IN (${parentHits(add, searched, driving)})`)}`);
  }
  return searchTablePage(add, searched.collection, () => parts, scope, rows, { direction, byField: false }, page, countUpTo, sets);
}
