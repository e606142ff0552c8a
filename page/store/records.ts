// Record conventions shared by every engine: identifiers, references and organization scope.

/** One stored record: a JSON object with its identifier and, for organization data, its owner. */
export interface StoredRecord {
  id?: unknown;
  organization_id?: unknown;
  [field: string]: unknown;
}

/** A record that has been given its identifier. */
export type SavedRecord<T extends StoredRecord = StoredRecord> = T & { id: number | string };

/** Largest identifier the system hands out (a signed 32-bit integer). */
export const MAX_RECORD_ID = 2_147_483_647;

/** Ids at or above this are temporary ids of records the cloud has not seen yet. */
export const TEMPORARY_ID_FLOOR = 1_000_000_000;

/** An id drawn on the device for a record the service has not taken yet: never shown as the record's number. */
export const isTemporaryId = (id: unknown): boolean => (normalizeId(id) ?? 0) >= TEMPORARY_ID_FLOOR;

export const ACTIVE_ORG_KEY = 'pelmora_active_org_id';

function positive(n: number): number | undefined {
  return n > 0 ? n : undefined;
}

/** Folds a reference (number, numeric text or expanded record) to a positive number, or nothing. */
export function normalizeId(value: unknown): number | undefined {
  if (value === undefined || value === null || value === '') return undefined;
  if (typeof value === 'number') return positive(value);
  if (typeof value === 'string') {
    const text = value.trim();
    return text === '' ? undefined : positive(Number(text));
  }
  if (typeof value === 'object' && 'id' in value) {
    return positive(Number((value as { id: unknown }).id));
  }
  return undefined;
}

/** The identifier as the stores compare it: folded, else its plain numeric value. */
export function foldId(value: unknown): number {
  return normalizeId(value) ?? Number(value);
}

/** Whether a stored record carries the given identifier. */
export function hasId(record: StoredRecord, id: unknown): boolean {
  if (record.id === id) return true;
  const wanted = foldId(id);
  return !Number.isNaN(wanted) && foldId(record.id) === wanted;
}

function validId(value: unknown): number | undefined {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isInteger(n) && n > 0 && n <= MAX_RECORD_ID ? n : undefined;
}

/** Largest identifier among the records that is a whole number from 1 to the upper limit (0 when none). */
export function largestId(records: readonly StoredRecord[]): number {
  let largest = 0;
  for (const record of records) {
    const id = validId(record.id);
    if (id !== undefined && id > largest) largest = id;
  }
  return largest;
}

/**
 * One counter per collection store: a new id is above both the largest stored id and the last id handed
 * out since start. Past the upper limit the next free id is taken instead, so no id is handed out twice.
 */
export class IdCounter {
  private lastGeneratedId = 0;

  /** The id the rule asks for; above the upper limit when the collection already holds it. */
  candidate(largest: number): number {
    return Math.max(largest + 1, this.wrapStart());
  }

  /** Where the search for a free id starts once the upper limit is reached. */
  wrapStart(): number {
    return (this.lastGeneratedId % MAX_RECORD_ID) + 1;
  }

  /** Whether the rule's id may be handed out as it is: within the limit and not the last one given. */
  usable(id: number): boolean {
    return id <= MAX_RECORD_ID && id !== this.lastGeneratedId;
  }

  accept(id: number): number {
    this.lastGeneratedId = id;
    return id;
  }
}

/** First id from `from` upwards (wrapping to 1) that is not taken. */
export function firstFreeId(from: number, isTaken: (id: number) => boolean): number {
  for (let i = 0, id = from; i < MAX_RECORD_ID; i++, id = id >= MAX_RECORD_ID ? 1 : id + 1) {
    if (!isTaken(id)) return id;
  }
  throw new Error('No free record identifier left');
}

/** generateUniqueId over an array of records of one collection (every organization). */
export function nextIdFor(counter: IdCounter, records: readonly StoredRecord[]): number {
  const id = counter.candidate(largestId(records));
  if (counter.usable(id)) return counter.accept(id);
  const taken = new Set(records.map((r) => validId(r.id)));
  taken.add(id);
  return counter.accept(firstFreeId(counter.wrapStart(), (n) => taken.has(n)));
}

/** An id for a record the cloud has not accepted yet: like a new id, but at least the temporary floor. */
export function nextTemporaryIdFor(counter: IdCounter, records: readonly StoredRecord[]): number {
  const id = Math.max(counter.candidate(largestId(records)), TEMPORARY_ID_FLOOR);
  if (counter.usable(id)) return counter.accept(id);
  const taken = new Set(records.map((r) => validId(r.id)));
  taken.add(id);
  return counter.accept(firstFreeId(TEMPORARY_ID_FLOOR, (n) => taken.has(n)));
}

function storedActiveOrg(): number | undefined {
  try {
    if (typeof localStorage === 'undefined') return undefined;
    const stored = localStorage.getItem(ACTIVE_ORG_KEY);
    if (stored === null) return undefined;
    return positive(Number(stored));
  } catch {
    return undefined;
  }
}

export interface OrgOptions {
  organization_id?: unknown;
  [option: string]: unknown;
}

/** The organization a read is for: the option, else the stored active organization, else nothing. */
export function getActiveOrgId(options?: OrgOptions | null): number | undefined {
  const given = options?.organization_id;
  if (given !== undefined && given !== null && typeof given !== 'object') {
    const n = Number(given);
    if (n > 0) return n;
  }
  return storedActiveOrg();
}

/** Owner as the localStorage engine reads it: a number, an expanded record's id, or a numeric text. */
export function localOwner(record: StoredRecord): number | undefined {
  const owner = record.organization_id;
  if (typeof owner === 'number') return owner;
  if (owner && typeof owner === 'object') return positive(Number((owner as { id?: unknown }).id)) ?? undefined;
  if (typeof owner === 'string' && owner.trim() !== '') return Number(owner);
  return undefined;
}

/** Owner as the SQLite engine files it: a number (0 included), else an expanded record's id, else 1. */
export function organizationColumn(record: StoredRecord): number {
  const owner = record.organization_id;
  if (typeof owner === 'number') return owner;
  if (owner && typeof owner === 'object') {
    const id = (owner as { id?: unknown }).id;
    if (id !== undefined && id !== null && id !== '' && id !== 0) {
      const n = Number(id);
      if (!Number.isNaN(n)) return n;
    }
  }
  return 1;
}

/** Organization scope of a read in the localStorage engine; owner-less records belong to organization 1. */
export function filterByOrg<T extends StoredRecord>(records: readonly T[], options?: OrgOptions | null): T[] {
  const requested = !!options && 'organization_id' in options;
  const org = getActiveOrgId(options);
  if (org === undefined) return requested ? [] : [...records];
  return records.filter((record) => {
    const owner = localOwner(record);
    if (owner === undefined || owner === 0 || Number.isNaN(owner)) return org === 1;
    return owner === org;
  });
}

/** Replaces the record with the same id, or puts it at the front. Returns a new array. */
export function upsertInList<T extends StoredRecord>(list: readonly T[], record: T): T[] {
  const index = list.findIndex((r) => hasId(r, record.id));
  if (index < 0) return [record, ...list];
  const next = [...list];
  next[index] = record;
  return next;
}

export function removeFromList<T extends StoredRecord>(list: readonly T[], id: unknown): T[] {
  return list.filter((r) => !hasId(r, id));
}
