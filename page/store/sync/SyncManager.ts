// The offline change queue of the desktop host: changes the cloud could not take are kept (in the
// database) and replayed through the cloud adapter when the user asks. An entry leaves the queue only
// when the cloud has taken it, or when the user discards it; one that keeps failing is marked stuck.
//
// Records made offline carry temporary ids. When one reaches the service, its temporary id is mapped
// to the service's id, and every queued change that names it (its own later changes, its children,
// records pointing at it) is rewritten, so nothing reaches the service with a temporary id.
import { CloudRequestError, cloudFailureOf } from '../cloud/cloudFailure';
import type { CollectionName } from '../collections';
import { isDesktopHost } from '../host';
import { TEMPORARY_ID_FLOOR, getActiveOrgId, normalizeId, type StoredRecord } from '../records';
import { mediaManager, type MediaManager } from '../media/MediaManager';
import { WriteQueue } from '../unit-of-work';
import { withoutPassword } from '../without-password';
import { CACHED_PROFILE_KEY, readKey } from '../cloud/sessionKeys';
import { DatabaseQueueStore, QUEUE_KEY, type QueueState, type QueueStore } from './queueStore';
import { REPLAY_STEPS, referencesOf, type References } from './replaySteps';
import type { SyncAction, SyncChange, SyncEntry } from './syncEntry';

export type { SyncAction, SyncChange, SyncEntry };
export { QUEUE_KEY };

export interface SyncResult {
  success: number;
  failed: number;
  /** Entries that wait for the user (retry or discard); the replay leaves them alone. */
  stuck: number;
  mediaSynced: number;
  mediaFailed: number;
}

/** What the replay needs of the cloud adapter: its save and delete operations, by name. */
export type ReplayTarget = object & {
  /** Puts the cloud's record in place of a local record that had a temporary id. */
  replaceTemporaryRecord?(collection: string, temporaryId: number, saved: StoredRecord): Promise<void>;
};

export const QUEUE_EVENT = 'pelmora_sync_queue_updated';
export const MAX_ATTEMPTS = 5;
const IDENTITY_FIELDS = ['id', 'sku', 'code', 'order_number', 'purchase_number', 'tracking_code', 'slug', 'name'];
/** Marks the records the replay hands to the adapter; it survives the stores' copies of the record. */
const REPLAY_MARK = Symbol('replay');

export const isTemporaryId = (id: unknown) => (normalizeId(id) ?? 0) >= TEMPORARY_ID_FLOOR;
const errorMessage = (error: unknown) => (error instanceof Error ? error.message : String(error));
const randomSuffix = () => Array.from({ length: 5 }, () => Math.floor(Math.random() * 36).toString(36)).join('');
const newClientKey = () =>
  typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function' ? crypto.randomUUID() : `${Date.now().toString(36)}-${randomSuffix()}${randomSuffix()}${randomSuffix()}`;
const mapKey = (collection: string, temporaryId: unknown) => `${collection}:${String(normalizeId(temporaryId))}`;
const sameRecord = (entry: SyncEntry, collection: string, id: unknown) =>
  entry.collection === collection && normalizeId(entry.payload?.id) !== undefined && normalizeId(entry.payload.id) === normalizeId(id);

/** Tells the header how many changes wait for the signed-in user; without a count it reads the queue again. */
function announce(length?: number): void {
  if (typeof window !== 'undefined') window.dispatchEvent(new CustomEvent(QUEUE_EVENT, { detail: length }));
}

/** The id of the user signed in on this device (kept with the cached profile, so it holds offline too). */
function signedInUserId(): string | undefined {
  const text = readKey(CACHED_PROFILE_KEY);
  if (!text) return undefined;
  try {
    const id = (JSON.parse(text) as { id?: unknown } | null)?.id;
    return id === undefined || id === null || id === '' ? undefined : String(id);
  } catch {
    return undefined;
  }
}

/** The id in the reference's own form: a text stays a text. */
const sameForm = (old: unknown, id: number) => (typeof old === 'string' ? String(id) : id);

/** The record with its temporary references that have landed replaced by the service's ids. */
function mapReferences(record: StoredRecord, references: References | undefined, idMap: Record<string, number>): StoredRecord {
  let out = record;
  for (const { field, collection } of referencesOf(record, references)) {
    if (!isTemporaryId(record[field])) continue;
    const mapped = idMap[mapKey(collection, record[field])];
    if (mapped === undefined) continue;
    if (out === record) out = { ...record };
    out[field] = sameForm(record[field], mapped);
  }
  return out;
}

