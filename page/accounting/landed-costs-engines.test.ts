// Landed costs in the SQLite, localStorage and cloud engines: shares that add up, and variant costs that
// follow every applied landed cost through edits and deletions.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cloudInventory, localInventory, sqliteInventory, type InventoryEngine, type Refusing } from '../../tests/support/inventory-engines';
import { startFakeCloud, type Fault, type FakeCloud } from '../../tests/fake-cloud/server.mjs';
import { OWNER } from '../../tests/support/cloud';
import { isDesktopHost } from '../store/host';
import { normalizeId } from '../store/records';
import { AccountingError } from './accounting-errors';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));
beforeEach(() => vi.mocked(isDesktopHost).mockReturnValue(false));

const ORG = 7;
type LandedEngine = InventoryEngine & Partial<Refusing> & { goDown?: () => void };

/** A fresh fake service per test holding the shop's organization. */
async function cloudShop(org: number): Promise<LandedEngine> {
  const fake = await startFakeCloud();
  const user = fake.control.addUser(OWNER);
  fake.control.addOrganization({ id: org, name: 'فروشگاه آبی', slug: 'blue-shop' }, user.id);
  return { ...cloudInventory(fake, org), dispose: () => void fake.stop(), goDown: () => fake.control.setDown(true) };
}

const ENGINES: Array<[string, (org: number) => Promise<LandedEngine>]> = [
  ['SQLite', sqliteInventory],
  ['localStorage', localInventory],
  ['cloud', cloudShop],
];

