// The cloud engine's offline copies inside the desktop host: kept in the database file, one row per
// collection, apart from the SQLite engine's own tables and from the localStorage mirrors.
import type { CollectionName } from '../collections';
import { errorText, StorageError } from '../errors';
import { LocalCollectionStore } from '../local-collection-store';
import { applyChanges, groupByCollection } from '../local-copies';
import type { FieldMatch, Page, PageQuery, ReferencedCollection } from '../record-store';
import type { StoredRecord } from '../records';
import { DATABASE_NAME, SqlConnection } from '../sql-connection';
import type { Change } from '../unit-of-work';

const TABLE = 'CREATE TABLE IF NOT EXISTS cloud_copies (collection TEXT PRIMARY KEY, records TEXT NOT NULL)';

export class DatabaseCopyStore extends LocalCollectionStore {
  private readonly lists = new Map<CollectionName, StoredRecord[]>();
  private loading: Promise<SqlConnection | null> | null = null;

  constructor(private readonly name: string = DATABASE_NAME) {
    super();
  }

  /** Opens and reads the copies once; a failed read is logged, answers empty lists and is tried again later. */
  override async init(): Promise<void> {
    await this.connection();
  }

  private connection(): Promise<SqlConnection | null> {
    this.loading ??= this.load().catch((error: unknown) => {
      console.error('[CloudCopies] The offline copies could not be read:', errorText(error));
      this.loading = null;
      return null;
    });
    return this.loading;
  }

  private async load(): Promise<SqlConnection> {
    const db = await SqlConnection.open(this.name);
    await db.execute(TABLE);
    const rows = await db.select<{ collection: string; records: string }>('SELECT collection, records FROM cloud_copies');
    for (const row of rows) {
      try {
        const parsed: unknown = JSON.parse(row.records);
        if (Array.isArray(parsed)) this.lists.set(row.collection as CollectionName, parsed as StoredRecord[]);
      } catch {
        console.error(`[CloudCopies] The offline copy of ${row.collection} is unreadable.`);
      }
    }
    return db;
  }

  protected override all(collection: CollectionName): StoredRecord[] {
    return this.lists.get(collection) ?? [];
  }

  override getItem<T>(collection: CollectionName, defaultValue: T): T {
    return (this.lists.get(collection) as T | undefined) ?? defaultValue;
  }

  override setItem(collection: CollectionName, value: unknown): void {
    if (!Array.isArray(value)) return;
    void this.commitLists(new Map([[collection, value as StoredRecord[]]])).catch((error: unknown) =>
      console.error('[CloudCopies] Could not keep the copy:', errorText(error)),
    );
  }

  override async getItems(collection: CollectionName, organizationId?: number): Promise<StoredRecord[]> {
    await this.init();
    return super.getItems(collection, organizationId);
  }

  override async getItemById(collection: CollectionName, id: unknown): Promise<StoredRecord | null> {
    await this.init();
    return super.getItemById(collection, id);
  }

  override async find(collection: CollectionName, where: FieldMatch, organizationId?: number): Promise<StoredRecord[]> {
    await this.init();
    return super.find(collection, where, organizationId);
  }

  override async findByReference(collection: ReferencedCollection, referenceType: string, referenceId: unknown, organizationId?: number): Promise<StoredRecord[]> {
    await this.init();
    return super.findByReference(collection, referenceType, referenceId, organizationId);
  }

  override async queryPage(collection: CollectionName, query: PageQuery): Promise<Page> {
    await this.init();
    return super.queryPage(collection, query);
  }

  override async count(collection: CollectionName, organizationId?: number): Promise<number> {
    await this.init();
    return super.count(collection, organizationId);
  }

  override async nextId(collection: CollectionName): Promise<number> {
    await this.init();
    return this.generateUniqueId(this.all(collection));
  }

  /** Every changed collection is written in one transaction; memory changes only after it. */
  protected override async commit(changes: Change[]): Promise<void> {
    const lists = new Map<CollectionName, StoredRecord[]>();
    for (const [collection, group] of groupByCollection(changes)) lists.set(collection, applyChanges(this.all(collection), group));
    await this.commitLists(lists);
  }

  private async commitLists(lists: Map<CollectionName, StoredRecord[]>): Promise<void> {
    const db = await this.connection();
    const names = [...lists.keys()];
    if (!db) throw new StorageError(`Could not save to ${names.join(', ')}: the database is not available`, names);
    try {
      await db.batch(
        [...lists].map(([collection, list]) => ({
          query: 'INSERT OR REPLACE INTO cloud_copies (collection, records) VALUES ($1, $2)',
          values: [collection, JSON.stringify(list)],
        })),
      );
    } catch (error) {
      throw new StorageError(`Could not save to ${names.join(', ')}: ${errorText(error)}`, names, error);
    }
    for (const [collection, list] of lists) this.lists.set(collection, list);
  }
}
