// The offline change queue of the desktop host: changes the cloud could not take are kept in
// localStorage and replayed through the cloud adapter when the user asks. An entry leaves the queue only
// when the cloud has taken it, or after its fifth failed replay.
import { isDesktopHost } from '../host';
import { TEMPORARY_ID_FLOOR, type StoredRecord } from '../records';
import { mediaManager, type MediaManager } from '../media/MediaManager';
import { withoutPassword } from '../without-password';
import { REPLAY_STEPS, replayPriority } from './replaySteps';

export type SyncAction = 'CREATE' | 'UPDATE' | 'DELETE';

export interface SyncChange {
  action: SyncAction;
  collection: string;
  payload: StoredRecord;
  /** Child records that travel with their parent (order lines, landed-cost allocations…), per argument. */
  children?: StoredRecord[][];
}

export interface SyncEntry extends SyncChange {
  id: string;
  timestamp: string;
  retries?: number;
}

export interface SyncResult {
  success: number;
  failed: number;
  mediaSynced: number;
  mediaFailed: number;
}

/** What the replay needs of the cloud adapter: its save and delete operations, by name. */
export type ReplayTarget = object & {
  /** Puts the cloud's record in place of a local record that had a temporary id. */
  replaceTemporaryRecord?(collection: string, temporaryId: number, saved: StoredRecord): Promise<void>;
};

export const QUEUE_KEY = 'pelmora_sync_queue';
export const QUEUE_EVENT = 'pelmora_sync_queue_updated';
const MAX_ATTEMPTS = 5;
const IDENTITY_FIELDS = ['id', 'sku', 'code', 'order_number', 'purchase_number', 'tracking_code', 'slug', 'name'];

const isTemporaryId = (id: unknown) => typeof id === 'number' && id >= TEMPORARY_ID_FLOOR;
const errorMessage = (error: unknown) => (error instanceof Error ? error.message : String(error));
const randomSuffix = () => Array.from({ length: 5 }, () => Math.floor(Math.random() * 36).toString(36)).join('');

function announce(length: number): void {
  if (typeof window !== 'undefined') window.dispatchEvent(new CustomEvent(QUEUE_EVENT, { detail: length }));
}

function readStored(): SyncEntry[] {
  try {
    const parsed: unknown = JSON.parse(localStorage.getItem(QUEUE_KEY) ?? '[]');
    return Array.isArray(parsed) ? (parsed as SyncEntry[]) : [];
  } catch {
    return [];
  }
}

function writeQueue(queue: SyncEntry[]): void {
  localStorage.setItem(QUEUE_KEY, JSON.stringify(queue));
}

function withoutId(record: StoredRecord): StoredRecord {
  const { id: _id, ...rest } = record;
  return rest;
}

type Operation = (...args: unknown[]) => Promise<unknown>;

export class SyncManager {
  static isSyncing = false;
  /** The image store whose queued pictures a replay uploads first. */
  static media: Pick<MediaManager, 'syncPendingImagesToCloud'> = mediaManager;
  /** Records the replay hands to the adapter: a cloud store must not answer them from the local copy. */
  private static readonly replayWrites = new WeakSet<object>();

  private static readonly replayDeletes = new Set<string>();

  /** True for a record that the running replay sent; its cloud failure must be reported, not absorbed. */
  static isReplayWrite(record: unknown): boolean {
    return !!record && typeof record === 'object' && SyncManager.replayWrites.has(record);
  }

  /** True while the replay deletes this record. */
  static isReplayDelete(collection: string, id: unknown): boolean {
    return SyncManager.replayDeletes.has(`${collection}:${String(id)}`);
  }

  /** Removes the queued changes of a record (its temporary copy has just reached the cloud). */
  static forget(collection: string, id: unknown): void {
    if (!isDesktopHost()) return;
    const queue = SyncManager.getDeduplicatedQueue();
    const rest = queue.filter((e) => !(e.collection === collection && e.payload?.id === id));
    if (rest.length === queue.length) return;
    writeQueue(rest);
    announce(rest.length);
  }

  static getItemKey(entry: Pick<SyncChange, 'collection' | 'action' | 'payload'>): string {
    const payload = entry.payload ?? {};
    const field = IDENTITY_FIELDS.find((f) => payload[f] !== undefined && payload[f] !== null && payload[f] !== '');
    const identity = field ? String(payload[field]) : JSON.stringify(payload);
    return `${entry.collection}:${entry.action}:${identity}`;
  }

  static getDeduplicatedQueue(): SyncEntry[] {
    if (!isDesktopHost()) {
      if (localStorage.getItem(QUEUE_KEY) !== null) localStorage.removeItem(QUEUE_KEY);
      return [];
    }
    const stored = readStored();
    const seen = new Set<string>();
    const clean = stored.filter((entry) => {
      if (!entry || !entry.collection) return false;
      const key = SyncManager.getItemKey(entry);
      if (seen.has(key)) return false;
      seen.add(key);
      return true;
    });
    if (clean.length !== stored.length) writeQueue(clean);
    return clean;
  }

  static getQueue(): SyncEntry[] {
    return SyncManager.getDeduplicatedQueue();
  }

  /** Queues a change the cloud did not take (desktop host only); a change to a queued record merges in. */
  static enqueue(change: SyncChange): void {
    if (!isDesktopHost()) return;
    const safe: SyncChange = {
      ...change,
      payload: withoutPassword(change.payload),
      ...(change.children ? { children: change.children.map((list) => list.map(withoutPassword)) } : {}),
    };
    const queue = SyncManager.mergeChange(SyncManager.getDeduplicatedQueue(), safe);
    try {
      writeQueue(queue);
    } catch (error) {
      // The change stays in the local copy; only its later upload is not remembered.
      console.error(`[SyncManager] Could not queue ${change.collection}:${change.action}:`, errorMessage(error));
      return;
    }
    announce(queue.length);
  }

