// Moves one organization's records between the local store and the cloud service. Up: the whole shop in
// one request that the service carries out in one transaction (lib/shop-restore.mjs of the peer), each
// record under the service's id where an earlier move paired it, so a later move writes only what differs
// and a cut leaves the cloud shop whole. Down: every carried collection fetched page by page (children
// through their parents), the service's ids turned back into the local ids they came from, and the whole
// set written by the restore as one unit.
import { BACKUP_COLLECTIONS, OrganizationScope, PARENT_COLLECTIONS, referenceOf } from '../backup/backup-collections';
import { BACKUP_APP, BACKUP_SIGNATURE, BACKUP_VERSION, withoutSecrets } from '../backup/backup-file';
import { backupStoreOf } from '../backup/backup-store';
import { BackupManager, type BackupActor } from '../backup/BackupManager';
import { BACKUP_TEXTS } from '../backup/backup-texts';
import { referencedCollection } from '../backup/references';
import { COLLECTIONS as PEER_COLLECTIONS } from '../../cloud-peer/lib/schema.mjs';
import type { DirectusClient, CloudRecord } from '../store/cloud/directusClient';
import { storedFields } from '../store/cloud/serviceFields';
import type { CollectionName } from '../store/collections';
import type { RecordStore } from '../store/record-store';
import type { StoredRecord } from '../store/records';
import { IdMap, type IdMapStore, type IdPair, type MoveLink } from './id-map';
import { CARRIED, CLOUD_PARENT, NOT_SENT } from './migration-order';
import type { MigrationMessage, MigrationTextKey } from './migration-texts';

export interface MigrationProgress {
  key: MigrationTextKey;
  collection?: CollectionName;
  /** Records handled so far over the whole move; it only rises. */
  done: number;
  total: number;
}

export type MigrationResult =
  | { success: true; moved: number; skipped: number; deleted?: number; leftBehind: Partial<Record<CollectionName, string[]>> }
  | { success: false; moved: number; error: MigrationMessage };

export interface MigrationOptions {
  store: RecordStore;
  client: Pick<DirectusClient, 'request' | 'getItems' | 'getToken'>;
  idMaps: IdMapStore;
  link: MoveLink;
  actor: BackupActor;
  onProgress?: (progress: MigrationProgress) => void;
  /** Records per page fetched from the service. */
  batchSize?: number;
}

const BATCH = 200;

const reason = (error: unknown) => (error instanceof Error ? error.message : String(error));

function refusal(options: MigrationOptions): MigrationMessage | null {
  if (!options.actor.isOwner) return { key: 'ownerOnly' };
  const { localOrganizationId: local, cloudOrganizationId: cloud } = options.link;
  if (!(local > 0) || !(cloud > 0)) return { key: 'noOrganization' };
  if (!options.client.getToken()) return { key: 'notSignedIn' };
  return null;
}

/** The collection a field refers to; a WooCommerce mapping names its record by type. */
function targetOf(collection: CollectionName, field: string, record: StoredRecord): CollectionName | undefined {
  if (collection === 'woocommerce_mappings' && field === 'pelmora_id') {
    return record.entity_type === 'product' ? 'products' : 'product_variants';
  }
  return referencedCollection(collection, field, record);
}

const carried = new Set<CollectionName>(CARRIED);

/** The organization's records of every carried collection, children found through their parents. */
async function readLocal(store: RecordStore, organizationId: number): Promise<Map<CollectionName, StoredRecord[]>> {
  const parts = backupStoreOf(store);
  const scope = new OrganizationScope(organizationId);
  const found = new Map<CollectionName, StoredRecord[]>();
  for (const collection of BACKUP_COLLECTIONS) {
    if (!carried.has(collection) && !PARENT_COLLECTIONS.has(collection)) continue;
    const rows: StoredRecord[] = [];
    for await (const part of parts.parts(collection)) for (const row of part) if (scope.belongs(collection, row)) rows.push(row);
    if (carried.has(collection)) found.set(collection, rows);
  }
  return found;
}

/** Collections whose first records sign-up makes in a new shop: a first move takes them over by name. */
const SEEDED: Partial<Record<CollectionName, string>> = { categories: 'name', warehouses: 'name' };

/**
 * A first move into a shop that sign-up seeded: each local starting record (a category, a warehouse) is
 * paired with the service's record of the same kind and name that no pair names yet, so the move changes
 * that record instead of deleting it and making a double.
 */
