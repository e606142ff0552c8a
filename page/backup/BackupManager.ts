// The backup functions of the page: figures, backup file, restore, CSV export, clearing and demo data of
// one organization in the active engine: the local store (the database inside the desktop host,
// localStorage in a browser), or in cloud mode the service, read and written a page at a time.
// Restore, clearing and demo data are for the organization's owner only; locally each is one unit of work.
import { csvFileName, downloadCsv, type CsvCell } from '../shared/csv';
import type { CollectionName } from '../store/collections';
import { isDesktopHost } from '../store/host';
import type { DirectusClient } from '../store/cloud/directusClient';
import type { RecordStore } from '../store/record-store';
import type { StoredRecord } from '../store/records';
import { DATA_RESTORED_EVENT } from '../store/sqlite-collection-store';
import { storageManager } from '../store/storage';
import { BACKUP_COLLECTIONS, OrganizationScope, PARENT_OF } from './backup-collections';
import { backupFileName, writeBackup, type BackupMetadata, type BackupOrganization, type BackupProgress, withoutSecrets } from './backup-file';
import { CLOUD_PAGE_ROWS, cloudBackupSource, cloudCounts, cloudIdPages, heldInCloud, isUnreachable } from './cloud-backup-source';
import { openFileTarget, type FileTarget } from './save-file';
import { belongsElsewhere, inspectBackup, type InspectedBackup, type Inspection } from './backup-reader';
import { backupStoreOf, PART_ROWS, type BackupStore } from './backup-store';
import { BackupError, type BackupMessage } from './backup-texts';
import { MIGRATION_TEXTS } from '../migration/migration-texts';
import { putDemoShop } from './demo-data';
import { restoreBackup, type RestoreMode, type RestoreResult } from './restore';
import type { MigrationOptions } from '../migration/cloud-migration';
import type { IdMapStore } from '../migration/id-map';
import { CARRIED } from '../migration/migration-order';
import { StagingStore } from '../migration/staging-store';

/** Who asks: restore, clearing and demo data are the owner's. */
export interface BackupActor {
  isOwner: boolean;
}

/** `cloud`: the records were written in the cloud service, not on this computer. */
export type OperationResult = { success: true; count: number; cloud?: boolean } | { success: false; error: BackupMessage };

/** What a CSV export answers: whether a file was offered, and where its rows came from. */
export interface CsvExport {
  offered: boolean;
  /** "device": the service could not be reached and the device's copy was read instead. */
  source: 'local' | 'cloud' | 'device';
}

/** Where a restore or the demo shop goes while the page works with the cloud: the signed-in client and the kept id pairs. */
export interface CloudTarget {
  client: MigrationOptions['client'];
  idMaps: IdMapStore;
}

/** In cloud mode, the cloud; otherwise none. */
async function activeCloudTarget(): Promise<CloudTarget | null> {
  if (storageManager.getMode() !== 'cloud_synced') return null;
  return (await import('../migration/CloudMigrationManager')).cloudTarget();
}

/** Where the organization's records are read from in cloud mode: the service, and the device's copy of it. */
export interface CloudRecords {
  client: Parameters<typeof cloudBackupSource>[0] & Partial<Pick<DirectusClient, 'deleteItems'>>;
  /** The copy this device keeps of the service's records, read when the service cannot be reached. */
  copies: RecordStore;
  /** The service's address: a backup read from it names it, so its ids are known for the service's own. */
  service: string;
  /** Changes made on this device that the service has not taken yet. */
  queued?: () => Promise<number>;
}

/** In cloud mode, the service and this device's copy; otherwise none (the local engine holds the records). */
async function activeCloudRecords(): Promise<CloudRecords | null> {
  if (storageManager.getMode() !== 'cloud_synced') return null;
  const [{ directusClient }, { SyncManager }] = await Promise.all([import('../store/cloud/directusClient'), import('../store/sync/SyncManager')]);
  const adapter = storageManager.getCloudAdapter() as unknown as { localAdapter?: { engine?: RecordStore } };
  return {
    client: directusClient,
    copies: adapter.localAdapter?.engine ?? storageManager.getLocalAdapter().engine,
    service: directusClient.getBaseUrl(),
    queued: async () => (await SyncManager.getQueue()).length,
  };
}