/** Temporary references of a record that have not landed yet. */
function waitingReferences(record: StoredRecord, references: References | undefined, idMap: Record<string, number>) {
  return referencesOf(record, references)
    .filter(({ field, collection }) => isTemporaryId(record[field]) && idMap[mapKey(collection, record[field])] === undefined)
    .map(({ field, collection }) => ({ collection, id: normalizeId(record[field])! }));
}

/** An entry as the service must see it now: its own id, its references and its children's mapped. */
function mapEntry(entry: SyncChange, idMap: Record<string, number>): SyncChange {
  const step = REPLAY_STEPS[entry.collection as CollectionName];
  let payload = mapReferences(entry.payload, step?.references, idMap);
  const own = isTemporaryId(payload.id) ? idMap[mapKey(entry.collection, payload.id)] : undefined;
  if (own !== undefined) payload = { ...payload, id: own };
  const children = entry.children?.map((list, i) => {
    const kind = step?.children?.[i];
    const refs = kind ? { ...(kind.references ?? {}), [kind.parent]: entry.collection as CollectionName } : undefined;
    return list.map((child) => mapReferences(child, refs, idMap));
  });
  const action: SyncAction = own !== undefined && entry.action === 'CREATE' ? 'UPDATE' : entry.action;
  return { ...entry, action, payload, ...(children ? { children } : {}) };
}

function entryWaitsFor(entry: SyncChange, idMap: Record<string, number>) {
  const step = REPLAY_STEPS[entry.collection as CollectionName];
  const waits = waitingReferences(entry.payload, step?.references, idMap);
  entry.children?.forEach((list, i) => {
    const refs = step?.children?.[i]?.references;
    for (const child of list) waits.push(...waitingReferences(child, refs, idMap));
  });
  return waits;
}

type Operation = (...args: unknown[]) => Promise<unknown>;

export class SyncManager {
  static isSyncing = false;
  /** The image store whose queued pictures a replay uploads first. */
  static media: Pick<MediaManager, 'syncPendingImagesToCloud'> = mediaManager;

  private static chosenStore: QueueStore | null = null;
  private static state: QueueState | null = null;
  /** Each entry as last written, to write only what changed. */
  private static written = new Map<string, string>();
  private static readonly lock = new WriteQueue();
  /** The entry whose change is on its way to the service, and the record it is of. */
  /** Records a change is being sent for in several requests right now (see `intend`): the replay leaves them be. */
  private static readonly underway = new Set<string>();
  /** Temporary ids handed to creations on their way to `intend`, so that two at once never share one. */
  private static readonly claimed = new Set<string>();
  private static inFlight: string | null = null;
  private static inFlightRecord: string | null = null;
  /** The organization the entry on its way was made under: its requests are scoped to it. */
  private static inFlightOrganization: number | undefined;
  /** Whose changes this device shows and sends; the signed-in user unless a test says otherwise. */
  static currentUser: () => string | undefined = signedInUserId;
  private static readonly replayWrites = new WeakSet<object>();
  private static readonly replayDeletes = new Set<string>();

  /** Where the queue is kept (the host's database unless a test says otherwise); forgets what was read. */
  static useStore(store: QueueStore | null): void {
    SyncManager.chosenStore = store;
    SyncManager.state = null;
    SyncManager.written = new Map();
    // A program starting on a queue has nothing under way yet, no replay either.
    SyncManager.isSyncing = false;
    SyncManager.underway.clear();
    SyncManager.claimed.clear();
  }

  /** Only the desktop host keeps a queue. */
  private static store(): QueueStore | null {
    if (!isDesktopHost()) return null;
    SyncManager.chosenStore ??= new DatabaseQueueStore();
    return SyncManager.chosenStore;
  }

  /** True for a record that the running replay sent; its cloud failure must be reported, not absorbed. */
  static isReplayWrite(record: unknown): boolean {
    if (!record || typeof record !== 'object') return false;
    return SyncManager.replayWrites.has(record) || (record as Record<symbol, unknown>)[REPLAY_MARK] === true;
  }

  /** True while the replay sends a change of this record (a save of it now would race the replay's). */
  static isBeingSent(collection: string, id: unknown): boolean {
    return SyncManager.inFlightRecord === `${collection}:${String(normalizeId(id))}`;
  }

