// The figures several devices change at once are kept by the service: a variant's stock in a warehouse
// follows the movements booked on it, a customer's or supplier's balance the ledger entries naming it, a
// contractor's balance the fees its completed orders credit it and its ledger entries (settlements,
// corrections), a raw material's stock its movements (receipts, hand adjustments). Each
// is changed by the difference its causing record carries, through a port, in the transaction that stores
// that record: the peer's port is its database (knexFigures), the fake service's its memory. No member
// writes these fields; a new record may start with its own figure (nobody else holds it yet).

/** The fields the service keeps, per collection. */
export const SERVICE_FIGURES = {
  inventory_items: ['quantity', 'reserved_quantity', 'damaged_quantity', 'available_quantity'],
  customers: ['balance'],
  suppliers: ['balance'],
  contractors: ['current_balance', 'credited_total'],
  raw_materials: ['current_stock'],
  pos_shifts: ['total_sales_amount', 'total_cash_amount', 'total_pos_amount', 'total_card_amount', 'total_credit_amount', 'total_orders_count'],
};

/** A closed shift's totals: the sales stamped with it, kept as they land, change or go (open: none held). */
export const SHIFT_TOTALS = SERVICE_FIGURES.pos_shifts;

/** The collections whose records move a figure, and the fields of theirs that tell how much. */
export const FIGURE_CAUSES = {
  inventory_movements: ['organization_id', 'variant_id', 'warehouse_id', 'location_id', 'type', 'quantity'],
  person_transactions: ['organization_id', 'party_type', 'customer_id', 'supplier_id', 'type', 'amount', 'debit_amount', 'credit_amount', 'status'],
  production_orders: ['organization_id', 'credited_fees'],
  contractor_transactions: ['organization_id', 'contractor_id', 'amount'],
  raw_material_movements: ['organization_id', 'raw_material_id', 'quantity'],
  orders: ['organization_id', 'pos_shift_id', 'status', 'payment_status', 'total', 'payment_method', 'notes'],
};

/** The causing records that only grow: a change or removal of one leaves its figure as booked. */
export const JOURNALS = ['inventory_movements', 'raw_material_movements'];

/** A new stock record's thresholds, as the program makes them. */
export const NEW_STOCK_RECORD = { reserved_quantity: 0, damaged_quantity: 0, reorder_point: 5, safety_stock: 2 };

export class FigureWriteError extends Error {
  constructor(collection, field) {
    super(`Field "${field}" of "${collection}" is kept by the service and changes only through its records`);
    this.collection = collection;
    this.field = field;
  }
}

const numberOf = (value) => {
  if (value === null || value === undefined || value === '' || typeof value === 'boolean') return 0;
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};

export function idOf(value) {
  const id = value !== null && typeof value === 'object' ? value.id : value;
  const number = Number(id);
  return Number.isInteger(number) && number > 0 ? number : null;
}

/**
 * What a movement does to its stock record, by the stock rule: `add` units, `take` units (never below
 * 0), or `set` the counted balance (an adjustment to a count); `damaged` units move to the damaged part.
 * An unknown type changes nothing (null).
 */
export function stockChange(type, quantity) {
  const q = numberOf(quantity);
  const n = Math.abs(q);
  switch (type) {
    case 'purchase':
    case 'return':
    case 'transfer_in':
      return { add: n, damaged: 0 };
    case 'sale':
    case 'transfer_out':
      return { take: n, damaged: 0 };
    case 'damage':
      return { take: n, damaged: n };
    case 'adjustment':
      return q >= 0 ? { set: q, damaged: 0 } : { take: n, damaged: 0 };
    default:
      return null;
  }
}

/** The levels of a stock record after the change (the memory port's arithmetic; the peer does it in SQL). */
export function changedLevels(record, change) {
  const onHand = numberOf(record?.quantity);
  const quantity = change.set !== undefined ? change.set : change.add !== undefined ? onHand + change.add : Math.max(0, onHand - change.take);
  const damaged = numberOf(record?.damaged_quantity) + change.damaged;
  return { quantity, damaged_quantity: damaged, available_quantity: Math.max(0, quantity - numberOf(record?.reserved_quantity) - damaged) };
}

/** The stock a movement changes: its variant in its warehouse (none when either is missing). */
export function movementTarget(movement) {
  const variant = idOf(movement.variant_id);
  const warehouse = idOf(movement.warehouse_id);
  if (variant === null || warehouse === null) return null;
  return { organization_id: idOf(movement.organization_id), variant_id: variant, warehouse_id: warehouse, location_id: idOf(movement.location_id) };
}

