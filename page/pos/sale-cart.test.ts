import { describe, expect, it } from 'vitest';
import { addUnit, setQuantity, setUnitPrice, tillTotals, type Cart, type CartLine } from './sale-cart';
import { BurstReader } from './scanner-bursts';
import { CounterLockError, memberBinding, sellAtCounter } from './counter-sale';
import { pickSettlementAccount } from './settlement-account';
import { ROLES } from '../account/roles';

const line = (id: number, quantity: number, unitPrice: number, discount = 0): CartLine => ({ variant: { id, price: unitPrice }, productTitle: `#${id}`, quantity, unitPrice, discount });

describe('the till totals', () => {
  // [case, cart, extra discount, tax on, cash received, subtotal, discount, tax, total, change]
  it.each<[string, Cart, number, boolean, number, number, number, number, number, number]>([
    ['two units, an extra discount and the tax', [line(1, 2, 150_000)], 20_000, true, 400_000, 300_000, 20_000, 25_200, 305_200, 94_800],
    ['no tax, no discount', [line(1, 2, 150_000)], 0, false, 0, 300_000, 0, 0, 300_000, 0],
    ['a discount above the subtotal is capped, with the tax on', [line(1, 1, 50_000)], 80_000, true, 0, 50_000, 50_000, 0, 0, 0],
    ['a per-unit line discount and the extra discount add up', [line(1, 3, 100_000, 5_000)], 10_000, false, 0, 300_000, 25_000, 0, 275_000, 0],
    ['tax rounded once to whole toman', [line(1, 1, 12_345), line(2, 1, 1)], 0, true, 20_000, 12_346, 0, 1_111, 13_457, 6_543],
    ['tax of a half toman rounds up', [line(1, 1, 50)], 0, true, 0, 50, 0, 5, 55, 0],
    ['fractional prices leave no float noise', [line(1, 3, 0.1), line(2, 1, 0.2)], 0, false, 1, 0.5, 0, 0, 0.5, 0.5],
  ])('%s', (_case, cart, extra, tax, cash, subtotal, discount, taxAmount, total, change) => {
    expect(tillTotals(cart, extra, tax, cash)).toEqual({ subtotal, discount, tax: taxAmount, total, change });
  });
});

describe('cart lines', () => {
  const shirt = { id: 7, price: 150_000 };
  it.each<[string, Cart, number, string, number | null]>([
    ['the first unit makes a line at the catalog price', [], 3, 'added', 1],
    ['a further unit raises the line', [line(7, 2, 150_000)], 3, 'added', 3],
    ['beyond the stock the line stays', [line(7, 3, 150_000)], 3, 'atLimit', 3],
    ['no stock refuses', [], 0, 'noStock', null],
  ])('%s', (_case, cart, available, kind, quantity) => {
    const outcome = addUnit(cart, shirt, 'Shirt', available);
    expect(outcome.kind).toBe(kind);
    const after = outcome.kind === 'added' ? outcome.cart : cart;
    expect(after.find((l) => l.variant.id === 7)?.quantity ?? null).toBe(quantity);
  });

  it.each<[string, number, number, number | null, number | undefined]>([
    ['setting 12 of 4 in stock cuts to 4', 12, 4, 4, 4],
    ['lowering a line of 1 by one removes it', 0, 4, null, undefined],
    ['a warehouse holding none removes the line, never keeps 0 units', 3, 0, null, 0],
    ['a count within the stock is kept', 2, 4, 2, undefined],
  ])('%s', (_case, quantity, available, expected, cutTo) => {
    const result = setQuantity([line(7, 1, 150_000)], 7, quantity, available);
    expect(result.cart.find((l) => l.variant.id === 7)?.quantity ?? null).toBe(expected);
    expect(result.cutTo).toBe(cutTo);
  });

  it.each([
    [-5, 0],
    ['abc', 0],
    [120_000, 120_000],
  ])('a unit price of %j becomes %j', (price, expected) => {
    expect(setUnitPrice([line(7, 1, 150_000)], 7, price)[0]!.unitPrice).toBe(expected);
  });
});

