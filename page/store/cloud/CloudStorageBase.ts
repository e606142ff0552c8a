// What every cloud domain store stands on: the REST client, the change queue, the media store, the
// local copy for fallbacks, the value cleaners, and the read and write frame. Every request is scoped
// to one organization, and rows the service answers for another organization are dropped.
import { PARENT_OWNED_COLLECTIONS, type CollectionName } from '../collections';
import type { DomainName } from '../adapter/operations';
import { REPLAY_STEPS, collectionsPointingAt, referencesOf } from '../sync/replaySteps';
import { LocalStorageAdapter } from '../adapter/local-storage-adapter';
import type { LocalCollectionStore } from '../local-collection-store';
import type { Page } from '../record-store';
import { IdCounter, TEMPORARY_ID_FLOOR, getActiveOrgId, nextTemporaryIdFor, normalizeId, type OrgOptions, type StoredRecord } from '../records';
import { mediaManager, type MediaManager } from '../media/MediaManager';
import { SyncManager, type SyncAction } from '../sync/SyncManager';
import type { SyncChange } from '../sync/syncEntry';
import { withoutPassword } from '../without-password';
import { cloudFailureOf, isRefusal } from './cloudFailure';
import { DeviceCopy } from './deviceCopy';
import { latinDigits } from '../../i18n/numberEntry';
import { directusClient, isUuid, type DirectusClient, type ItemsQuery } from './directusClient';

type R = StoredRecord;

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** A trimmed asset UUID, or null (numbers, local file names, records…). */
export function cleanUuid(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const text = value.trim();
  return isUuid(text) ? text : null;
}

/** A positive whole number (rounded down), or null. */
export function cleanInt(value: unknown): number | null {
  if (value === null || value === undefined || value === '') return null;
  const n = Number(value);
  if (Number.isNaN(n) || n <= 0) return null;
  return Math.floor(n);
}

export const isTemporaryId = (id: unknown) => (cleanInt(id) ?? 0) >= TEMPORARY_ID_FLOOR;

/**
 * A reference as the service takes it. A temporary id is never sent: the write fails, so the change is
 * queued with the temporary id and the replay rewrites it once its record has landed.
 */
export function serviceRef(value: unknown): number | null {
  const id = cleanInt(normalizeId(value));
  if (id !== null && isTemporaryId(id)) throw new Error(`reference ${id} has not reached the cloud yet`);
  return id;
}

/** Whether a stored field already holds the wanted value: ids in either form, absent and null alike, numbers as text. */
export const sameValue = (a: unknown, b: unknown) =>
  a === b || ((a ?? null) === null && (b ?? null) === null) || (normalizeId(a) !== undefined && normalizeId(a) === normalizeId(b)) || (typeof a !== 'object' && String(a ?? '') === String(b ?? ''));

/** Another area's cloud store that a store books through; a missing one is a wiring fault. */
export function pluggedStore<T>(stores: Partial<Record<DomainName, object>>, domain: DomainName): T {
  const store = stores[domain] as T | undefined;
  if (!store) throw new Error(`The cloud ${domain} store is not plugged in`);
  return store;
}

/** The scope of a request: the organization it is for, and the field that names it. */
export interface Scope {
  organizationId: number;
  /** "organization_id" for organization data, "id" for the organizations themselves. */
  field?: string;
  /** For records that carry no organization: the reference to the parent whose organization it is. */
  through?: string;
}

export interface CloudRead extends Omit<ItemsQuery, 'page' | 'limit'> {
  limit?: number;
}

