// Where the change queue and the map of temporary to service ids are kept. Inside the desktop host
// they live in the database file; a queue an older version left in localStorage moves there once.
import { DATABASE_NAME, SqlConnection, type SqlStatement } from '../sql-connection';
import { hasLocalStorage } from '../local-copies';
import type { SyncEntry } from './syncEntry';

export const QUEUE_KEY = 'pelmora_sync_queue';

export interface QueueState {
  entries: SyncEntry[];
  /** "collection:temporaryId" → the service's id. */
  idMap: Record<string, number>;
}

/** One write of the queue: entries put or removed, ids mapped. All of it lands, or the write rejects. */
export interface QueueWrite {
  put: SyncEntry[];
  remove: string[];
  mapped: Array<[string, number]>;
}

export interface QueueStore {
  load(): Promise<QueueState>;
  write(change: QueueWrite): Promise<void>;
}

/** Entries kept in memory only: tests, and anything that must not outlive the page. */
export class MemoryQueueStore implements QueueStore {
  entries: SyncEntry[] = [];
  idMap: Record<string, number> = {};
  /** A text here makes the next writes fail with it (tests of a full disk). */
  failWith: string | null = null;

  async load(): Promise<QueueState> {
    return structuredClone({ entries: this.entries, idMap: this.idMap });
  }

  async write(change: QueueWrite): Promise<void> {
    if (this.failWith) throw new Error(this.failWith);
    const byId = new Map(this.entries.map((e) => [e.id, e]));
    for (const id of change.remove) byId.delete(id);
    for (const entry of change.put) byId.set(entry.id, structuredClone(entry));
    this.entries = [...byId.values()].sort((a, b) => a.seq - b.seq);
    for (const [key, id] of change.mapped) this.idMap[key] = id;
  }
}

const TABLES = [
  'CREATE TABLE IF NOT EXISTS sync_queue (id TEXT PRIMARY KEY, position INTEGER NOT NULL, entry TEXT NOT NULL)',
  'CREATE TABLE IF NOT EXISTS sync_id_map (temporary_key TEXT PRIMARY KEY, service_id INTEGER NOT NULL)',
];

/** The queue in the host's database: one row per entry, written together with the ids mapped. */
export class DatabaseQueueStore implements QueueStore {
  private db: Promise<SqlConnection> | null = null;

  constructor(private readonly name: string = DATABASE_NAME) {}

  private connection(): Promise<SqlConnection> {
    this.db ??= this.open().catch((error: unknown) => {
      this.db = null;
      throw error;
    });
    return this.db;
  }

  private async open(): Promise<SqlConnection> {
    const db = await SqlConnection.open(this.name);
    for (const statement of TABLES) await db.execute(statement);
    await this.moveFromLocalStorage(db);
    return db;
  }

  /** Entries an older version queued in localStorage join the database's queue once; none is dropped. */
  private async moveFromLocalStorage(db: SqlConnection): Promise<void> {
    if (!hasLocalStorage()) return;
    const text = localStorage.getItem(QUEUE_KEY);
    if (text === null) return;
    let entries: SyncEntry[] = [];
    try {
      const parsed: unknown = JSON.parse(text);
      if (Array.isArray(parsed)) entries = parsed.filter((e): e is SyncEntry => !!e && typeof e === 'object' && typeof e.collection === 'string');
    } catch {
      console.error('[SyncManager] The queue kept in localStorage is unreadable; it is left where it is.');
      return;
    }
    const [{ last } = { last: 0 }] = await db.select<{ last: number | null }>('SELECT MAX(position) AS last FROM sync_queue');
    const start = Number(last ?? 0) + 1;
    const statements: SqlStatement[] = entries.map((entry, i) => {
      const id = typeof entry.id === 'string' && entry.id ? entry.id : `sync_moved_${start + i}`;
      return {
        query: 'INSERT OR IGNORE INTO sync_queue (id, position, entry) VALUES ($1, $2, $3)',
        values: [id, start + i, JSON.stringify({ ...entry, id, seq: start + i })],
      };
    });
    if (statements.length) await db.batch(statements);
    localStorage.removeItem(QUEUE_KEY);
  }

  async load(): Promise<QueueState> {
    const db = await this.connection();
    const rows = await db.select<{ entry: string }>('SELECT entry FROM sync_queue ORDER BY position');
    const entries: SyncEntry[] = [];
    for (const row of rows) {
      try {
        entries.push(JSON.parse(row.entry) as SyncEntry);
      } catch {
        console.error('[SyncManager] A queued change could not be read and stays in the database.');
      }
    }
    const mapped = await db.select<{ temporary_key: string; service_id: number }>('SELECT temporary_key, service_id FROM sync_id_map');
    return { entries, idMap: Object.fromEntries(mapped.map((m) => [m.temporary_key, Number(m.service_id)])) };
  }

  async write(change: QueueWrite): Promise<void> {
    const db = await this.connection();
    const statements: SqlStatement[] = [
      ...change.remove.map((id) => ({ query: 'DELETE FROM sync_queue WHERE id = $1', values: [id] })),
      ...change.put.map((entry) => ({
        query: 'INSERT OR REPLACE INTO sync_queue (id, position, entry) VALUES ($1, $2, $3)',
        values: [entry.id, entry.seq, JSON.stringify(entry)],
      })),
      ...change.mapped.map(([key, id]) => ({
        query: 'INSERT OR REPLACE INTO sync_id_map (temporary_key, service_id) VALUES ($1, $2)',
        values: [key, id],
      })),
    ];
    if (statements.length) await db.batch(statements);
  }
}