async function pairSeeded(options: MigrationOptions, ids: IdMap, local: Map<CollectionName, StoredRecord[]>): Promise<void> {
  for (const [collection, field] of Object.entries(SEEDED) as Array<[CollectionName, string]>) {
    const unpaired = (local.get(collection) ?? []).filter((r) => ids.cloudId(collection, referenceOf(r.id)!) === undefined);
    if (unpaired.length === 0) continue;
    const held = (await fetchAll(options, collection, () => undefined)).filter((c) => ids.localId(collection, referenceOf(c.id)!) === undefined);
    for (const row of unpaired) {
      const at = held.findIndex((c) => String(c[field] ?? '').trim() === String(row[field] ?? '').trim());
      if (at < 0) continue;
      ids.set([collection, referenceOf(row.id)!, referenceOf(held[at]!.id)!]);
      held.splice(at, 1);
    }
  }
}

/** What the service answers for a whole shop put in place. */
interface ShopAnswer {
  created: number;
  changed: number;
  unchanged: number;
  deleted: number;
  ids: Partial<Record<CollectionName, Array<[number, number]>>>;
}

/** A shop in the form the service's restore takes it, each record as the service stores it. */
interface ShopPart {
  collection: CollectionName;
  records: CloudRecord[];
}

/** The service's content type for a whole shop: read by its restore, not by its JSON reader meant for single records. */
const SHOP_TYPE = 'application/vnd.pelmora.shop+json';

/**
 * Puts the organization's local records in place in the service, in one request that the service carries
 * out in one transaction: "replace" leaves the cloud organization's records of the sent collections exactly
 * the local ones (changed, added and deleted, stock and balances with them); "merge" adds what it lacks.
 * A record paired by an earlier move (or restore) is sent under the service's id, any other under a
 * negative id of its own, which the service answers with the id it made. A cut leaves the cloud shop as it
 * was, and the next run sends it again.
 */
export async function moveLocalToCloud(options: MigrationOptions & { mode?: 'replace' | 'merge'; collections?: readonly CollectionName[] }): Promise<MigrationResult> {
  const refused = refusal(options);
  if (refused) return { success: false, moved: 0, error: refused };
  const { store, client, idMaps, link, onProgress } = options;
  const mode = options.mode ?? 'replace';
  const wanted = new Set(options.collections ?? CARRIED);
  try {
    onProgress?.({ key: 'reading', done: 0, total: 0 });
    const [local, pairs] = await Promise.all([readLocal(store, link.localOrganizationId), idMaps.load(link)]);
    const ids = new IdMap(pairs);
    // A backup read from this very organization names the service's own records.
    const sameIds = link.staged === 'service';
    if (!link.staged) await pairSeeded(options, ids, local);
    const total = [...local.values()].reduce((n, rows) => n + rows.length, 0);
    const present = new Map([...local].map(([c, rows]) => [c, new Set(rows.map((r) => referenceOf(r.id)!))]));
    const sentId = (collection: CollectionName, id: number) => ids.cloudId(collection, id) ?? (sameIds ? id : -id);
    const leftBehind: Partial<Record<CollectionName, string[]>> = {};
    const parts: ShopPart[] = [];
    const localOf = new Map<CollectionName, Map<number, number>>();
    for (const collection of CARRIED) {
      if (!wanted.has(collection)) continue;
      const back = new Map<number, number>();
      const full: CloudRecord[] = [];
      for (const row of local.get(collection) ?? []) {
        const id = referenceOf(row.id)!;
        const named = (target: CollectionName, ref: number) => (present.get(target)?.has(ref) ? sentId(target, ref) : sameIds ? ref : ids.cloudId(target, ref));
        const record = toSent(collection, row, named, link.cloudOrganizationId);
        record.id = sentId(collection, id);
        back.set(record.id as number, id);
        full.push(record);
      }
      const records = full.map((r) => withClaims(storedFields(collection, r), r.$refs as Record<string, string> | undefined));
      noteLeftBehind(leftBehind, collection, full, records);
      parts.push({ collection, records });
      localOf.set(collection, back);
    }
    onProgress?.({ key: 'sending', done: 0, total });
    const answer = await client.request<ShopAnswer>('/restore/shop', {
      method: 'POST',
      headers: { 'Content-Type': SHOP_TYPE },
      body: JSON.stringify({ organization_id: link.cloudOrganizationId, mode, collections: parts }),
    });
    const landed: IdPair[] = [];
    for (const [collection, list] of Object.entries(answer.ids ?? {}) as Array<[CollectionName, Array<[number, number]>]>) {
      for (const [sent, cloud] of list) {
        const localId = localOf.get(collection)?.get(sent);
        if (localId !== undefined && cloud !== undefined && ids.cloudId(collection, localId) !== cloud) landed.push([collection, localId, cloud]);
      }
    }
    // The service holds the shop already; pairs that could not be kept are found again by the next run.
    await idMaps.add(link, landed).catch((error: unknown) => console.warn('[CloudMigration] The moved records\' pairs were not kept:', error));
    onProgress?.({ key: 'done', done: total, total });
    return { success: true, moved: answer.created + answer.changed, skipped: answer.unchanged, deleted: answer.deleted, leftBehind };
  } catch (error) {
    return { success: false, moved: 0, error: { key: 'sendFailed', params: { reason: reason(error) }, failure: error } };
  }
}

