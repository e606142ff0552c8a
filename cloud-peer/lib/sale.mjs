// A sale as one unit of work on the service (POST /pelmora/sale): the order, its lines with their frozen
// cost, its stock movements (the stock moves with them), its deposit and the customer's ledger entries
// (the balance moves with them), all in one transaction, or nothing. The page works out what the sale
// calls for by its own rules and sends it whole; the service names each effect with the order it makes.
// The sale key makes it safe to repeat: a key the organization holds answers that sale and books nothing.
// Records are read and written through a port ({ find, create, stock }) run with the member's own rights,
// so the peer (its database in one transaction) and the fake service (its memory) run the same code; only
// whether the organization holds a record at all (`holds`: a number taken, a customer or account named)
// is asked of the whole organization, as what another member made counts too and nothing is answered.
import { storedUnitCost } from './unit-cost.mjs';
import { idOf, movementStock } from './figures.mjs';

export const ORDER_REFERENCE = 'order';
const NUMBER_ATTEMPTS = 50;

/** A refusal of the sale, answered as the service's bad-input error (its reason first, details after). */
export class SaleRefusal extends Error {
  constructor(reason, details = {}) {
    super(Object.keys(details).length ? `${reason} ${JSON.stringify(details)}` : reason);
    this.reason = reason;
    this.details = details;
  }
}

const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const listOf = (value, name) => {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value) || !value.every(isRecord)) throw new SaleRefusal(`${name} must be a list of records`);
  return value;
};

/** The sale as sent, checked for its shape; what it may write is checked record by record by the port. */
export function checkedSale(body) {
  if (!isRecord(body) || !isRecord(body.order)) throw new SaleRefusal('order is required');
  const organizationId = idOf(body.order.organization_id);
  if (organizationId === null) throw new SaleRefusal('order.organization_id is required');
  const key = typeof body.order.sale_key === 'string' ? body.order.sale_key.trim() : '';
  if (!key) throw new SaleRefusal('order.sale_key is required');
  const lines = listOf(body.lines, 'lines');
  if (lines.length === 0) throw new SaleRefusal('a sale needs at least one line');
  if (body.deposit !== undefined && body.deposit !== null && !isRecord(body.deposit)) throw new SaleRefusal('deposit must be a record');
  const { id: _id, ...order } = body.order;
  return {
    organizationId,
    key,
    order: { ...order, organization_id: organizationId, sale_key: key },
    lines,
    movements: listOf(body.movements, 'movements'),
    deposit: body.deposit ?? null,
    entries: listOf(body.entries, 'entries'),
    checkStock: body.check_stock !== false,
    shifts: checkedShifts(body.shifts),
  };
}

/**
 * What a device picked the sale's shift from, when it picked it from its own copy: the seller, the
 * warehouse, the shift the sale names, and the ids of those of them it holds as open.
 */
function checkedShifts(value) {
  if (value === undefined || value === null) return null;
  if (!isRecord(value) || !Array.isArray(value.open)) throw new SaleRefusal('shifts must name the open shifts the sale was stamped from');
  const text = (v) => (v === null || v === undefined ? '' : String(v).trim());
  return { user: text(value.user), warehouse: idOf(value.warehouse_id), named: idOf(value.named), open: value.open.map(idOf).filter((id) => id !== null).sort((a, b) => a - b) };
}

/**
 * The open shifts a sale's stamp depends on: the seller's own in the warehouse and the one the sale
 * names. A device that saw other ones open than the service holds now stamped the sale on an old view.
 */
export function stampingShifts(open, { user, warehouse, named }) {
  const own = (s) => user !== '' && String(s.user_id ?? '').trim() === user && idOf(s.warehouse_id) === warehouse;
  return open.filter((s) => s.status === 'open' && (own(s) || (named !== null && idOf(s.id) === named))).map((s) => idOf(s.id)).sort((a, b) => a - b);
}

async function checkShifts(port, organizationId, shifts) {
  const held = stampingShifts(await port.find('pos_shifts', { organization_id: organizationId, status: 'open' }), shifts);
  if (held.length !== shifts.open.length || held.some((id, i) => id !== shifts.open[i])) throw new SaleRefusal('shiftsChanged');
}

/** Refuses a sale paid into an account the organization does not hold. */
async function checkAccount(port, organizationId, account) {
  if (account === null) return;
  if (!(await port.holds('financial_accounts', { organization_id: organizationId, id: account }))) throw new SaleRefusal('unknownAccount');
}

const sixDigits = () => String(Math.floor(Math.random() * 1_000_000)).padStart(6, '0');

