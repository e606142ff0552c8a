// The one unit of work: writes are queued, reads see them, and the engine commits them all at once.
import type { CollectionName } from './collections';
import type { FieldMatch, RecordReader, ReferencedCollection, UnitOfWork } from './record-store';
import { matchesFields, matchesReference } from './matching';
import { foldId, normalizeId, type StoredRecord } from './records';
import { StorageError } from './errors';
import { copyOfJson } from './local-copies';

export type Change =
  | { kind: 'put'; collection: CollectionName; record: StoredRecord; /** The record as JSON, as it is stored. */ text: string }
  | { kind: 'remove'; collection: CollectionName; id: unknown };

/** What a pending unit needs of its engine: committed reads, its scope rule and its id source. */
export interface UnitBackend extends RecordReader {
  inScope(record: StoredRecord, organizationId?: number): boolean;
  nextId(collection: CollectionName): Promise<number>;
  /** Raised by every read that failed and answered from a fallback; a unit must not commit on such an answer. */
  readonly readFailures?: number;
}

function keyOf(collection: string, id: unknown): string {
  const folded = foldId(id);
  return `${collection}\u0000${Number.isNaN(folded) ? String(id) : folded}`;
}

/** A queued record handed out: a copy, so that what is stored stays what was put. */
const copyOf = (change: Extract<Change, { kind: 'put' }>) => JSON.parse(change.text) as StoredRecord;

/** The same field match whatever order its fields were named in. */
function matchKey(where: FieldMatch): string {
  const fields = Object.keys(where).sort();
  let key = '';
  for (const field of fields) key += `${field}\u0000${JSON.stringify(where[field])}\u0000`;
  return key;
}

export class PendingUnit implements UnitOfWork {
  private readonly changes = new Map<string, Change>();
  readonly touched = new Set<CollectionName>();
  /**
   * Committed answers already read by this unit. Nothing commits while a unit is open, so a read asked
   * again answers from here: a unit can read what its later steps need up front, together, and those
   * steps then cost no bridge call. Each answer is handed out as a copy.
   */
  private readonly answered = new Map<string, Promise<unknown>>();

  constructor(private readonly backend: UnitBackend) {}

  /** The queued changes, one per record, in the order they were last made. */
  get pending(): Change[] {
    return [...this.changes.values()];
  }

  /** Records are stored as JSON: the text taken at put time keeps later changes by the caller out. */
  put<T extends StoredRecord>(collection: CollectionName, record: T): T {
    if (!Number.isInteger(normalizeId(record.id))) {
      throw new StorageError(`A record of ${collection} needs a positive whole identifier before it is saved`, [collection]);
    }
    const key = keyOf(collection, record.id);
    this.changes.delete(key);
    const text = JSON.stringify(record);
    this.changes.set(key, { kind: 'put', collection, record: JSON.parse(text) as StoredRecord, text });
    this.touched.add(collection);
    return record;
  }

  remove(collection: CollectionName, id: unknown): void {
    const key = keyOf(collection, id);
    this.changes.delete(key);
    this.changes.set(key, { kind: 'remove', collection, id });
    this.touched.add(collection);
  }

  async nextId(collection: CollectionName): Promise<number> {
    for (;;) {
      const id = await this.backend.nextId(collection);
      if (!this.changes.has(keyOf(collection, id))) return id;
    }
  }

  /** A read of the engine; one that failed (and answered from memory or a mirror) fails the unit. */
  private async read<T extends StoredRecord | null | StoredRecord[]>(collection: CollectionName, key: string, read: () => Promise<T>): Promise<T> {
    const memo = `${collection}\u0000${key}`;
    let answer = this.answered.get(memo) as Promise<T> | undefined;
    if (!answer) {
      answer = this.checked(collection, read);
      this.answered.set(memo, answer);
      void answer.then((found) => this.rememberById(collection, found), () => undefined);
    }
    return copyOfJson(await answer);
  }

  private async checked<T>(collection: CollectionName, read: () => Promise<T>): Promise<T> {
    const before = this.backend.readFailures ?? 0;
    const answer = await read();
    if ((this.backend.readFailures ?? 0) !== before) {
      throw new StorageError(`Could not read ${collection}; nothing was saved`, [collection]);
    }
    return answer;
  }

