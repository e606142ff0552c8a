// The shape of a queued change.
import type { StoredRecord } from '../records';

export type SyncAction = 'CREATE' | 'UPDATE' | 'DELETE';

export interface SyncChange {
  action: SyncAction;
  collection: string;
  /** A creation carries the whole record; an update of a cloud record only the fields it changed. */
  payload: StoredRecord;
  /** Child records that travel with their parent (order lines, landed-cost allocations…), per argument. */
  children?: StoredRecord[][];
  /**
   * A creation's own key, sent with the record (`client_key`): a replay cut short after the service
   * took the record finds it by this key instead of creating it again. Drawn before the first try.
   */
  clientKey?: string;
  /**
   * The whole record as the device held it with the change (before it, for a delete): what the lists
   * name the change by, and where an update that names no organization finds its own.
   */
  record?: StoredRecord;
  /** The organization the change was made under: it is replayed there, whichever is active by then. */
  organizationId?: number;
  /**
   * A creation that was sent once already (an online try whose answer was lost, a replay cut short or
   * killed): the service may hold it, so a delete on the device lands it by its key first and then deletes it.
   */
  mayHaveLanded?: boolean;
}

export interface SyncEntry extends SyncChange {
  id: string;
  /** Order of queuing; the replay starts from it. */
  seq: number;
  timestamp: string;
  /** The signed-in user who made the change: only that user sees it and sends it. */
  userId?: string;
  retries?: number;
  /** Raised by every change folded in: the replay removes an entry only when it sent the latest one. */
  rev?: number;
  /** Failed too often to be tried again without the user's word. */
  stuck?: boolean;
  lastError?: string;
  /** The status the service answered the last try with; 0 when it could not be reached. */
  lastStatus?: number;
}