describe('scanner bursts', () => {
  const feed = (keys: Array<[string, number]>) => {
    const reader = new BurstReader();
    return keys.map(([key, at]) => reader.key(key, at)).filter(Boolean);
  };
  const burst = (code: string, start: number, gap = 5): Array<[string, number]> => [...[...code].map((c, i): [string, number] => [c, start + i * gap]), ['Enter', start + code.length * gap]];

  it.each<[string, Array<[string, number]>, string[]]>([
    ['a quick burst ending with Enter is one code', burst('SKU-101', 0), ['SKU-101']],
    ['two bursts 10 ms apart stay two codes', [...burst('A-1001', 0), ...burst('B-2002', 45)], ['A-1001', 'B-2002']],
    ['slow typing then Enter is no scan', burst('abc', 0, 300), []],
    ['a pause starts the code anew', [['x', 0], ...burst('C-3003', 500)], ['C-3003']],
    ['Enter alone is no scan', [['Enter', 0]], []],
    ['Persian digits are kept as typed', burst('۶۲۶۱۲۳', 0), ['۶۲۶۱۲۳']],
  ])('%s', (_case, keys, codes) => {
    expect(feed(keys)).toEqual(codes);
  });
});

describe('a sale from the counter is checked where it is written', () => {
  const sale = { sale_key: 'k', warehouse_id: 2, payment_method: 'cash' as const, account_id: 9, lines: [{ variant_id: 1, quantity: 1, unit_price: 10 }, { variant_id: 2, quantity: 0, unit_price: 10 }] };
  const seller = () => {
    const calls: unknown[] = [];
    return { calls, submitSale: async (s: unknown) => (calls.push(s), { order: {}, items: [], repeated: false }) };
  };
  it.each<[string, Record<string, unknown> | null, keyof typeof ROLES, number | undefined, string | null]>([
    ['a member free to choose sells from any warehouse', { role: 'sales', warehouse_id: 3, can_change_warehouse: true }, 'sales', 1, null],
    ['a member bound to warehouse 3 cannot sell from 2', { role: 'sales', warehouse_id: 3, can_change_warehouse: false }, 'sales', 1, 'warehouse'],
    ['a sales member bound to account 4 cannot pay into 9', { role: 'sales', financial_account_id: 4 }, 'sales', 1, 'account'],
    ['a viewer may not sell', null, 'viewer', 1, 'SalesWriteDenied'],
    ['without an organization nothing is written', null, 'owner', undefined, 'Active organization ID required'],
  ])('%s', async (_case, member, role, organizationId, refusal) => {
    const store = seller();
    const result = sellAtCounter(store, ROLES[role].permissions, member, organizationId, sale);
    if (refusal === null) {
      await result;
      expect(store.calls).toEqual([{ ...sale, organization_id: organizationId, lines: [sale.lines[0]] }]);
      return;
    }
    const error = await result.catch((e: Error) => e);
    expect(error instanceof CounterLockError ? error.lock : (error as Error).name === 'SalesWriteDenied' ? 'SalesWriteDenied' : (error as Error).message).toBe(refusal);
    expect(store.calls).toEqual([]);
  });

  it('reads the bindings of a member row', () => {
    expect(memberBinding({ role: 'manager', warehouse_id: 3, financial_account_id: 4, can_change_warehouse: false })).toEqual({ warehouseId: 3, accountId: 4, isWarehouseLocked: true, isAccountLocked: true });
    expect(memberBinding({ role: 'manager', financial_account_id: 4 })).toEqual({ accountId: 4, isWarehouseLocked: false, isAccountLocked: false });
  });
});

describe('the settlement account', () => {
  const boundCash = { id: 1, type: 'cashbox', warehouse_id: 2 };
  const defaultCash = { id: 2, type: 'cashbox', is_default: true };
  const terminal = { id: 3, type: 'pos' };
  const bank = { id: 4, type: 'bank', is_default: true };
  const accounts = [defaultCash, boundCash, terminal, bank];
  it.each<[string, Parameters<typeof pickSettlementAccount>[0], number | undefined]>([
    ['cash picks the cashbox bound to the warehouse', { accounts, paymentType: 'cash', warehouseId: 2 }, 1],
    ['with none bound, the remembered choice wins over the default', { accounts, paymentType: 'cash', warehouseId: 9, remembered: '4' }, 4],
    ['cash without either takes the default cashbox', { accounts, paymentType: 'cash', warehouseId: 9 }, 2],
    ['a terminal sale takes the terminal', { accounts, paymentType: 'pos' }, 3],
    ["the member's own account comes first", { accounts, paymentType: 'pos', memberAccountId: 2 }, 2],
    ['no account gives none', { accounts: [], paymentType: 'cash' }, undefined],
  ])('%s', (_case, choice, expected) => {
    expect(pickSettlementAccount(choice)).toBe(expected);
  });
});
