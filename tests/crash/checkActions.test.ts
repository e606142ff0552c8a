// The crash check must find what a killed program could get wrong, not only count rows: a fixture shop
// holding one acknowledged sale whole, then each fault put into it.
import { describe, expect, it } from 'vitest';
import type { ActionEntry } from '../../scripts/crash/actions-driver';
import { checkActions, type Records, type Verdict } from '../../scripts/crash/check-actions';

const START = 1_000_000;
const asked = {
  sale_key: 'crash-1-0', customer_id: 1, tax_rate: 9, extra_discount: 10000,
  lines: [
    { variant_id: 1, quantity: 1, unit_price: 150000, discount: 5000 },
    { variant_id: 2, quantity: 2, unit_price: 150000, discount: 0 },
  ],
};
// 450,000 less 15,000 of discounts; tax 9% of 435,000 is 39,150.
const TOTAL = 474_150;
const LOG: ActionEntry[] = [{ cycle: 1, n: 0, kind: 'sale', ack: true, id: 7, key: 'crash-1-0', asked }];

function shop(): Records {
  const ref = { reference_type: 'order', reference_id: '7', organization_id: 1 };
  return {
    orders: [{ id: 7, organization_id: 1, sale_key: 'crash-1-0', order_number: 'ORD-100001', status: 'completed', payment_status: 'paid', payment_method: 'cash', customer_id: 1, warehouse_id: 1, tax: 39150, total: TOTAL }],
    order_items: asked.lines.map((l, i) => ({ id: 20 + i, order_id: 7, ...l, unit_cost: 80000 })),
    inventory_movements: asked.lines.map((l, i) => ({ id: 30 + i, type: 'sale', variant_id: l.variant_id, warehouse_id: 1, quantity: l.quantity, ...ref })),
    inventory_items: asked.lines.map((l, i) => ({ id: 40 + i, organization_id: 1, variant_id: l.variant_id, warehouse_id: 1, quantity: START - l.quantity })),
    treasury_transactions: [{ id: 50, type: 'deposit', destination_account_id: 1, amount: TOTAL, ...ref }],
    financial_accounts: [{ id: 1, organization_id: 1, type: 'cashbox', initial_balance: 0, current_balance: TOTAL }],
    person_transactions: [
      { id: 60, customer_id: 1, party_type: 'customer', type: 'debtor', amount: TOTAL, status: 'completed', ...ref },
      { id: 61, customer_id: 1, party_type: 'customer', type: 'creditor', amount: TOTAL, status: 'completed', ...ref },
    ],
    customers: [{ id: 1, organization_id: 1, name: 'سارا', balance: 0 }],
  };
}

const check = (records: Records) => checkActions(records, LOG, { organization: 1, warehouses: [1, 2] });
const faults = (v: Verdict) => ({ lost: v.lost.length, partial: v.partial.length, wrong: v.wrong.length, stock: v.stock.length });

describe('the crash check', () => {
  it('passes a shop that holds the acknowledged sale whole', () => {
    expect(faults(check(shop()))).toEqual({ lost: 0, partial: 0, wrong: 0, stock: 0 });
  });

  it.each<[string, (r: Records) => void, keyof ReturnType<typeof faults>]>([
    // A line stored with another quantity, its stock moved to match: consistent, and still not what was sold.
    ['a quantity other than the one sold', (r) => { r.order_items![1]!.quantity = 3; r.inventory_movements![1]!.quantity = 3; r.inventory_items![1]!.quantity = START - 3; }, 'wrong'],
    ['a price other than the one sold', (r) => { r.order_items![0]!.unit_price = 140000; }, 'wrong'],
    ['a total the lines do not come to', (r) => { r.orders![0]!.total = 475_000; }, 'wrong'],
    ['a missing stock record', (r) => { r.inventory_items!.pop(); }, 'stock'],
    ['stock other than the start and its movements', (r) => { r.inventory_items![0]!.quantity = START; }, 'stock'],
    ['a paid sale without its deposit', (r) => { r.treasury_transactions = []; r.financial_accounts![0]!.current_balance = 0; }, 'partial'],
    ['a sale missing a line', (r) => { r.order_items!.pop(); }, 'partial'],
    ['a line without its frozen unit cost', (r) => { delete r.order_items![0]!.unit_cost; }, 'wrong'],
    ['a line frozen at a cost the variant never had', (r) => { r.order_items![1]!.unit_cost = 95000; }, 'wrong'],
    ['an order number held twice', (r) => { r.orders!.push({ id: 8, organization_id: 1, order_number: 'ORD-100001', status: 'draft' }); }, 'wrong'],
    ["a customer's balance other than its entries", (r) => { r.customers![0]!.balance = 5000; }, 'wrong'],
    ["an account's balance other than its transactions", (r) => { r.financial_accounts![0]!.current_balance = 0; }, 'wrong'],
    ['an acknowledged sale that is gone', (r) => { for (const c of Object.keys(r)) if (c !== 'customers' && c !== 'financial_accounts' && c !== 'inventory_items') r[c] = []; r.financial_accounts![0]!.current_balance = 0; for (const i of r.inventory_items!) i.quantity = START; }, 'lost'],
  ])('finds %s', (_, fault, kind) => {
    const records = shop();
    fault(records);
    expect(faults(check(records))[kind]).toBeGreaterThan(0);
  });
});

