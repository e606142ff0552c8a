// The localStorage copies ("pelmora_db_" + collection): whole arrays, every organization together.
import { copyKey, type CollectionName } from './collections';
import { errorText, StorageError } from './errors';
import { removeFromList, upsertInList, type StoredRecord } from './records';
import type { Change } from './unit-of-work';

export function hasLocalStorage(): boolean {
  try {
    return typeof localStorage !== 'undefined' && localStorage !== null;
  } catch {
    return false;
  }
}

/** The parsed copy of a collection, or null when it is missing, empty, broken or not an array. */
export function readCopy(collection: CollectionName): StoredRecord[] | null {
  if (!hasLocalStorage()) return null;
  return parseCopy(localStorage.getItem(copyKey(collection)));
}

/** A copy's stored text parsed, or null when it is missing, empty, broken or not an array. */
export function parseCopy(text: string | null): StoredRecord[] | null {
  if (!text) return null;
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? (parsed as StoredRecord[]) : null;
  } catch {
    return null;
  }
}

/** A deep copy of a parsed JSON value: plain objects, arrays and primitives. */
export function copyOfJson<T>(value: T): T {
  if (value === null || typeof value !== 'object') return value;
  if (Array.isArray(value)) return value.map(copyOfJson) as T;
  const copy: Record<string, unknown> = {};
  for (const key of Object.keys(value)) {
    const field = copyOfJson((value as Record<string, unknown>)[key]);
    // JSON may hold a "__proto__" field; assigning it would set the copy's prototype instead.
    if (key === '__proto__') Object.defineProperty(copy, key, { value: field, enumerable: true, writable: true, configurable: true });
    else copy[key] = field;
  }
  return copy as T;
}

/** Applies queued changes to a collection's list; the list given is left as it was. */
export function applyChanges(list: readonly StoredRecord[], changes: readonly Change[]): StoredRecord[] {
  let next = [...list];
  for (const change of changes) {
    next = change.kind === 'put' ? upsertInList(next, change.record) : removeFromList(next, change.id);
  }
  return next;
}

export function groupByCollection(changes: readonly Change[]): Map<CollectionName, Change[]> {
  const groups = new Map<CollectionName, Change[]>();
  for (const change of changes) {
    const group = groups.get(change.collection);
    if (group) group.push(change);
    else groups.set(change.collection, [change]);
  }
  return groups;
}

/**
 * Writes each collection's copy once. When one write fails (storage full), the copies already written
 * are put back, so the unit leaves every copy as it was, and the failure is reported. Answers the texts
 * written (none without localStorage).
 */
export function writeCopiesTogether(lists: ReadonlyMap<CollectionName, readonly StoredRecord[]>): Map<CollectionName, string> {
  const written = new Map<CollectionName, string>();
  if (!hasLocalStorage()) return written;
  const before: Array<[string, string | null]> = [];
  let current: CollectionName | undefined;
  try {
    for (const [collection, list] of lists) {
      current = collection;
      const key = copyKey(collection);
      const text = JSON.stringify(list);
      before.push([key, localStorage.getItem(key)]);
      localStorage.setItem(key, text);
      written.set(collection, text);
    }
  } catch (error) {
    for (const [key, text] of before.reverse()) {
      try {
        if (text === null) localStorage.removeItem(key);
        else localStorage.setItem(key, text);
      } catch {
        // Putting back an older, never larger text does not run out of room.
      }
    }
    const names = [...lists.keys()];
    throw new StorageError(`Could not save to ${current ?? names.join(', ')}: ${errorText(error)}`, names, error);
  }
  return written;
}
