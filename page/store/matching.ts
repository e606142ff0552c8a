// Predicates the engines and pending units share, so an in-memory filter means what the SQL filter means.
import { latinDigits } from '../i18n/numberEntry';
import type { AtOrBelow, FieldMatch, Filled, Scalar } from './record-store';
import type { StoredRecord } from './records';

const FIELD_NAME = /^[A-Za-z_][A-Za-z0-9_]*$/;

/** Field names are spliced into SQL paths, so only plain names are accepted. */
export function checkFieldName(field: string): string {
  if (!FIELD_NAME.test(field)) throw new Error(`Invalid field name: ${field}`);
  return field;
}

function sameValue(stored: unknown, wanted: unknown): boolean {
  if (wanted === null) return stored === null || stored === undefined;
  if (typeof wanted === 'boolean') return stored === wanted || stored === (wanted ? 1 : 0);
  return stored === wanted;
}

export function matchesFields(record: StoredRecord, where: FieldMatch | undefined): boolean {
  if (!where) return true;
  return Object.entries(where).every(([field, value]) => sameValue(record[checkFieldName(field)], value));
}

/** matchesFields with the names checked once, for filtering many records. */
export function fieldsMatcher(where: FieldMatch): (record: StoredRecord) => boolean {
  const wanted = Object.entries(where).map(([field, value]) => [checkFieldName(field), value] as const);
  return (record) => wanted.every(([field, value]) => sameValue(record[field], value));
}

export function matchesReference(record: StoredRecord, referenceType: string, referenceId: unknown): boolean {
  return record.reference_type === referenceType && String(record.reference_id ?? '') === String(referenceId ?? '');
}

/** Lower case, and Latin digits for Persian and Arabic ones: a text typed in either digit set finds the other. */
export function plainFold(text: string): string {
  return latinDigits(text.toLowerCase());
}

/** Every word of the query occurs in the joined fields (both folded). */
export function matchesSearch(
  values: readonly unknown[],
  text: string,
  fold: (text: string) => string = plainFold,
): boolean {
  const words = fold(text).split(/\s+/).filter(Boolean);
  if (words.length === 0) return true;
  const haystack = fold(values.filter((v) => v !== null && v !== undefined).map(String).join(' '));
  return words.every((word) => haystack.includes(word));
}

/** Compares two records by a field the way SQLite orders JSON values: missing first, numbers before texts. */
export function compareByField(a: StoredRecord, b: StoredRecord, field: string): number {
  const rank = (v: unknown) => (v === null || v === undefined ? 0 : typeof v === 'number' ? 1 : 2);
  const va = field === 'id' ? Number(a.id) : a[field];
  const vb = field === 'id' ? Number(b.id) : b[field];
  const ra = rank(va);
  const rb = rank(vb);
  if (ra !== rb) return ra - rb;
  if (ra === 0) return 0;
  if (ra === 1) return (va as number) - (vb as number);
  const ta = String(va);
  const tb = String(vb);
  return ta < tb ? -1 : ta > tb ? 1 : 0;
}

const numberOf = (value: unknown): number => Number(value) || 0;

/** Every listed field holds one of its values. */
export function matchesAnyOf(record: StoredRecord, whereIn: Readonly<Record<string, readonly Scalar[]>> | undefined): boolean {
  if (!whereIn) return true;
  return Object.entries(whereIn).every(([field, values]) => values.some((value) => sameValue(record[checkFieldName(field)], value)));
}

/** Each listed field holds text other than spaces ('text'), or nothing ('none': null, missing or empty text). */
export function matchesFilled(record: StoredRecord, filled: Readonly<Record<string, Filled>> | undefined): boolean {
  if (!filled) return true;
  return Object.entries(filled).every(([field, wanted]) => {
    const value = record[checkFieldName(field)];
    const text = value === null || value === undefined ? '' : String(value);
    return wanted === 'text' ? text.replace(/^ +/, '') !== '' : text === '';
  });
}

/** The field (0 when not a number) is at or below one of the limits (a limit of 0 or none: its fallback). */
export function matchesAtOrBelow(record: StoredRecord, rule: AtOrBelow | undefined): boolean {
  if (!rule) return true;
  const level = numberOf(record[checkFieldName(rule.field)]);
  return rule.limits.some((limit) => level <= (numberOf(record[checkFieldName(limit.field)]) || limit.fallback));
}

/** Records whose field holds one of the values, compared as stored. */
export function recordsIn(records: readonly StoredRecord[], field: string, values: readonly Scalar[]): StoredRecord[] {
  return records.filter(fieldIn(field, values));
}

/** Whether a record's field holds one of the values, compared as stored. */
export function fieldIn(field: string, values: readonly Scalar[]): (record: StoredRecord) => boolean {
  const wanted = new Set<unknown>(values);
  return (record) => wanted.has(record[field]);
}

/** Only the named top-level fields (and the id) of each record; all of them without names. */
export function pickFields(records: StoredRecord[], fields?: readonly string[]): StoredRecord[] {
  if (!fields) return records;
  return records.map((r) => Object.fromEntries(['id', ...fields.filter((f) => f !== 'id')].filter((f) => f in r).map((f) => [f, r[f]])) as StoredRecord);
}