  /**
   * The organization of the change the replay is sending: every request of it goes there, whichever
   * organization is active now. Undefined outside a replay, or for an entry kept by an older version.
   */
  static replayOrganization(): number | undefined {
    return SyncManager.inFlight === null ? undefined : SyncManager.inFlightOrganization;
  }

  /** An entry belongs to the user who made it; one an older version kept without a user goes to whoever replays it. */
  private static isMine(entry: SyncEntry, user = SyncManager.currentUser()): boolean {
    return entry.userId === undefined || entry.userId === user;
  }

  /** The signed-in user changed: the header counts that user's changes again. */
  static userChanged(): void {
    announce();
  }

  /** True while the replay deletes this record. */
  static isReplayDelete(collection: string, id: unknown): boolean {
    return SyncManager.replayDeletes.has(`${collection}:${String(normalizeId(id) ?? id)}`);
  }

  static getItemKey(entry: Pick<SyncChange, 'collection' | 'action' | 'payload'>): string {
    const payload = entry.payload ?? {};
    const field = IDENTITY_FIELDS.find((f) => payload[f] !== undefined && payload[f] !== null && payload[f] !== '');
    const identity = field ? String(payload[field]) : JSON.stringify(payload);
    return `${entry.collection}:${entry.action}:${identity}`;
  }

  // ----- reading and writing the stored queue

  private static async current(store: QueueStore): Promise<QueueState> {
    if (SyncManager.state) return SyncManager.state;
    const loaded = await store.load();
    const seen = new Set<string>();
    const entries = loaded.entries.filter((entry) => {
      if (!entry || !entry.collection || !entry.payload) return false;
      const key = SyncManager.getItemKey(entry);
      if (seen.has(key) || seen.has(entry.id)) return false;
      seen.add(key).add(entry.id);
      return true;
    });
    // What the store holds; duplicates an older version left go the next time the queue is written.
    SyncManager.written = new Map(loaded.entries.filter((e) => typeof e?.id === 'string').map((e) => [e.id, '']));
    for (const e of entries) SyncManager.written.set(e.id, JSON.stringify(e));
    // Entries an older version kept name no user: they are the signed-in user's (written with the next change).
    const user = SyncManager.currentUser();
    if (user !== undefined) for (const e of entries) e.userId ??= user;
    SyncManager.state = { entries, idMap: loaded.idMap };
    return SyncManager.state;
  }

  /**
   * Runs a change of the queue on a copy and writes what it changed; when the write fails the queue
   * stays as it was and the caller is told.
   */
  private static change<T>(edit: (state: QueueState, mapped: Array<[string, number]>) => T): Promise<T> {
    return SyncManager.lock.run(async () => {
      const store = SyncManager.store();
      if (!store) throw new Error('The change queue is kept only inside the desktop program');
      const state = await SyncManager.current(store);
      const draft: QueueState = { entries: structuredClone(state.entries), idMap: { ...state.idMap } };
      const mapped: Array<[string, number]> = [];
      const answer = edit(draft, mapped);
      const texts = new Map(draft.entries.map((e) => [e.id, JSON.stringify(e)]));
      const put = draft.entries.filter((e) => SyncManager.written.get(e.id) !== texts.get(e.id));
      const remove = [...SyncManager.written.keys()].filter((id) => !texts.has(id));
      if (put.length || remove.length || mapped.length) {
        await store.write({ put, remove, mapped });
        const user = SyncManager.currentUser();
        announce(draft.entries.filter((e) => SyncManager.isMine(e, user)).length);
      }
      SyncManager.state = draft;
      SyncManager.written = texts;
      return answer;
    });
  }

  private static async read(): Promise<QueueState | null> {
    const store = SyncManager.store();
    if (!store) return null;
    return SyncManager.lock.run(() => SyncManager.current(store));
  }

  /** The signed-in user's waiting changes; another account's stay hidden (and unsent) until it signs in again. */
  static async getQueue(): Promise<SyncEntry[]> {
    const state = await SyncManager.read();
    const user = SyncManager.currentUser();
    return state ? structuredClone(state.entries.filter((e) => SyncManager.isMine(e, user))) : [];
  }

  /** The service's id of a record made offline, once it has landed. */
  static async serviceIdOf(collection: string, id: unknown): Promise<number | undefined> {
    if (!isTemporaryId(id)) return undefined;
    const state = await SyncManager.read();
    return state?.idMap[mapKey(collection, id)];
  }

