// What the crash runs do inside the program: money actions of every kind, one after another until the
// program is killed. The runner keeps each action (what it asks for) outside the program before the
// action starts, and marks it acknowledged once the store answered, so the check reads what was asked
// from outside the program.

/** An action as the runner keeps it: what it asked, and whether the store answered before the kill. */
export interface ActionEntry {
  done?: boolean;
  running?: boolean;
  /** The round, and in a run of several programs which program's. */
  cycle: number | string;
  n: number;
  kind: 'sale' | 'settle' | 'cancel' | 'delete' | 'purchase' | 'transfer_sent' | 'transfer_received' | 'production' | 'payment' | 'damage' | 'expense' | 'shift' | 'cheque' | 'landed';
  ack: boolean;
  /** The record the action wrote or acted on, once known. */
  id?: string | number;
  key?: string;
  /** The document's number: in the cloud a record made offline gets the service's id only when it lands. */
  number?: string;
  /** The key a record made offline lands with in the cloud (`client_key`), as the program answered it. */
  clientKey?: string;
  /** Written into the record the action makes (a description, title, note), so the check finds it by its text. */
  mark?: string;
  asked?: Record<string, unknown>;
  error?: string;
}

export const START_STOCK = 1_000_000;
export const VARIANTS = [1, 2, 3, 4, 5];
export const UNIT_PRICE = 150_000;
export const TAX_RATE = 9;
export const SEWING_FEE = 200_000;
export const PAYMENT = 30_000;
export const EXPENSE = 12_000;
export const CHEQUE = 300_000;
/** Every variant's cost before any landed cost. */
export const VARIANT_COST = 80_000;
/** A landed cost's purchase: one line of this many units at this unit cost, and the cost spread over it. */
export const LANDED_QUANTITY = 10;
export const LANDED_UNIT_COST = 90_000;
export const LANDED = 50_000;

/**
 * Sets up the actor for a run of the program. Arguments: cycle, organization, shop warehouse, second
 * warehouse, customer, supplier, contractor, product, and the variants' ids (1 to 5 when not given). The runner asks it for the next action
 * (window.__actor.next()), keeps that outside the program, then starts it (window.__actor.start()) and
 * reads whether the store answered (window.__actor.state()): so every action is known outside before it
 * runs, also one the kill cuts short. Sales made in this cycle are the ones later actions settle, cancel
 * or delete.
 */