describe.each(ENGINES)('landed costs in the %s engine', (_name, make) => {
  let engine: LandedEngine;
  beforeEach(async () => {
    engine = await make(ORG);
    await engine.seed('products', [{ id: 1, organization_id: ORG, title: 'پیراهن' }]);
    await engine.seed('product_variants', [
      { id: 11, organization_id: ORG, product_id: 1, sku: 'A', cost: 100, buy_price: 100 },
      { id: 12, organization_id: ORG, product_id: 1, sku: 'B', cost: 50, buy_price: 50 },
    ]);
    await engine.seed('suppliers', [{ id: 3, organization_id: ORG, name: 'تامین نو' }]);
    await engine.seed('purchase_orders', [{ id: 5, organization_id: ORG, po_number: 'PO-5', supplier_id: 3, total: 1300 }]);
    await engine.seed('purchase_order_items', [
      { id: 51, purchase_order_id: 5, variant_id: 11, quantity_ordered: 10, unit_cost: 100, total: 1000 },
      { id: 52, purchase_order_id: 5, variant_id: 12, quantity_ordered: 6, unit_cost: 50, total: 300 },
    ]);
  });
  afterEach(() => {
    engine.dispose();
    vi.restoreAllMocks();
  });

  const costs = async () =>
    Object.fromEntries(
      (await engine.all('product_variants')).map((v) => [normalizeId(v.id), [v.cost, v.buy_price]]),
    );
  const bothLines = [{ purchase_order_item_id: 51 }, { purchase_order_item_id: 52 }];

  it('sets each variant to its unit cost plus its shares of every applied landed cost, through edits and deletions', async () => {
    const a = engine.adapter;
    const freight = await a.saveLandedCost({ purchase_order_id: 5, title: 'کرایه', amount: 1000, allocation_method: 'by_value' }, bothLines);
    const shares = await a.getLandedCostAllocations(freight.id);
    expect(shares.map((s) => [s.sku, s.allocated_amount, s.allocated_cost, s.quantity])).toEqual([['A', 769, 769, 10], ['B', 231, 231, 6]]);
    expect(await costs()).toEqual({ 11: [100, 100], 12: [50, 50] });

    expect(await a.applyLandedCostToVariants(freight.id)).toEqual({ updatedVariantsCount: 2 });
    expect(await costs()).toEqual({ 11: [177, 177], 12: [89, 89] });

    const customs = await a.saveLandedCost({ purchase_order_id: 5, title: 'گمرک', amount: 160, allocation_method: 'by_quantity' }, bothLines);
    // Not applied yet: no variant moves.
    expect(await costs()).toEqual({ 11: [177, 177], 12: [89, 89] });
    await a.applyLandedCostToVariants(customs.id);
    await a.applyLandedCostToVariants(customs.id);
    expect(await costs()).toEqual({ 11: [187, 187], 12: [99, 99] });

    await a.saveLandedCost({ id: freight.id, amount: 1300 });
    expect((await a.getLandedCostAllocations(freight.id)).map((s) => s.allocated_amount)).toEqual([1000, 300]);
    expect(await costs()).toEqual({ 11: [210, 210], 12: [110, 110] });

    await a.deleteLandedCost(customs.id);
    expect(await costs()).toEqual({ 11: [200, 200], 12: [100, 100] });
    await a.deleteLandedCost(freight.id);
    expect(await costs()).toEqual({ 11: [100, 100], 12: [50, 50] });
    expect(await engine.all('landed_cost_allocations')).toEqual([]);
  });

  it('saves and applies a landed cost in one call, a second one adding to the first', async () => {
    const a = engine.adapter;
    const applied = '2026-12-17T10:00:00.000Z';
    const freight = await a.saveLandedCost({ purchase_order_id: 5, title: 'کرایه', amount: 1000, allocation_method: 'by_value', applied_at: applied }, bothLines);
    expect(freight.applied_at).toBe(applied);
    expect(await costs()).toEqual({ 11: [177, 177], 12: [89, 89] });
    await a.saveLandedCost({ purchase_order_id: 5, title: 'گمرک', amount: 160, allocation_method: 'by_quantity', applied_at: applied }, bothLines);
    expect(await costs()).toEqual({ 11: [187, 187], 12: [99, 99] });
  });

  it('keeps the linked expense and its withdrawal with the landed cost: saved with it, moved by its edits, removed with it', async () => {
    const a = engine.adapter;
    await engine.seed('financial_accounts', [{ id: 2, organization_id: ORG, name: 'بانک ملت', type: 'bank', initial_balance: 5000, current_balance: 5000 }]);
    await engine.seed('expense_categories', [
      { id: 4, organization_id: ORG, title: 'اداری', code: 'office' },
      { id: 6, organization_id: ORG, title: 'حمل', code: 'freight' },
    ]);
    const state = async () => {
      const account = (await a.getFinancialAccounts({ organization_id: ORG })).find((x) => normalizeId(x.id) === 2);
      const expenses = (await a.getExpenses({ organization_id: ORG })).map((e) => [e.amount, normalizeId(e.category_id), String(e.expense_date).slice(0, 10), e.title]);
      return { balance: account?.current_balance, expenses, withdrawals: (await engine.all('treasury_transactions')).length };
    };
    const paid = { title: 'سربار حمل و نقل: کرایه', account_id: 2, paid_to: 'پیمانکار حمل / گمرک' };
    const freight = await a.saveLandedCost(
      { purchase_order_id: 5, title: 'کرایه', amount: 1000, allocation_method: 'by_value', date_applied: '2026-12-10', applied_at: '2026-12-10T09:00:00.000Z' },
      bothLines,
      paid,
    );
    expect(normalizeId(freight.expense_id)).toBeDefined();
    expect(await state()).toEqual({ balance: 4000, expenses: [[1000, 6, '2026-12-10', paid.title]], withdrawals: 1 });
    expect(await costs()).toEqual({ 11: [177, 177], 12: [89, 89] });

    // An edit moves the expense and its withdrawal by the difference; none is added beside them.
    await a.saveLandedCost({ id: freight.id, amount: 1300, date_applied: '2026-12-12' });
    expect(await state()).toEqual({ balance: 3700, expenses: [[1300, 6, '2026-12-12', paid.title]], withdrawals: 1 });
    expect(await costs()).toEqual({ 11: [200, 200], 12: [100, 100] });

    const unlinked = await a.saveLandedCost({ id: freight.id }, undefined, null);
    expect(unlinked.expense_id ?? null).toBeNull();
    expect(await state()).toEqual({ balance: 5000, expenses: [], withdrawals: 0 });

    await a.saveLandedCost({ id: freight.id }, undefined, { title: 'گمرک', category_id: 4, account_id: 2 });
    expect(await state()).toEqual({ balance: 3700, expenses: [[1300, 4, '2026-12-12', 'گمرک']], withdrawals: 1 });
    await a.deleteLandedCost(freight.id);
    expect(await state()).toEqual({ balance: 5000, expenses: [], withdrawals: 0 });
    expect(await costs()).toEqual({ 11: [100, 100], 12: [50, 50] });
  });

  it.runIf(_name !== 'cloud')('leaves nothing behind when the withdrawal of the expense cannot be written', async () => {
    const a = engine.adapter;
    await engine.seed('financial_accounts', [{ id: 2, organization_id: ORG, name: 'بانک ملت', type: 'bank', initial_balance: 5000 }]);
    engine.refuseWrites!('treasury_transactions');
    const saving = a.saveLandedCost({ purchase_order_id: 5, title: 'کرایه', amount: 1000, applied_at: '2026-12-10T09:00:00.000Z' }, bothLines, { title: 'کرایه', account_id: 2 });
    await expect(saving).rejects.toThrow();
    expect([await engine.all('landed_costs'), await engine.all('landed_cost_allocations'), await engine.all('expenses')]).toEqual([[], [], []]);
    expect(await costs()).toEqual({ 11: [100, 100], 12: [50, 50] });
  });

  it('lists landed costs with their purchase and allocations, replacing allocations on a new list', async () => {
    const a = engine.adapter;
    const cost = await a.saveLandedCost({ purchase_order_id: 5, title: 'بیمه', amount: 90, allocation_method: 'manual', notes: 'n', extra: 'x' }, [
      { purchase_order_item_id: 51, allocated_cost: 60 },
      { purchase_order_item_id: 52, allocated_amount: 30 },
    ]);
    expect(cost).toMatchObject({ organization_id: ORG, notes: 'n' });
    expect(cost).not.toHaveProperty('extra');
    await a.saveLandedCost({ id: cost.id, title: 'بیمه باربری' }, [{ purchase_order_item_id: 51, allocated_amount: 90 }]);
    await a.saveLandedCost({ id: cost.id, notes: 'm' }, []);
    expect(await a.getLandedCosts({ organization_id: ORG })).toEqual([
      expect.objectContaining({ title: 'بیمه باربری', notes: 'm', purchase_number: 'PO-5', supplier_name: 'تامین نو', purchase_total: 1300, allocations_count: 1 }),
    ]);
    expect((await a.getLandedCostAllocations(cost.id))[0]).toMatchObject({ allocated_amount: 90, variant_name: 'پیراهن - A', effective_unit_cost: 109 });
  });

  it('refuses a missing record and an amount that is not above zero', async () => {
    const a = engine.adapter;
    await expect(a.saveLandedCost({ id: 999, amount: 5 })).rejects.toThrow('Landed cost with id 999 not found');
    await expect(a.saveLandedCostAllocation({ id: 998, allocated_amount: 5 })).rejects.toThrow('Allocation with id 998 not found');
    await expect(a.saveLandedCost({ purchase_order_id: 5, amount: 0 })).rejects.toThrow('above zero');
    expect(await engine.all('landed_costs')).toEqual([]);
  });

  it.runIf(_name === 'cloud')('refuses shares on a line the service does not hold under the cost\'s purchase, writing nothing', async () => {
    await engine.seed('purchase_orders', [{ id: 6, organization_id: ORG, po_number: 'PO-6', supplier_id: 3, total: 100 }]);
    await engine.seed('purchase_order_items', [{ id: 61, purchase_order_id: 6, variant_id: 12, quantity_ordered: 1, unit_cost: 100, total: 100 }]);
    const a = engine.adapter;
    // [a share's line: another purchase's, one the service does not hold]
    for (const line of [61, 777]) {
      await expect(a.saveLandedCost({ purchase_order_id: 5, title: 'کرایه', amount: 1000, allocation_method: 'by_value', client_key: `k-${line}` }, [{ purchase_order_item_id: 51 }, { purchase_order_item_id: line }])).rejects.toMatchObject({ key: 'allocationNotOfPurchase' });
    }
    expect([await engine.all('landed_costs'), await engine.all('landed_cost_allocations')]).toEqual([[], []]);
    expect(await costs()).toEqual({ 11: [100, 100], 12: [50, 50] });
  });

  it.runIf(_name === 'cloud')('refuses landed-cost writes in a translated word while the service cannot be reached', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const a = engine.adapter;
    const freight = await a.saveLandedCost({ purchase_order_id: 5, title: 'کرایه', amount: 1000, allocation_method: 'by_value' }, bothLines);
    await a.applyLandedCostToVariants(freight.id);
    // An edit cut short keeps the cost as it was; saving it again mends the shares and the variants.
    engine.refuseWrites!('landed_cost_allocations');
    await expect(a.saveLandedCost({ id: freight.id, amount: 1300 })).rejects.toMatchObject({ key: 'needsConnection' });
    expect((await a.getLandedCostById(freight.id))?.amount).toBe(1000);
    engine.acceptWrites!('landed_cost_allocations');
    await a.saveLandedCost({ id: freight.id, amount: 1300 });
    expect((await a.getLandedCostAllocations(freight.id)).map((s) => s.allocated_amount)).toEqual([1000, 300]);
    expect(await costs()).toEqual({ 11: [200, 200], 12: [100, 100] });

    engine.goDown!();
    const refusals = [
      a.saveLandedCost({ purchase_order_id: 5, title: 'گمرک', amount: 160 }, bothLines),
      a.applyLandedCostToVariants(freight.id),
      a.deleteLandedCost(freight.id),
      a.saveLandedCostAllocation({ landed_cost_id: freight.id, purchase_order_item_id: 51, allocated_amount: 5 }),
    ];
    // Each refusal is heard at once: awaiting them one by one leaves the later ones unheard while they fail.
    await Promise.all(refusals.map((refused) => expect(refused).rejects.toMatchObject({ name: 'AccountingError', key: 'needsConnection' })));
    expect(new AccountingError('needsConnection').message).toMatch(/cloud/);
  });
});

