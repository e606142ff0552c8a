// The pairs (local id, service id) of records already moved, per collection, kept outside the record
// collections so the backup file and the collection list stay as they are. A later move sends a paired
// record under the service's id, so the service changes it instead of making it twice.
import type { CollectionName } from '../store/collections';
import { SqlConnection } from '../store/sql-connection';

export type IdPair = [collection: CollectionName, localId: number, cloudId: number];

/** One local organization linked with one organization of the service. */
export interface MoveLink {
  localOrganizationId: number;
  cloudOrganizationId: number;
  /**
   * The records come from a restore or the demo shop laid out for the cloud, not from a shop on this
   * computer; "service": from a backup of this very organization in the service, whose ids are the service's.
   */
  staged?: 'restore' | 'demo' | 'service';
}

/** Laid-out records keep their pairs apart from those of the computer's shops, and from each other: negative keys, a range per source. */
const STAGED_RANGE = { restore: 0, demo: 2 ** 32, service: 2 ** 33 };
const localKey = (link: MoveLink) => (link.staged ? -(link.localOrganizationId + STAGED_RANGE[link.staged]) : link.localOrganizationId);

export interface IdMapStore {
  load(link: MoveLink): Promise<IdPair[]>;
  /** Adds the pairs (a pair of the same local record replaces the one before); rejects when they could not be kept. */
  add(link: MoveLink, pairs: readonly IdPair[]): Promise<void>;
  /** Forgets every pair into the organization of the service (its records were wiped). */
  forgetCloudOrganization(cloudOrganizationId: number): Promise<void>;
}

/** Both directions of the pairs, per collection. */
export class IdMap {
  private readonly up = new Map<CollectionName, Map<number, number>>();
  private readonly down = new Map<CollectionName, Map<number, number>>();
  private readonly largest = new Map<CollectionName, number>();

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
    this.largest.set(collection, Math.max(this.largest.get(collection) ?? 0, cloudId));
  }

  cloudId(collection: CollectionName, localId: number): number | undefined {
    return this.up.get(collection)?.get(localId);
  }

  localId(collection: CollectionName, cloudId: number): number | undefined {
    return this.down.get(collection)?.get(cloudId);
  }

  /** The largest service id of the collection in the pairs (0 without any). */
  largestCloudId(collection: CollectionName): number {
    return this.largest.get(collection) ?? 0;
  }
}

const storageKey = (link: MoveLink) => `pelmora_cloud_id_map_${localKey(link)}_${link.cloudOrganizationId}`;

function readList<T>(key: string): T[] {
  try {
    const parsed = JSON.parse(localStorage.getItem(key) ?? '[]') as unknown;
    return Array.isArray(parsed) ? (parsed as T[]) : [];
  } catch {
    return [];
  }
}

/** In a browser: localStorage entries per link. */
export class LocalIdMapStore implements IdMapStore {
  async load(link: MoveLink): Promise<IdPair[]> {
    return readList<IdPair>(storageKey(link));
  }

  async add(link: MoveLink, pairs: readonly IdPair[]): Promise<void> {
    const renewed = new Set(pairs.map(([collection, local]) => `${collection}:${local}`));
    const kept = readList<IdPair>(storageKey(link)).filter(([collection, local]) => !renewed.has(`${collection}:${local}`));
    localStorage.setItem(storageKey(link), JSON.stringify([...kept, ...pairs]));
  }

  async forgetCloudOrganization(cloudOrganizationId: number): Promise<void> {
    const mapKey = new RegExp(`^pelmora_cloud_id_map_-?\\d+_${cloudOrganizationId}$`);
    const keys = Array.from({ length: localStorage.length }, (_, i) => localStorage.key(i)).filter((key): key is string => key !== null && mapKey.test(key));
    for (const key of keys) localStorage.removeItem(key);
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
      [localKey(link), link.cloudOrganizationId],
    );
    return rows.map((r) => [r.collection, Number(r.local_id), Number(r.cloud_id)]);
  }

  async add(link: MoveLink, pairs: readonly IdPair[]): Promise<void> {
    if (pairs.length === 0) return;
    const db = await this.connection();
    await db.execute(
      'INSERT OR REPLACE INTO cloud_id_map (local_org, cloud_org, collection, local_id, cloud_id) ' +
        'SELECT $1, $2, value ->> 0, value ->> 1, value ->> 2 FROM json_each($3)',
      [localKey(link), link.cloudOrganizationId, JSON.stringify(pairs)],
    );
  }

  async forgetCloudOrganization(cloudOrganizationId: number): Promise<void> {
    const db = await this.connection();
    await db.execute('DELETE FROM cloud_id_map WHERE cloud_org = $1', [cloudOrganizationId]);
  }
}