export interface CloudWrite {
  collection: CollectionName;
  /** The caller's record; a save with an id (below the temporary range) updates, without one creates. */
  record: R;
  /** Child records that travel with the parent's queued change, one array per argument. */
  children?: R[][];
  /** Options of the call, for the organization; else the record's own, else the active one. */
  options?: OrgOptions;
  /** Fields sent to the service (display fields removed, references and media cleaned). */
  toCloud?: (record: R) => R | Promise<R>;
  /** Sends the children after the parent, each pointing at the parent's id. */
  sendChildren?: (saved: R) => Promise<void>;
  /** The local adapter's operation of the same name. */
  saveLocal: (record: R) => Promise<R>;
  /** Store tag and operation for the failure log ("[CloudSalesStorage]", "saveOrder"); none: no log line. */
  log?: { tag: string; operation: string };
  /** Pattern C: the answer is the service's record laid over the given one. */
  mergeAnswer?: boolean;
  /** A creation's own key, sent with it and kept with its queued change (see `keyed`). */
  clientKey?: string;
  /**
   * Takes the end of the kept change once the service holds the record, for a save that goes on in
   * further requests: the change stays in the queue until the caller ends it, so no kill between the
   * record and what follows it leaves the rest undone with nothing queued.
   */
  holdKept?: (end: (landed: boolean) => Promise<void>) => void;
}

export interface CloudDelete {
  collection: CollectionName;
  id: unknown;
  options?: OrgOptions;
  deleteLocal: (id: unknown) => Promise<unknown>;
  log?: { tag: string; operation: string };
}

export class CloudStorageBase {
  readonly client: DirectusClient;
  readonly syncManager = SyncManager;
  readonly media: MediaManager;
  /** The local adapter of the cloud side, for the domain stores' fallbacks and copies. */
  readonly localAdapter: LocalStorageAdapter;
  /** The localStorage copies the local adapter works on ("pelmora_db_" + collection). */
  readonly copies: LocalCollectionStore;
  readonly cleanUuid = cleanUuid;
  readonly cleanInt = cleanInt;
  readonly normalizeId = normalizeId;
  private readonly temporaryIds = new IdCounter();
  /** What the device keeps of the service's answers, for working without it. */
  readonly deviceCopy: DeviceCopy;

  constructor(deps: { localAdapter?: LocalStorageAdapter; client?: DirectusClient; media?: MediaManager } = {}) {
    this.client = deps.client ?? directusClient;
    this.media = deps.media ?? mediaManager;
    this.localAdapter = deps.localAdapter ?? new LocalStorageAdapter();
    this.copies = this.localAdapter.engine;
    this.deviceCopy = new DeviceCopy(this.copies);
    // Every record the service takes or deletes, whichever store wrote it, is kept as the service has it.
    this.client.onWrite((write) => {
      if (write.deleted) this.deviceCopy.drop(write.collection, write.id);
      else this.deviceCopy.keep(write.collection, [write.record]);
    });
  }

  /** Lays the service's answer for the scope over the device's copy. */
  private keepAnswer(collection: string, rows: R[], scope: Scope, query: { filter?: unknown; limit?: number }): R[] {
    const whole = (query.filter === undefined || (typeof query.filter === 'object' && query.filter !== null && Object.keys(query.filter).length === 0)) && (query.limit === undefined || query.limit < 0);
    this.deviceCopy.keep(collection, rows, scope.through ? {} : { organizationId: scope.organizationId, whole });
    return rows;
  }

  /** A media field as the service takes it: an asset UUID (a local picture is uploaded first), else null. */
  async mediaForCloud(value: unknown): Promise<string | null> {
    const ref = value && typeof value === 'object' ? (value as { id?: unknown }).id : value;
    if (ref === null || ref === undefined || ref === '') return null;
    return cleanUuid(ref) ?? cleanUuid(await this.media.uploadMediaRefToCloud(String(ref)));
  }

  // ----- scope

  /**
   * The organization of a request: a replayed change's own (whichever is active now), else the option,
   * else the record's, else the active one.
   */
  organizationFor(options?: OrgOptions | null, record?: R): number | undefined {
    const replayed = record && SyncManager.isReplayWrite(record) ? SyncManager.replayOrganization() : undefined;
    return replayed ?? normalizeId(options?.organization_id) ?? normalizeId(record?.organization_id) ?? getActiveOrgId();
  }

