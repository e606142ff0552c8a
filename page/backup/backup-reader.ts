// Reading a backup file: every check is made before anything is written (size, shape, collection names
// from the fixed list, positive whole-number ids, no id twice), and the records are then handed out a
// collection part at a time.
import { isCollectionName, type CollectionName } from '../store/collections';
import { MAX_RECORD_ID, type StoredRecord } from '../store/records';
import { BACKUP_COLLECTIONS, carriedOrganization, referenceOf } from './backup-collections';
import { jalaliDateOf, type BackupMetadata } from './backup-file';
import { BackupError, type BackupMessage } from './backup-texts';
import { JsonPartsReader, JsonShapeError, textParts, type JsonPath } from './json-parts';

/** Largest backup file read. */
export const MAX_BACKUP_BYTES = 1024 * 1024 * 1024;

/** Bytes of the file read at once: what a part holds lives until it is written, so parts stay small. */
export const FILE_PART_BYTES = 1024 * 1024;

export interface InspectedBackup {
  valid: true;
  metadata: BackupMetadata;
  /** Records per collection of the backup order (0 where the file holds none). */
  collections: Record<string, number>;
  /** Collections the file holds as lists (even empty ones): a restore replaces only these. */
  present: Set<CollectionName>;
  /** The incoming ids per collection. */
  ids: Map<CollectionName, Set<number>>;
  /** Organizations the file's records belong to (their own field, and the organization records). */
  organizations: Set<number>;
  /** Whether the file keeps its collections at the top (an older layout). */
  legacy: boolean;
}

export interface RejectedBackup {
  valid: false;
  error: BackupMessage;
}

export type Inspection = InspectedBackup | RejectedBackup;

const positiveId = (value: unknown): number | undefined =>
  typeof value === 'number' && Number.isInteger(value) && value >= 1 && value <= MAX_RECORD_ID ? value : undefined;

/** Where a collection's records sit: `data.<name>[i]`, or `<name>[i]` in the older layout. */
function collectionOf(path: JsonPath): { name: string; legacy: boolean } | null {
  if (path.length === 3 && path[0] === 'data' && typeof path[1] === 'string' && typeof path[2] === 'number') return { name: path[1], legacy: false };
  if (path.length === 2 && typeof path[0] === 'string' && path[0] !== 'data' && path[0] !== 'metadata' && typeof path[1] === 'number') {
    return { name: path[0], legacy: true };
  }
  return null;
}

type RecordVisitor = (collection: CollectionName, record: StoredRecord, legacy: boolean) => void;

interface Shape {
  hasData: boolean;
  metadataText: string | null;
  present: Map<boolean, Set<CollectionName>>;
}

/** Walks the file once, checking each record and handing it to `visit`. Throws BackupError. */
async function walk(file: Blob, visit: RecordVisitor, partBytes: number, afterPart?: () => Promise<void>): Promise<Shape> {
  if (file.size > MAX_BACKUP_BYTES) throw new BackupError({ key: 'tooLarge' });
  const shape: Shape = { hasData: false, metadataText: null, present: new Map([[false, new Set()], [true, new Set()]]) };
  const collection = (name: string): CollectionName => {
    if (!isCollectionName(name)) throw new BackupError({ key: 'unknownCollection', params: { name } });
    return name;
  };
  const reader = new JsonPartsReader({
    wants(path, first) {
      if (path.length === 1 && path[0] === 'metadata') return first === '{';
      if (path.length === 1 && path[0] === 'data') {
        if (first === '{') shape.hasData = true;
        return false;
      }
      // A top-level member, or a member of `data`: a collection, which must be a list.
      const member = path.length === 2 && path[0] === 'data' ? { name: String(path[1]), legacy: false } : path.length === 1 ? { name: String(path[0]), legacy: true } : null;
      if (member) {
        if (member.legacy && first !== '[') return true; // not a collection: passed over whole
        shape.present.get(member.legacy)!.add(collection(member.name));
        if (first !== '[') throw new BackupError({ key: 'notList', params: { name: member.name } });
        return false;
      }
      return collectionOf(path) !== null;
    },
    value(path, text) {
      if (path.length === 1) {
        if (path[0] === 'metadata') shape.metadataText = text;
        return;
      }
      const at = collectionOf(path)!;
      const name = collection(at.name);
      let record: unknown;
      try {
        record = JSON.parse(text);
      } catch {
        throw new BackupError({ key: 'notRecord', params: { name } });
      }
      if (!record || typeof record !== 'object' || Array.isArray(record)) throw new BackupError({ key: 'notRecord', params: { name } });
      if (positiveId((record as StoredRecord).id) === undefined) throw new BackupError({ key: 'badId', params: { name } });
      visit(name, record as StoredRecord, at.legacy);
    },
  });
  try {
    for await (const part of textParts(file, partBytes)) {
      reader.write(part);
      await afterPart?.();
    }
    reader.end();
  } catch (error) {
    if (error instanceof BackupError) throw error;
    if (error instanceof JsonShapeError && error.message === 'the file is not a JSON object') throw new BackupError({ key: 'notObject' });
    // The reader's own words about the file's shape are English: the message says what they mean instead.
    if (error instanceof JsonShapeError) throw new BackupError({ key: 'damaged' });
    throw new BackupError({ key: 'unreadable', params: { reason: error instanceof Error ? error.message : String(error) } });
  }
  return shape;
}