/** What a backup answers: nothing when the user closed the save dialog. */
export type BackupExport =
  | { saved: false }
  | {
      saved: true;
      count: number;
      /** Where the file went, inside the desktop host. */
      path: string | null;
      /** "device": the service could not be reached and the device's copy was read instead. */
      source: 'local' | 'cloud' | 'device';
    };

/** Records a backup holds besides the organization's own record and its members. */
const shopRecords = (metadata: BackupMetadata) =>
  Object.entries(metadata.collections_summary).reduce((n, [c, count]) => (c === 'organizations' || c === 'organization_users' ? n : n + count), 0);

/** The local engine: the database inside the desktop host, localStorage in a browser. */
export function localRecordStore(): RecordStore {
  return isDesktopHost() ? storageManager.getSqliteAdapter().engine : storageManager.getLocalAdapter().engine;
}

function announce(detail: Record<string, unknown>): void {
  if (typeof window === 'undefined') return;
  // The store has taken the new rows in already; the screens and the organization list reload.
  window.dispatchEvent(new CustomEvent(DATA_RESTORED_EVENT, { detail: { timestamp: new Date().toISOString(), ...detail, storeReloaded: true } }));
}

function refusal(actor: BackupActor, organizationId: number | undefined): BackupMessage | null {
  if (!actor.isOwner) return { key: 'ownerOnly' };
  if (!organizationId || organizationId < 1) return { key: 'noOrganization' };
  return null;
}

const failure = (error: unknown, key: 'restoreFailed' = 'restoreFailed'): OperationResult => ({
  success: false,
  error: error instanceof BackupError ? error.text : { key, params: { reason: error instanceof Error ? error.message : String(error) }, failure: error },
});

/** Fields the service keeps for itself; a CSV file from the cloud shows what the local one shows. */
const SERVICE_FIELDS = new Set(['client_key', 'user_created', 'user_updated']);

export class BackupManager {
  /** `partRows`: rows per read and written part (small in tests, so a unit spans several parts). */
  constructor(
    private readonly store: RecordStore = localRecordStore(),
    private readonly partRows = PART_ROWS,
    private readonly cloudTarget: () => Promise<CloudTarget | null> = activeCloudTarget,
    private readonly cloudRecords: () => Promise<CloudRecords | null> = activeCloudRecords,
    private readonly fileTarget: (fileName: string) => Promise<FileTarget | null> = openFileTarget,
  ) {}

  /**
   * Puts records laid out in memory in place in the cloud organization of the same id, as the service's one
   * transaction. The pairs kept per record (the service's own ids for a backup read from it) let a repeat
   * change records instead of making them twice.
   */
  private async moveUp(
    target: CloudTarget,
    staging: StagingStore,
    organizationId: number,
    actor: BackupActor,
    source: 'restore' | 'demo' | 'service',
    mode: RestoreMode,
    collections?: readonly CollectionName[],
  ): Promise<BackupMessage | null> {
    const { moveLocalToCloud } = await import('../migration/cloud-migration');
    const link = { localOrganizationId: organizationId, cloudOrganizationId: organizationId, staged: source };
    const moved = await moveLocalToCloud({ store: staging, client: target.client, idMaps: target.idMaps, link, actor, mode, ...(collections ? { collections } : {}) });
    if (moved.success) return null;
    return { key: 'cloudFailed', params: { reason: String(moved.error.params?.reason ?? MIGRATION_TEXTS[moved.error.key].en) }, ...(moved.error.failure !== undefined ? { failure: moved.error.failure } : {}) };
  }

  /** Where the organization's records are: in the cloud service, or in this computer's store. */
  async activeEngine(): Promise<'cloud' | 'local'> {
    return (await this.cloudRecords()) ? 'cloud' : 'local';
  }

  /** Records per page asked of the service. */
  private get cloudPageRows(): number {
    return Math.min(this.partRows, CLOUD_PAGE_ROWS);
  }

  private get backupStore(): BackupStore {
    return backupStoreOf(this.store, this.partRows);
  }

