// Puts a whole set of an organization's records in place at once: a restore from a backup file, or a move
// from a shop on a computer. "replace" leaves the organization's records of the sent collections exactly
// those sent (records not sent are deleted, held ones take the sent values); "merge" deletes nothing: it adds
// the records the organization does not hold and lays the sent fields over those it holds, as the local
// engines do. The caller runs it inside one database transaction,
// so a cut leaves either the shop as it was or the sent shop. The records are written as they are sent,
// figures (stock, balances) included: the set is a whole shop whose journal and figures agree.
//
// Each sent record has an `id`: a positive id names the organization's own record of that id when it holds
// one (and is otherwise made anew), a negative id is a record to make. References name sent ids the same
// way; `references` (per collection) and `$refs` (per record) say which collection a field refers to where
// the schema cannot (a stock movement's `reference_id`, a mapping's `pelmora_id`).
import { COLLECTIONS, PARENTS, referenceTarget, unknownFields, unknownFieldsReason } from './schema.mjs';
import { SECRET_FIELDS } from './roles.mjs';

/** Collections a restore may write: the shop's records, never the organization, its members or feedback. */
export const RESTORABLE = Object.keys(COLLECTIONS).filter((c) => !['organizations', 'organization_users', 'feedbacks'].includes(c));
const restorable = new Set(RESTORABLE);

/** Fields the service fills itself: never taken from a sent record, never cleared by a replace. */
const KEPT_BY_SERVICE = new Set(['date_created', 'date_updated', 'created_at', 'updated_at', 'client_key']);

export class RestoreRefused extends Error {}

const refuse = (reason) => {
  throw new RestoreRefused(reason);
};

function sentId(value) {
  const raw = value !== null && typeof value === 'object' ? value.id : value;
  const n = typeof raw === 'number' ? raw : typeof raw === 'string' && raw.trim() !== '' ? Number(raw) : NaN;
  return Number.isInteger(n) && n !== 0 ? n : null;
}

/** The request checked: the organization, the mode and the collections in the order sent. */
export function checkRestore(body) {
  if (!body || typeof body !== 'object') refuse('The restore needs a body');
  const organizationId = Number(body.organization_id);
  if (!Number.isInteger(organizationId) || organizationId < 1) refuse('organization_id is required');
  const mode = body.mode ?? 'replace';
  if (mode !== 'replace' && mode !== 'merge') refuse('mode is "replace" or "merge"');
  if (!Array.isArray(body.collections)) refuse('collections is a list');
  const seen = new Set();
  const collections = body.collections.map((part) => {
    const collection = part?.collection;
    if (!restorable.has(collection)) refuse(`"${collection}" cannot be restored`);
    if (seen.has(collection)) refuse(`"${collection}" is sent twice`);
    seen.add(collection);
    if (!Array.isArray(part.records)) refuse(`the records of "${collection}" are a list`);
    const references = part.references ?? {};
    for (const [field, target] of Object.entries(references)) checkClaim(collection, field, target);
    const ids = new Set();
    for (const record of part.records) {
      const id = sentId(record?.id);
      if (id === null || ids.has(id)) refuse(`a record of "${collection}" has no id of its own`);
      ids.add(id);
      const { $refs, ...fields } = record;
      const unknown = unknownFields(collection, fields);
      if (unknown.length > 0) refuse(unknownFieldsReason(collection, unknown));
      for (const [field, target] of Object.entries($refs ?? {})) checkClaim(collection, field, target);
    }
    return { collection, records: part.records, references };
  });
  return { organizationId, mode, collections };
}

function checkClaim(collection, field, target) {
  if (!(field in COLLECTIONS[collection]) || !restorable.has(target)) refuse(`"${collection}.${field}" cannot refer to "${target}"`);
}

/** The collection a field of the record refers to: the schema's, else what the sender said. */
function targetOf(collection, field, record, references) {
  const kind = COLLECTIONS[collection][field];
  if (field === 'organization_id' || kind === undefined) return null;
  const schema = referenceTarget(kind);
  if (schema) return schema === 'organizations' ? null : schema;
  return record.$refs?.[field] ?? references[field] ?? null;
}

/** The levels two stock records of one variant in one warehouse add up in. */
const STOCK_LEVELS = ['quantity', 'reserved_quantity', 'damaged_quantity'];
const units = (value) => (value === null || value === undefined || value === '' || !Number.isFinite(Number(value)) ? 0 : Number(value));

/**
 * A file made before the service kept one stock record per variant and warehouse may hold two of one
 * pair: they become one, holding the units of both. The program showed a variant's stock as the sum of its
 * records, and each movement was booked on one of them, so the sum is what the movements give. The record
 * kept is the one the program booked on: the organization's own, else the first stored. Answers the
 * records to write and, per record left out, the sent id of the one that holds its units.
 */
