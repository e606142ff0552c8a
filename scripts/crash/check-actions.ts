// The crash runs' check, written apart from the program's own rules so that it can find them wrong: it
// compares what a killed program left (every collection's records) with what each action asked for.
//   lost:       an acknowledged action whose effect is not there (or not as asked)
//   partial:    a document not whole (lines missing, effects booked for only part of it, effects of a
//               document that is gone)
//   wrong:      a stored value other than what was asked or what the document calls for (a line's
//               variant, quantity, price, discount, the tax, the total, a deposit's amount or account kind,
//               a ledger amount, a balance not equal to its entries, a number or key held twice)
//               a cheque's money other than its state calls for, a landed cost not spread exactly once,
//               a variant's cost or a sale line's frozen unit cost other than the costs it could have had)
//   stock:      stock per variant and warehouse other than the start plus every movement, or a movement
//               journal other than what the documents call for
import { CHEQUE, EXPENSE, LANDED, PAYMENT, START_STOCK, TAX_RATE, VARIANT_COST, type ActionEntry } from './actions-driver';

type R = Record<string, unknown>;
export type Records = Record<string, R[]>;

export interface Verdict {
  acknowledged: number;
  lost: string[];
  partial: string[];
  wrong: string[];
  stock: string[];
}

const num = (v: unknown): number => (v === null || v === undefined || v === '' ? 0 : Number(v));
const key = (v: unknown): string => (v === null || v === undefined ? '' : String(v));
const near = (a: number, b: number) => Math.abs(a - b) < 0.005;
const SIGN: Record<string, number> = { purchase: 1, return: 1, transfer_in: 1, sale: -1, transfer_out: -1, damage: -1 };
const SALE_STATUSES = new Set(['confirmed', 'processing', 'completed']);

function group(records: readonly R[], by: (r: R) => string): Map<string, R[]> {
  const out = new Map<string, R[]>();
  for (const r of records) out.set(by(r), [...(out.get(by(r)) ?? []), r]);
  return out;
}

/** Net stock a set of movements moved, per "variant@warehouse", zero nets left out. */
function netStock(movements: readonly R[]): Map<string, number> {
  const net = new Map<string, number>();
  for (const m of movements) {
    const sign = SIGN[String(m.type)];
    if (sign === undefined) continue;
    const at = `${key(m.variant_id)}@${key(m.warehouse_id)}`;
    net.set(at, (net.get(at) ?? 0) + sign * Math.abs(num(m.quantity)));
  }
  for (const [at, q] of net) if (near(q, 0)) net.delete(at);
  return net;
}

const sameNet = (a: Map<string, number>, b: Map<string, number>) => a.size === b.size && [...a].every(([at, q]) => near(b.get(at) ?? 0, q));
const show = (m: Map<string, number>) => JSON.stringify(Object.fromEntries(m));

/** Line rule and tax as the shop's money works: whole toman, tax rounded once on the discounted subtotal. */
export function expectedTotals(lines: readonly R[], extraDiscount: number, taxRate: number) {
  let subtotal = 0;
  let discount = 0;
  for (const l of lines) {
    subtotal += num(l.quantity) * num(l.unit_price);
    discount += num(l.quantity) * num(l.discount);
  }
  discount = Math.min(subtotal, discount + extraDiscount);
  const tax = taxRate > 0 ? Math.round(((subtotal - discount) * taxRate) / 100) : 0;
  return { subtotal, discount, tax, total: subtotal - discount + tax };
}

export interface CheckOptions {
  organization: number;
  /** The shop's warehouse (where the stock starts) first. */
  warehouses: number[];
  /** Whether accounts keep their balance stored (the device's engines do; the service is asked for it). */
  accountCaches?: boolean;
  /**
   * Whether a sale line's unit cost must follow the variant's landed costs by time (one program on one
   * clock): lines made after a landed cost was applied carry the new cost, earlier ones the old. Without
   * it (two programs, offline copies) a line may carry either cost the variant had.
   */
  costByTime?: boolean;
}