  /**
   * The organization a change of a stored record belongs to when the caller names none: the one the
   * device holds the record under, never merely the active one (a screen's edit sends only its fields).
   */
  async storedOrganization(collection: CollectionName, id: unknown): Promise<OrgOptions | undefined> {
    const recordId = cleanInt(normalizeId(id));
    if (recordId === null || collection === 'organizations' || PARENT_OWNED_COLLECTIONS[collection]) return undefined;
    const stored = await this.copies.getItemById(collection, recordId).catch(() => null);
    const organizationId = normalizeId(stored?.organization_id);
    return organizationId === undefined ? undefined : { organization_id: organizationId };
  }

  /** The options of a write with its organization settled: given, else the record's, else the stored record's. */
  private async ownOptions(collection: CollectionName, options: OrgOptions | undefined, record: R): Promise<OrgOptions | undefined> {
    if (normalizeId(options?.organization_id) !== undefined || normalizeId(record.organization_id) !== undefined || SyncManager.isReplayWrite(record)) return options;
    return (await this.storedOrganization(collection, record.id)) ?? options;
  }

  /** The organization of a write or a direct read; refused without one. */
  requireOrganization(options?: OrgOptions | null, record?: R): number {
    const organizationId = this.organizationFor(options, record);
    if (!organizationId) throw new Error('Active organization ID required');
    return organizationId;
  }

  private requireScope(options?: OrgOptions | null, record?: R, collection?: string): Scope {
    const organizationId = this.requireOrganization(options, record);
    const through = collection ? PARENT_OWNED_COLLECTIONS[collection as CollectionName] : undefined;
    if (through) return { organizationId, through };
    return { organizationId, field: collection === 'organizations' ? 'id' : 'organization_id' };
  }

  scopeFilter(scope: Scope, filter?: ItemsQuery['filter']): Record<string, unknown> {
    const ofOrganization = { _eq: scope.organizationId };
    const own = scope.through ? { [scope.through]: { organization_id: ofOrganization } } : { [scope.field ?? 'organization_id']: ofOrganization };
    if (!filter || (typeof filter === 'object' && Object.keys(filter).length === 0)) return own;
    const given = typeof filter === 'string' ? (JSON.parse(filter) as Record<string, unknown>) : filter;
    return { _and: [given, own] };
  }

  /** A row that names no organization was kept to it by the service's filter through its parent. */
  inScope(row: R, scope: Scope): boolean {
    if (scope.through) return true;
    return normalizeId(row[scope.field ?? 'organization_id']) === scope.organizationId;
  }

  private withScopeField(fields: ItemsQuery['fields'], scope: Scope): ItemsQuery['fields'] {
    if (!fields || scope.through) return fields;
    const list = Array.isArray(fields) ? fields : fields.split(',');
    const field = scope.field ?? 'organization_id';
    return list.some((f) => f === '*' || f === field || f.startsWith(`${field}.`)) ? list : [...list, field];
  }

  // ----- reads

  /** Rows straight from the service for one organization (`through` a parent for records that name none); its failure reaches the caller. */
  fetchOwn(collection: string, organizationId: number, query: CloudRead = {}, through?: string): Promise<R[]> {
    const scope: Scope = through ? { organizationId, through } : { organizationId };
    return this.client
      .getItems<R>(collection, { ...query, filter: this.scopeFilter(scope, query.filter) })
      .then((rows) => this.keepAnswer(collection, rows.filter((row) => this.inScope(row, scope)), scope, query));
  }

  /** A list from the service for one organization; without the service the local answer, a refusal to the caller. */
  async readList(collection: CollectionName, options: OrgOptions | undefined, query: CloudRead, fallback: () => Promise<R[]>): Promise<R[]> {
    try {
      const scope = this.requireScope(options, undefined, collection);
      const rows = await this.client.getItems<R>(collection, {
        ...query,
        filter: this.scopeFilter(scope, query.filter),
        fields: this.withScopeField(query.fields, scope),
      });
      return this.keepAnswer(collection, rows.filter((row) => this.inScope(row, scope)), scope, query);
    } catch (error) {
      // A refusal (the session ended, no right) is the service's answer, not a service out of reach.
      if (isRefusal(error)) throw error;
      return fallback();
    }
  }

