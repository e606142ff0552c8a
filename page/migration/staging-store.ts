// Records held in memory only: where a restore or the demo shop is laid out before it moves up to the
// cloud organization, so the shops on this computer are never touched by it.
import type { CollectionName } from '../store/collections';
import { LocalCollectionStore } from '../store/local-collection-store';
import { applyChanges, groupByCollection } from '../store/local-copies';
import type { StoredRecord } from '../store/records';
import type { Change } from '../store/unit-of-work';

export class StagingStore extends LocalCollectionStore {
  private readonly lists = new Map<CollectionName, StoredRecord[]>();

  protected override all(collection: CollectionName): StoredRecord[] {
    return this.lists.get(collection) ?? [];
  }

  override getItem<T>(collection: CollectionName, defaultValue: T): T {
    return (this.lists.get(collection) as T | undefined) ?? defaultValue;
  }

  override setItem(collection: CollectionName, value: unknown): void {
    if (Array.isArray(value)) this.lists.set(collection, value as StoredRecord[]);
  }

  override async nextId(collection: CollectionName): Promise<number> {
    return this.generateUniqueId(this.all(collection));
  }

  protected override async commit(changes: Change[]): Promise<void> {
    for (const [collection, group] of groupByCollection(changes)) this.lists.set(collection, applyChanges(this.all(collection), group));
  }
}