export const ACTOR = `
  const [cycle, org, shop, store2, customer, supplier, contractor, product, variantIds = [1, 2, 3, 4, 5]] = arguments;
  const variant = (i) => variantIds[i % variantIds.length];
  const adapter = window.__pelmoraAutomation.storageManager.getAdapter();
  const methods = ['cash', 'pos', 'card_to_card', 'credit'];
  const sales = { credit: [], completed: [], any: [] };
  const sent = [];
  // Ids come back into use once the newest order is deleted: the check finds an order by its sale key.
  const keys = new Map();
  const pick = (list) => list.splice(Math.floor(Math.random() * list.length), 1)[0];
  const drop = (id) => { for (const list of Object.values(sales)) { const at = list.indexOf(id); if (at >= 0) list.splice(at, 1); } };
  const kinds = ['sale', 'sale', 'sale', 'settle', 'cancel', 'delete', 'purchase', 'transfer_sent', 'transfer_received', 'production', 'payment', 'damage', 'expense', 'shift', 'cheque', 'landed'];
  const saleOf = (e, method) => {
    const lines = [0, 1, 2].map((k) => ({ variant_id: variant(n + k), quantity: 1 + ((n + k) % 2), unit_price: ${UNIT_PRICE}, discount: k === 0 && n % 3 === 0 ? 5000 : 0 }));
    e.key = 'crash-' + cycle + '-' + n;
    return { sale_key: e.key, organization_id: org, warehouse_id: shop, payment_method: method, customer_id: n % 2 ? customer : undefined, lines, tax_rate: ${TAX_RATE}, extra_discount: n % 5 === 0 ? 10000 : 0 };
  };
  let n = 0;
  let entry = null;
  let run = null;

  function prepare() {
    let kind = kinds[Math.floor(Math.random() * kinds.length)];
    if ((kind === 'settle' && !sales.credit.length) || (kind === 'cancel' && !sales.completed.length) || (kind === 'delete' && !sales.any.length)) kind = 'sale';
    if (kind === 'transfer_received' && !sent.length) kind = 'transfer_sent';
    const e = { cycle, n, kind, ack: false };
    if (kind === 'sale') {
      const method = methods[n % 4];
      e.asked = saleOf(e, method);
      run = async () => {
        const { order } = await adapter.submitSale(e.asked);
        e.id = order.id;
        keys.set(order.id, e.key);
        sales.any.push(order.id);
        (method === 'credit' ? sales.credit : sales.completed).push(order.id);
      };
    } else if (kind === 'settle' || kind === 'cancel' || kind === 'delete') {
      const id = pick(kind === 'settle' ? sales.credit : kind === 'cancel' ? sales.completed : sales.any);
      e.id = id;
      e.key = keys.get(id);
      if (kind !== 'settle') drop(id);
      run = kind === 'settle'
        ? async () => { await adapter.settleOrder(id); sales.completed.push(id); }
        : kind === 'cancel' ? async () => { await adapter.changeOrderStatus(id, 'cancelled'); } : async () => { await adapter.deleteOrder(id); };
    } else if (kind === 'purchase') {
      e.asked = { lines: [{ variant_id: variant(n), quantity_ordered: 10, unit_cost: 90000 }] };
      run = async () => {
        const saved = await adapter.savePurchaseOrder({ organization_id: org, supplier_id: supplier, warehouse_id: shop, status: 'ordered' }, e.asked.lines);
        e.id = saved.id;
        e.number = saved.purchase_number;
        e.clientKey = saved.client_key;
        await adapter.receivePurchaseOrder(saved.id);
      };
    } else if (kind === 'transfer_sent') {
      e.asked = { lines: [{ variant_id: variant(n), quantity: 2 }] };
      run = async () => {
        const saved = await adapter.saveStockTransfer({ organization_id: org, from_warehouse_id: shop, to_warehouse_id: store2, status: 'in_transit' }, e.asked.lines);
        e.id = saved.id;
        e.number = saved.transfer_number;
        e.clientKey = saved.client_key;
        sent.push(saved);
      };
    } else if (kind === 'transfer_received') {
      const transfer = pick(sent);
      e.id = transfer.id;
      e.number = transfer.transfer_number;
      e.clientKey = transfer.client_key;
      run = async () => {
        const lines = await adapter.getStockTransferItems(transfer.id);
        await adapter.saveStockTransfer({ ...transfer, status: 'completed' }, lines);
      };
    } else if (kind === 'payment') {
      // The customer pays part of what it owes.
      e.mark = 'crash-payment-' + cycle + '-' + n;
      e.asked = { organization_id: org, party_type: 'customer', customer_id: customer, transaction_type: 'receive_money', type: 'creditor', amount: ${PAYMENT}, description: e.mark };
      run = async () => { e.id = (await adapter.savePersonTransaction(e.asked)).id; };
    } else if (kind === 'damage') {
      // A unit found damaged, booked by hand.
      e.mark = 'crash-damage-' + cycle + '-' + n;
      e.asked = { organization_id: org, variant_id: variant(n), warehouse_id: shop, type: 'damage', quantity: 1, note: e.mark };
      run = async () => { await adapter.adjustStock(e.asked, (reference) => { e.number = reference; }); };
    } else if (kind === 'expense') {
      // Paid from the shop's cash box.
      e.mark = 'crash-expense-' + cycle + '-' + n;
      run = async () => {
        const accounts = await adapter.getFinancialAccounts({ organization_id: org });
        const cashbox = accounts.find((a) => a.type === 'cashbox') ?? accounts[0];
        e.asked = { organization_id: org, title: e.mark, amount: ${EXPENSE}, account_id: cashbox && cashbox.id, payment_method: 'cash', expense_date: new Date().toISOString().slice(0, 10) };
        e.id = (await adapter.saveExpense(e.asked)).id;
      };
    } else if (kind === 'shift') {
      // A seller's shift: opened, one sale in it, closed with the cash counted.
      e.mark = 'crash-shift-' + cycle + '-' + n;
      const sale = saleOf(e, 'cash');
      e.asked = { ...sale, customer_id: undefined };
      run = async () => {
        const opened = await adapter.savePosShift({ organization_id: org, user_id: e.mark, warehouse_id: shop, opening_balance: 0, notes: e.mark });
        e.id = opened.id;
        e.clientKey = opened.client_key;
        await adapter.submitSale({ ...e.asked, pos_shift_id: opened.id });
        await adapter.closePosShift(opened.id, 0, e.mark);
      };
    } else if (kind === 'cheque') {
      // A cheque received from the customer (put in the bank, then cleared or bounced) or issued to the
      // supplier (cleared or bounced), each state as the cheque screen sets it.
      e.mark = 'crash-cheque-' + cycle + '-' + n;
      const type = n % 2 ? 'issued' : 'received';
      e.asked = { type, final: n % 3 === 0 ? 'bounced' : 'cleared' };
      run = async () => {
        const accounts = await adapter.getFinancialAccounts({ organization_id: org });
        const bank = accounts.find((a) => a.type === 'bank') ?? accounts[0];
        const party = type === 'received' ? { customer_id: customer } : { supplier_id: supplier };
        const day = new Date().toISOString().slice(0, 10);
        const saved = await adapter.saveCheque({ organization_id: org, type, sayad_id: String(1000000000000000 + n), cheque_number: e.mark, drawer_name: 'crash', bank_name: 'ملت', amount: ${CHEQUE}, issue_date: day, due_date: day, notes: e.mark, ...party });
        e.id = saved.id;
        if (type === 'received') await adapter.updateChequeStatus(saved.id, 'in_bank');
        await adapter.updateChequeStatus(saved.id, e.asked.final, e.asked.final === 'cleared' ? bank && bank.id : undefined);
      };
    } else if (kind === 'landed') {
      // Freight on a purchase received, spread over its line and applied to the variant's cost at once,
      // as the landed-cost screen saves it.
      e.mark = 'crash-landed-' + cycle + '-' + n;
      e.asked = { variant_id: variant(n) };
      run = async () => {
        const order = await adapter.savePurchaseOrder({ organization_id: org, supplier_id: supplier, warehouse_id: shop, status: 'ordered' }, [{ variant_id: variant(n), quantity_ordered: ${LANDED_QUANTITY}, unit_cost: ${LANDED_UNIT_COST} }]);
        await adapter.receivePurchaseOrder(order.id);
        const lines = await adapter.getPurchaseOrderItems(order.id);
        const cost = { organization_id: org, purchase_order_id: order.id, title: e.mark, cost_type: 'freight', amount: ${LANDED}, allocation_method: 'by_quantity', date_applied: new Date().toISOString().slice(0, 10), applied_at: new Date().toISOString(), client_key: e.mark };
        e.id = (await adapter.saveLandedCost(cost, lines.map((l) => ({ purchase_order_item_id: l.id, allocated_amount: ${LANDED}, effective_unit_cost: 0 })))).id;
      };
    } else {
      e.asked = { stages: [{ stage_type: 'sewing', contractor_id: contractor, unit_fee: 20000, total_fee: ${SEWING_FEE}, quantity_sent: 10, quantity_received: 10, status: 'completed' }] };
      run = async () => {
        const saved = await adapter.saveProductionOrder({ organization_id: org, product_id: product, total_quantity: 10, status: 'completed', target_warehouse_id: shop }, [{ variant_id: variant(0), quantity_planned: 10 }], e.asked.stages);
        e.id = saved.id;
        e.number = saved.order_number;
        e.clientKey = saved.client_key;
      };
    }
    n += 1;
    return e;
  }

  window.__actor = {
    next() { entry = prepare(); entry.running = false; return { ...entry }; },
    start() {
      const e = entry;
      e.running = true;
      run().then(() => { e.ack = true; }, (error) => { e.error = String((error && error.message) || error).slice(0, 300); }).finally(() => { e.running = false; e.done = true; });
    },
    state() { return { ...entry }; },
  };
  return 'ready';`;

/** Runs actions one after another until the time is up, each kept in `log` before it starts. */
export async function actUntil(
  execute: <T>(script: string, ...args: unknown[]) => Promise<T>,
  until: number,
  log: ActionEntry[],
): Promise<void> {
  while (Date.now() < until) {
    const entry = await execute<ActionEntry>('return window.__actor.next()');
    log.push(entry);
    await execute('window.__actor.start()');
    let state = entry;
    while (!state.done && Date.now() < until) state = await execute<ActionEntry>('return window.__actor.state()');
    Object.assign(entry, state);
    if (!state.done) return;
  }
}
