// What the attribute screens share: statuses, the search, and how a typed form becomes a record.
import { normalizeId, type StoredRecord } from '../../store/records';

export type FormValues = Record<string, string>;

/** The status a form shows for a stored record: only "inactive" stays inactive. */
export function formStatusOf(status: unknown): 'active' | 'inactive' {
  return status === 'inactive' ? 'inactive' : 'active';
}

/** Whether a text of the record holds the search text, letter case ignored; an empty search keeps all. */
export function matchesAttributeSearch(record: StoredRecord, search: string, fields: readonly string[]): boolean {
  if (search.trim() === '') return true;
  const needle = search.toLowerCase();
  return ['name', ...fields].some((field) => {
    const value = record[field];
    return typeof value === 'string' && value.toLowerCase().includes(needle);
  });
}

/** The typed slug without outer spaces, else the name in lower case with its spaces turned into "-". */
export function slugOf(typedSlug: string, name: string): string {
  const slug = typedSlug.trim();
  return slug !== '' ? slug : name.toLowerCase().replace(/\s+/g, '-');
}

/** A typed display order; empty or unreadable counts as 0. */
export function sortOf(typed: string): number {
  const value = Number(typed);
  return typed.trim() === '' || !Number.isFinite(value) ? 0 : value;
}

/** A reference (number or expanded record) as the text a select holds; empty when none. */
export function referenceText(value: unknown): string {
  const id = normalizeId(value);
  return id === undefined ? '' : String(id);
}

/** A stored text as the form shows it. */
export function textOf(value: unknown): string {
  return typeof value === 'string' ? value : value === undefined || value === null ? '' : String(value);
}

/** The organization a new record belongs to: the active one (none: the store refuses the write). */
export function organizationIdOf(organization: StoredRecord | null | undefined): number | undefined {
  return normalizeId(organization?.id);
}

/** A stored colour as a style may use it: only a "#" hex colour passes, anything else draws black. */
export function safeHex(value: unknown): string {
  return typeof value === 'string' && /^#(?:[0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{8})$/i.test(value) ? value : '#000000';
}

/** The value a colour picker can show: "#" and six hex digits, else black. */
export function pickerHex(value: unknown): string {
  return typeof value === 'string' && /^#[0-9a-f]{6}$/i.test(value) ? value.toLowerCase() : '#000000';
}