export function mergedStockRecords(records, own = new Set()) {
  const groups = new Map();
  for (const record of records) {
    const [variant, warehouse] = [sentId(record.variant_id), sentId(record.warehouse_id)];
    const key = variant === null || warehouse === null ? Symbol('alone') : `${variant}:${warehouse}`;
    groups.set(key, [...(groups.get(key) ?? []), record]);
  }
  const rank = (record) => {
    const id = sentId(record.id);
    return own.has(id) ? id : id > 0 ? Number.MAX_SAFE_INTEGER / 2 + id : Number.MAX_SAFE_INTEGER;
  };
  const kept = [];
  const into = new Map();
  for (const group of groups.values()) {
    if (group.length === 1) {
      kept.push(group[0]);
      continue;
    }
    const first = group.reduce((best, record) => (rank(record) < rank(best) ? record : best));
    const merged = { ...first };
    const carried = STOCK_LEVELS.filter((field) => group.some((record) => field in record));
    for (const field of carried) merged[field] = group.reduce((sum, record) => sum + units(record[field]), 0);
    if (carried.length > 0) merged.available_quantity = Math.max(0, units(merged.quantity) - units(merged.reserved_quantity) - units(merged.damaged_quantity));
    kept.push(merged);
    for (const record of group) if (record !== first) into.set(sentId(record.id), sentId(first.id));
  }
  return { records: kept, into };
}

/**
 * Runs the checked restore through `io`:
 *   heldIds(collection, organizationId) → ids of the organization's records
 *   readRows(collection, ids) → those records as stored
 *   insert(collection, rows) → the new ids, in order
 *   update(collection, id, changes), remove(collection, ids)
 * Answers the counts and, per collection, the pairs [sent id, service id] of every sent record.
 */