  /** One record of the organization, or null; on failure the local answer. */
  async readById(collection: CollectionName, id: unknown, options: OrgOptions | undefined, query: CloudRead, fallback: () => Promise<R | null>): Promise<R | null> {
    const recordId = cleanInt(id);
    if (recordId === null) return null;
    if (isTemporaryId(recordId)) return fallback();
    const rows = await this.readList(
      collection,
      options,
      { ...query, filter: { id: { _eq: recordId } }, limit: 1 },
      async () => {
        const local = await fallback();
        return local ? [local] : [];
      },
    );
    return rows[0] ?? null;
  }

  /** One page: page 1 and 25 rows by default, the status filter unless "all", the store's own filters. */
  async readPage(
    collection: CollectionName,
    options: OrgOptions & { page?: number; limit?: number; status?: string; search?: string; sort?: string },
    store: { sort: string; fields?: ItemsQuery['fields']; filter?: Record<string, unknown> },
    fallback: () => Promise<Page>,
  ): Promise<Page> {
    const page = Number(options.page) > 0 ? Number(options.page) : 1;
    const pageSize = Number(options.limit) > 0 ? Number(options.limit) : 25;
    try {
      const scope = this.requireScope(options, undefined, collection);
      const filter: Record<string, unknown> = { ...(store.filter ?? {}) };
      if (options.status && options.status !== 'all') filter.status = { _eq: options.status };
      const answer = await this.client.getPaginatedItems<R>(collection, {
        filter: this.scopeFilter(scope, filter),
        limit: pageSize,
        page,
        sort: options.sort || store.sort,
        // Codes and numbers are stored in Latin digits: a search typed in Persian digits looks for those.
        search: options.search ? latinDigits(options.search) : undefined,
        fields: this.withScopeField(store.fields, scope),
      });
      const items = this.keepAnswer(collection, answer.data.filter((row) => this.inScope(row, scope)), scope, { limit: pageSize });
      const dropped = answer.data.length - items.length;
      const totalCount = Math.max(0, (answer.meta.filter_count ?? answer.meta.total_count ?? items.length) - dropped);
      return { items, totalCount, page, pageSize, totalPages: Math.max(1, Math.ceil(totalCount / pageSize)) };
    } catch (error) {
      if (isRefusal(error)) throw error;
      return fallback();
    }
  }

  // ----- writes

  /**
   * A record kept locally because the cloud did not take it gets a temporary id of its own, never one
   * that an earlier record made offline had (that one is mapped to a service id).
   */
  async withTemporaryId(collection: CollectionName, record: R): Promise<R> {
    if (normalizeId(record.id) !== undefined) return record;
    const used = (await SyncManager.mappedTemporaryIds(collection)).map((id) => ({ id }));
    // Two fallbacks at once read the same copy; the counter keeps their ids apart.
    return { ...record, id: nextTemporaryIdFor(this.temporaryIds, [...(await this.copies.getItems(collection)), ...used]) };
  }

  /**
   * The record as the service must get it: ids of records made offline that have landed replaced by
   * the service's. A later save by a temporary id whose creation still waits in the queue carries the
   * queued fields too, so the record is created whole. A reference to a record that has not reached
   * the service is refused (it would point at nothing, or at another record).
   */
  private async forService(collection: CollectionName, record: R): Promise<R> {
    let mapped = await SyncManager.withServiceIds(collection, record);
    if (isTemporaryId(mapped.id) && !SyncManager.isReplayWrite(record) && SyncManager.isBeingSent(collection, mapped.id)) {
      // The replay is creating it right now: this change joins the queue and follows the creation.
      throw new Error(`${collection} ${String(mapped.id)} is being sent to the cloud; the change waits in the queue`);
    }
    if (isTemporaryId(mapped.id) && !SyncManager.isReplayWrite(record)) {
      const creation = await SyncManager.queuedCreation(collection, mapped.id);
      if (creation) mapped = { ...creation.payload, ...mapped };
    }
    const waits = await SyncManager.waitingReferences(collection, mapped);
    if (waits.length) {
      throw new Error(`${collection} refers to ${waits.map((w) => `${w.collection} ${w.id}`).join(', ')}, which has not reached the cloud yet`);
    }
    return mapped;
  }

