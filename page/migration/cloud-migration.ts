// Moves one organization's records between the local store and the cloud service. Up: every carried
// collection in dependency order, in batches, each record's references rewritten to the service's ids;
// the pairs are kept as each batch lands, so a run that stops resumes and a rerun creates nothing twice.
// Down: every carried collection fetched page by page (children through their parents), the service's ids
// turned back into the local ids they came from, and the whole set written by the restore as one unit.
import { BACKUP_COLLECTIONS, OrganizationScope, PARENT_COLLECTIONS, referenceOf } from '../backup/backup-collections';
import { BACKUP_APP, BACKUP_SIGNATURE, BACKUP_VERSION, withoutSecrets } from '../backup/backup-file';
import { backupStoreOf } from '../backup/backup-store';
import { BackupManager, type BackupActor } from '../backup/BackupManager';
import { BACKUP_TEXTS } from '../backup/backup-texts';
import { referencedCollection } from '../backup/references';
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
  | { success: true; moved: number; skipped: number; leftBehind: Partial<Record<CollectionName, string[]>> }
  | { success: false; moved: number; error: MigrationMessage };

export interface MigrationOptions {
  store: RecordStore;
  client: Pick<DirectusClient, 'request' | 'getItems' | 'getToken'>;
  idMaps: IdMapStore;
  link: MoveLink;
  actor: BackupActor;
  onProgress?: (progress: MigrationProgress) => void;
  /** Records per create request and per fetched page. */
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

/** Records that refer to records of their own collection (a sub-category) come after those. */
function parentsFirst(collection: CollectionName, rows: StoredRecord[]): StoredRecord[][] {
  const byId = new Map(rows.map((r) => [referenceOf(r.id)!, r]));
  const depth = new Map<number, number>();
  const depthOf = (row: StoredRecord, seen: Set<number>): number => {
    const id = referenceOf(row.id)!;
    const known = depth.get(id);
    if (known !== undefined) return known;
    let d = 0;
    for (const [field, value] of Object.entries(row)) {
      if (field === 'id' || targetOf(collection, field, row) !== collection) continue;
      const parent = byId.get(referenceOf(value) ?? NaN);
      if (parent && !seen.has(id)) d = Math.max(d, depthOf(parent, new Set([...seen, id])) + 1);
    }
    depth.set(id, d);
    return d;
  };
  const levels: StoredRecord[][] = [];
  for (const row of rows) (levels[depthOf(row, new Set())] ??= []).push(row);
  return levels.filter(Boolean);
}

/** The record as the service takes it: its references given the service's ids, nothing it fills itself. */
export function toCloud(collection: CollectionName, record: StoredRecord, ids: IdMap, cloudOrganizationId: number): CloudRecord {
  const out: CloudRecord = {};
  for (const [field, value] of Object.entries(withoutSecrets(record))) {
    if (NOT_SENT.has(field) || field === 'organization_id' || value === undefined) continue;
    const target = targetOf(collection, field, record);
    if (target && value !== null && value !== '') {
      const local = referenceOf(value);
      const cloud = local === undefined ? undefined : ids.cloudId(target, local);
      // A reference to a record that did not travel would name an unrelated record of the service.
      out[field] = cloud === undefined ? null : field === 'reference_id' ? String(cloud) : cloud;
    } else out[field] = value;
  }
  if (!CLOUD_PARENT[collection]) out.organization_id = cloudOrganizationId;
  return out;
}

/** Whether a record the service holds is the one sent: every plain field it kept has the sent value. */
function sameRecord(sent: CloudRecord, held: CloudRecord): boolean {
  for (const [field, value] of Object.entries(sent)) {
    if (value === null || typeof value === 'object' || !(field in held)) continue;
    const kept = held[field];
    if (kept === value || String(kept) === String(value)) continue;
    if (typeof value === 'number' && Number(kept) === value) continue;
    const [a, b] = [Date.parse(String(value)), Date.parse(String(kept))];
    if (typeof value === 'string' && /^\d{4}-\d\d-\d\d/.test(value) && !Number.isNaN(a) && a === b) continue;
    return false;
  }
  return true;
}

/**
 * Batches sent by a run that stopped before their answers were kept: their records, when the service
 * created them, are the records above the batch's floor that no pair names and that hold what was sent, in
 * the order sent. Found, they are paired; not found, the batch is sent again.
 */
async function settlePending(options: MigrationOptions, ids: IdMap, local: Map<CollectionName, StoredRecord[]>): Promise<number> {
  const { idMaps, link } = options;
  let found = 0;
  for (const batch of await idMaps.pending(link)) {
    const { collection } = batch;
    const byId = new Map((local.get(collection) ?? []).map((r) => [referenceOf(r.id)!, r]));
    const waiting = batch.localIds.filter((id) => byId.has(id) && ids.cloudId(collection, id) === undefined);
    const pairs: IdPair[] = [];
    if (waiting.length > 0) {
      const sent = waiting.map((id) => toCloud(collection, byId.get(id)!, ids, link.cloudOrganizationId));
      const above = { _and: [cloudScope(collection, link.cloudOrganizationId), { id: { _gt: batch.floor } }] };
      const held = (await fetchAll(options, collection, () => undefined, above)).filter((c) => ids.localId(collection, referenceOf(c.id)!) === undefined);
      let at = 0;
      for (let i = 0; i < sent.length; i++) {
        while (at < held.length && !sameRecord(sent[i]!, held[at]!)) at++;
        if (at === held.length) break;
        pairs.push([collection, waiting[i]!, referenceOf(held[at++]!.id)!]);
      }
      if (pairs.length < waiting.length) pairs.length = 0;
    }
    await idMaps.add(link, pairs, batch.key);
    for (const pair of pairs) ids.set(pair);
    found += pairs.length;
  }
  return found;
}

/**
 * Pairs each laid-out record with the service's record of the same id, where the organization still holds
 * one: records whose ids are the service's own (a backup read from it) are then not made twice.
 */
export async function pairHeldRecords(options: MigrationOptions): Promise<void> {
  const { store, client, idMaps, link } = options;
  const known = new IdMap(await idMaps.load(link));
  const pairs: IdPair[] = [];
  for (const collection of CARRIED) {
    const wanted = new Set((await store.getItems(collection)).map((r) => referenceOf(r.id)!).filter((id) => known.cloudId(collection, id) === undefined));
    if (wanted.size === 0) continue;
    const scope = cloudScope(collection, link.cloudOrganizationId);
    for (let after = 0; ; ) {
      const page = await client.getItems(collection, { filter: { _and: [scope, { id: { _gt: after } }] }, sort: 'id', fields: 'id', limit: 1000 });
      for (const row of page) {
        const id = referenceOf(row.id)!;
        if (wanted.has(id)) pairs.push([collection, id, id]);
      }
      if (page.length < 1000) break;
      after = referenceOf(page[page.length - 1]!.id)!;
    }
  }
  if (pairs.length > 0) await idMaps.add(link, pairs);
}

/** Batches sent at once: the service works on one while the next travels. */
const PARALLEL = 4;

export async function moveLocalToCloud(options: MigrationOptions): Promise<MigrationResult> {
  const refused = refusal(options);
  if (refused) return { success: false, moved: 0, error: refused };
  const { store, client, idMaps, link, onProgress } = options;
  const size = options.batchSize ?? BATCH;
  let moved = 0;
  let current: CollectionName = CARRIED[0]!;
  try {
    onProgress?.({ key: 'reading', done: 0, total: 0 });
    const [local, pairs] = await Promise.all([readLocal(store, link.localOrganizationId), idMaps.load(link)]);
    const ids = new IdMap(pairs);
    await settlePending(options, ids, local);
    const total = [...local.values()].reduce((n, rows) => n + rows.length, 0);
    let done = 0;
    let skipped = 0;
    const leftBehind: Partial<Record<CollectionName, string[]>> = {};

    const send = async (collection: CollectionName, batch: StoredRecord[]) => {
      // The service refuses a field it does not store: such fields stay behind, and are reported.
      const full = batch.map((r) => toCloud(collection, r, ids, link.cloudOrganizationId));
      const sent = full.map((r) => storedFields(collection, r));
      const localIds = batch.map((r) => referenceOf(r.id)!);
      const key = `${collection}:${localIds[0]}`;
      await idMaps.begin(link, { key, collection, localIds, floor: ids.largestCloudId(collection) });
      // The shop comes with its figures as it holds them; its movements and ledger entries are their history.
      const answer = await client.request<CloudRecord[] | CloudRecord>(`/items/${collection}?history=1`, { method: 'POST', body: JSON.stringify(sent) });
      const created = Array.isArray(answer) ? answer : [answer];
      if (created.length !== batch.length || created.some((c) => referenceOf(c.id) === undefined)) {
        throw new Error(`the service answered ${created.length} records for ${batch.length}`);
      }
      const landed: IdPair[] = localIds.map((id, i) => [collection, id, referenceOf(created[i]!.id)!]);
      await idMaps.add(link, landed, key);
      for (const pair of landed) ids.set(pair);
      noteLeftBehind(leftBehind, collection, full, sent);
      moved += batch.length;
      done += batch.length;
      onProgress?.({ key: 'sending', collection, done, total });
    };

    for (const collection of CARRIED) {
      current = collection;
      const rows = local.get(collection) ?? [];
      onProgress?.({ key: 'sending', collection, done, total });
      for (const level of parentsFirst(collection, rows)) {
        const waiting = level.filter((r) => ids.cloudId(collection, referenceOf(r.id)!) === undefined);
        skipped += level.length - waiting.length;
        done += level.length - waiting.length;
        // Records of one level refer only to records already moved: their batches go side by side. A
        // failure lets the batches on their way finish (their pairs kept) before the run stops.
        const batches: StoredRecord[][] = [];
        for (let at = 0; at < waiting.length; at += size) batches.push(waiting.slice(at, at + size));
        let next = 0;
        let failure: { error: unknown } | undefined;
        const worker = async () => {
          while (!failure && next < batches.length) {
            const batch = batches[next++]!;
            await send(collection, batch).catch((error: unknown) => (failure ??= { error }));
          }
        };
        await Promise.all(Array.from({ length: Math.min(PARALLEL, batches.length) }, worker));
        if (failure) throw failure.error;
      }
    }
    onProgress?.({ key: 'done', done: total, total });
    return { success: true, moved, skipped, leftBehind };
  } catch (error) {
    return { success: false, moved, error: { key: 'sendFailed', params: { collection: current, reason: reason(error) }, failure: error } };
  }
}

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
