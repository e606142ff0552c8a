// Restoring a checked backup file into one organization, as one unit: the organization's rows give way
// to the file's (replace) or take the file's fields over theirs (merge). No row of another organization
// is ever replaced: an incoming record whose id such a row holds gets a fresh id, and the references to
// it follow.
import type { CollectionName } from '../store/collections';
import type { StoredRecord } from '../store/records';
import { BACKUP_COLLECTIONS, OrganizationScope, PARENT_OF, referenceOf } from './backup-collections';
import { withoutSecrets } from './backup-file';
import { belongsElsewhere, readBackupParts, type InspectedBackup } from './backup-reader';
import { PART_ROWS, type BackupStore } from './backup-store';
import { BackupError, type BackupMessage } from './backup-texts';
import { referencedCollection, withReference } from './references';
import { valuesToMend, type ValueToMend } from '../store/value-checks';

/** How many values to mend a restore lists at most. */
const MEND_LIST_CAP = 200;

export type RestoreMode = 'replace' | 'merge';

export interface RestoreOptions {
  organizationId: number;
  mode?: RestoreMode;
  /** Rewrites a file of another organization (or of several) into this one; without it such a file is refused. */
  bringIntoActive?: boolean;
  onProgress?: (done: number, total: number) => void;
  /** Records per written part. */
  partRows?: number;
  /** Bytes of the file read at once. */
  partBytes?: number;
}

export type RestoreResult =
  | { success: true; restoredCount: number; renumbered: number; toMend: ValueToMend[] }
  | { success: false; restoredCount: 0; error: BackupMessage };

/** What the store holds now, per collection: the target's ids, other organizations' ids, the largest id. */
interface StoredIds {
  own: Map<CollectionName, number[]>;
  others: Map<CollectionName, Set<number>>;
  largest: Map<CollectionName, number>;
}

async function readStoredIds(store: BackupStore, target: number): Promise<StoredIds> {
  const scope = new OrganizationScope(target);
  const ids: StoredIds = { own: new Map(), others: new Map(), largest: new Map() };
  for (const collection of BACKUP_COLLECTIONS) {
    const own: number[] = [];
    const others = new Set<number>();
    let largest = 0;
    for await (const part of store.owners(collection, PARENT_OF[collection]?.field)) {
      for (const row of part) {
        const id = referenceOf(row.id);
        if (id === undefined) continue;
        largest = Math.max(largest, id);
        if (scope.belongs(collection, row)) own.push(id);
        else others.add(id);
      }
    }
    ids.own.set(collection, own);
    ids.others.set(collection, others);
    ids.largest.set(collection, largest);
  }
  return ids;
}

/** Fresh ids for incoming records whose ids other organizations' rows hold, above every id in use. */
function freshIds(inspection: InspectedBackup, stored: StoredIds): Map<CollectionName, Map<number, number>> {
  const remap = new Map<CollectionName, Map<number, number>>();
  for (const [collection, incoming] of inspection.ids) {
    const others = stored.others.get(collection)!;
    let next = stored.largest.get(collection) ?? 0;
    for (const id of incoming) if (id > next) next = id;
    const moved = new Map<number, number>();
    for (const id of incoming) if (others.has(id)) moved.set(id, ++next);
    if (moved.size > 0) remap.set(collection, moved);
  }
  return remap;
}

export async function restoreBackup(store: BackupStore, file: Blob, inspection: InspectedBackup, options: RestoreOptions): Promise<RestoreResult> {
  const target = options.organizationId;
  const mode = options.mode ?? 'replace';
  const foreign = belongsElsewhere(inspection, target);
  if (foreign && !options.bringIntoActive) return { success: false, restoredCount: 0, error: { key: 'otherOrganization' } };
  // Members are managed on the members page, never taken from a file: a file could make anyone an owner.
  // Brought into another organization, the file's organization record stays behind as well.
  const skipped = new Set<CollectionName>(foreign ? ['organizations', 'organization_users'] : ['organization_users']);
  const total = [...inspection.ids].filter(([c]) => !skipped.has(c)).reduce((n, [, ids]) => n + ids.size, 0);
  try {
    return await store.bulkWrite(async (writer) => {
      const stored = await readStoredIds(store, target);
      const remap = freshIds(inspection, stored);
      // Only a merge looks the stored rows up by id.
      const own = mode === 'merge' ? new Map([...stored.own].map(([c, ids]) => [c, new Set(ids)])) : null;
      if (mode === 'replace') {
        for (const collection of BACKUP_COLLECTIONS) {
          if (!inspection.present.has(collection) || skipped.has(collection)) continue;
          // A table that holds only this organization's rows is emptied whole.
          if (stored.others.get(collection)!.size === 0) await writer.clear(collection);
          else await writer.remove(collection, stored.own.get(collection)!);
        }
      }
      let done = 0;
      // The file restores as it is; values today's checks would refuse are listed for the owner to mend.
      const toMend: ValueToMend[] = [];
      // Each record is a fresh parse of the file, so it is changed in place.
      const renumber = (collection: CollectionName, record: StoredRecord): StoredRecord => {
        const next = withoutSecrets(record);
        const id = record.id as number;
        next.id = remap.get(collection)?.get(id) ?? id;
        if (collection !== 'organizations' && (foreign || next.organization_id === undefined || next.organization_id === null)) {
          next.organization_id = target;
        }
        if (remap.size === 0) return next;
        for (const [field, value] of Object.entries(next)) {
          if (field === 'id' || value === null || value === undefined) continue;
          const refers = referencedCollection(collection, field, next);
          const moved = refers ? remap.get(refers) : undefined;
          const old = moved ? referenceOf(value) : undefined;
          if (old !== undefined && moved!.has(old)) next[field] = withReference(value, moved!.get(old)!);
        }
        return next;
      };
      await readBackupParts(
        file,
        inspection.legacy,
        async (collection, records) => {
          if (skipped.has(collection)) return;
          let incoming = records.map((r) => renumber(collection, r));
          if (mode === 'merge') {
            const ownIds = own!.get(collection)!;
            const matched = incoming.filter((r) => ownIds.has(r.id as number)).map((r) => r.id as number);
            const existing = new Map((await store.rowsById(collection, matched)).map((r) => [Number(r.id), r]));
            incoming = incoming.map((r) => (existing.has(r.id as number) ? { ...existing.get(r.id as number)!, ...r } : r));
          }
          for (const record of incoming) if (toMend.length < MEND_LIST_CAP) toMend.push(...valuesToMend(collection, record));
          await writer.put(collection, incoming);
          done += incoming.length;
          options.onProgress?.(done, total);
        },
        options.partRows ?? PART_ROWS,
        options.partBytes,
      );
      return { success: true as const, restoredCount: done, renumbered: [...remap.values()].reduce((n, m) => n + m.size, 0), toMend: toMend.slice(0, MEND_LIST_CAP) };
    });
  } catch (error) {
    if (error instanceof BackupError) return { success: false, restoredCount: 0, error: error.text };
    const reason = error instanceof Error ? error.message : String(error);
    return { success: false, restoredCount: 0, error: { key: 'restoreFailed', params: { reason } } };
  }
}