describe('a new landed cost in the cloud cut short at any step', () => {
  // [step, fault]; `afterWrite`: the service took the request and the program never heard back.
  const STEPS: Array<[string, Fault]> = [
    ['the cost', { path: '/items/landed_costs', method: 'POST', network: true, times: 1 }],
    ['the cost, unheard', { path: '/items/landed_costs', method: 'POST', afterWrite: true, times: 1 }],
    ['the first share', { path: '/items/landed_cost_allocations', method: 'POST', network: true, times: 1 }],
    ['the second share, unheard', { path: '/items/landed_cost_allocations', method: 'POST', afterWrite: true, skip: 1, times: 1 }],
    ['a variant\'s cost', { path: '/items/product_variants', method: 'PATCH', network: true, skip: 1, times: 1 }],
    ['the expense, unheard', { path: '/items/expenses', method: 'POST', afterWrite: true, times: 1 }],
    ['the withdrawal', { path: '/items/treasury_transactions', method: 'POST', network: true, times: 1 }],
    ['the link to the expense', { path: '/items/landed_costs', method: 'PATCH', network: true, times: 1 }],
  ];
  let fake: FakeCloud;
  afterEach(() => fake.stop());

  it.each(STEPS)('at %s: saved again, it is one cost with its shares, its expense and withdrawal once', async (_step, fault) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    fake = await startFakeCloud();
    const user = fake.control.addUser(OWNER);
    fake.control.addOrganization({ id: ORG, name: 'فروشگاه آبی' }, user.id);
    const a = cloudInventory(fake, ORG).adapter;
    const seed = (collection: string, rows: Array<Record<string, unknown>>) => fake.control.seed(collection, rows);
    seed('product_variants', [
      { id: 11, organization_id: ORG, sku: 'A', cost: 100, buy_price: 100 },
      { id: 12, organization_id: ORG, sku: 'B', cost: 50, buy_price: 50 },
    ]);
    seed('purchase_orders', [{ id: 5, organization_id: ORG, supplier_id: 3, total: 1300 }]);
    seed('purchase_order_items', [
      { id: 51, purchase_order_id: 5, variant_id: 11, quantity_ordered: 10, unit_cost: 100, total: 1000 },
      { id: 52, purchase_order_id: 5, variant_id: 12, quantity_ordered: 6, unit_cost: 50, total: 300 },
    ]);
    seed('financial_accounts', [{ id: 2, organization_id: ORG, name: 'بانک ملت', type: 'bank', initial_balance: 5000 }]);
    seed('expense_categories', [{ id: 6, organization_id: ORG, title: 'حمل', code: 'freight' }]);
    const cost = { purchase_order_id: 5, title: 'کرایه', amount: 1000, allocation_method: 'by_value', applied_at: '2026-12-10T09:00:00.000Z', client_key: 'form-1' };
    const save = () => a.saveLandedCost(cost, [{ purchase_order_item_id: 51 }, { purchase_order_item_id: 52 }], { title: 'کرایه', account_id: 2 });

    fake.control.fail(fault);
    await expect(save()).rejects.toThrow();
    fake.control.clearFaults();
    const saved = await save();
    await save();

    expect(fake.control.items('landed_costs')).toEqual([expect.objectContaining({ id: saved.id, expense_id: expect.anything() })]);
    expect(fake.control.items('landed_cost_allocations').map((x) => [x.purchase_order_item_id, x.allocated_amount])).toEqual([[51, 769], [52, 231]]);
    expect(fake.control.items('product_variants').map((v) => [v.id, v.cost])).toEqual([[11, 177], [12, 89]]);
    expect(fake.control.items('expenses')).toEqual([expect.objectContaining({ id: normalizeId(saved.expense_id), amount: 1000 })]);
    expect(fake.control.items('treasury_transactions')).toEqual([expect.objectContaining({ type: 'withdrawal', amount: 1000 })]);
  });
});
