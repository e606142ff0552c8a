// The service's whole-shop restore (POST /restore/shop), run by the peer's own code on the records in memory:
// worked on copies of the collections that are put in place only when it succeeds, as the peer's transaction.
import { isActiveMember, roleKey } from '../../cloud-peer/lib/roles.mjs';
import { RESTORABLE, RestoreRefused, checkRestore, restoreShop } from '../../cloud-peer/lib/shop-restore.mjs';
import { organizationsOf } from './access.mjs';
import { checkUnique } from './item-routes.mjs';
import { ServiceError, forbidden, invalidPayload } from './http.mjs';
import { insert, refId, rows } from './state.mjs';

function parse(raw) {
  try {
    return JSON.parse(raw.toString('utf8'));
  } catch {
    throw invalidPayload('The restore is not JSON');
  }
}

export async function restoreRoute(state, { method, path, raw, requireSession }) {
  if (method !== 'POST' || path !== '/restore/shop') return undefined;
  const { user } = requireSession();
  let plan;
  try {
    plan = checkRestore(parse(raw));
  } catch (error) {
    if (error instanceof RestoreRefused) throw invalidPayload(error.message);
    throw error;
  }
  const member = rows(state, 'organization_users').find((m) => refId(m.user_id) === user.id && refId(m.organization_id) === String(plan.organizationId));
  if (!member || !isActiveMember(member) || roleKey(member.role) !== 'owner') throw forbidden();

  // The work is done on copies; they replace the service's collections only once it has all gone through.
  const copy = { ...state, collections: new Map(RESTORABLE.map((c) => [c, rows(state, c).map((r) => ({ ...r }))])), nextIds: new Map(state.nextIds) };
  const io = {
    heldIds: (collection, organizationId) =>
      rows(copy, collection).filter((r) => organizationsOf(copy, collection, r).includes(String(organizationId))).map((r) => Number(r.id)),
    readRows: (collection, ids) => rows(copy, collection).filter((r) => ids.includes(Number(r.id))),
    // The peer's unique indexes hold in a restore too.
    insert: (collection, list) =>
      list.map((row) => {
        checkUnique(copy, collection, row, list);
        return insert(copy, collection, { ...row, id: undefined }).id;
      }),
    update: (collection, id, changes) => Object.assign(rows(copy, collection).find((r) => Number(r.id) === id), changes),
    remove: (collection, ids) => copy.collections.set(collection, rows(copy, collection).filter((r) => !ids.includes(Number(r.id)))),
  };
  let answer;
  try {
    answer = await restoreShop(io, plan);
  } catch (error) {
    if (error instanceof RestoreRefused) throw invalidPayload(error.message);
    throw error instanceof ServiceError ? error : new ServiceError(500, String(error?.message ?? error), 'INTERNAL_SERVER_ERROR');
  }
  for (const collection of RESTORABLE) state.collections.set(collection, copy.collections.get(collection));
  state.nextIds = copy.nextIds;
  return { data: answer };
}