  /** Temporary ids of the collection that have been mapped: a new temporary id must not take one of them. */
  static async mappedTemporaryIds(collection: string): Promise<number[]> {
    const state = await SyncManager.read();
    if (!state) return [];
    const prefix = `${collection}:`;
    return Object.keys(state.idMap)
      .filter((key) => key.startsWith(prefix))
      .map((key) => Number(key.slice(prefix.length)));
  }

  /** A record, its own id and its references given in the service's ids where they have landed. */
  static async withServiceIds(collection: string, record: StoredRecord): Promise<StoredRecord> {
    const state = await SyncManager.read();
    return state ? mapEntry({ action: 'UPDATE', collection, payload: record }, state.idMap).payload : record;
  }

  /** References of a record to records made offline that have not reached the service yet. */
  static async waitingReferences(collection: string, record: StoredRecord): Promise<Array<{ collection: CollectionName; id: number }>> {
    const state = await SyncManager.read();
    return entryWaitsFor({ action: 'UPDATE', collection, payload: record }, state?.idMap ?? {});
  }

  /** The queued creation of a record made offline, if any. */
  static async queuedCreation(collection: string, temporaryId: unknown): Promise<SyncEntry | undefined> {
    const state = await SyncManager.read();
    const entry = state?.entries.find((e) => e.action === 'CREATE' && sameRecord(e, collection, temporaryId));
    return entry ? structuredClone(entry) : undefined;
  }

  /** The signed-in user's queued changes of a record, other than the one on its way. */
  static async queuedChangesOf(collection: string, id: unknown): Promise<SyncEntry[]> {
    const user = SyncManager.currentUser();
    const state = await SyncManager.read();
    return structuredClone((state?.entries ?? []).filter((e) => sameRecord(e, collection, id) && e.id !== SyncManager.inFlight && SyncManager.isMine(e, user)));
  }

  /** Queues a change the cloud did not take (desktop host only); rejects when the queue cannot be written. */
  /** True where a change that cannot reach the service can wait for it (the desktop host). */
  static keepsChanges(): boolean {
    return SyncManager.store() !== null;
  }

  /**
   * Before a write is kept on the device for a later replay: a plain browser has no queue, so the save
   * fails as the unreachable service it met (`failure`) and the user hears it was not saved, instead of
   * seeing it kept and losing it at the next read.
   */
  static mustKeep(failure?: unknown): void {
    if (SyncManager.keepsChanges()) return;
    throw failure ?? new CloudRequestError('The cloud service cannot be reached and this browser keeps no changes', undefined, true);
  }

  /**
   * A change of a service record about to be sent in several requests: kept in the queue first, so that a
   * cut or a kill part-way leaves it for the replay to finish (the replay books by difference), and left
   * alone by a replay while it is under way. Answers what ends it: `landed` drops it from the queue with
   * the record's other queued changes (the record now is as the change left it); otherwise it stays.
   */
  static async intend(change: SyncChange): Promise<(landed: boolean) => Promise<void>> {
    const key = `${change.collection}:${String(normalizeId(change.payload.id))}`;
    try {
      await SyncManager.enqueue(change);
    } catch (error) {
      SyncManager.claimed.delete(key);
      throw error;
    }
    SyncManager.underway.add(key);
    return async (landed) => {
      SyncManager.underway.delete(key);
      SyncManager.claimed.delete(key);
      // A creation that reached the service on its way is under way by its service id too.
      const service = isTemporaryId(change.payload.id) ? await SyncManager.serviceIdOf(change.collection, change.payload.id) : undefined;
      if (service !== undefined) SyncManager.underway.delete(`${change.collection}:${String(service)}`);
      if (landed) await SyncManager.forget(change.collection, change.payload.id);
    };
  }

  /**
   * A temporary id for a creation about to be kept by `intend`: the one drawn (`candidate`) unless a
   * queued change, a mapped id or another creation under way holds it. Two programs' stores may draw the
   * same one from their own copies; the queue they share must keep them apart.
   */
  static async freshTemporaryId(collection: string, candidate: number): Promise<number> {
    const state = await SyncManager.read();
    const taken = (n: number) =>
      SyncManager.claimed.has(`${collection}:${n}`) || state?.idMap[mapKey(collection, n)] !== undefined || !!state?.entries.some((e) => sameRecord(e, collection, n));
    let id = candidate;
    while (taken(id)) id++;
    SyncManager.claimed.add(`${collection}:${id}`);
    return id;
  }