export async function restoreShop(io, { organizationId, mode, collections }) {
  const held = new Map();
  const heldOf = async (collection) => {
    if (!held.has(collection)) held.set(collection, new Set((await io.heldIds(collection, organizationId)).map(Number)));
    return held.get(collection);
  };
  const ids = new Map(RESTORABLE.map((c) => [c, new Map()]));
  // The service ids the sent records hold once placed.
  const placed = new Map(RESTORABLE.map((c) => [c, new Set()]));
  const removed = new Map(RESTORABLE.map((c) => [c, new Set()]));
  const fresh = [];
  const kept = [];
  // Per collection, the sent records merged into another: references to them name that one.
  const merged = new Map(RESTORABLE.map((c) => [c, new Map()]));
  for (const part of collections) {
    const own = await heldOf(part.collection);
    let records = part.records;
    if (part.collection === 'inventory_items') {
      const stock = mergedStockRecords(records, own);
      records = stock.records;
      merged.set(part.collection, stock.into);
    }
    for (const record of records) {
      const id = sentId(record.id);
      if (id > 0 && own.has(id)) {
        ids.get(part.collection).set(id, id);
        placed.get(part.collection).add(id);
        kept.push([part, record, id]);
      } else fresh.push([part, record, id]);
    }
  }
  // References may name any of the shop's records that stay.
  for (const c of RESTORABLE) await heldOf(c);

  let deleted = 0;
  if (mode === 'replace') {
    for (const { collection } of collections) {
      const gone = [...held.get(collection)].filter((id) => !ids.get(collection).has(id));
      if (gone.length === 0) continue;
      await io.remove(collection, gone);
      for (const id of gone) removed.get(collection).add(id);
      deleted += gone.length;
    }
  }

  // A reference names a sent record (by the id it was sent with), or a record the organization keeps.
  const resolve = (target, value) => {
    const given = sentId(value);
    const id = merged.get(target)?.get(given) ?? given;
    if (id === null) return { value: null };
    const mapped = ids.get(target).get(id);
    if (mapped !== undefined) return { value: mapped };
    if (pending.get(target)?.has(id)) return { value: null, later: id };
    if (id > 0 && held.get(target)?.has(id) && !removed.get(target).has(id)) return { value: id };
    return { value: null };
  };
  const pending = new Map();
  for (const [part, record, id] of fresh) {
    if (!pending.has(part.collection)) pending.set(part.collection, new Set());
    pending.get(part.collection).add(id);
  }

  const prepare = (part, record, clearMissing) => {
    const fields = COLLECTIONS[part.collection];
    const row = {};
    const later = [];
    const secrets = SECRET_FIELDS[part.collection] ?? [];
    for (const [field, kind] of Object.entries(fields)) {
      if (field === 'organization_id' || kind === 'creator' || secrets.includes(field)) continue;
      if (!(field in record)) {
        if (clearMissing && !KEPT_BY_SERVICE.has(field)) row[field] = null;
        continue;
      }
      const value = record[field];
      const target = targetOf(part.collection, field, record, part.references);
      if (target && value !== null && value !== undefined && value !== '') {
        const found = resolve(target, value);
        row[field] = found.value === null ? null : kind === 'text' ? String(found.value) : found.value;
        if (found.later !== undefined) later.push([field, target, found.later, kind]);
      } else row[field] = value === undefined ? null : value;
    }
    if ('organization_id' in fields) row.organization_id = organizationId;
    return { row, later };
  };

  let created = 0;
  const fixes = [];
  for (const part of collections) {
    const mine = fresh.filter(([p]) => p === part);
    if (mine.length === 0) continue;
    const prepared = mine.map(([, record]) => prepare(part, record, false));
    for (const { row } of prepared) checkOwned(part.collection, row, placed, held, removed);
    const made = await io.insert(part.collection, prepared.map((p) => p.row));
    mine.forEach(([, , id], i) => {
      ids.get(part.collection).set(id, Number(made[i]));
      placed.get(part.collection).add(Number(made[i]));
      pending.get(part.collection).delete(id);
      if (prepared[i].later.length > 0) fixes.push([part.collection, Number(made[i]), prepared[i].later]);
    });
    created += mine.length;
  }
  for (const [collection, id, later] of fixes) {
    const changes = {};
    for (const [field, target, sent, kind] of later) {
      const mapped = ids.get(target).get(sent);
      changes[field] = mapped === undefined ? null : kind === 'text' ? String(mapped) : mapped;
    }
    await io.update(collection, id, changes);
  }

  let changed = 0;
  let unchanged = 0;
  for (const part of collections) {
    const mine = kept.filter(([p]) => p === part);
    if (mine.length === 0) continue;
    const stored = new Map((await io.readRows(part.collection, mine.map(([, , id]) => id))).map((r) => [Number(r.id), r]));
    for (const [, record, id] of mine) {
      const { row } = prepare(part, record, mode === 'replace');
      checkOwned(part.collection, row, placed, held, removed);
      const before = stored.get(id) ?? {};
      const changes = Object.fromEntries(Object.entries(row).filter(([field, value]) => !sameValue(value, before[field])));
      if (Object.keys(changes).length === 0) {
        unchanged++;
        continue;
      }
      await io.update(part.collection, id, changes);
      changed++;
    }
  }

  const pairs = {};
  // A record merged into another is paired with none: sent again, it is merged again, never sent twice under one id.
  for (const part of collections) {
    const alone = part.records.filter((r) => !merged.get(part.collection).has(sentId(r.id)));
    pairs[part.collection] = alone.map((r) => [sentId(r.id), ids.get(part.collection).get(sentId(r.id))]);
  }
  return { created, changed, unchanged, deleted, ids: pairs };
}

// A record without an organization of its own belongs to its parent's: the parent must be this shop's.
function checkOwned(collection, row, placed, held, removed) {
  const parentField = PARENTS[collection];
  if (!parentField || 'organization_id' in COLLECTIONS[collection]) return;
  const parent = referenceTarget(COLLECTIONS[collection][parentField]);
  const id = sentId(row[parentField]);
  const ours = id !== null && (placed.get(parent).has(id) || (held.get(parent)?.has(id) && !removed.get(parent).has(id)));
  if (!ours) refuse(`a record of "${collection}" names no parent of this organization`);
}

/** Whether a sent value is what the service holds (numbers as numbers, times as instants, json as json). */
export function sameValue(sent, stored) {
  if (sent === undefined) return true;
  if (sent === null || sent === '') return stored === null || stored === undefined || stored === '';
  if (stored === null || stored === undefined) return false;
  if (typeof sent === 'object' || typeof stored === 'object') {
    const parse = (v) => (typeof v === 'string' ? safeJson(v) : v);
    return JSON.stringify(parse(sent)) === JSON.stringify(parse(stored));
  }
  if (typeof sent === 'boolean' || typeof stored === 'boolean') return Boolean(sent) === (stored === true || stored === 1 || stored === '1' || stored === 'true');
  if (String(sent) === String(stored)) return true;
  if (typeof sent === 'number' || typeof stored === 'number') return Number(sent) === Number(stored);
  const [a, b] = [Date.parse(String(sent)), Date.parse(String(stored))];
  return /^\d{4}-\d\d-\d\d/.test(String(sent)) && !Number.isNaN(a) && a === b;
}

function safeJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}