  /** Whole records a list read brought are this unit's answers by id too. */
  private rememberById(collection: CollectionName, found: StoredRecord | null | StoredRecord[]): void {
    if (!Array.isArray(found)) return;
    for (const record of found) {
      const memo = `${collection}\u0000id\u0000${keyOf(collection, record.id)}`;
      if (!this.answered.has(memo)) this.answered.set(memo, Promise.resolve(record));
    }
  }

  async getItemById(collection: CollectionName, id: unknown): Promise<StoredRecord | null> {
    const change = this.changes.get(keyOf(collection, id));
    if (change) return change.kind === 'put' ? copyOf(change) : null;
    return this.read(collection, `id\u0000${keyOf(collection, id)}`, () => this.backend.getItemById(collection, id));
  }

  async getItems(collection: CollectionName, organizationId?: number): Promise<StoredRecord[]> {
    const base = await this.read(collection, `all\u0000${String(organizationId)}`, () => this.backend.getItems(collection, organizationId));
    return this.overlay(collection, base, (r) => this.backend.inScope(r, organizationId));
  }

  async find(collection: CollectionName, where: FieldMatch, organizationId?: number): Promise<StoredRecord[]> {
    const base = await this.read(collection, this.findMemo(where, organizationId), () => this.narrowed(collection, where, organizationId) ?? this.backend.find(collection, where, organizationId));
    return this.overlay(collection, base, (r) => matchesFields(r, where) && this.backend.inScope(r, organizationId));
  }

  private findMemo(where: FieldMatch, organizationId: number | undefined): string {
    return `find\u0000${matchKey(where)}\u0000${String(organizationId)}`;
  }

  /**
   * A find this unit already asked with fewer of the same fields answers this one by filtering: a stock
   * record by variant and warehouse comes out of the variant's records, at no cost on the bridge.
   */
  private narrowed(collection: CollectionName, where: FieldMatch, organizationId: number | undefined): Promise<StoredRecord[]> | undefined {
    const fields = Object.entries(where);
    if (fields.length < 2) return undefined;
    for (let leave = 0; leave < fields.length; leave++) {
      const broader = Object.fromEntries(fields.filter((_, i) => i !== leave));
      const answer = this.answered.get(`${collection}\u0000${this.findMemo(broader, organizationId)}`) as Promise<StoredRecord[]> | undefined;
      if (answer) return answer.then((records) => records.filter((r) => matchesFields(r, where)));
    }
    return undefined;
  }

  async findByReference(
    collection: ReferencedCollection,
    referenceType: string,
    referenceId: unknown,
    organizationId?: number,
  ): Promise<StoredRecord[]> {
    const base = await this.read(
      collection,
      `reference\u0000${JSON.stringify([referenceType, referenceId, organizationId ?? null])}`,
      () => this.backend.findByReference(collection, referenceType, referenceId, organizationId),
    );
    return this.overlay(
      collection,
      base,
      (r) => matchesReference(r, referenceType, referenceId) && this.backend.inScope(r, organizationId),
    );
  }

  /** Committed records as this unit would leave them: replaced, removed, and new ones in front. */
  private overlay(collection: CollectionName, base: StoredRecord[], wanted: (r: StoredRecord) => boolean): StoredRecord[] {
    if (!this.touched.has(collection)) return base;
    const seen = new Set<string>();
    const kept: StoredRecord[] = [];
    for (const record of base) {
      const key = keyOf(collection, record.id);
      seen.add(key);
      const change = this.changes.get(key);
      if (!change) kept.push(record);
      else if (change.kind === 'put' && wanted(change.record)) kept.push(copyOf(change));
    }
    const added: StoredRecord[] = [];
    for (const [key, change] of this.changes) {
      if (change.kind === 'put' && change.collection === collection && !seen.has(key) && wanted(change.record)) {
        added.unshift(copyOf(change));
      }
    }
    return [...added, ...kept];
  }
}

/** Runs writes of one store one after another, so no unit sees or interleaves with another's changes. */
export class WriteQueue {
  private tail: Promise<unknown> = Promise.resolve();

  run<T>(task: () => Promise<T>): Promise<T> {
    const result = this.tail.then(task, task);
    this.tail = result.catch(() => undefined);
    return result;
  }
}