/** The stock record a movement changes and how; null when it changes none. */
export function movementStock(movement) {
  const target = movementTarget(movement);
  const change = target ? stockChange(movement.type, movement.quantity) : null;
  return change ? { target, change } : null;
}

/** Books a movement's stock: the record is made when the variant has none in the warehouse. */
export async function bookMovementStock(port, movement) {
  const moved = movementStock(movement);
  if (moved) await port.changeStock(moved.target, moved.change);
}

function entrySide(entry) {
  if (entry.type === 'debtor' || entry.type === 'creditor') return entry.type;
  return numberOf(entry.credit_amount) > 0 && !(numberOf(entry.debit_amount) > 0) ? 'creditor' : 'debtor';
}

function entryAmount(entry) {
  const own = numberOf(entry.amount);
  if (own !== 0) return own;
  return entrySide(entry) === 'creditor' ? numberOf(entry.credit_amount) : numberOf(entry.debit_amount);
}

/**
 * What a ledger entry adds to its party's balance, as the program's balance rule counts it: a customer's
 * balance is what it owes (debtor entries add), a supplier's what the shop owes (creditor entries add);
 * a cancelled entry counts nothing. None when the entry names no party.
 */
export function entryEffect(entry) {
  const type = entry.party_type === 'supplier' || (!entry.party_type && idOf(entry.supplier_id) !== null && idOf(entry.customer_id) === null) ? 'supplier' : 'customer';
  const id = idOf(type === 'supplier' ? entry.supplier_id : entry.customer_id);
  if (id === null || entry.status === 'cancelled') return null;
  const amount = entryAmount(entry);
  const adds = type === 'customer' ? 'debtor' : 'creditor';
  return { collection: type === 'customer' ? 'customers' : 'suppliers', id, amount: entrySide(entry) === adds ? amount : -amount };
}

/** Books the entry's effect on its party's balance, with `sign` -1 to take it back. */
export async function bookEntryBalance(port, entry, sign = 1) {
  const effect = entryEffect(entry);
  if (!effect || effect.amount === 0) return;
  await port.addToFigure(effect.collection, effect.id, 'balance', sign * effect.amount, idOf(entry.organization_id));
}

/** The fees an order credits each contractor while completed (`credited_fees`, stored as JSON text or an object). */
export function creditedFees(order) {
  let fees = order?.credited_fees;
  if (typeof fees === 'string') {
    try {
      fees = JSON.parse(fees);
    } catch {
      return [];
    }
  }
  if (!fees || typeof fees !== 'object' || Array.isArray(fees)) return [];
  return Object.entries(fees)
    .map(([contractor, fee]) => ({ id: idOf(contractor), amount: numberOf(fee) }))
    .filter((fee) => fee.id !== null && fee.amount !== 0);
}

/**
 * Books the fees an order credits onto its contractors' balances (and the sum of fees their balances hold),
 * with `sign` -1 to take them back. A contractor that is gone is passed over.
 */
export async function bookOrderFees(port, order, sign = 1) {
  const organizationId = idOf(order.organization_id);
  for (const fee of creditedFees(order)) {
    await port.addToFigure('contractors', fee.id, 'current_balance', sign * fee.amount, organizationId);
    await port.addToFigure('contractors', fee.id, 'credited_total', sign * fee.amount, organizationId);
  }
}

/** A contractor's ledger entry moves its balance by its signed amount (a payment is negative). */
export async function bookContractorEntry(port, entry, sign = 1) {
  const id = idOf(entry.contractor_id);
  const amount = numberOf(entry.amount);
  if (id === null || amount === 0) return;
  await port.addToFigure('contractors', id, 'current_balance', sign * amount, idOf(entry.organization_id));
}

/** A raw material's movement moves its stock by its signed quantity, never below 0. */
export async function bookMaterialMovement(port, movement) {
  const id = idOf(movement.raw_material_id);
  const quantity = numberOf(movement.quantity);
  if (id === null || quantity === 0) return;
  await port.addToFigure('raw_materials', id, 'current_stock', quantity, idOf(movement.organization_id), { notBelowZero: true });
}

// ----- a shift's totals, by the till's own rule (its payment buckets and what counts as a sale)