/** The number the sale is stored under: its own when no other sale holds it, else a free one of its kind. */
async function freeNumber(port, organizationId, given) {
  const taken = (number) => port.holds('orders', { organization_id: organizationId, order_number: number });
  if (typeof given === 'string' && given && !(await taken(given))) return given;
  const prefix = typeof given === 'string' && given ? given.replace(/\d+$/, '') || 'ORD-' : 'ORD-';
  for (let attempt = 0; attempt < NUMBER_ATTEMPTS; attempt++) {
    const number = `${prefix}${sixDigits()}`;
    if (!(await taken(number))) return number;
  }
  throw new SaleRefusal('No free order number left');
}

/** The lines with their cost frozen now: a line's own, else its variant's cost, else its buying price. */
async function frozenLines(port, organizationId, lines) {
  const unknown = [...new Set(lines.filter((l) => l.unit_cost === undefined || l.unit_cost === null || l.unit_cost === '').map((l) => idOf(l.variant_id)).filter((id) => id !== null))];
  const variants = unknown.length ? await port.find('product_variants', { organization_id: organizationId, id: unknown }) : [];
  const costs = new Map(variants.map((v) => [idOf(v.id), storedUnitCost(v)]));
  return lines.map((line) => {
    const { id: _id, order_id: _order, ...fields } = line;
    if (fields.unit_cost !== undefined && fields.unit_cost !== null && fields.unit_cost !== '') return fields;
    const cost = costs.get(idOf(fields.variant_id));
    return cost === undefined ? fields : { ...fields, unit_cost: cost };
  });
}

/** Refuses the sale when a warehouse's available stock cannot cover what its movements take. */
async function checkStock(port, movements) {
  const needed = new Map();
  for (const movement of movements) {
    if (movement.type !== 'sale') continue;
    const moved = movementStock(movement);
    if (!moved) continue;
    const key = `${moved.target.variant_id}:${moved.target.warehouse_id}`;
    needed.set(key, { ...moved.target, quantity: (needed.get(key)?.quantity ?? 0) + moved.change.take });
  }
  for (const { variant_id: variant, warehouse_id: warehouse, quantity } of needed.values()) {
    const record = await port.stock(variant, warehouse);
    const number = (value) => (Number.isFinite(Number(value)) ? Number(value) : 0);
    const available = record ? Math.max(0, number(record.quantity) - number(record.reserved_quantity) - number(record.damaged_quantity)) : 0;
    if (available < quantity) throw new SaleRefusal('insufficientStock', { variant_id: variant, available, requested: quantity });
  }
}

/**
 * Lands the sale through the port (inside the caller's transaction); `create(collection, records, answer)`
 * stores the records in one go and answers them as stored when asked to, else their ids. Answers the
 * order, its lines and whether it was there already. The stock is checked and moved last, so another
 * sale of the variant waits for it (where the database holds the record) only as long as that takes.
 */
export async function landSale(port, body) {
  const sale = checkedSale(body);
  const { organizationId: org, key } = sale;
  const [first] = await port.find('orders', { organization_id: org, sale_key: key });
  if (first) return { order: first, items: await port.find('order_items', { order_id: idOf(first.id) }), repeated: true };
  const customer = idOf(sale.order.customer_id);
  if (customer !== null && !(await port.holds('customers', { organization_id: org, id: customer }))) throw new SaleRefusal('unknownCustomer');
  await checkAccount(port, org, idOf(sale.order.financial_account_id));
  if (sale.shifts) await checkShifts(port, org, sale.shifts);
  const number = await freeNumber(port, org, sale.order.order_number);
  const [order] = await port.create('orders', [{ ...sale.order, order_number: number }], true);
  const orderId = idOf(order.id);
  const reference = { reference_type: ORDER_REFERENCE, reference_id: String(orderId) };
  // A number drawn anew here is the one the effects' codes and texts name.
  const given = typeof sale.order.order_number === 'string' ? sale.order.order_number : '';
  const named = (record) => (given && given !== number ? Object.fromEntries(Object.entries(record).map(([k, v]) => [k, typeof v === 'string' ? v.split(given).join(number) : v])) : record);
  const without = ({ id: _id, ...fields }) => fields;
  const items = await port.create('order_items', (await frozenLines(port, org, sale.lines)).map((line) => ({ ...line, order_id: orderId, organization_id: org })), true);
  const money = [
    ...(sale.deposit ? [['treasury_transactions', without(sale.deposit)]] : []),
    ...sale.entries.map((entry) => ['person_transactions', without(entry)]),
  ];
  for (const collection of ['treasury_transactions', 'person_transactions']) {
    const records = money.filter(([c]) => c === collection).map(([, record]) => ({ ...named(record), ...reference, order_id: orderId, organization_id: org }));
    if (records.length) await port.create(collection, records);
  }
  const movements = sale.movements.map((movement) => ({ ...without(movement), ...reference, organization_id: org }));
  if (sale.checkStock) await checkStock(port, movements.map((m) => ({ ...m, warehouse_id: m.warehouse_id ?? sale.order.warehouse_id })));
  if (movements.length) await port.create('inventory_movements', movements);
  return { order, items, repeated: false };
}
