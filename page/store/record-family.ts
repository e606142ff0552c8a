// The common rules of the save, read and delete operations, so each domain store applies them alike.
import type { CollectionName } from './collections';
import type { RecordReader, RecordStore, UnitOfWork } from './record-store';
import { getActiveOrgId, normalizeId, type OrgOptions, type StoredRecord } from './records';

export const ORGANIZATION_REQUIRED = 'Active organization ID required';

/** Organization of a write: the record's, else the active one; refused without any. */
export function writeOrganization(record: { organization_id?: unknown }, message = ORGANIZATION_REQUIRED): number {
  const org = normalizeId(record.organization_id) ?? getActiveOrgId();
  if (org === undefined) throw new Error(message);
  return org;
}

/** A record the active organization may read and change: its own, or one that names none. */
export function isOwnRecord(record: StoredRecord | null | undefined): record is StoredRecord {
  if (!record) return false;
  const org = getActiveOrgId();
  const owner = normalizeId(record.organization_id);
  return org === undefined || owner === undefined || owner === org;
}

/** The record with this id when the active organization may see it, else null. */
export async function ownRecordById(reader: RecordReader, collection: CollectionName, id: unknown): Promise<StoredRecord | null> {
  const wanted = normalizeId(id);
  if (wanted === undefined) return null;
  const record = await reader.getItemById(collection, wanted);
  return isOwnRecord(record) ? record : null;
}

export interface SaveRules {
  /** Fields a new record starts with; the caller's fields win over them. */
  defaults?: StoredRecord;
  /** Organization of a new record that names none (else the stored active organization). */
  organizationId?: unknown;
  /** Refuse a new record without any organization instead of storing it without one. */
  requireOrganization?: boolean;
}

/** Fields the call gives; a field sent as undefined is not given. */
function given(record: StoredRecord): StoredRecord {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined));
}

/**
 * Saves one record inside a unit of work: an id that a stored record has updates it (the given fields
 * replace stored ones, the others stay); an id that none has stores the record under it; no id creates
 * it with a new id, the defaults and its organization. Gives the record as stored.
 */
export async function saveRecord(
  unit: UnitOfWork,
  collection: CollectionName,
  record: StoredRecord,
  rules: SaveRules = {},
): Promise<StoredRecord> {
  const id = normalizeId(record.id);
  if (id !== undefined) {
    const stored = await unit.getItemById(collection, id);
    return unit.put(collection, { ...(stored ?? {}), ...given(record), id: stored?.id ?? record.id });
  }
  const organization =
    normalizeId(record.organization_id) ??
    getActiveOrgId({ organization_id: rules.organizationId });
  if (organization === undefined && rules.requireOrganization) throw new Error(ORGANIZATION_REQUIRED);
  const created: StoredRecord = {
    ...rules.defaults,
    ...(organization !== undefined ? { organization_id: organization } : {}),
    ...given(record),
    id: await unit.nextId(collection),
  };
  return unit.put(collection, created);
}

/**
 * A list operation's records: the option's organization, else the stored active one; none when the
 * options name an organization that cannot be found, every record when they name none at all.
 */
export async function listRecords(
  reader: RecordReader,
  collection: CollectionName,
  options?: OrgOptions | null,
): Promise<StoredRecord[]> {
  const organization = getActiveOrgId(options);
  if (organization === undefined && options && 'organization_id' in options) return [];
  return reader.getItems(collection, organization);
}

/** Saves one record as a unit of its own, or as a step of `outer`. */
export function saveOne(
  store: RecordStore,
  collection: CollectionName,
  record: StoredRecord,
  rules?: SaveRules,
  outer?: UnitOfWork,
): Promise<StoredRecord> {
  return store.unitOfWork((unit) => saveRecord(unit, collection, record, rules), outer);
}