/**
 * The record as the service's restore takes it: references named by the id they are sent under (`sent`
 * answers it, or none for a record that does not travel), the collection of a reference the service's
 * schema cannot tell in `$refs`.
 */
function toSent(collection: CollectionName, record: StoredRecord, sent: (target: CollectionName, id: number) => number | undefined, cloudOrganizationId: number): CloudRecord {
  const out: CloudRecord = {};
  const refs: Record<string, string> = {};
  for (const [field, value] of Object.entries(withoutSecrets(record))) {
    if (NOT_SENT.has(field) || field === 'organization_id' || value === undefined) continue;
    const target = targetOf(collection, field, record);
    if (target && value !== null && value !== '') {
      const local = referenceOf(value);
      const id = local === undefined ? undefined : sent(target, local);
      out[field] = id === undefined ? null : field === 'reference_id' ? String(id) : id;
      if (!SCHEMA_REFERENCES.has(`${collection}.${field}`)) refs[field] = target;
    } else out[field] = value;
  }
  if (!CLOUD_PARENT[collection]) out.organization_id = cloudOrganizationId;
  if (Object.keys(refs).length > 0) out.$refs = refs;
  return out;
}

/** The sent record with the collections of its references that it still holds. */
function withClaims(record: CloudRecord, refs: Record<string, string> | undefined): CloudRecord {
  const kept = Object.entries(refs ?? {}).filter(([field]) => field in record);
  return kept.length > 0 ? { ...record, $refs: Object.fromEntries(kept) } : record;
}

/** The references the service's schema knows by itself. */
const SCHEMA_REFERENCES = new Set(
  Object.entries(PEER_COLLECTIONS).flatMap(([collection, fields]) => Object.entries(fields).filter(([, kind]) => kind.startsWith('ref:')).map(([field]) => `${collection}.${field}`)),
);
/** Fields left out because the service has no place for them: reported, so nothing is lost in silence. */
function noteLeftBehind(into: Partial<Record<CollectionName, string[]>>, collection: CollectionName, sent: CloudRecord[], stored: CloudRecord[]): void {
  const kept = new Set(stored.flatMap((c) => Object.keys(c)));
  const fields = new Set(into[collection] ?? []);
  for (const record of sent) for (const [field, value] of Object.entries(record)) if (value !== null && !kept.has(field)) fields.add(field);
  if (fields.size > 0) into[collection] = [...fields].sort();
}

/** The service's filter for an organization's records of a collection; children through their parent. */
export function cloudScope(collection: CollectionName, organizationId: number): Record<string, unknown> {
  const parent = CLOUD_PARENT[collection];
  return parent ? { [parent]: { organization_id: { _eq: organizationId } } } : { organization_id: { _eq: organizationId } };
}

async function fetchAll(
  options: MigrationOptions,
  collection: CollectionName,
  onPage: (n: number) => void,
  filter: Record<string, unknown> = cloudScope(collection, options.link.cloudOrganizationId),
): Promise<CloudRecord[]> {
  const limit = options.batchSize ?? BATCH;
  const rows: CloudRecord[] = [];
  for (let page = 1; ; page++) {
    const part = await options.client.getItems(collection, { filter, sort: 'id', limit, page });
    rows.push(...part);
    onPage(part.length);
    if (part.length < limit) return rows;
  }
}