  static async enqueue(change: SyncChange): Promise<void> {
    if (!SyncManager.store()) return;
    // The shop it is made in: the caller's, else the record's, else the one active now (never the one active at the replay).
    const organizationId = normalizeId(change.organizationId) ?? normalizeId(change.payload.organization_id) ?? normalizeId(change.record?.organization_id) ?? getActiveOrgId();
    const safe: SyncChange = {
      ...change,
      ...(organizationId !== undefined ? { organizationId } : {}),
      payload: withoutPassword(change.payload),
      ...(change.record ? { record: withoutPassword(change.record) } : {}),
      ...(change.children ? { children: change.children.map((list) => list.map(withoutPassword)) } : {}),
    };
    const user = SyncManager.currentUser();
    try {
      await SyncManager.change((state) => SyncManager.merge(state, safe, user));
    } catch (error) {
      console.error(`[SyncManager] Could not queue ${change.collection}:${change.action}:`, errorMessage(error));
      throw new Error(`The change could not be kept for the cloud: ${errorMessage(error)}`);
    }
  }

  private static merge(state: QueueState, given: SyncChange, user: string | undefined): void {
    const change = mapEntry(given, state.idMap);
    const { collection } = change;
    const id = change.payload.id;
    const now = new Date().toISOString();
    // Another user's change of the same record is theirs to send: it is neither folded into nor replaced.
    const ofRecord = normalizeId(id) === undefined ? [] : state.entries.filter((e) => sameRecord(e, collection, id) && SyncManager.isMine(e, user));
    const refresh = (entry: SyncEntry) => {
      entry.timestamp = now;
      entry.rev = (entry.rev ?? 0) + 1;
      delete entry.stuck;
      entry.retries = 0;
    };
    if (change.action === 'DELETE') {
      const creation = ofRecord.find((e) => e.action === 'CREATE');
      if (isTemporaryId(id) && creation && creation.id !== SyncManager.inFlight && creation.mayHaveLanded) {
        // The service may hold it already: the creation lands (or finds it) by its key, then the delete follows.
        state.entries = state.entries.filter((e) => !ofRecord.includes(e) || e === creation);
        state.entries.push(SyncManager.newEntry(state, { ...change, payload: { id } }, now, user));
        return;
      }
      if (isTemporaryId(id) && creation && creation.id !== SyncManager.inFlight) {
        // The cloud never saw it: its queued changes go with it.
        state.entries = state.entries.filter((e) => !ofRecord.includes(e));
        return;
      }
      if (isTemporaryId(id) && !creation) return;
      // A record that is (or is being) in the cloud: the delete takes the place of its queued changes.
      const keep = creation ?? ofRecord[0];
      state.entries = state.entries.filter((e) => !ofRecord.includes(e) || e === keep);
      if (keep) {
        Object.assign(keep, { action: 'DELETE', payload: { id } });
        delete keep.children;
        if (change.record) keep.record = change.record;
        keep.organizationId ??= change.organizationId;
        refresh(keep);
        return;
      }
      state.entries.push(SyncManager.newEntry(state, change, now, user));
      return;
    }
    const existing = ofRecord.find((e) => e.action !== 'DELETE') ?? SyncManager.byKey(state, change, user);
    if (existing) {
      // A later change folds in: its fields over the queued ones, its children (when it has any) in place of theirs.
      existing.payload = { ...existing.payload, ...change.payload };
      if (change.record) existing.record = change.record;
      existing.organizationId ??= change.organizationId;
      if (existing.action === 'CREATE' && !existing.clientKey && change.clientKey) existing.clientKey = change.clientKey;
      if (change.mayHaveLanded) existing.mayHaveLanded = true;
      if (change.children) existing.children = change.children;
      if (existing.action !== 'CREATE') existing.action = change.action;
      refresh(existing);
      return;
    }
    // A change of a record the cloud never saw creates it, whatever the caller called it.
    const action: SyncAction = isTemporaryId(id) ? 'CREATE' : change.action;
    const { clientKey, ...rest } = change;
    state.entries.push(SyncManager.newEntry(state, { ...rest, action, ...(action === 'CREATE' && clientKey ? { clientKey } : {}) }, now, user));
  }