  /**
   * Records of the organization per collection (of every organization without one), in the active
   * engine: in cloud mode the service's (this device's copy when it cannot be reached).
   */
  async getLocalStats(organizationId?: number, collections: readonly CollectionName[] = BACKUP_COLLECTIONS): Promise<Record<string, number>> {
    const cloud = organizationId !== undefined ? await this.cloudRecords() : null;
    if (cloud) {
      try {
        return await cloudCounts(cloud.client, organizationId!, collections);
      } catch (error) {
        if (!isUnreachable(error)) throw error;
        return new BackupManager(cloud.copies, this.partRows, noCloud, noCloud).getLocalStats(organizationId, collections);
      }
    }
    const stats: Record<string, number> = {};
    const wanted = new Set(collections);
    // Rows of top-level collections carry their organization and are counted by the store; children are
    // found through their parents, walked in backup order.
    const scope = new OrganizationScope(organizationId);
    for (const collection of BACKUP_COLLECTIONS) {
      const child = organizationId !== undefined && PARENT_OF[collection] !== undefined;
      const walked = child || (organizationId !== undefined && [...wanted].some((c) => c !== collection && isParentOf(collection, c)));
      if (!wanted.has(collection) && !walked) continue;
      if (!walked && (collection !== 'organizations' || organizationId === undefined)) {
        stats[collection] = await this.store.count(collection, organizationId);
        continue;
      }
      let n = 0;
      for await (const part of this.backupStore.owners(collection, PARENT_OF[collection]?.field)) for (const row of part) if (scope.belongs(collection, row)) n++;
      if (wanted.has(collection)) stats[collection] = n;
    }
    return stats;
  }

  /**
   * Writes the backup file of the organization (of everything without one): inside the desktop host to
   * the place chosen in the save dialog, in a browser as a download. In cloud mode the records are read
   * from the service, or from this device's copy when the service cannot be reached.
   */
  async exportBackupFile(organization?: BackupOrganization | null, onProgress?: BackupProgress): Promise<BackupExport> {
    const organizationId = Number(organization?.id);
    const cloud = Number.isInteger(organizationId) && organizationId > 0 ? await this.cloudRecords() : null;
    const target = await this.fileTarget(backupFileName(organization));
    if (!target) return { saved: false };
    try {
      let source: 'local' | 'cloud' | 'device' = 'local';
      let metadata: BackupMetadata;
      if (cloud) {
        try {
          source = 'cloud';
          metadata = await writeBackup(cloudBackupSource(cloud.client, organizationId), organization, target, { onProgress, cloudService: cloud.service });
        } catch (error) {
          if (!isUnreachable(error)) throw error;
          await target.restart();
          source = 'device';
          // A copy that holds nothing cannot stand for a shop that may hold records: no file then.
          const guard = (m: BackupMetadata) => {
            if (shopRecords(m) === 0) throw new BackupError({ key: 'offlineNoCopy' });
          };
          metadata = await writeBackup(backupStoreOf(cloud.copies, this.partRows), organization, target, { onProgress, beforeFinish: guard });
        }
      } else metadata = await writeBackup(this.backupStore, organization, target, { onProgress });
      return { saved: true, count: metadata.total_records, path: target.path, source };
    } catch (error) {
      await target.abort();
      throw error;
    }
  }

  inspectBackupFile(file: Blob): Promise<Inspection> {
    return inspectBackup(file);
  }

  async restoreBackup(
    file: Blob,
    inspection: InspectedBackup,
    options: { mode?: RestoreMode; organizationId?: number; bringIntoActive?: boolean; onProgress?: (done: number, total: number) => void; skipCloud?: boolean },
    actor: BackupActor,
  ): Promise<RestoreResult> {
    const refused = refusal(actor, options.organizationId);
    if (refused) return { success: false, restoredCount: 0, error: refused };
    const mode = options.mode ?? 'replace';
    const organizationId = options.organizationId!;
    // With the cloud, the file's records go to the cloud organization; the shops on this computer stay as they are.
    const target = options.skipCloud ? null : await this.cloudTarget();
    const staging = target ? new StagingStore() : null;
    const store = staging ? backupStoreOf(staging, this.partRows) : this.backupStore;
    const result = await restoreBackup(store, file, inspection, { ...options, mode, organizationId, partRows: this.partRows });
    if (!result.success) return result;
    if (target && staging) {
      const service = (await this.cloudRecords())?.service;
      const ownFile = !belongsElsewhere(inspection, organizationId) && service !== undefined && inspection.metadata.cloud_service === service;
      // The file's collections only, as the local engines restore them; members never come from a file.
      const collections = CARRIED.filter((c) => inspection.present.has(c));
      const failed = await this.moveUp(target, staging, organizationId, actor, ownFile ? 'service' : 'restore', mode, collections);
      if (failed) return { success: false, restoredCount: 0, error: failed };
    }
    announce({ mode, count: result.restoredCount });
    return result;
  }