function legacyMetadata(now: Date): BackupMetadata {
  const at = now.toISOString();
  return { app: 'PELMORA', signature: 'pelmora_legacy_backup', version: '1.0.0', exported_at: at, exported_at_jalali: jalaliDateOf(at), total_records: 0, collections_summary: {} };
}

/** Checks the whole file and counts it; nothing is written. */
export async function inspectBackup(file: Blob, now: Date = new Date(), partBytes = FILE_PART_BYTES): Promise<Inspection> {
  // Both layouts are counted while reading; which one the file has is known at its end.
  const counts = new Map<boolean, Map<CollectionName, Set<number>>>([[false, new Map()], [true, new Map()]]);
  const organizations = new Map<boolean, Set<number>>([[false, new Set()], [true, new Set()]]);
  let shape: Shape;
  try {
    shape = await walk(file, (collection, record, legacy) => {
      const byCollection = counts.get(legacy)!;
      let ids = byCollection.get(collection);
      if (!ids) byCollection.set(collection, (ids = new Set()));
      const id = record.id as number;
      if (ids.has(id)) throw new BackupError({ key: 'duplicateId', params: { id, name: collection } });
      ids.add(id);
      const org = collection === 'organizations' ? id : carriedOrganization(record);
      if (org !== undefined) organizations.get(legacy)!.add(org);
    }, partBytes);
  } catch (error) {
    if (error instanceof BackupError) return { valid: false, error: error.text };
    throw error;
  }
  const legacy = !shape.hasData;
  const ids = counts.get(legacy)!;
  const collections: Record<string, number> = {};
  let total = 0;
  for (const name of BACKUP_COLLECTIONS) {
    collections[name] = ids.get(name)?.size ?? 0;
    total += collections[name];
  }
  if (total === 0) return { valid: false, error: { key: 'empty' } };
  let metadata = legacyMetadata(now);
  if (shape.metadataText !== null) {
    try {
      metadata = JSON.parse(shape.metadataText) as BackupMetadata;
    } catch {
      // A metadata object that cannot be read is treated as missing.
    }
  }
  return {
    valid: true,
    metadata: { ...metadata, total_records: total, collections_summary: collections },
    collections,
    present: shape.present.get(legacy)!,
    ids,
    organizations: organizations.get(legacy)!,
    legacy,
  };
}

/** The organization a file names in its metadata, if any. */
export const fileOrganizationId = (inspection: InspectedBackup): number | undefined => referenceOf(inspection.metadata.organization?.id);

/** Whether restoring into `target` would bring in rows of another organization. */
export function belongsElsewhere(inspection: InspectedBackup, target: number): boolean {
  const named = fileOrganizationId(inspection);
  if (named !== undefined && named !== target) return true;
  return [...inspection.organizations].some((org) => org !== target);
}

/** Reads the file again, handing out its records in parts of one collection. */
export async function readBackupParts(
  file: Blob,
  legacy: boolean,
  onPart: (collection: CollectionName, records: StoredRecord[]) => Promise<void>,
  partRows: number,
  partBytes = FILE_PART_BYTES,
): Promise<void> {
  let current: CollectionName | null = null;
  let part: StoredRecord[] = [];
  let ready: Array<[CollectionName, StoredRecord[]]> = [];
  const hand = async () => {
    const due = ready;
    ready = [];
    for (const [collection, records] of due) await onPart(collection, records);
  };
  await walk(
    file,
    (collection, record, isLegacy) => {
      if (isLegacy !== legacy) return;
      if (collection !== current || part.length >= partRows) {
        if (current && part.length > 0) ready.push([current, part]);
        current = collection;
        part = [];
      }
      part.push(record);
    },
    partBytes,
    hand, // what one part of the file held is written before the next part is read
  );
  if (current && part.length > 0) ready.push([current, part]);
  await hand();
}