  private static mergeChange(queue: SyncEntry[], change: SyncChange): SyncEntry[] {
    const now = new Date().toISOString();
    const tempId = isTemporaryId(change.payload.id) ? change.payload.id : undefined;
    const createOf = (e: SyncEntry) => e.collection === change.collection && e.action === 'CREATE' && e.payload.id === tempId;
    // A record the cloud has never seen: its later changes fold into its creation, a delete cancels it.
    if (tempId !== undefined && change.action !== 'CREATE') {
      const creation = queue.find(createOf);
      if (change.action === 'DELETE') {
        return queue.filter((e) => !(e.collection === change.collection && e.payload.id === tempId));
      }
      if (creation) {
        Object.assign(creation, { payload: change.payload, children: change.children, timestamp: now });
        return queue;
      }
    }
    const key = SyncManager.getItemKey(change);
    const existing = queue.find((e) => SyncManager.getItemKey(e) === key);
    const fields = { action: change.action, collection: change.collection, payload: change.payload, timestamp: now };
    const children = change.children ? { children: change.children } : {};
    if (existing) {
      delete existing.children;
      Object.assign(existing, fields, children);
      return queue;
    }
    return [...queue, { id: `sync_${Date.now()}_${randomSuffix()}`, ...fields, ...children }];
  }

  static clearQueue(): void {
    localStorage.removeItem(QUEUE_KEY);
    announce(0);
  }

  static async syncLocalToCloud(adapter: ReplayTarget): Promise<SyncResult> {
    if (SyncManager.isSyncing) return { success: 0, failed: 0, mediaSynced: 0, mediaFailed: 0 };
    SyncManager.isSyncing = true;
    try {
      const media = await SyncManager.media.syncPendingImagesToCloud();
      const counts = { mediaSynced: media.success, mediaFailed: media.failed };
      const snapshot = SyncManager.getDeduplicatedQueue();
      if (snapshot.length === 0) {
        announce(SyncManager.getDeduplicatedQueue().length);
        return { success: 0, failed: 0, ...counts };
      }
      const ordered = snapshot
        .map((entry, order) => ({ entry, order }))
        .sort((a, b) => replayPriority(a.entry.collection) - replayPriority(b.entry.collection) || a.order - b.order)
        .map(({ entry }) => ({ ...entry }));
      let success = 0;
      let failed = 0;
      const staying: SyncEntry[] = [];
      for (const entry of ordered) {
        try {
          await SyncManager.replayEntry(adapter, entry);
          success++;
        } catch (error) {
          failed++;
          const tries = (entry.retries ?? 0) + 1;
          console.error(`[SyncManager] Failed to sync item ${entry.collection}:${entry.action}:`, errorMessage(error));
          if (tries < MAX_ATTEMPTS) staying.push({ ...entry, retries: tries });
          else {
            console.warn(
              `[SyncManager] Discarding persistently failing item ${entry.collection}:${entry.action} after ${MAX_ATTEMPTS} failed sync attempts.`,
            );
          }
        }
      }
      const queue = SyncManager.withChangesMadeMeanwhile(snapshot, staying);
      writeQueue(queue);
      announce(queue.length);
      return { success, failed, ...counts };
    } finally {
      SyncManager.isSyncing = false;
    }
  }

  /** Entries queued (or changed) while the replay ran are kept after the ones that stay. */
  private static withChangesMadeMeanwhile(snapshot: SyncEntry[], staying: SyncEntry[]): SyncEntry[] {
    const before = new Map(snapshot.map((e) => [e.id, e.timestamp]));
    const meanwhile = readStored().filter((e) => e?.collection && before.get(e.id) !== e.timestamp);
    const replaced = new Set(meanwhile.map((e) => e.id));
    return [...staying.filter((e) => !replaced.has(e.id)), ...meanwhile];
  }

  private static async replayEntry(adapter: ReplayTarget, entry: SyncEntry): Promise<void> {
    const step = REPLAY_STEPS[entry.collection as keyof typeof REPLAY_STEPS];
    const name = entry.action === 'DELETE' ? step?.remove : step?.save;
    const operation = name ? ((adapter as Record<string, unknown>)[name] as Operation | undefined) : undefined;
    if (!operation) {
      console.warn(`[SyncManager] No replay step for ${entry.collection}:${entry.action}; the entry is dropped.`);
      return;
    }
    if (entry.action === 'DELETE') {
      const key = `${entry.collection}:${String(entry.payload.id)}`;
      SyncManager.replayDeletes.add(key);
      try {
        await operation.call(adapter, entry.payload.id);
      } finally {
        SyncManager.replayDeletes.delete(key);
      }
      return;
    }
    const temporaryId = isTemporaryId(entry.payload.id) ? (entry.payload.id as number) : undefined;
    const createNew = entry.action === 'CREATE' || temporaryId !== undefined;
    const sent = createNew ? withoutId(entry.payload) : { ...entry.payload };
    const children = (entry.children ?? []).map((list) => list.map((child) => (createNew ? withoutId(child) : { ...child })));
    SyncManager.replayWrites.add(sent);
    const saved = (await operation.call(adapter, sent, ...children)) as StoredRecord | undefined;
    if (temporaryId !== undefined && saved && adapter.replaceTemporaryRecord) {
      await adapter.replaceTemporaryRecord(entry.collection, temporaryId, saved);
    }
  }
}