  /**
   * Offers the organization's rows of one collection as a CSV file (`offered` false when there are none).
   * Fields whose value in the first row is a list, an object or empty are left out. In cloud mode the rows
   * are read from the service a page at a time, or from this device's copy when it cannot be reached.
   */
  async exportToCsv(collection: CollectionName, organizationId?: number): Promise<CsvExport> {
    const cloud = organizationId !== undefined ? await this.cloudRecords() : null;
    if (cloud) {
      try {
        const rows: StoredRecord[] = [];
        for await (const part of cloudBackupSource(cloud.client, organizationId!, this.cloudPageRows).parts(collection)) rows.push(...part);
        return { offered: offerCsv(collection, rows), source: 'cloud' };
      } catch (error) {
        if (!isUnreachable(error)) throw error;
        const copy = await new BackupManager(cloud.copies, this.partRows, noCloud, noCloud).exportToCsv(collection, organizationId);
        // A device that holds none of these rows cannot tell that the service has none either.
        if (!copy.offered) throw error;
        return { offered: true, source: 'device' };
      }
    }
    const scope = new OrganizationScope(organizationId);
    // Children are found through their parents: the parents are walked first.
    const rows: StoredRecord[] = [];
    for (const name of BACKUP_COLLECTIONS) {
      const wanted = name === collection;
      if (!wanted && !isParentOf(name, collection)) continue;
      for await (const part of this.backupStore.parts(name)) {
        for (const row of part) if (scope.belongs(name, row) && wanted) rows.push(row);
      }
      if (wanted) break;
    }
    return { offered: offerCsv(collection, rows), source: 'local' };
  }

  /** Removes the organization's records (its own record and members stay unless `keepOrganizations` is off), as one unit. */
  async clearLocalData(organizationId: number | undefined, actor: BackupActor, keepOrganizations = true): Promise<OperationResult> {
    const refused = refusal(actor, organizationId);
    if (refused) return { success: false, error: refused };
    const cloud = await this.cloudRecords();
    if (cloud) return this.clearCloud(cloud, organizationId!, actor);
    const store = this.backupStore;
    try {
      const count = await store.bulkWrite(async (writer) => {
        const scope = new OrganizationScope(organizationId);
        let removed = 0;
        for (const collection of BACKUP_COLLECTIONS) {
          const ids: number[] = [];
          let rows = 0;
          for await (const part of store.owners(collection, PARENT_OF[collection]?.field)) {
            rows += part.length;
            for (const row of part) if (scope.belongs(collection, row)) ids.push(Number(row.id));
          }
          if (keepOrganizations && (collection === 'organizations' || collection === 'organization_users')) continue;
          // A table that holds only this organization's rows is emptied whole.
          if (ids.length > 0 && ids.length === rows) await writer.clear(collection);
          else await writer.remove(collection, ids);
          removed += ids.length;
        }
        return removed;
      });
      announce({ type: 'cleared' });
      return { success: true, count };
    } catch (error) {
      return failure(error);
    }
  }

  /**
   * Removes the organization's records from the service (its record and members stay), children before
   * their parents, a page of ids per request; then from this device's copy. The service cannot do it in
   * one step: a wipe cut short leaves the rest, and running it again removes what is left. While changes
   * of this device wait for the service it refuses, so a later replay never brings wiped records back and
   * no waiting change is dropped unseen.
   */
  private async clearCloud(cloud: CloudRecords, organizationId: number, actor: BackupActor): Promise<OperationResult> {
    const waiting = (await cloud.queued?.()) ?? 0;
    if (waiting > 0) return { success: false, error: { key: 'wipeQueued', params: { count: waiting } } };
    const { client } = cloud;
    if (!client.deleteItems) throw new Error('The cloud client cannot delete records');
    let removed = 0;
    try {
      for (const collection of [...BACKUP_COLLECTIONS].reverse()) {
        if (!heldInCloud(collection) || collection === 'organizations' || collection === 'organization_users') continue;
        // Each page is read after the one before was deleted: the first page left is always the next.
        for await (const ids of cloudIdPages(client, collection, organizationId, this.cloudPageRows, true)) {
          await client.deleteItems(collection, ids);
          removed += ids.length;
        }
      }
      // The pairs of records moved up before (a restore, the demo shop) name records that are gone: a
      // later restore or demo shop makes them anew.
      await (await this.cloudTarget())?.idMaps.forgetCloudOrganization(organizationId);
    } catch (error) {
      return { success: false, error: { key: 'wipeStopped', params: { count: removed }, failure: error } };
    }
    const copy = await new BackupManager(cloud.copies, this.partRows, noCloud, noCloud).clearLocalData(organizationId, actor);
    if (!copy.success) console.warn('[BackupManager] The device copy of the wiped organization stays:', copy.error);
    announce({ type: 'cleared' });
    return { success: true, count: removed, cloud: true };
  }