  /**
   * A record made offline whose document number the service already holds was created by an earlier
   * try that ended before its id was kept (the program closed half-way): that record is updated. A
   * record holding the number under another creation's key is another record.
   */
  private async createdBefore(collection: CollectionName, record: R, scope: Scope, clientKey: string | undefined): Promise<number | null> {
    const byKey = await this.landedBefore(collection, clientKey, scope);
    if (byKey !== null) return byKey;
    const field = REPLAY_STEPS[collection]?.key;
    const value = field ? record[field] : undefined;
    if (!field || typeof value !== 'string' || value === '') return null;
    const rows = await this.client.getItems<R>(collection, { filter: this.scopeFilter(scope, { [field]: { _eq: value } }), fields: ['id', 'client_key'], limit: 5 });
    const row = rows.find((r) => !r.client_key || r.client_key === clientKey);
    return row ? cleanInt(row.id) : null;
  }

  /**
   * The record a queued creation's earlier try left in the service (found by the creation's own key),
   * when the program stopped before it kept the service's id.
   */
  async landedBefore(collection: CollectionName, clientKey: string | undefined, scope: Scope): Promise<number | null> {
    if (!clientKey) return null;
    const [row] = await this.client.getItems<R>(collection, { filter: this.scopeFilter(scope, { client_key: { _eq: clientKey } }), fields: ['id'], limit: 1 });
    return row ? cleanInt(row.id) : null;
  }

  /** Sends a save to the service: a create for a new or temporarily numbered record, else an update. */
  async sendSave(write: CloudWrite): Promise<R> {
    const scope = this.requireScope(await this.ownOptions(write.collection, write.options, write.record), write.record, write.collection);
    const record = await this.forService(write.collection, write.record);
    const prepared = write.toCloud ? await write.toCloud(record) : record;
    const { id: preparedId, ...fields } = prepared;
    // A store's cleaning may drop the id; the record's own decides between create and update.
    const id = record.id ?? preparedId;
    // A record owned through its parent stores no organization of its own.
    if (scope.through) delete fields.organization_id;
    else if (write.collection !== 'organizations') fields.organization_id = scope.organizationId;
    const clientKey = write.clientKey ?? (await SyncManager.clientKeyOf(write.collection, id));
    if (clientKey) fields.client_key = clientKey;
    const cloudId = isTemporaryId(id) ? await this.createdBefore(write.collection, record, scope, clientKey) : cleanInt(id);
    const saved = cloudId
      ? await this.client.updateItem<R>(write.collection, cloudId, fields, this.scopeFilter(scope))
      : await this.client.createItem<R>(write.collection, fields);
    const answeredOrg = saved && typeof saved === 'object' ? saved.organization_id : undefined;
    if (scope.field === 'organization_id' && answeredOrg !== undefined && !this.inScope(saved, scope)) {
      throw new Error(`The service answered ${write.collection} of another organization`);
    }
    // Mapped before the children go: a retry after a failed child updates this record, never creates it again.
    if (isTemporaryId(id)) await SyncManager.landed(write.collection, id, saved?.id);
    else if (!SyncManager.isReplayWrite(write.record)) await SyncManager.superseded(write.collection, cloudId, Object.keys(fields), !!write.sendChildren);
    if (write.sendChildren) await write.sendChildren(saved);
    if (isTemporaryId(id)) await this.replaceTemporaryRecord(write.collection, Number(id), null);
    return saved;
  }