/** Local ids for the service's records: the ones they came from, else their own, else fresh ones. */
function localIds(fetched: Map<CollectionName, CloudRecord[]>, ids: IdMap): Map<CollectionName, Map<number, number>> {
  const all = new Map<CollectionName, Map<number, number>>();
  for (const [collection, rows] of fetched) {
    const down = new Map<number, number>();
    const used = new Set<number>();
    let next = 0;
    for (const row of rows) {
      const cloud = referenceOf(row.id)!;
      next = Math.max(next, cloud);
      const local = ids.localId(collection, cloud);
      if (local !== undefined) {
        down.set(cloud, local);
        used.add(local);
        next = Math.max(next, local);
      }
    }
    for (const row of rows) {
      const cloud = referenceOf(row.id)!;
      if (down.has(cloud)) continue;
      const local = used.has(cloud) ? ++next : cloud;
      down.set(cloud, local);
      used.add(local);
    }
    all.set(collection, down);
  }
  return all;
}

function toLocal(collection: CollectionName, row: CloudRecord, down: Map<CollectionName, Map<number, number>>, organizationId: number): StoredRecord {
  const out: StoredRecord = {};
  for (const [field, value] of Object.entries(row)) {
    if (value === null || value === undefined || field === 'user_created' || field === 'user_updated') continue;
    if (field === 'id') out.id = down.get(collection)!.get(referenceOf(value)!)!;
    else if (field === 'organization_id') continue;
    else {
      const target = targetOf(collection, field, row as StoredRecord);
      const cloud = target ? referenceOf(value) : undefined;
      if (target && carried.has(target) && cloud !== undefined) {
        const local = down.get(target)?.get(cloud);
        if (local === undefined) continue;
        out[field] = field === 'reference_id' ? String(local) : local;
      } else out[field] = value;
    }
  }
  if (!CLOUD_PARENT[collection]) out.organization_id = organizationId;
  return out;
}

export async function moveCloudToLocal(options: MigrationOptions): Promise<MigrationResult> {
  const refused = refusal(options);
  if (refused) return { success: false, moved: 0, error: refused };
  const { link, onProgress } = options;
  const fetched = new Map<CollectionName, CloudRecord[]>();
  let done = 0;
  for (const collection of CARRIED) {
    onProgress?.({ key: 'fetching', collection, done, total: 0 });
    try {
      fetched.set(collection, await fetchAll(options, collection, (n) => {
        done += n;
        onProgress?.({ key: 'fetching', collection, done, total: 0 });
      }));
    } catch (error) {
      // Nothing is written from a partial picture of the shop.
      return { success: false, moved: 0, error: { key: 'fetchFailed', params: { collection, reason: reason(error) } } };
    }
  }
  if (done === 0) return { success: false, moved: 0, error: { key: 'cloudEmpty' } };
  onProgress?.({ key: 'saving', done, total: done });
  try {
    const ids = new IdMap(await options.idMaps.load(link));
    const down = localIds(fetched, ids);
    const data: Record<string, StoredRecord[]> = {};
    for (const [collection, rows] of fetched) data[collection] = rows.map((r) => toLocal(collection, r, down, link.localOrganizationId));
    const file = new Blob([JSON.stringify({
      metadata: { app: BACKUP_APP, signature: BACKUP_SIGNATURE, version: BACKUP_VERSION, exported_at: new Date().toISOString(), organization: { id: link.localOrganizationId } },
      data,
    })]);
    const manager = new BackupManager(options.store);
    const inspection = await manager.inspectBackupFile(file);
    if (!inspection.valid) throw new Error(BACKUP_TEXTS[inspection.error.key].en);
    const restored = await manager.restoreBackup(file, inspection, { mode: 'replace', organizationId: link.localOrganizationId, skipCloud: true }, options.actor);
    if (!restored.success) {
      const text = BACKUP_TEXTS[restored.error.key].en.replace(/\{(\w+)\}/g, (_, n: string) => String(restored.error.params?.[n] ?? ''));
      return { success: false, moved: 0, error: { key: 'saveFailed', params: { reason: text } } };
    }
    // The pairs let a later move up find these records instead of creating them again.
    if (restored.renumbered === 0) {
      const pairs: IdPair[] = [];
      for (const [collection, map] of down) for (const [cloud, local] of map) if (ids.localId(collection, cloud) !== local) pairs.push([collection, local, cloud]);
      await options.idMaps.add(link, pairs);
    }
    onProgress?.({ key: 'done', done, total: done });
    return { success: true, moved: restored.restoredCount, skipped: 0, leftBehind: {} };
  } catch (error) {
    return { success: false, moved: 0, error: { key: 'saveFailed', params: { reason: reason(error) } } };
  }
}