describe('documents made offline in the cloud', () => {
  // Acknowledged with a temporary id and the key the program answered; the service holds them under its own ids.
  const TEMPORARY = 1_000_000_007;
  const made: Array<[ActionEntry['kind'], string, Records]> = [
    ['purchase', 'purchase_orders', {
      purchase_orders: [{ id: 3, organization_id: 1, purchase_number: 'PO-555555', client_key: 'k-1', status: 'received', warehouse_id: 1, supplier_id: 1 }],
      purchase_order_items: [{ id: 4, purchase_order_id: 3, variant_id: 1, quantity_ordered: 10, quantity_received: 10, unit_cost: 90000 }],
      inventory_movements: [{ id: 5, type: 'purchase', variant_id: 1, warehouse_id: 1, quantity: 10, reference_type: 'purchase_order', reference_id: '3', organization_id: 1 }],
      inventory_items: [{ id: 6, organization_id: 1, variant_id: 1, warehouse_id: 1, quantity: START + 10 }],
      person_transactions: [{ id: 7, supplier_id: 1, party_type: 'supplier', type: 'creditor', amount: 900000, status: 'completed', reference_type: 'purchase_order', reference_id: '3', organization_id: 1 }],
      suppliers: [{ id: 1, organization_id: 1, balance: 900000 }],
    }],
    ['production', 'production_orders', {
      production_orders: [{ id: 3, organization_id: 1, order_number: 'CUT-2026-555555', client_key: 'k-1', status: 'completed', credited_fees: { 9: 200000 } }],
      production_stages: [{ id: 4, production_order_id: 3, contractor_id: 9, total_fee: 200000 }],
      contractors: [{ id: 9, organization_id: 1, current_balance: 200000 }],
    }],
  ];

  it.each(made)('finds a %s by the key it landed with, and misses it when the key is not there', (kind, collection, records) => {
    const log: ActionEntry[] = [{ cycle: 1, n: 0, kind, ack: true, id: TEMPORARY, clientKey: 'k-1' }];
    expect(faults(checkActions(records, log, { organization: 1, warehouses: [1, 2] }))).toEqual({ lost: 0, partial: 0, wrong: 0, stock: 0 });
    const other = structuredClone(records);
    other[collection]![0]!.client_key = 'k-2';
    expect(faults(checkActions(other, log, { organization: 1, warehouses: [1, 2] }))).toEqual({ lost: 1, partial: 0, wrong: 0, stock: 0 });
  });
});