  /**
   * The cloud's record takes the place of the local record numbered temporarily, the local records
   * pointing at it follow, and its queued changes go.
   */
  async replaceTemporaryRecord(collection: string, temporaryId: number, saved: R | null): Promise<void> {
    const name = collection as CollectionName;
    const serviceId = normalizeId(saved?.id) ?? (await SyncManager.serviceIdOf(collection, temporaryId));
    const pointing = serviceId === undefined ? [] : collectionsPointingAt(name);
    const lists = await Promise.all(pointing.map((p) => this.copies.getItems(p.collection)));
    // Money a sale kept offline showed on the device: the service has booked its own now.
    const deviceOnly = name === 'orders' ? (await this.copies.getItems('treasury_transactions')).filter((t) => t.device_only === true && normalizeId(t.order_id) === temporaryId) : [];
    await this.copies.unitOfWork(async (unit) => {
      for (const record of deviceOnly) unit.remove('treasury_transactions', record.id);
      unit.remove(name, temporaryId);
      if (saved && normalizeId(saved.id) !== undefined) unit.put(name, saved);
      pointing.forEach(({ collection: other, references }, i) => {
        for (const row of lists[i]!) {
          if (row.device_only === true) continue;
          let changed: R | null = null;
          for (const { field, collection: target } of referencesOf(row, references)) {
            if (target !== name || normalizeId(row[field]) !== temporaryId) continue;
            changed ??= { ...row };
            changed[field] = typeof row[field] === 'string' ? String(serviceId) : serviceId;
          }
          if (changed) unit.put(other, changed);
        }
      });
    });
    await SyncManager.forget(collection, temporaryId, true);
  }

  private logFailure(log: CloudWrite['log'], error: unknown): void {
    if (log) console.error(`${log.tag} ${log.operation} error:`, message(error));
  }

  /**
   * Keeps the change locally and queues it, except for the replay's own writes, which must fail. An
   * update of a cloud record queues only the fields given, so the replay never sends local defaults.
   * When the queue cannot be written the save fails (a record made here is taken back).
   */
  private async keepLocally(write: CloudWrite, action: SyncAction, error: unknown): Promise<R> {
    // A refusal would be refused again on replay, and a plain browser has no queue to keep the change in.
    if (SyncManager.isReplayWrite(write.record) || isRefusal(error)) throw error;
    SyncManager.mustKeep(error);
    this.logFailure(write.log, error);
    const given = await this.withOwnOrganization(write, await SyncManager.withServiceIds(write.collection, withoutPassword(write.record)));
    const local = await write.saveLocal(await this.withTemporaryId(write.collection, given));
    await this.queueKept(write, action === 'UPDATE' && !isTemporaryId(given.id) ? { ...given, id: local.id } : local, local);
    return this.withClientKey(write.collection, local);
  }

  /**
   * A change kept for the replay names its organization: the caller's, else the stored record's, else
   * the one active as it is made. The replay sends it there, whichever organization is active by then.
   */
  private async withOwnOrganization(write: CloudWrite, record: R): Promise<R> {
    if (write.collection === 'organizations' || PARENT_OWNED_COLLECTIONS[write.collection]) return record;
    const options = await this.ownOptions(write.collection, write.options, record);
    const organizationId = this.organizationFor(options, record);
    return organizationId === undefined ? record : { ...record, organization_id: organizationId };
  }

  /** A record made here answers the key its creation lands with, by which it is found once it has. */
  private async withClientKey(collection: CollectionName, local: R): Promise<R> {
    const key = isTemporaryId(local.id) ? await SyncManager.clientKeyOf(collection, local.id) : undefined;
    return key ? { ...local, client_key: key } : local;
  }

  /** Queues a change kept locally; a record made locally for it goes again when the queue refuses it. */
  /** The queued change that sends a record kept on the device. */
  private async keptChange(write: CloudWrite, payload: R, local: R): Promise<SyncChange> {
    const action: SyncAction = isTemporaryId(payload.id) ? 'CREATE' : 'UPDATE';
    const organizationId = this.organizationFor(await this.ownOptions(write.collection, write.options, payload), payload);
    return {
      action,
      collection: write.collection,
      payload,
      record: { ...local, ...payload },
      ...(organizationId !== undefined ? { organizationId } : {}),
      ...(write.children ? { children: write.children } : {}),
      ...(write.clientKey ? { clientKey: write.clientKey } : {}),
    };
  }