  /** Fills an organization that has no products yet with the demo shop, as one unit. */
  async seedFashionDemoData(organizationId: number | undefined, actor: BackupActor): Promise<OperationResult> {
    const refused = refusal(actor, organizationId);
    if (refused) return { success: false, error: refused };
    try {
      const target = await this.cloudTarget();
      if (target) return await this.seedCloud(target, organizationId!, actor);
      const count = await this.store.unitOfWork(async (u) => {
        if ((await u.getItems('products', organizationId)).length > 0) throw new BackupError({ key: 'demoNotEmpty' });
        return putDemoShop(u, organizationId!);
      });
      announce({ type: 'demo_seeded' });
      return { success: true, count };
    } catch (error) {
      return failure(error);
    }
  }

  /**
   * The demo shop into the cloud organization. A cloud organization that holds products refuses it, unless
   * they are of a demo shop whose move stopped: that move then continues.
   */
  private async seedCloud(target: CloudTarget, organizationId: number, actor: BackupActor): Promise<OperationResult> {
    const link = { localOrganizationId: organizationId, cloudOrganizationId: organizationId, staged: 'demo' as const };
    const [held, pairs] = await Promise.all([
      target.client.getItems('products', { filter: { organization_id: { _eq: organizationId } }, fields: 'id', limit: 1 }),
      target.idMaps.load(link),
    ]);
    if (held.length > 0 && !pairs.some(([collection]) => collection === 'products')) return { success: false, error: { key: 'demoNotEmpty' } };
    const staging = new StagingStore();
    const count = await staging.unitOfWork((u) => putDemoShop(u, organizationId));
    const failed = await this.moveUp(target, staging, organizationId, actor, 'demo', 'merge');
    if (failed) return { success: false, error: failed };
    announce({ type: 'demo_seeded' });
    return { success: true, count, cloud: true };
  }
}

const noCloud = async () => null;

/** Offers the rows as the collection's CSV file, in id order (the same file from every engine); false when there are none. */
function offerCsv(collection: CollectionName, found: readonly StoredRecord[]): boolean {
  if (found.length === 0) return false;
  const rows = found.map((row) => {
    const kept = { ...withoutSecrets(row) };
    for (const field of SERVICE_FIELDS) delete kept[field];
    return kept;
  });
  rows.sort((x, y) => Number(x.id) - Number(y.id));
  const first = rows[0]!;
  const columns: string[] = [];
  const seen = new Set<string>();
  for (const row of rows) {
    for (const field of Object.keys(row)) {
      if (seen.has(field)) continue;
      seen.add(field);
      const sample = first[field];
      if (field in first && (sample === null || typeof sample === 'object')) continue;
      columns.push(field);
    }
  }
  const cells = rows.map((row) => columns.map((c): CsvCell => {
    const value = row[c];
    return value === null || value === undefined || typeof value === 'object' ? null : (value as CsvCell);
  }));
  downloadCsv(csvFileName(`pelmora_${collection}_`), columns, cells, { finalLineEnd: false });
  return true;
}

function isParentOf(candidate: CollectionName, child: CollectionName): boolean {
  for (let c: CollectionName | undefined = child; c; c = PARENT_LINKS[c]) if (PARENT_LINKS[c] === candidate) return true;
  return false;
}

const PARENT_LINKS: Partial<Record<CollectionName, CollectionName>> = Object.fromEntries(
  Object.entries(PARENT_OF).map(([c, link]) => [c, link!.parent]),
);
