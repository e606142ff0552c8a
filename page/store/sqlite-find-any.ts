// The conditions of `findAny`: which stored records may hold a searched text or a referenced value.
// Texts are looked for in the record's JSON text, so a search narrows the rows before any JSON is parsed.
import type { Scalar } from './record-store';
import { jsonField } from './sqlite-schema';

export interface FindAnyQuery {
  /** Texts the stored text holds, ignoring the case of ASCII letters. */
  contains?: readonly string[];
  /** Texts the stored text holds exactly once each character `from` in it is replaced by `to`. */
  holds?: { texts: readonly string[]; replacing: ReadonlyArray<readonly [from: string, to: string]> };
  /** Fields holding one of the listed values. */
  fieldIn?: Readonly<Record<string, readonly Scalar[]>>;
}

/** Only among the records whose field holds one of the values (an indexed field or the id stays cheap). */
export interface FindAmong {
  field: string;
  values: readonly Scalar[];
}

type Add = (value: unknown) => string;

const escapeLike = (text: string) => text.replace(/[\\%_]/g, '\\$&');

/** The characters of the stored text that can become `c` once the pairs are replaced. */
function storedFormsOf(c: string, replacing: ReadonlyArray<readonly [string, string]>): string[] {
  const sources = replacing.filter(([, to]) => to === c).map(([from]) => from);
  return replacing.some(([from]) => from === c) ? sources : [c, ...sources];
}

/**
 * Replacing characters copies the whole text once per pair, so a row is first asked cheaply for the
 * characters the text needs: each that only itself can make, else the one with the fewest forms. Most
 * rows stop there.
 */
function heldCondition(add: Add, text: string, replacing: ReadonlyArray<readonly [string, string]>): string {
  if (text === '') return '1';
  const choices = [...new Set(text)].map((c) => storedFormsOf(c, replacing));
  const single = choices.filter((forms) => forms.length === 1);
  const needed = single.length > 0 ? single : [choices.reduce((best, forms) => (forms.length < best.length ? forms : best))];
  if (needed.some((forms) => forms.length === 0)) return '0';
  const present = needed.map((forms) => `(${forms.map((form) => `instr(data, ${add(form)}) > 0`).join(' OR ')})`).join(' AND ');
  const replaced = replacing.reduce((inner, [from, to]) => `replace(${inner}, ${add(from)}, ${add(to)})`, 'data');
  return `${present} AND instr(${replaced}, ${add(text)}) > 0`;
}

/** One condition that any of the query's texts or values satisfies; null when the query asks for nothing. */
export function findAnyCondition(add: Add, query: FindAnyQuery): string | null {
  const { contains = [], holds = { texts: [], replacing: [] } } = query;
  const alternatives = [
    ...contains.map((text) => `data LIKE ${add(`%${escapeLike(text)}%`)} ESCAPE '\\'`),
    ...holds.texts.map((text) => `(${heldCondition(add, text, holds.replacing)})`),
    ...Object.entries(query.fieldIn ?? {})
      .filter(([, values]) => values.length > 0)
      .map(([name, values]) => `${jsonField(name)} IN (SELECT value FROM json_each(${add(JSON.stringify(values))}))`),
  ];
  return alternatives.length > 0 ? `(${alternatives.join(' OR ')})` : null;
}

export function amongCondition(add: Add, among: FindAmong): string {
  return `${jsonField(among.field)} IN (SELECT value FROM json_each(${add(JSON.stringify(among.values))}))`;
}