  private async queueKept(write: CloudWrite, payload: R, local: R): Promise<void> {
    const action: SyncAction = isTemporaryId(payload.id) ? 'CREATE' : 'UPDATE';
    try {
      await this.syncManager.enqueue(await this.keptChange(write, payload, local));
    } catch (error) {
      if (action === 'CREATE' && normalizeId(write.record.id) === undefined) {
        await this.copies.deleteItem(write.collection, local.id).catch(() => undefined);
      }
      throw error;
    }
  }

  /**
   * A new record of a queued collection gets its creation key before its first try: should the service
   * take it and the answer be lost, the queued creation finds it by the key instead of making another.
   */
  private keyed(write: CloudWrite): CloudWrite {
    if (write.clientKey || normalizeId(write.record.id) !== undefined || !REPLAY_STEPS[write.collection] || SyncManager.isReplayWrite(write.record)) return write;
    return { ...write, clientKey: SyncManager.newClientKey() };
  }

  private actionOf(record: R): SyncAction {
    return normalizeId(record.id) !== undefined && !isTemporaryId(record.id) ? 'UPDATE' : 'CREATE';
  }

  /** Pattern A: the service alone; its failure reaches the caller. */
  async saveCloudOnly(write: CloudWrite): Promise<R> {
    try {
      return await this.sendSave(write);
    } catch (error) {
      this.logFailure(write.log, error);
      throw error;
    }
  }

  /** Pattern B: the service, else the local copy and the queue. */
  async saveOrQueue(given: CloudWrite): Promise<R> {
    const write = this.keyed(given);
    try {
      return await this.sendSave(write);
    } catch (error) {
      return this.keepLocally(write, this.actionOf(write.record), error);
    }
  }

  /** Pattern C: the service with a local copy of its answer, else the local copy and the queue. */
  async saveWithCopy(given: CloudWrite): Promise<R> {
    const write = this.keyed(given);
    let answer: R;
    try {
      const saved = await this.sendSave(write);
      answer = write.mergeAnswer ? { ...write.record, ...saved } : saved;
    } catch (error) {
      return this.keepLocally(write, this.actionOf(write.record), error);
    }
    await write.saveLocal(answer).catch((error: unknown) => console.warn('[CloudStorageBase] Local copy not updated:', message(error)));
    return answer;
  }

  /** Pattern D: the local copy first, then the service; a failure queues the change. */
  async saveLocalFirst(call: CloudWrite): Promise<R> {
    const write = this.keyed(call);
    // The replay's record is already in the local copy (it was queued from there).
    const replay = SyncManager.isReplayWrite(write.record);
    const given = replay ? write.record : await this.withOwnOrganization(write, await SyncManager.withServiceIds(write.collection, withoutPassword(write.record)));
    const action = this.actionOf(given);
    const before = !replay && action === 'UPDATE' ? await this.copies.getItemById(write.collection, given.id) : null;
    const local = replay ? given : await write.saveLocal(await this.withTemporaryId(write.collection, given));
    // Kept in the queue before it is sent: a kill once the service has taken it leaves it for the replay,
    // which finds a creation by its key.
    const end = replay || !SyncManager.keepsChanges() ? null : await SyncManager.intend(await this.keptChange(write, action === 'UPDATE' ? given : local, local));
    try {
      const saved = await this.sendSave({ ...write, record: action === 'CREATE' ? { ...local, id: write.record.id } : local });
      const merged = { ...local, ...saved };
      const moved = normalizeId(saved.id) !== normalizeId(local.id);
      if (moved && !replay) await this.copies.deleteItem(write.collection, local.id);
      if (!moved || !replay) await write.saveLocal(merged);
      if (end && write.holdKept) {
        // The kept creation now names the service's record: a replay updates it, never makes another.
        if (moved && isTemporaryId(local.id)) await SyncManager.landed(write.collection, local.id, saved.id);
        write.holdKept(end);
      } else await end?.(true);
      return merged;
    } catch (error) {
      await end?.(isRefusal(error));
      if (replay) throw error;
      this.logFailure(write.log, error);
      // Refused, or a plain browser with no queue to keep it in: the device's copy goes back to what it was.
      if (isRefusal(error) || !SyncManager.keepsChanges()) {
        await (before ? this.copies.saveItem(write.collection, before) : action === 'CREATE' ? this.copies.deleteItem(write.collection, local.id) : Promise.resolve()).catch(() => undefined);
        throw error;
      }
      await this.queueKept(write, action === 'UPDATE' ? given : local, local);
      return this.withClientKey(write.collection, local);
    }
  }