  private static byKey(state: QueueState, change: SyncChange, user: string | undefined): SyncEntry | undefined {
    if (normalizeId(change.payload.id) !== undefined) return undefined;
    const key = SyncManager.getItemKey(change);
    return state.entries.find((e) => SyncManager.getItemKey(e) === key && SyncManager.isMine(e, user));
  }

  private static newEntry(state: QueueState, change: SyncChange, now: string, user: string | undefined): SyncEntry {
    const seq = state.entries.reduce((max, e) => Math.max(max, Number(e.seq) || 0), 0) + 1;
    const key = change.action === 'CREATE' ? { clientKey: change.clientKey ?? newClientKey() } : {};
    const owner = user === undefined ? {} : { userId: user };
    return { id: `sync_${Date.now()}_${randomSuffix()}`, seq, timestamp: now, rev: 0, ...change, ...key, ...owner };
  }

  /** A new creation key: drawn before a creation's first try, so the try itself can be found again. */
  static newClientKey(): string {
    return newClientKey();
  }

  /** The key of a record's queued creation (made offline, not landed yet), sent as its `client_key`. */
  static async clientKeyOf(collection: string, temporaryId: unknown): Promise<string | undefined> {
    if (!isTemporaryId(temporaryId)) return undefined;
    const state = await SyncManager.read();
    return state?.entries.find((e) => e.action === 'CREATE' && sameRecord(e, collection, temporaryId))?.clientKey;
  }

  /**
   * A record made offline has reached the service: its temporary id is mapped, and the queued changes
   * that name it (its own, its children, records pointing at it) are rewritten to the service's id.
   */
  static async landed(collection: string, temporaryId: unknown, serviceId: unknown): Promise<void> {
    const service = normalizeId(serviceId);
    if (!isTemporaryId(temporaryId) || service === undefined || !SyncManager.store()) return;
    await SyncManager.change((state, mapped) => {
      const key = mapKey(collection, temporaryId);
      if (state.idMap[key] === service) return;
      state.idMap[key] = service;
      // A change under way by its temporary id stays under way by the id its rewritten entry now holds.
      if (SyncManager.underway.has(`${collection}:${String(normalizeId(temporaryId))}`)) SyncManager.underway.add(`${collection}:${String(service)}`);
      mapped.push([key, service]);
      state.entries = state.entries.map((entry) => {
        const rewritten = mapEntry(entry, state.idMap) as SyncEntry;
        return JSON.stringify(rewritten) === JSON.stringify(entry) ? entry : rewritten;
      });
    });
  }

  /**
   * Removes the queued changes of a record (its temporary copy has just reached the cloud, or it is gone
   * there). With `keepDeletes`, a delete made on the device after it stays, to be sent.
   */
  static async forget(collection: string, id: unknown, keepDeletes = false): Promise<void> {
    if (!SyncManager.store()) return;
    await SyncManager.change((state) => {
      const mapped = isTemporaryId(id) ? state.idMap[mapKey(collection, id)] : undefined;
      // A change under way stays until it ends: the record has reached the service, not all it books.
      const underway = (e: SyncEntry) => SyncManager.underway.has(`${e.collection}:${String(normalizeId(e.payload.id))}`);
      state.entries = state.entries.filter((e) => !(sameRecord(e, collection, id) || (mapped !== undefined && sameRecord(e, collection, mapped))) || e.id === SyncManager.inFlight || underway(e) || (keepDeletes && e.action === 'DELETE'));
    });
  }

  /**
   * A record's fields have just reached the service directly: a queued update of the record no longer
   * sends them (it would overwrite them with older values), and goes when nothing else is left in it.
   */
  static async superseded(collection: string, id: unknown, fields: readonly string[], children = false): Promise<void> {
    if (!SyncManager.store() || normalizeId(id) === undefined) return;
    // A change under way stays queued until all it books has landed.
    if (SyncManager.underway.has(`${collection}:${String(normalizeId(id))}`)) return;
    const state = await SyncManager.read();
    if (!state?.entries.some((e) => e.action === 'UPDATE' && sameRecord(e, collection, id))) return;
    await SyncManager.change((draft) => {
      draft.entries = draft.entries.filter((entry) => {
        if (entry.action !== 'UPDATE' || !sameRecord(entry, collection, id) || entry.id === SyncManager.inFlight) return true;
        for (const field of fields) if (field !== 'id') delete entry.payload[field];
        if (children) delete entry.children;
        const left = Object.keys(entry.payload).filter((f) => f !== 'id' && f !== 'organization_id');
        return left.length > 0 || (entry.children?.length ?? 0) > 0;
      });
    });
  }