const SALE_STATUSES = new Set(['confirmed', 'processing', 'completed']);
const countsAsSale = (order) => SALE_STATUSES.has(String(order.status)) && order.payment_status !== 'refunded';

/** Where a sale's amount goes, from its payment method (else its notes). */
export function paymentBucket(order) {
  const text = String(order.payment_method || order.payment_type || order.notes || '').toLowerCase();
  if (/cash|نقد/.test(text)) return 'cash';
  if (/pos|پوز|کارتخوان/.test(text)) return 'pos';
  if (/card|کارت/.test(text)) return 'card';
  if (/credit|نسیه/.test(text)) return 'credit';
  return 'pos';
}

/** What one order adds to its shift's totals; null when it is no sale or names no shift. */
export function orderShiftEffect(order) {
  const shift = idOf(order.pos_shift_id);
  if (shift === null || !countsAsSale(order)) return null;
  const total = numberOf(order.total);
  const bucket = paymentBucket(order);
  return {
    shift,
    totals: {
      total_sales_amount: total,
      total_cash_amount: bucket === 'cash' ? total : 0,
      total_pos_amount: bucket === 'pos' || bucket === 'card' ? total : 0,
      total_card_amount: bucket === 'card' ? total : 0,
      total_credit_amount: bucket === 'credit' ? total : 0,
      total_orders_count: 1,
    },
  };
}

/** The fields of an order the totals read. */
export const SHIFT_ORDER_FIELDS = ['pos_shift_id', 'status', 'payment_status', 'total', 'payment_method', 'notes'];

/** A shift's totals over the orders stamped with it (those of other shifts are passed over). */
export function shiftTotalsOf(shiftId, orders) {
  const totals = Object.fromEntries(SHIFT_TOTALS.map((field) => [field, 0]));
  for (const order of orders) {
    const effect = orderShiftEffect(order);
    if (effect?.shift !== idOf(shiftId)) continue;
    for (const field of SHIFT_TOTALS) totals[field] += effect.totals[field];
  }
  return totals;
}

/** The totals a shift holds as it is stored: counted from its sales once closed, none while open. */
export const heldShiftTotals = (status, shiftId, orders) =>
  status === 'closed' ? shiftTotalsOf(shiftId, orders) : Object.fromEntries(SHIFT_TOTALS.map((field) => [field, null]));

/** An order moves the totals of its shift while that shift is closed (an open shift's are counted when read). */
export async function bookOrderShift(port, order, sign = 1) {
  const effect = orderShiftEffect(order);
  if (!effect) return;
  await port.addToShiftTotals(effect.shift, Object.fromEntries(SHIFT_TOTALS.map((field) => [field, sign * effect.totals[field]])), idOf(order.organization_id));
}

/** The figure a causing record moves, booked through the port (`sign` -1 takes it back; journals only grow). */
export async function bookCause(port, collection, row, sign) {
  if (sign < 0 && JOURNALS.includes(collection)) return;
  if (collection === 'inventory_movements') await bookMovementStock(port, row);
  if (collection === 'raw_material_movements') await bookMaterialMovement(port, row);
  if (collection === 'person_transactions') await bookEntryBalance(port, row, sign);
  if (collection === 'production_orders') await bookOrderFees(port, row, sign);
  if (collection === 'contractor_transactions') await bookContractorEntry(port, row, sign);
  if (collection === 'orders') await bookOrderShift(port, row, sign);
}

/** Whether a change of a causing record touches what it moves. */
export const changesCause = (collection, payload) => FIGURE_CAUSES[collection].some((field) => field in payload);

/**
 * A member's write that names a figure the service keeps: refused, unless it makes a new record with its
 * first figure or sends the stored value again (that copy is dropped, so it never overwrites a change
 * booked meanwhile). Answers the payload to store.
 */
export function checkFigureWrite(collection, action, payload, stored) {
  const fields = SERVICE_FIGURES[collection];
  if (!fields || action === 'create') return payload;
  const kept = { ...payload };
  for (const field of fields) {
    if (!(field in payload)) continue;
    if (stored && numberOf(stored[field]) === numberOf(payload[field])) delete kept[field];
    else throw new FigureWriteError(collection, field);
  }
  return kept;
}

// ----- the peer's port: SQL that runs the same on SQLite and PostgreSQL

let stockIndexReady = false;