describe('cheques and landed costs', () => {
  const LOG: ActionEntry[] = [
    { cycle: 1, n: 0, kind: 'cheque', ack: true, mark: 'crash-cheque-1-0', asked: { type: 'received', final: 'cleared' } },
    { cycle: 1, n: 1, kind: 'cheque', ack: true, mark: 'crash-cheque-1-1', asked: { type: 'issued', final: 'bounced' } },
    { cycle: 1, n: 2, kind: 'landed', ack: true, mark: 'crash-landed-1-2' },
  ];
  // A received cheque cleared into the bank, an issued one bounced; freight of 50,000 over a purchase of
  // 10 units at 90,000 applied at noon: the variant costs 95,000, and a line sold after it froze that.
  function shop(): Records {
    return {
      cheques: [
        { id: 1, organization_id: 1, type: 'received', cheque_number: 'crash-cheque-1-0', amount: 300000, status: 'cleared', target_account_id: 2 },
        { id: 2, organization_id: 1, type: 'issued', cheque_number: 'crash-cheque-1-1', amount: 300000, status: 'bounced', target_account_id: null },
      ],
      treasury_transactions: [{ id: 5, organization_id: 1, type: 'deposit', destination_account_id: 2, amount: 300000, reference_type: 'cheque', reference_id: '1' }],
      financial_accounts: [{ id: 2, organization_id: 1, type: 'bank', initial_balance: 0, current_balance: 300000 }],
      purchase_orders: [{ id: 3, organization_id: 1, status: 'ordered', warehouse_id: 1, supplier_id: 1 }],
      purchase_order_items: [{ id: 4, purchase_order_id: 3, variant_id: 1, quantity_ordered: 10, unit_cost: 90000 }],
      landed_costs: [{ id: 6, organization_id: 1, title: 'crash-landed-1-2', purchase_order_id: 3, amount: 50000, applied_at: '2026-01-01T12:00:00.000Z' }],
      landed_cost_allocations: [{ id: 7, landed_cost_id: 6, purchase_order_item_id: 4, allocated_amount: 50000 }],
      product_variants: [{ id: 1, organization_id: 1, cost: 95000 }, { id: 2, organization_id: 1, cost: 80000 }],
      orders: [{ id: 8, organization_id: 1, status: 'draft', warehouse_id: 1 }],
      order_items: [
        { id: 9, order_id: 8, variant_id: 1, quantity: 1, unit_cost: 80000, created_at: '2026-01-01T11:00:00.000Z' },
        { id: 10, order_id: 8, variant_id: 1, quantity: 1, unit_cost: 95000, created_at: '2026-01-01T13:00:00.000Z' },
        { id: 11, order_id: 8, variant_id: 2, quantity: 1, unit_cost: 80000, created_at: '2026-01-01T13:00:00.000Z' },
      ],
    };
  }
  const check = (records: Records) => checkActions(records, LOG, { organization: 1, warehouses: [1, 2], costByTime: true });

  it('passes a shop that holds them whole', () => {
    expect(faults(check(shop()))).toEqual({ lost: 0, partial: 0, wrong: 0, stock: 0 });
  });

  it.each<[string, (r: Records) => void, keyof ReturnType<typeof faults>]>([
    ['a cleared cheque without its deposit', (r) => { r.treasury_transactions = []; r.financial_accounts![0]!.current_balance = 0; }, 'partial'],
    ['a cleared cheque deposited twice', (r) => { r.treasury_transactions!.push({ ...r.treasury_transactions![0]!, id: 12 }); r.financial_accounts![0]!.current_balance = 600000; }, 'partial'],
    ['a bounced cheque with money booked', (r) => { r.treasury_transactions!.push({ id: 12, organization_id: 1, type: 'withdrawal', source_account_id: 2, amount: 300000, reference_type: 'cheque', reference_id: '2' }); r.financial_accounts![0]!.current_balance = 0; }, 'partial'],
    ['a received cheque booked out of its account', (r) => { Object.assign(r.treasury_transactions![0]!, { type: 'withdrawal', destination_account_id: null, source_account_id: 2 }); r.financial_accounts![0]!.current_balance = -300000; }, 'wrong'],
    ['a cheque left in a state other than the one asked', (r) => { r.cheques![0]!.status = 'in_bank'; r.treasury_transactions = []; r.financial_accounts![0]!.current_balance = 0; }, 'lost'],
    ['a cheque held twice', (r) => { r.cheques!.push({ ...r.cheques![1]!, id: 13 }); }, 'wrong'],
    ['money of a cheque that is gone', (r) => { r.cheques!.shift(); }, 'partial'],
    ['a landed cost spread twice', (r) => { r.landed_cost_allocations!.push({ ...r.landed_cost_allocations![0]!, id: 14 }); r.product_variants![0]!.cost = 100000; r.order_items![1]!.unit_cost = 100000; }, 'partial'],
    ["a variant's cost moved by the landed cost twice", (r) => { r.product_variants![0]!.cost = 100000; }, 'wrong'],
    ["a variant's cost that no landed cost moved", (r) => { r.product_variants![1]!.cost = 95000; }, 'wrong'],
    ['an applied landed cost that is not applied', (r) => { delete r.landed_costs![0]!.applied_at; r.product_variants![0]!.cost = 80000; r.order_items![1]!.unit_cost = 80000; }, 'lost'],
    ['a line sold after the landed cost at the old cost', (r) => { r.order_items![1]!.unit_cost = 80000; }, 'wrong'],
    ['a line sold before the landed cost at the new cost', (r) => { r.order_items![0]!.unit_cost = 95000; }, 'wrong'],
  ])('finds %s', (_, fault, kind) => {
    const records = shop();
    fault(records);
    expect(faults(check(records))[kind]).toBeGreaterThan(0);
  });
});
