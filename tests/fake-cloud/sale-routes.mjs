// POST /pelmora/sale of the fake service: the peer's own sale unit (cloud-peer/lib/sale.mjs) over the
// fake's memory, each record written as the member's items write would be; a refusal part-way puts every
// collection back as it was, as the peer's transaction does.
import { SaleRefusal, landSale } from '../../cloud-peer/lib/sale.mjs';
import { invalidPayload } from './http.mjs';
import { createAsMember } from './item-routes.mjs';
import { mayRead } from './access.mjs';
import { refId, rows } from './state.mjs';

const matches = (row, where) =>
  Object.entries(where).every(([field, value]) => (Array.isArray(value) ? value.map(String).includes(String(refId(row[field]))) : String(refId(row[field]) ?? '') === String(value ?? '')));

function memberPort(state, userId) {
  return {
    find: async (collection, where) => rows(state, collection).filter((row) => mayRead(state, userId, collection, row) && matches(row, where)).map((row) => ({ ...row })),
    holds: async (collection, where) => rows(state, collection).some((row) => matches(row, where)),
    create: async (collection, records) => records.map((record) => ({ ...createAsMember(state, userId, collection, record) })),
    stock: async (variant, warehouse) =>
      rows(state, 'inventory_items')
        .filter((r) => refId(r.variant_id) === String(variant) && refId(r.warehouse_id) === String(warehouse))
        .reduce((first, r) => (first === undefined || Number(r.id) < Number(first.id) ? r : first), undefined) ?? null,
  };
}

export async function saleRoute(state, call) {
  if (call.path !== '/pelmora/sale' || call.method !== 'POST') return undefined;
  const { user } = call.requireSession();
  const saved = { collections: structuredClone(state.collections), nextIds: new Map(state.nextIds) };
  try {
    return { data: await landSale(memberPort(state, user.id), call.body) };
  } catch (error) {
    state.collections = saved.collections;
    state.nextIds = saved.nextIds;
    if (error instanceof SaleRefusal) throw invalidPayload(`Invalid payload. ${error.message}.`, { reason: error.message });
    throw error;
  }
}