  // ----- deletes

  private async sendDelete(del: CloudDelete): Promise<void> {
    const id = cleanInt(del.id);
    if (id === null) throw new Error(`Invalid id for ${del.collection}`);
    // A replayed delete goes to the organization it was made under, whichever is active now.
    const replayed = SyncManager.isReplayDelete(del.collection, id) ? SyncManager.replayOrganization() : undefined;
    const scope = this.requireScope(replayed !== undefined ? { organization_id: replayed } : del.options, undefined, del.collection);
    const inScope = () => this.client.getItems(del.collection, { filter: this.scopeFilter(scope, { id: { _eq: id } }), fields: ['id'], limit: 1 });
    // The service deletes an item by its id whatever filter the request carries: the record is looked
    // up in the organization first, and one it does not hold there (gone already, or another
    // organization's) leaves nothing to delete.
    if ((await inScope()).length === 0) return;
    try {
      await this.client.deleteItem(del.collection, id, this.scopeFilter(scope));
    } catch (error) {
      // Gone meanwhile: forbidden or missing, and no longer found. A record it still holds was really refused.
      const status = cloudFailureOf(error)?.status;
      if (!isRefusal(error) || (status !== 403 && status !== 404)) throw error;
      const held = await inScope().catch(() => null);
      if (held === null || held.length > 0) throw error;
    }
  }

  /** Pattern A delete: the service alone. */
  async deleteCloudOnly(del: CloudDelete): Promise<boolean> {
    try {
      await this.sendDelete(del);
      return true;
    } catch (error) {
      this.logFailure(del.log, error);
      throw error;
    }
  }

  /**
   * Patterns B, C and D: the service (and the local copy for C and D), else the local copy and the
   * queue. A record the cloud never had is only removed here, and its queued creation goes with it.
   */
  async deleteOrQueue(given: CloudDelete & { alsoLocal?: boolean }): Promise<boolean> {
    // A record made offline that has reached the service is deleted there by its service id.
    const mapped = await SyncManager.serviceIdOf(given.collection, given.id);
    const del = mapped === undefined ? given : { ...given, id: mapped };
    if (mapped !== undefined) await given.deleteLocal(given.id).catch(() => undefined);
    const replay = SyncManager.isReplayDelete(del.collection, del.id);
    if (!isTemporaryId(del.id)) {
      try {
        await this.sendDelete(del);
        if (del.alsoLocal) await del.deleteLocal(del.id).catch(() => undefined);
        // Queued changes of a record that is gone would only fail.
        if (!replay) await SyncManager.forget(del.collection, del.id);
        return true;
      } catch (error) {
        if (replay || isRefusal(error)) throw error;
        SyncManager.mustKeep(error);
        this.logFailure(del.log, error);
      }
    }
    // The record as it stood, for the lists to name it by, and its organization, for the replay.
    const stored = await this.copies.getItemById(del.collection, del.id).catch(() => null);
    const organizationId = this.organizationFor(del.options);
    await del.deleteLocal(del.id);
    await this.syncManager.enqueue({
      action: 'DELETE',
      collection: del.collection,
      payload: { id: cleanInt(del.id) ?? del.id },
      ...(stored ? { record: stored } : {}),
      ...(organizationId !== undefined ? { organizationId } : {}),
    });
    return true;
  }
}