/**
 * One stock record per variant and warehouse: a unique index lets two sales that make the first record at
 * the same moment make it once; one sale key per organization: a sale sent twice at once lands once. Made
 * when the service starts, outside any request's transaction. A database that already holds two records of
 * one pair keeps working without the index, on the first stored (as the program reads it).
 */
export async function prepareFigures(database) {
  const made = async (sql) => database.raw(sql).then(() => true, () => false);
  stockIndexReady = await made('CREATE UNIQUE INDEX IF NOT EXISTS inventory_items_variant_warehouse ON inventory_items (variant_id, warehouse_id)');
  await made('CREATE UNIQUE INDEX IF NOT EXISTS orders_organization_sale_key ON orders (organization_id, sale_key)');
  // An entry or a movement a retry could send twice lands once by its key.
  await made('CREATE UNIQUE INDEX IF NOT EXISTS contractor_transactions_organization_entry_key ON contractor_transactions (organization_id, entry_key)');
  await made('CREATE UNIQUE INDEX IF NOT EXISTS raw_material_movements_organization_movement_key ON raw_material_movements (organization_id, movement_key)');
}

const clampedAtZero = (database, expression, bindings) => database.raw(`CASE WHEN ${expression} < 0 THEN 0 ELSE ${expression} END`, [...bindings, ...bindings]);

/** The port over a database connection or transaction. */
export function knexFigures(database) {
  return {
    async changeStock(target, change) {
      // Without the index (yet) the record is looked for first: SQLite writes one transaction at a time.
      const unique = stockIndexReady;
      const where = { variant_id: target.variant_id, warehouse_id: target.warehouse_id };
      const fresh = {
        organization_id: target.organization_id,
        ...where,
        location_id: target.location_id,
        quantity: 0,
        available_quantity: 0,
        ...NEW_STOCK_RECORD,
        updated_at: new Date().toISOString(),
      };
      const onHand = 'COALESCE(quantity, 0)';
      let quantity;
      let bindings;
      if (change.set !== undefined) [quantity, bindings] = ['?', [change.set]];
      else if (change.add !== undefined) [quantity, bindings] = [`(${onHand} + ?)`, [change.add]];
      else [quantity, bindings] = [`(CASE WHEN ${onHand} - ? < 0 THEN 0 ELSE ${onHand} - ? END)`, [change.take, change.take]];
      const damaged = '(COALESCE(damaged_quantity, 0) + ?)';
      const free = `${quantity} - COALESCE(reserved_quantity, 0) - ${damaged}`;
      // The first stored record of the pair takes the change, found in the one statement that changes it.
      const applyChange = () =>
        database('inventory_items')
          .where('id', database('inventory_items').where(where).orderBy('id').first('id'))
          .update({
            quantity: database.raw(quantity, bindings),
            damaged_quantity: database.raw(damaged, [change.damaged]),
            available_quantity: clampedAtZero(database, free, [...bindings, change.damaged]),
            ...(target.location_id !== null ? { location_id: target.location_id } : {}),
            updated_at: new Date().toISOString(),
          });
      if (Number(await applyChange()) > 0) return;
      // None yet: made once, even when two sales make it at the same moment.
      if (unique) await database('inventory_items').insert(fresh).onConflict(['variant_id', 'warehouse_id']).ignore();
      else if (!(await database('inventory_items').where(where).first('id'))) await database('inventory_items').insert(fresh);
      await applyChange();
    },
    async addToFigure(collection, id, field, amount, organizationId, { notBelowZero = false } = {}) {
      const query = database(collection).where({ id });
      if (organizationId !== null) query.andWhere({ organization_id: organizationId });
      const sum = `COALESCE(${field}, 0) + ?`;
      await query.update({ [field]: notBelowZero ? clampedAtZero(database, sum, [amount]) : database.raw(sum, [amount]) });
    },
    // Every sale of the shift takes its row, open or closed: a close counting the sales waits for one that
    // is landing, and a sale landing as the shift closes waits for the close and then adds itself.
    async addToShiftTotals(id, totals, organizationId) {
      const query = database('pos_shifts').where({ id });
      if (organizationId !== null) query.andWhere({ organization_id: organizationId });
      const moved = (field) => database.raw(`CASE WHEN total_orders_count IS NULL THEN NULL ELSE COALESCE(${field}, 0) + ? END`, [totals[field]]);
      await query.update(Object.fromEntries(SHIFT_TOTALS.map((field) => [field, moved(field)])));
    },
  };
}