  /** Drops every change the signed-in user has waiting (another account's stay). */
  static async clearQueue(): Promise<void> {
    if (!SyncManager.store()) return;
    const user = SyncManager.currentUser();
    await SyncManager.change((state) => {
      state.entries = state.entries.filter((e) => !SyncManager.isMine(e, user));
    });
  }

  /** Entries that failed too often, with their last error, for the user to retry or discard. */
  static async getStuck(): Promise<SyncEntry[]> {
    return (await SyncManager.getQueue()).filter((e) => e.stuck);
  }

  /** Gives a stuck entry (or every stuck entry) its tries back; the next replay sends it again. */
  static async retry(entryId?: string): Promise<void> {
    const user = SyncManager.currentUser();
    await SyncManager.change((state) => {
      for (const entry of state.entries) {
        if ((entryId !== undefined && entry.id !== entryId) || !SyncManager.isMine(entry, user)) continue;
        delete entry.stuck;
        entry.retries = 0;
      }
    });
  }

  /** Drops an entry on the user's word. */
  static async discard(entryId: string): Promise<void> {
    const user = SyncManager.currentUser();
    await SyncManager.change((state) => {
      state.entries = state.entries.filter((e) => e.id !== entryId || !SyncManager.isMine(e, user));
    });
  }

  // ----- the replay

  static async syncLocalToCloud(adapter: ReplayTarget): Promise<SyncResult> {
    if (SyncManager.isSyncing) return { success: 0, failed: 0, stuck: 0, mediaSynced: 0, mediaFailed: 0 };
    SyncManager.isSyncing = true;
    try {
      const media = await SyncManager.media.syncPendingImagesToCloud();
      const counts = { mediaSynced: media.success, mediaFailed: media.failed };
      const snapshot = await SyncManager.getQueue();
      // In the order the changes were made (a shift closed before the next one opened); an entry whose
      // reference waits in the queue sends that record first.
      const ordered = snapshot.filter((entry) => !entry.stuck).map((entry) => entry.id);
      const run = { success: 0, failed: 0, tried: new Set<string>() };
      for (const id of ordered) await SyncManager.attempt(adapter, id, run);
      const queue = await SyncManager.getQueue();
      announce(queue.length);
      return { success: run.success, failed: run.failed, stuck: queue.filter((e) => e.stuck).length, ...counts };
    } finally {
      SyncManager.isSyncing = false;
    }
  }

  /** One entry, read again from the stored queue (it may have changed or gone meanwhile), after the creations it points at. */
  private static async attempt(adapter: ReplayTarget, entryId: string, run: { success: number; failed: number; tried: Set<string> }): Promise<void> {
    if (run.tried.has(entryId)) return;
    run.tried.add(entryId);
    const state = await SyncManager.read();
    let entry = state?.entries.find((e) => e.id === entryId);
    if (!state || !entry || entry.stuck) return;
    if (SyncManager.underway.has(`${entry.collection}:${String(normalizeId(entry.payload.id))}`)) return;
    for (const wait of entryWaitsFor(entry, state.idMap)) {
      const parent = state.entries.find((e) => sameRecord(e, wait.collection, wait.id) && e.action !== 'DELETE');
      if (parent) await SyncManager.attempt(adapter, parent.id, run);
    }
    const latest = await SyncManager.read();
    entry = latest?.entries.find((e) => e.id === entryId);
    // Sent only while the user who made it is signed in: one who signed out meanwhile keeps it for later.
    if (!latest || !entry || !SyncManager.isMine(entry)) return;
    const waits = entryWaitsFor(entry, latest.idMap);
    if (waits.length) {
      run.failed++;
      const names = waits.map((w) => `${w.collection} ${w.id}`).join(', ');
      await SyncManager.noteFailure(entryId, `Waits for ${names}, which has not reached the cloud`, false);
      return;
    }
    if (entry.action === 'CREATE' && !entry.mayHaveLanded) {
      // Kept before it is sent: a cut or a kill from here on may leave the record in the service.
      await SyncManager.change((s) => {
        const kept = s.entries.find((e) => e.id === entryId);
        if (kept) kept.mayHaveLanded = true;
      });
      entry = { ...entry, mayHaveLanded: true };
    }
    const sent = structuredClone(entry);
    SyncManager.inFlight = entryId;
    SyncManager.inFlightRecord = `${entry.collection}:${String(normalizeId(entry.payload.id))}`;
    SyncManager.inFlightOrganization = normalizeId(entry.organizationId) ?? normalizeId(entry.payload.organization_id);
    try {
      await SyncManager.replayEntry(adapter, sent);
      run.success++;
      await SyncManager.change((s) => {
        // Changed while it was on its way: it stays, rewritten, for the next replay.
        s.entries = s.entries.filter((e) => !(e.id === entryId && (e.rev ?? 0) === (sent.rev ?? 0)));
      });
    } catch (error) {
      run.failed++;
      console.error(`[SyncManager] Failed to sync item ${entry.collection}:${entry.action}:`, errorMessage(error));
      await SyncManager.noteFailure(entryId, errorMessage(error), true, error);
    } finally {
      SyncManager.inFlight = null;
      SyncManager.inFlightRecord = null;
      SyncManager.inFlightOrganization = undefined;
    }
  }

