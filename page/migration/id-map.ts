// The pairs (local id, service id) of records already moved, per collection, kept outside the record
// collections so the backup file and the collection list stay as they are. A run that stops resumes
// from them, and a rerun creates nothing twice.
import type { CollectionName } from '../store/collections';
import { SqlConnection } from '../store/sql-connection';

export type IdPair = [collection: CollectionName, localId: number, cloudId: number];

/** One local organization linked with one organization of the service. */
export interface MoveLink {
  localOrganizationId: number;
  cloudOrganizationId: number;
}

export interface IdMapStore {
  load(link: MoveLink): Promise<IdPair[]>;
  /** Adds the pairs; the promise rejects when they could not be kept. */
  add(link: MoveLink, pairs: readonly IdPair[]): Promise<void>;
}

/** Both directions of the pairs, per collection. */
export class IdMap {
  private readonly up = new Map<CollectionName, Map<number, number>>();
  private readonly down = new Map<CollectionName, Map<number, number>>();

  constructor(pairs: readonly IdPair[] = []) {
    for (const pair of pairs) this.set(pair);
  }

  set([collection, localId, cloudId]: IdPair): void {
    let up = this.up.get(collection);
    if (!up) this.up.set(collection, (up = new Map()));
    let down = this.down.get(collection);
    if (!down) this.down.set(collection, (down = new Map()));
    up.set(localId, cloudId);
    down.set(cloudId, localId);
  }

  cloudId(collection: CollectionName, localId: number): number | undefined {
    return this.up.get(collection)?.get(localId);
  }

  localId(collection: CollectionName, cloudId: number): number | undefined {
    return this.down.get(collection)?.get(cloudId);
  }
}

const storageKey = (link: MoveLink) => `pelmora_cloud_id_map_${link.localOrganizationId}_${link.cloudOrganizationId}`;

/** In a browser: one localStorage entry per link. */
export class LocalIdMapStore implements IdMapStore {
  async load(link: MoveLink): Promise<IdPair[]> {
    try {
      const parsed = JSON.parse(localStorage.getItem(storageKey(link)) ?? '[]') as unknown;
      return Array.isArray(parsed) ? (parsed as IdPair[]) : [];
    } catch {
      return [];
    }
  }

  async add(link: MoveLink, pairs: readonly IdPair[]): Promise<void> {
    const all = await this.load(link);
    localStorage.setItem(storageKey(link), JSON.stringify([...all, ...pairs]));
  }
}

const CREATE_TABLE =
  'CREATE TABLE IF NOT EXISTS cloud_id_map (local_org INTEGER NOT NULL, cloud_org INTEGER NOT NULL, ' +
  'collection TEXT NOT NULL, local_id INTEGER NOT NULL, cloud_id INTEGER NOT NULL, ' +
  'PRIMARY KEY (local_org, cloud_org, collection, local_id))';

/** Inside the desktop host: a table of the database file beside the record tables. */
export class SqliteIdMapStore implements IdMapStore {
  private ready: Promise<SqlConnection> | null = null;

  private connection(): Promise<SqlConnection> {
    this.ready ??= SqlConnection.open().then(async (db) => {
      await db.execute(CREATE_TABLE);
      return db;
    });
    return this.ready;
  }

  async load(link: MoveLink): Promise<IdPair[]> {
    const db = await this.connection();
    const rows = await db.select<{ collection: CollectionName; local_id: number; cloud_id: number }>(
      'SELECT collection, local_id, cloud_id FROM cloud_id_map WHERE local_org = $1 AND cloud_org = $2',
      [link.localOrganizationId, link.cloudOrganizationId],
    );
    return rows.map((r) => [r.collection, Number(r.local_id), Number(r.cloud_id)]);
  }

  async add(link: MoveLink, pairs: readonly IdPair[]): Promise<void> {
    if (pairs.length === 0) return;
    const db = await this.connection();
    await db.batch([{
      query:
        'INSERT OR REPLACE INTO cloud_id_map (local_org, cloud_org, collection, local_id, cloud_id) ' +
        "SELECT $1, $2, value ->> 0, value ->> 1, value ->> 2 FROM json_each($3)",
      values: [link.localOrganizationId, link.cloudOrganizationId, JSON.stringify(pairs)],
    }]);
  }
}