export function checkActions(records: Records, log: readonly ActionEntry[], options: CheckOptions): Verdict {
  const verdict: Verdict = { acknowledged: log.filter((e) => e.ack).length, lost: [], partial: [], wrong: [], stock: [] };
  const all = (c: string) => (records[c] ?? []).filter((r) => r.organization_id === undefined || num(r.organization_id) === options.organization);
  const orders = all('orders');
  const orderById = new Map(orders.map((o) => [key(o.id), o]));
  const lines = group(all('order_items'), (l) => key(l.order_id));
  const movements = all('inventory_movements');
  const treasury = all('treasury_transactions');
  const entries = all('person_transactions');
  const under = (list: readonly R[], type: string) => group(list.filter((r) => r.reference_type === type), (r) => key(r.reference_id));
  const [orderMoves, orderMoney, orderEntries] = [under(movements, 'order'), under(treasury, 'order'), under(entries, 'order')];
  const accounts = new Map(all('financial_accounts').map((a) => [key(a.id), a]));

  // What was asked, by record: the last acknowledged action on a record decides what it must be now.
  const asked = new Map<string, ActionEntry>();
  for (const e of log) if ((e.kind === 'sale' || e.kind === 'shift') && e.key) asked.set(e.key, e);
  // A deletion the kill cut short may have landed all the same: its sale may be gone.
  const deleted = new Set(log.filter((e) => e.kind === 'delete').map((e) => e.key));
  const byKey = new Map(orders.map((o) => [key(o.sale_key), o]));

  // ----- orders
  for (const [number, held] of group(orders, (o) => key(o.order_number))) if (number && held.length > 1) verdict.wrong.push(`order number ${number} held ${held.length} times`);
  for (const [saleKey, held] of group(orders, (o) => key(o.sale_key))) if (saleKey && held.length > 1) verdict.wrong.push(`sale ${saleKey} stored ${held.length} times`);
  for (const order of orders) {
    const id = key(order.id);
    const own = lines.get(id) ?? [];
    const sale = asked.get(key(order.sale_key));
    const isSale = SALE_STATUSES.has(String(order.status)) && order.payment_status !== 'refunded';
    const paid = order.payment_status === 'paid' || order.payment_status === 'settled';
    const total = num(order.total);
    if (sale?.asked) {
      const want = sale.asked.lines as R[];
      if (own.length !== want.length) verdict.partial.push(`order ${id} has ${own.length} of ${want.length} lines`);
      else {
        const sorted = [...own].sort((a, b) => num(a.id) - num(b.id));
        want.forEach((w, i) => {
          const got = sorted[i]!;
          for (const field of ['variant_id', 'quantity', 'unit_price'] as const) {
            if (!near(num(got[field]), num(w[field]))) verdict.wrong.push(`order ${id} line ${i + 1} ${field} ${key(got[field])}, asked ${key(w[field])}`);
          }
          if (!near(num(got.discount), num(w.discount))) verdict.wrong.push(`order ${id} line ${i + 1} discount ${key(got.discount)}, asked ${key(w.discount)}`);
        });
        const expected = expectedTotals(want, num(sale.asked.extra_discount), num(sale.asked.tax_rate ?? TAX_RATE));
        if (!near(total, expected.total)) verdict.wrong.push(`order ${id} total ${total}, the sale comes to ${expected.total}`);
        if (!near(num(order.tax ?? order.tax_amount), expected.tax)) verdict.wrong.push(`order ${id} tax ${key(order.tax ?? order.tax_amount)}, the sale's is ${expected.tax}`);
      }
      if (key(order.customer_id || '') !== key(sale.asked.customer_id ?? '')) verdict.wrong.push(`order ${id} customer ${key(order.customer_id)}, asked ${key(sale.asked.customer_id)}`);
    }
    // Stock: every line out of the warehouse while the order is a sale, nothing otherwise.
    const calls = new Map<string, number>();
    if (isSale) for (const l of own) calls.set(`${key(l.variant_id)}@${key(order.warehouse_id)}`, (calls.get(`${key(l.variant_id)}@${key(order.warehouse_id)}`) ?? 0) - num(l.quantity));
    const booked = netStock(orderMoves.get(id) ?? []);
    if (!sameNet(booked, calls)) verdict.partial.push(`order ${id} (${String(order.status)}) moved ${show(booked)}, calls for ${show(calls)}`);
    // Money: one deposit of the whole amount while a paid sale, none otherwise.
    const money = orderMoney.get(id) ?? [];
    const wantDeposit = isSale && paid && total > 0;
    if (money.length !== (wantDeposit ? 1 : 0)) verdict.partial.push(`order ${id} (${String(order.status)}, ${String(order.payment_status)}) has ${money.length} deposits`);
    else if (wantDeposit) {
      const d = money[0]!;
      if (d.type !== 'deposit' || !near(num(d.amount), total)) verdict.wrong.push(`order ${id} deposit ${String(d.type)} ${key(d.amount)} for ${total}`);
      const account = accounts.get(key(d.destination_account_id));
      const method = String(order.payment_method ?? '');
      const kind = method === 'pos' ? 'pos' : method === 'card_to_card' ? 'bank' : 'cashbox';
      if (!order.settled_at && account && account.type !== kind) verdict.wrong.push(`order ${id} paid by ${method} into a ${String(account.type)} account`);
    }
    // Ledger: a named customer's invoice (and receipt when paid) while a sale.
    const own_entries = (orderEntries.get(id) ?? []).filter((e) => e.status !== 'cancelled');
    const named = num(order.customer_id) > 0;
    const wantEntries = named && isSale && total > 0 ? (paid ? 2 : 1) : 0;
    if (own_entries.length !== wantEntries) verdict.partial.push(`order ${id} has ${own_entries.length} ledger entries, calls for ${wantEntries}`);
    for (const e of own_entries) if (!near(num(e.amount), total)) verdict.wrong.push(`order ${id} ledger entry ${key(e.id)} of ${key(e.amount)} for ${total}`);
  }
  for (const [ref, list] of [...orderMoves].filter(([ref]) => !orderById.has(ref))) if (netStock(list).size) verdict.partial.push(`movements of order ${ref}, which is gone, net ${show(netStock(list))}`);
  for (const [name, by] of [['deposits', orderMoney], ['ledger entries', orderEntries], ['lines', lines]] as const) {
    for (const [ref, list] of by) if (!orderById.has(ref) && list.filter((r) => r.status !== 'cancelled').length) verdict.partial.push(`${name} of order ${ref}, which is gone`);
  }

  // ----- purchase orders: received stock in, the supplier's invoice pending
  const purchases = new Map(all('purchase_orders').map((p) => [key(p.id), p]));
  const purchaseLines = group(all('purchase_order_items'), (l) => key(l.purchase_order_id));
  const [poMoves, poEntries] = [under(movements, 'purchase_order'), under(entries, 'purchase_order')];
  for (const [id, po] of purchases) {
    const own = purchaseLines.get(id) ?? [];
    const received = po.status === 'received';
    const calls = new Map<string, number>();
    if (received) for (const l of own) if (num(l.variant_id) > 0) calls.set(`${key(l.variant_id)}@${key(po.warehouse_id)}`, num(l.quantity_received || l.quantity_ordered));
    const booked = netStock(poMoves.get(id) ?? []);
    if (!sameNet(booked, calls)) verdict.partial.push(`purchase ${id} (${String(po.status)}) moved ${show(booked)}, calls for ${show(calls)}`);
    const invoices = (poEntries.get(id) ?? []).filter((e) => e.status !== 'cancelled');
    const cost = own.reduce((s, l) => s + num(l.quantity_ordered) * num(l.unit_cost), 0);
    if (invoices.length !== (received && cost > 0 ? 1 : 0)) verdict.partial.push(`purchase ${id} (${String(po.status)}) has ${invoices.length} invoices`);
    else if (received && !near(num(invoices[0]!.amount), cost)) verdict.wrong.push(`purchase ${id} invoice ${key(invoices[0]!.amount)} for goods of ${cost}`);
  }
  for (const [ref, list] of poMoves) if (!purchases.has(ref) && netStock(list).size) verdict.partial.push(`movements of purchase ${ref}, which is gone`);

  // ----- transfers: out of the source once sent, into the destination once completed
  const transfers = new Map(all('stock_transfers').map((t) => [key(t.id), t]));
  const transferLines = group(all('stock_transfer_items'), (l) => key(l.transfer_id));
  const tMoves = under(movements, 'transfer');
  for (const [id, t] of transfers) {
    const calls = new Map<string, number>();
    const sent = t.status === 'in_transit' || t.status === 'completed';
    for (const l of transferLines.get(id) ?? []) {
      if (sent) calls.set(`${key(l.variant_id)}@${key(t.from_warehouse_id)}`, (calls.get(`${key(l.variant_id)}@${key(t.from_warehouse_id)}`) ?? 0) - num(l.quantity));
      if (t.status === 'completed') calls.set(`${key(l.variant_id)}@${key(t.to_warehouse_id)}`, (calls.get(`${key(l.variant_id)}@${key(t.to_warehouse_id)}`) ?? 0) + num(l.quantity));
    }
    const booked = netStock(tMoves.get(id) ?? []);
    if (!sameNet(booked, calls)) verdict.partial.push(`transfer ${id} (${String(t.status)}) moved ${show(booked)}, calls for ${show(calls)}`);
  }

  // ----- production: each completed order credited its stages' fees once
  const productionOrders = all('production_orders');
  const stages = group(all('production_stages'), (s) => key(s.production_order_id));
  const credited = new Map<string, number>();
  for (const p of productionOrders) {
    const fees = (p.credited_fees ?? {}) as Record<string, number>;
    for (const [c, fee] of Object.entries(fees)) credited.set(c, (credited.get(c) ?? 0) + num(fee));
    if (p.status !== 'completed') continue;
    const owed = new Map<string, number>();
    for (const s of stages.get(key(p.id)) ?? []) if (num(s.total_fee) > 0 && s.contractor_id) owed.set(key(s.contractor_id), (owed.get(key(s.contractor_id)) ?? 0) + num(s.total_fee));
    if (owed.size === 0) verdict.partial.push(`production order ${key(p.id)} completed without its stages`);
    for (const [c, fee] of owed) if (!near(num(fees[c]), fee)) verdict.partial.push(`production order ${key(p.id)} credited contractor ${c} ${key(fees[c])} of ${fee}`);
  }
  // A contractor's balance: what its orders credited, with its ledger entries (payments, corrections).
  const contractorEntries = new Map<string, number>();
  for (const e of all('contractor_transactions')) contractorEntries.set(key(e.contractor_id), (contractorEntries.get(key(e.contractor_id)) ?? 0) + num(e.amount));
  for (const c of all('contractors')) {
    const owed = (credited.get(key(c.id)) ?? 0) + (contractorEntries.get(key(c.id)) ?? 0);
    if (!near(num(c.current_balance), owed)) verdict.wrong.push(`contractor ${key(c.id)} balance ${key(c.current_balance)}, its orders and entries make ${owed}`);
  }

  // ----- customer payments, damage booked by hand, expenses, shifts: each made once, found by its text
  const expenses = all('expenses');
  const shifts = all('pos_shifts');
  const marked: Array<[ActionEntry['kind'], string, R[], string]> = [
    ['payment', 'payment', entries.filter((x) => x.status !== 'cancelled'), 'description'],
    ['damage', 'damage', movements, 'note'],
    ['expense', 'expense', expenses, 'title'],
    ['shift', 'shift', shifts, 'notes'],
  ];
  for (const [kind, name, held, field] of marked) {
    for (const e of log.filter((x) => x.kind === kind && x.mark)) {
      const own = held.filter((r) => r[field] === e.mark);
      if (own.length > 1) verdict.wrong.push(`${name} ${e.mark} held ${own.length} times`);
      else if (e.ack && own.length === 0) verdict.lost.push(`${name} ${e.mark}`);
      const got = own[0];
      if (!got) continue;
      if (kind === 'payment' && (!near(num(got.amount), PAYMENT) || got.type !== 'creditor' || key(got.customer_id) !== key((e.asked ?? {}).customer_id))) verdict.wrong.push(`payment ${e.mark} ${String(got.type)} ${key(got.amount)} from customer ${key(got.customer_id)}`);
      if (kind === 'damage' && (got.type !== 'damage' || !near(num(got.quantity), 1))) verdict.wrong.push(`damage ${e.mark} booked ${String(got.type)} ${key(got.quantity)}`);
      if (kind === 'expense' && !near(num(got.amount), EXPENSE)) verdict.wrong.push(`expense ${e.mark} of ${key(got.amount)}`);
      if (kind === 'shift' && e.ack && got.status !== 'closed') verdict.lost.push(`close of shift ${e.mark}`);
    }
  }
  // An expense paid from an account: one withdrawal of its amount from that account, none once it is gone.
  const expenseMoney = under(treasury, 'expense');
  const expenseIds = new Set(expenses.map((x) => key(x.id)));
  for (const x of expenses) {
    const money = (expenseMoney.get(key(x.id)) ?? []);
    const wants = num(x.account_id) > 0 && num(x.amount) > 0 ? 1 : 0;
    if (money.length !== wants) verdict.partial.push(`expense ${key(x.id)} has ${money.length} withdrawals, calls for ${wants}`);
    else if (wants && (money[0]!.type !== 'withdrawal' || !near(num(money[0]!.amount), num(x.amount)) || key(money[0]!.source_account_id) !== key(x.account_id))) verdict.wrong.push(`expense ${key(x.id)} withdrawal ${String(money[0]!.type)} ${key(money[0]!.amount)} from account ${key(money[0]!.source_account_id)}`);
  }
  for (const [ref, list] of expenseMoney) if (!expenseIds.has(ref) && list.length) verdict.partial.push(`withdrawals of expense ${ref}, which is gone`);
  // A closed shift's totals are those of the sales stamped with it.
  for (const shift of shifts.filter((x) => x.status === 'closed')) {
    const stamped = orders.filter((o) => key(o.pos_shift_id) === key(shift.id) && SALE_STATUSES.has(String(o.status)) && o.payment_status !== 'refunded');
    const sum = stamped.reduce((t, o) => t + num(o.total), 0);
    if (!near(num(shift.total_sales_amount), sum) || num(shift.total_orders_count) !== stamped.length) verdict.wrong.push(`shift ${key(shift.id)} closed with ${key(shift.total_orders_count)} sales of ${key(shift.total_sales_amount)}, its sales are ${stamped.length} of ${sum}`);
  }

  // ----- cheques: each made once, in the state asked; cleared, one transaction of its amount into the
  // target account (received) or out of it (issued); in any other state none
  const cheques = all('cheques');
  const chequeMoney = under(treasury, 'cheque');
  for (const e of log.filter((x) => x.kind === 'cheque' && x.mark)) {
    const own = cheques.filter((c) => c.cheque_number === e.mark);
    if (own.length > 1) verdict.wrong.push(`cheque ${e.mark} held ${own.length} times`);
    else if (e.ack && own.length === 0) verdict.lost.push(`cheque ${e.mark}`);
    else if (e.ack && own[0]!.status !== (e.asked ?? {}).final) verdict.lost.push(`cheque ${e.mark} ${String((e.asked ?? {}).final)}, held ${String(own[0]!.status)}`);
    if (own[0] && (!near(num(own[0].amount), CHEQUE) || own[0].type !== (e.asked ?? {}).type)) verdict.wrong.push(`cheque ${e.mark} ${String(own[0].type)} of ${key(own[0].amount)}`);
  }
  const chequeIds = new Set(cheques.map((c) => key(c.id)));
  for (const c of cheques) {
    const money = chequeMoney.get(key(c.id)) ?? [];
    const wants = c.status === 'cleared' && num(c.target_account_id) > 0 && num(c.amount) > 0 ? 1 : 0;
    if (money.length !== wants) verdict.partial.push(`cheque ${key(c.id)} (${String(c.status)}) has ${money.length} transactions, calls for ${wants}`);
    else if (wants) {
      const t = money[0]!;
      const issued = c.type === 'issued';
      const account = key(issued ? t.source_account_id : t.destination_account_id);
      if (t.type !== (issued ? 'withdrawal' : 'deposit') || !near(num(t.amount), num(c.amount)) || account !== key(c.target_account_id)) verdict.wrong.push(`cheque ${key(c.id)} (${String(c.type)}) booked ${String(t.type)} ${key(t.amount)} on account ${account}, its account ${key(c.target_account_id)}`);
    }
  }
  for (const [ref, list] of chequeMoney) if (!chequeIds.has(ref) && list.length) verdict.partial.push(`transactions of cheque ${ref}, which is gone`);

  // ----- landed costs: each made once and applied, its amount spread over its purchase's lines exactly
  // once; a variant's cost is its purchase line's unit cost with that line's applied shares over its
  // quantity, or the cost it started with when no applied landed cost names a line of it
  const landed = all('landed_costs');
  const shares = group(all('landed_cost_allocations'), (a) => key(a.landed_cost_id));
  const poLines = new Map(all('purchase_order_items').map((l) => [key(l.id), l]));
  for (const e of log.filter((x) => x.kind === 'landed' && x.mark)) {
    const own = landed.filter((c) => c.title === e.mark);
    if (own.length > 1) verdict.wrong.push(`landed cost ${e.mark} held ${own.length} times`);
    else if (e.ack && own.length === 0) verdict.lost.push(`landed cost ${e.mark}`);
    else if (e.ack && !own[0]!.applied_at) verdict.lost.push(`landed cost ${e.mark} applied`);
    if (own[0] && !near(num(own[0].amount), LANDED)) verdict.wrong.push(`landed cost ${e.mark} of ${key(own[0].amount)}`);
  }
  const appliedShares = new Map<string, number>();
  // Per variant: when a landed cost was first applied to it, and the costs its applied lines call for.
  const landedOn = new Map<string, { since: string; costs: Set<number> }>();
  for (const c of landed) {
    const own = shares.get(key(c.id)) ?? [];
    const spread = own.reduce((t, a) => t + num(a.allocated_amount), 0);
    if (!near(spread, num(c.amount))) verdict.partial.push(`landed cost ${key(c.id)} of ${key(c.amount)} spread ${spread} over ${own.length} shares`);
    for (const a of own) {
      const line = poLines.get(key(a.purchase_order_item_id));
      if (!line || key(line.purchase_order_id) !== key(c.purchase_order_id)) verdict.wrong.push(`landed cost ${key(c.id)} share on line ${key(a.purchase_order_item_id)}, not a line of its purchase ${key(c.purchase_order_id)}`);
      if (c.applied_at) appliedShares.set(key(a.purchase_order_item_id), (appliedShares.get(key(a.purchase_order_item_id)) ?? 0) + num(a.allocated_amount));
    }
  }
  for (const c of landed.filter((x) => x.applied_at)) {
    for (const a of shares.get(key(c.id)) ?? []) {
      const line = poLines.get(key(a.purchase_order_item_id));
      if (!line) continue;
      const on = landedOn.get(key(line.variant_id)) ?? { since: String(c.applied_at), costs: new Set<number>() };
      if (String(c.applied_at) < on.since) on.since = String(c.applied_at);
      on.costs.add(Math.round(num(line.unit_cost) + (appliedShares.get(key(line.id)) ?? 0) / Math.max(1, num(line.quantity_received || line.quantity_ordered))));
      landedOn.set(key(line.variant_id), on);
    }
  }
  const costsOf = (variant: unknown) => landedOn.get(key(variant))?.costs ?? new Set([VARIANT_COST]);
  for (const v of all('product_variants')) {
    const cost = num(v.cost ?? v.buy_price);
    if (![...costsOf(v.id)].some((c) => near(c, cost))) verdict.wrong.push(`variant ${key(v.id)} cost ${key(v.cost)}, its landed costs call for ${[...costsOf(v.id)].join(' or ')}`);
  }
  // Each sale line froze the variant's cost when sold: the start's before a landed cost, one of the
  // landed ones after (and, on one clock, by the time it was sold).
  for (const [orderId, own] of lines) {
    if (!orderById.has(orderId)) continue;
    for (const l of own) {
      const on = landedOn.get(key(l.variant_id));
      const before = !on || (options.costByTime && String(l.created_at ?? '') < on.since);
      const allowed = before ? [VARIANT_COST] : options.costByTime ? [...on!.costs] : [VARIANT_COST, ...on!.costs];
      if (l.unit_cost === null || l.unit_cost === undefined || l.unit_cost === '' || !allowed.some((c) => near(c, num(l.unit_cost)))) {
        verdict.wrong.push(`order ${orderId} line ${key(l.id)} unit cost ${key(l.unit_cost)}, the variant's cost when sold ${allowed.join(' or ')}`);
      }
    }
  }

  // ----- balances: customers and suppliers equal to their entries, accounts to their transactions
  for (const [collection, field, adds] of [['customers', 'customer_id', 'debtor'], ['suppliers', 'supplier_id', 'creditor']] as const) {
    for (const party of all(collection)) {
      const sum = entries
        .filter((e) => key(e[field]) === key(party.id) && e.status !== 'cancelled' && (e.party_type ?? (collection === 'customers' ? 'customer' : 'supplier')) === collection.slice(0, -1))
        .reduce((s, e) => s + (e.type === adds ? 1 : -1) * num(e.amount), 0);
      if (!near(num(party.balance ?? party.current_balance), sum)) verdict.wrong.push(`${collection.slice(0, -1)} ${key(party.id)} balance ${key(party.balance ?? party.current_balance)}, its entries come to ${sum}`);
    }
  }
  for (const account of options.accountCaches === false ? [] : accounts.values()) {
    if (account.current_balance === undefined || account.current_balance === null) continue;
    let sum = num(account.initial_balance);
    for (const t of treasury) {
      if (key(t.destination_account_id) === key(account.id) && (t.type === 'deposit' || t.type === 'transfer')) sum += num(t.amount);
      if (key(t.source_account_id) === key(account.id) && (t.type === 'withdrawal' || t.type === 'transfer')) sum -= num(t.amount);
    }
    if (!near(num(account.current_balance), sum)) verdict.wrong.push(`account ${key(account.id)} balance ${key(account.current_balance)}, its transactions come to ${sum}`);
  }

  // ----- stock: the start plus every movement, one record per variant and warehouse
  const moved = netStock(movements);
  const seen = new Set<string>();
  for (const item of all('inventory_items')) {
    const at = `${key(item.variant_id)}@${key(item.warehouse_id)}`;
    if (seen.has(at)) verdict.stock.push(`${at} has two stock records`);
    seen.add(at);
    const start = num(item.warehouse_id) === options.warehouses[0] ? START_STOCK : 0;
    if (!near(num(item.quantity), start + (moved.get(at) ?? 0))) verdict.stock.push(`${at} holds ${key(item.quantity)}, the start and its movements come to ${start + (moved.get(at) ?? 0)}`);
  }
  for (const at of moved.keys()) if (!seen.has(at)) verdict.stock.push(`${at} moved ${moved.get(at)} with no stock record`);

  // ----- acknowledged actions: their effect is there
  // A document made offline in the cloud lands under another id: it is found by the key it landed with, or its number.
  const found = <T extends R>(held: Map<string, T>, e: ActionEntry, field: string) =>
    held.get(key(e.id)) ??
    (e.clientKey ? [...held.values()].find((r) => r.client_key === e.clientKey) : undefined) ??
    (e.number ? [...held.values()].find((r) => r[field] === e.number) : undefined);
  const productionById = new Map(productionOrders.map((p) => [key(p.id), p]));
  for (const e of log.filter((x) => x.ack)) {
    const id = key(e.id);
    const gone = deleted.has(e.key);
    const order = byKey.get(key(e.key));
    if (e.kind === 'sale' || e.kind === 'shift') {
      const held = orders.filter((o) => o.sale_key === e.key);
      if (!gone && held.length !== 1) verdict.lost.push(`sale ${e.key} acknowledged, stored ${held.length} times`);
    } else if (e.kind === 'settle' && !gone && !(order && (order.payment_status === 'paid' || order.payment_status === 'settled'))) verdict.lost.push(`settlement of sale ${e.key}`);
    else if (e.kind === 'cancel' && !gone && order?.status !== 'cancelled') verdict.lost.push(`cancellation of sale ${e.key}`);
    else if (e.kind === 'delete' && order) verdict.lost.push(`deletion of sale ${e.key}`);
    else if (e.kind === 'purchase' && found(purchases, e, 'purchase_number')?.status !== 'received') verdict.lost.push(`receipt of purchase ${e.number ?? id}`);
    else if (e.kind === 'transfer_sent' && !['in_transit', 'completed'].includes(String(found(transfers, e, 'transfer_number')?.status))) verdict.lost.push(`transfer ${e.number ?? id} sent`);
    else if (e.kind === 'transfer_received' && found(transfers, e, 'transfer_number')?.status !== 'completed') verdict.lost.push(`transfer ${e.number ?? id} received`);
    else if (e.kind === 'production' && found(productionById, e, 'order_number')?.status !== 'completed') verdict.lost.push(`production order ${e.number ?? id} completed`);
  }
  return verdict;
}

/** The line every crash run prints per mode. */
export const tallyLine = (kills: number, v: Verdict) =>
  `kills ${kills}, acknowledged ${v.acknowledged}, lost ${v.lost.length}, partial ${v.partial.length}, wrong ${v.wrong.length}, stock mismatches ${v.stock.length}`;