  private static async noteFailure(entryId: string, error: string, counts: boolean, cause?: unknown): Promise<void> {
    const failure = cloudFailureOf(cause);
    await SyncManager.change((state) => {
      const entry = state.entries.find((e) => e.id === entryId);
      if (!entry) return;
      entry.lastError = error;
      if (failure) entry.lastStatus = failure.unreachable ? 0 : failure.status;
      else delete entry.lastStatus;
      if (!counts) return;
      entry.retries = (entry.retries ?? 0) + 1;
      // The service's refusal stands however often it is sent: the user decides at once (a refused token
      // passes once the user signs in again).
      const refused = !!failure && !failure.unreachable && failure.status !== 401;
      if (entry.retries >= MAX_ATTEMPTS || refused) {
        entry.stuck = true;
        console.warn(`[SyncManager] ${entry.collection}:${entry.action} failed ${refused ? 'as refused' : `${MAX_ATTEMPTS} times`} and waits for the user.`);
      }
    }).catch((e: unknown) => console.error('[SyncManager] Could not note the failure:', errorMessage(e)));
  }

  private static async replayEntry(adapter: ReplayTarget, entry: SyncEntry): Promise<void> {
    const step = REPLAY_STEPS[entry.collection as CollectionName];
    const name = entry.action === 'DELETE' ? step?.remove : step?.save;
    const operation = name ? ((adapter as Record<string, unknown>)[name] as Operation | undefined) : undefined;
    if (!operation) throw new Error(`No replay step for ${entry.collection}:${entry.action}`);
    if (entry.action === 'DELETE') {
      if (isTemporaryId(entry.payload.id)) {
        // Behind a creation that may have landed, it waits for that creation; else nothing reached the service.
        const state = await SyncManager.read();
        if (state?.entries.some((e) => e.action === 'CREATE' && sameRecord(e, entry.collection, entry.payload.id))) {
          throw new Error(`Waits for ${entry.collection} ${String(entry.payload.id)}, which has not reached the cloud`);
        }
        return;
      }
      const key = `${entry.collection}:${String(normalizeId(entry.payload.id))}`;
      SyncManager.replayDeletes.add(key);
      try {
        await operation.call(adapter, entry.payload.id);
      } finally {
        SyncManager.replayDeletes.delete(key);
      }
      return;
    }
    const temporaryId = isTemporaryId(entry.payload.id) ? normalizeId(entry.payload.id) : undefined;
    const sent: StoredRecord = { ...entry.payload, [REPLAY_MARK]: true };
    const children = (entry.children ?? []).map((list) =>
      list.map((child) => {
        if (temporaryId === undefined) return { ...child };
        const { id: _id, ...rest } = child;
        return rest;
      }),
    );
    SyncManager.replayWrites.add(sent);
    const saved = (await operation.call(adapter, sent, ...children)) as StoredRecord | undefined;
    if (temporaryId !== undefined && saved && normalizeId(saved.id) !== undefined && !isTemporaryId(saved.id)) {
      await SyncManager.landed(entry.collection, temporaryId, saved.id);
      await adapter.replaceTemporaryRecord?.(entry.collection, temporaryId, saved);
    }
  }
}
