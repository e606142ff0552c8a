// The figures the service keeps, over the fake's memory: the peer's own rule (cloud-peer/lib/figures.mjs),
// applied as each causing record is stored, changed or removed. Nothing here waits, so no other request
// runs between a record and its figure.
import { FigureWriteError, JOURNALS, NEW_STOCK_RECORD, SHIFT_TOTALS, changedLevels, checkFigureWrite, creditedFees, entryEffect, heldShiftTotals, idOf, movementStock, orderShiftEffect } from '../../cloud-peer/lib/figures.mjs';
import { invalidPayload } from './http.mjs';
import { insert, refId, rows } from './state.mjs';

function changeStock(state, target, change) {
  // The fake's tests reuse ids across organizations; the peer's ids name one record everywhere.
  const same = (r) => target.organization_id === null || refId(r.organization_id) === null || refId(r.organization_id) === String(target.organization_id);
  const mine = rows(state, 'inventory_items').filter((r) => refId(r.variant_id) === String(target.variant_id) && refId(r.warehouse_id) === String(target.warehouse_id) && same(r));
  const record = mine.reduce((first, r) => (first === undefined || Number(r.id) < Number(first.id) ? r : first), undefined)
    ?? insert(state, 'inventory_items', { organization_id: target.organization_id, variant_id: target.variant_id, warehouse_id: target.warehouse_id, location_id: target.location_id, quantity: 0, available_quantity: 0, ...NEW_STOCK_RECORD });
  Object.assign(record, changedLevels(record, change), target.location_id !== null ? { location_id: target.location_id } : {}, { updated_at: new Date().toISOString() });
}

function addToFigure(state, collection, id, field, amount, organizationId, { notBelowZero = false } = {}) {
  const record = rows(state, collection).find((r) => String(r.id) === String(id) && (organizationId === null || refId(r.organization_id) === String(organizationId)));
  if (!record) return;
  const sum = (Number(record[field]) || 0) + amount;
  record[field] = notBelowZero && sum < 0 ? 0 : sum;
}

/** The port the shared link code (the WooCommerce order import) books figures through. */
export function memoryFigures(state) {
  return {
    changeStock: async (target, change) => changeStock(state, target, change),
    addToFigure: async (collection, id, field, amount, organizationId, options) => addToFigure(state, collection, id, field, amount, organizationId, options),
  };
}

/** As the peer: a member's write of a figure the service keeps is refused (the stored value sent again is dropped). */
export function figureChecked(collection, action, payload, stored) {
  try {
    return checkFigureWrite(collection, action, payload, stored);
  } catch (error) {
    if (error instanceof FigureWriteError) throw invalidPayload(`Invalid payload. ${error.message}.`, { reason: error.message });
    throw error;
  }
}

/** The figure a record moves, booked as it is stored (`sign` 1), or taken back (-1) as it is changed or removed. */
export function bookCause(state, collection, row, sign) {
  if (sign < 0 && JOURNALS.includes(collection)) return;
  const org = refId(row.organization_id) === null ? null : Number(refId(row.organization_id));
  if (collection === 'inventory_movements') {
    const moved = movementStock(row);
    if (moved) changeStock(state, moved.target, moved.change);
  }
  if (collection === 'person_transactions') {
    const effect = entryEffect(row);
    if (effect && effect.amount !== 0) addToFigure(state, effect.collection, effect.id, 'balance', sign * effect.amount, org);
  }
  if (collection === 'production_orders') {
    for (const fee of creditedFees(row)) {
      addToFigure(state, 'contractors', fee.id, 'current_balance', sign * fee.amount, org);
      addToFigure(state, 'contractors', fee.id, 'credited_total', sign * fee.amount, org);
    }
  }
  const amount = Number(row.amount) || 0;
  if (collection === 'contractor_transactions' && idOf(row.contractor_id) !== null && amount !== 0) {
    addToFigure(state, 'contractors', idOf(row.contractor_id), 'current_balance', sign * amount, org);
  }
  const sold = collection === 'orders' ? orderShiftEffect(row) : null;
  const shift = sold && rows(state, 'pos_shifts').find((r) => String(r.id) === String(sold.shift) && (org === null || refId(r.organization_id) === String(org)));
  if (shift && shift.total_orders_count !== null && shift.total_orders_count !== undefined) {
    for (const field of SHIFT_TOTALS) shift[field] = (Number(shift[field]) || 0) + sign * sold.totals[field];
  }
  const quantity = Number(row.quantity) || 0;
  if (collection === 'raw_material_movements' && idOf(row.raw_material_id) !== null && quantity !== 0) {
    addToFigure(state, 'raw_materials', idOf(row.raw_material_id), 'current_stock', quantity, org, { notBelowZero: true });
  }
}

/**
 * As the peer: a shift is made holding no totals of its own, and one whose status is written counts them
 * afresh from the sales stamped with it when closed (none held while open).
 */
export function settleShift(state, shift, { made }) {
  if (!made) return Object.assign(shift, heldShiftTotals(shift.status, shift.id, rows(state, 'orders').filter((o) => refId(o.organization_id) === refId(shift.organization_id))));
  return Object.assign(shift, heldShiftTotals(shift.status, null, []));
}
