// Many tills of one shop against the real peer: the service keeps the stock and the balances itself, so
// two tills selling one variant at once, a third device booking a customer's ledger and the shop's web
// orders all count, each exactly once; and an online sale whose answer is lost after any of its requests
// lands whole once through the replay.
import { afterAll, beforeAll, beforeEach, describe, expect, inject, it, vi } from 'vitest';
import { addMember, newDevice, use, type Device } from '../../tests/support/peer';
import { startWooDouble, type WooDouble } from '../../tests/woocommerce-double/server.mjs';
import type { CloudRecord } from '../store/cloud/directusClient';
import { isDesktopHost } from '../store/host';
import { MemoryQueueStore } from '../store/sync/queueStore';
import { SyncManager } from '../store/sync/SyncManager';
import { normalizeId } from '../store/records';
import { copyKey } from '../store/collections';
import { partyBalance } from '../accounting/balance-rules';
import { data, firstStockRecordOnce, held, programOf, saleOf, serviceKeepsFigures, serviceKeepsShiftTotals, stockedShop, tillsSellAtOnce, type TillShop, TILL_PRICE as PRICE, TILL_STOCK as STOCK, query } from '../../tests/support/figuresScenario';
import { answerLostAfterEachRequest, killedAfterEachRequest, newPurchaseKilledAtEachRequest, newTransferKilledAtEachRequest, NEW_PURCHASES, NEW_TRANSFERS, requestsOf, RESENT_TRANSFERS, transferWithRequestsSentAgain, expenseKilledAsTheQueueLetsGo } from '../../tests/support/killedSaves';
import { defaultAccounts, nowIso } from '../accounting/accounting-records';
import type { SaleInput } from './record-sales-storage';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const SALES_PER_TILL = 50;
const partyBalanceOf = (entries: CloudRecord[], customer: number) => partyBalance(entries, { type: 'customer', id: customer });
const LEDGER_ENTRIES = 20;
const WEB_ORDERS = 10;
const WEBHOOK_SECRET = 'whsec-many-tills';

beforeEach(() => {
  vi.mocked(isDesktopHost).mockReturnValue(true);
  SyncManager.useStore(new MemoryQueueStore());
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

/** Runs `work` with the service out of reach: every request fails as a connection refused does. */
async function awayFrom<T>(work: () => Promise<T>): Promise<T> {
  const away = vi.spyOn(globalThis, 'fetch').mockImplementation(async () => {
    throw new TypeError('fetch failed');
  });
  try {
    return await work();
  } finally {
    away.mockRestore();
  }
}

/**
 * The shop's starting accounts made in the service by another device of its owner: this device's copy
 * holds none of them, and their ids come after ones the service gave and took back, so none is an id a
 * fresh copy would give its first records.
 */
async function accountsMadeElsewhere(shop: TillShop): Promise<void> {
  const token = use(shop.device).getToken();
  const other = newDevice();
  other.client.setToken(token);
  const [first, ...rest] = defaultAccounts(shop.orgId, null, nowIso());
  for (let i = 0; i < 20; i++) {
    const spare = await other.client.createItem<CloudRecord>('financial_accounts', { ...first, name: `حساب موقت ${i}` });
    await other.client.deleteItem('financial_accounts', Number(spare.id));
  }
  for (const account of [first!, ...rest]) await other.client.createItem('financial_accounts', account);
  use(shop.device);
}

/** The shop's accounts in the service, by type. */
async function accountsOfShop(shop: TillShop): Promise<Record<string, number>> {
  const rows = await use(shop.device).getItems<CloudRecord>('financial_accounts', { filter: { organization_id: { _eq: shop.orgId } } });
  return Object.fromEntries(rows.map((a) => [String(a.type), Number(a.id)]));
}

/** What the service holds of the sale under `key`: its state, lines, stock taken and deposits with their accounts. */
async function saleHeld(shop: TillShop, key: string): Promise<string[]> {
  const service = await held(shop);
  const accounts = Object.fromEntries(Object.entries(await accountsOfShop(shop)).map(([type, id]) => [id, type]));
  return service.orders.filter((o) => o.sale_key === key).map((o) => {
    const own = (r: CloudRecord) => String(r.reference_id) === String(o.id);
    const lines = service.lines.filter((l) => normalizeId(l.order_id) === normalizeId(o.id)).length;
    const taken = service.movements.filter(own).reduce((sum, m) => sum + (m.type === 'sale' ? 1 : -1) * Number(m.quantity), 0);
    const deposits = service.deposits.filter(own).map((d) => `${Number(d.amount)} into ${accounts[Number(d.destination_account_id)] ?? `unknown ${String(d.destination_account_id)}`}`);
    return `${String(o.status)}/${String(o.payment_status)} lines ${lines} taken ${taken} deposits ${deposits.join(', ') || 'none'}`;
  });
}

describe('many tills of one shop', () => {
  let woo: WooDouble;
  beforeAll(async () => {
    woo = await startWooDouble({ secret: 'cs_many_tills' });
  });
  afterAll(async () => {
    await woo?.stop();
  });

  it('two tills selling one variant, a ledger booked for their customer and web orders of the variant all count once', async () => {
    const shop = await stockedShop('tills');
    const seller = await addMember(shop, 'sales');
    await use(shop.device).createItem('woocommerce_settings', {
      organization_id: shop.orgId, site_url: woo.url, consumer_key: woo.key, consumer_secret: woo.secret, webhook_secret: WEBHOOK_SECRET, warehouse_id: shop.warehouse,
    });
    const webhook = `${inject('peerUrl')}/woocommerce/webhook?org_id=${shop.orgId}`;
    const webOrders = async () => {
      for (let i = 0; i < WEB_ORDERS; i++) {
        const order = woo.control.addOrder({ status: 'processing', line_items: [{ sku: `MT-tills`, quantity: 1, price: PRICE }] });
        expect((await woo.control.sendWebhook({ url: webhook, order, secret: WEBHOOK_SECRET })).status).toBe(200);
      }
    };
    await tillsSellAtOnce({
      shop, creditTill: programOf(shop.device), cashTill: programOf(seller), offices: [programOf(shop.device)],
      sales: SALES_PER_TILL, receipts: LEDGER_ENTRIES, alongside: webOrders, alsoSold: WEB_ORDERS,
    });
  }, 180_000);

  it('refuses a member\'s write of a figure the service keeps, and takes the stored value sent again without a change', async () => {
    const shop = await stockedShop('figures');
    const seller = await addMember(shop, 'sales');
    const client = use(shop.device);
    const [stock] = await client.getItems<CloudRecord>('inventory_items', { filter: { organization_id: { _eq: shop.orgId } } });
    // [who, collection, id, change]
    const writes: Array<[Device, string, number, Record<string, unknown>]> = [
      [shop.device, 'inventory_items', Number(stock!.id), { quantity: 5 }],
      [seller, 'inventory_items', Number(stock!.id), { reserved_quantity: 2 }],
      [shop.device, 'customers', shop.customer, { balance: 70 }],
      [seller, 'customers', shop.customer, { balance: -1 }],
    ];
    for (const [device, collection, id, change] of writes) {
      await expect(use(device).updateItem(collection, id, change)).rejects.toThrow(/kept by the service/);
    }
    await use(shop.device).updateItem('customers', shop.customer, { balance: 0, name: 'مینا رحیمی' });
    const after = await held(shop);
    expect([after.stock, after.balance]).toEqual([[STOCK], 0]);
  });

  it('moves stock and balances with their records, refuses a member\'s write of them, and lands a sale whole once (as the fake service does)', async () => {
    const shop = await stockedShop('steps');
    const client = use(shop.device);
    const fresh = await client.createItem<CloudRecord>('product_variants', { organization_id: shop.orgId, sku: 'steps-fresh' });
    const variant = await client.createItem<CloudRecord>('product_variants', { organization_id: shop.orgId, sku: 'steps-ten', cost: 50 });
    await client.createItem('inventory_items', { organization_id: shop.orgId, variant_id: variant.id, warehouse_id: shop.warehouse, quantity: 10, reserved_quantity: 0, damaged_quantity: 0, available_quantity: 10 });
    await serviceKeepsFigures({ url: inject('peerUrl'), token: client.getToken()!, orgId: shop.orgId, warehouse: shop.warehouse, variant: Number(variant.id), fresh: Number(fresh.id), customer: shop.customer });
  });

  it('makes a variant\'s first stock record once on every path that makes one, a catalog save racing a first movement included (as the fake service does)', async () => {
    const shop = await stockedShop('first');
    const manager = await addMember(shop, 'manager');
    await use(shop.device).createItem('woocommerce_settings', {
      organization_id: shop.orgId, site_url: woo.url, consumer_key: woo.key, consumer_secret: woo.secret, webhook_secret: WEBHOOK_SECRET, warehouse_id: shop.warehouse,
    });
    const webhook = `${inject('peerUrl')}/woocommerce/webhook?org_id=${shop.orgId}`;
    await firstStockRecordOnce({
      url: inject('peerUrl'), token: use(shop.device).getToken()!, orgId: shop.orgId, warehouse: shop.warehouse, programs: [programOf(shop.device), programOf(manager)],
      async webOrder(sku) {
        const order = woo.control.addOrder({ status: 'processing', line_items: [{ sku, quantity: 1, price: PRICE }] });
        expect((await woo.control.sendWebhook({ url: webhook, order, secret: WEBHOOK_SECRET })).status).toBe(200);
      },
    });
  }, 120_000);

  it('keeps a closed shift\'s totals as its sales land late, are cancelled, refunded or removed (as the fake service does)', async () => {
    const shop = await stockedShop('shift-totals');
    await serviceKeepsShiftTotals({ url: inject('peerUrl'), token: use(shop.device).getToken()!, orgId: shop.orgId, warehouse: shop.warehouse, variant: shop.variant, fresh: shop.variant, customer: shop.customer });
  });

  it('a sale made offline in a shift that another device closes before it lands is counted in that shift\'s totals', async () => {
    const shop = await stockedShop('late-sale');
    const seller = await addMember(shop, 'sales');
    const till = programOf(seller);
    const office = programOf(shop.device);
    await office.getFinancialAccounts({ organization_id: shop.orgId });
    const shift = await till.savePosShift({ organization_id: shop.orgId, user_id: seller.userId, warehouse_id: shop.warehouse, status: 'open', opening_balance: 0, opened_at: new Date().toISOString() });
    // The till names the shift it holds, as its sale entry does.
    const mine = { user_created: seller.userId, pos_shift_id: shift.id };
    await till.submitSale(saleOf(shop, 'late-online', mine));
    // The till loses the service: its next sale is kept on the device and queued.
    const away = vi.spyOn(globalThis, 'fetch').mockRejectedValue(new TypeError('fetch failed'));
    await till.submitSale(saleOf(shop, 'late-offline', { ...mine, payment_method: 'credit', customer_id: shop.customer }));
    away.mockRestore();
    // The manager closes the shift from the office before the till is back.
    expect(await office.closePosShift(shift.id, PRICE, '')).toMatchObject({ status: 'closed', total_orders_count: 1, total_sales_amount: PRICE });
    await SyncManager.syncLocalToCloud(till as never);
    expect(await SyncManager.getQueue()).toEqual([]);

    const stamped = (await held(shop)).orders.filter((o) => normalizeId(o.pos_shift_id) === normalizeId(shift.id));
    expect(stamped.map((o) => o.sale_key).sort()).toEqual(['late-offline', 'late-online']);
    const listed = (await office.getPosShifts({ organization_id: shop.orgId })).find((s) => normalizeId(s.id) === normalizeId(shift.id));
    expect(listed).toMatchObject({ status: 'closed', total_orders_count: 2, total_sales_amount: 2 * PRICE, total_cash_amount: PRICE, total_credit_amount: PRICE });
  });

  it('an online sale whose answer is lost after any of its requests lands whole once through the replay', async () => {
    const shop = await stockedShop('cuts');
    const program = programOf(shop.device);
    await program.getFinancialAccounts({ organization_id: shop.orgId });
    const sale = (key: string) => saleOf(shop, key, { payment_method: 'pos', customer_id: shop.customer });
    // The requests one sale makes, counted on a sale that goes through.
    const requests = await requestsOf(() => program.submitSale(sale('whole')));
    expect(requests).toBeGreaterThan(0);
    await answerLostAfterEachRequest(() => program, requests, async (cut) => () => program.submitSale(sale(`cut-${cut}`)));

    const service = await held(shop);
    const sales = requests + 1;
    expect(service.orders.map((o) => o.sale_key).sort()).toEqual(['whole', ...Array.from({ length: requests }, (_, i) => `cut-${i + 1}`)].sort());
    expect(service.lines).toHaveLength(sales);
    expect(service.movements).toHaveLength(sales);
    expect(service.stock).toEqual([STOCK - sales]);
    expect(service.deposits.map((d) => Number(d.amount))).toEqual(Array.from({ length: sales }, () => PRICE));
    const byOrder = new Map<string, string[]>();
    for (const entry of service.entries) byOrder.set(String(entry.reference_id), [...(byOrder.get(String(entry.reference_id)) ?? []), String(entry.transaction_type)].sort());
    expect([...byOrder.values()]).toEqual(Array.from({ length: sales }, () => ['receipt', 'sale_invoice']));
    expect(service.balance).toBe(0);
    expect(service.orders.every((o) => normalizeId(o.customer_id) === shop.customer)).toBe(true);
  });

  // [what the device does to the sale before the replay, the sale asked, what the service then holds]
  it.each([
    ['deletes', 'cash', { orders: 0, stock: STOCK, deposits: 0, paid: [] }],
    ['cancels', 'cash', { orders: 1, stock: STOCK, deposits: 0, paid: [] }],
    ['settles', 'credit', { orders: 1, stock: STOCK - 1, deposits: 1, paid: ['paid'] }],
  ] as const)('a sale whose answer was lost and which the device then %s ends in the service as the device left it', async (change, method, wanted) => {
    const shop = await stockedShop(`lost-${change}`);
    const program = programOf(shop.device);
    await program.getFinancialAccounts({ organization_id: shop.orgId });
    const realFetch = globalThis.fetch;
    // The sale reaches the service and lands whole; its answer never comes back.
    const cutting = vi.spyOn(globalThis, 'fetch').mockImplementation(async (...args) => {
      const answer = await realFetch(...args);
      if (String(args[0]).includes('/pelmora/sale')) throw new TypeError('fetch failed');
      return answer;
    });
    const { order } = await program.submitSale(saleOf(shop, `lost-${change}`, { payment_method: method, customer_id: shop.customer }));
    cutting.mockRestore();
    if (change === 'deletes') await program.deleteOrder(order.id);
    else if (change === 'cancels') await program.changeOrderStatus(order.id, 'cancelled');
    else await program.settleOrder(order.id);
    await SyncManager.syncLocalToCloud(program as never);
    await SyncManager.syncLocalToCloud(program as never);
    expect(await SyncManager.getQueue()).toEqual([]);
    const service = await held(shop);
    expect({
      orders: service.orders.length,
      stock: service.stock[0],
      deposits: service.deposits.length,
      paid: service.orders.filter((o) => o.status !== 'cancelled' && (o.payment_status === 'paid' || o.payment_status === 'settled')).map(() => 'paid'),
    }).toEqual(wanted);
    expect(service.balance).toBe(partyBalanceOf(service.entries, shop.customer));
  });

  // [what the till does while the service is away, what it read before, the account the money must reach, the shop]
  it.each([
    ['sells on credit and settles the sale', 'nothing (another device made the accounts)', 'cashbox', 'unread'],
    ['sells on credit and settles the sale into the bank account', 'the accounts', 'bank', 'settled-bank'],
    ['sells for cash into the bank account', 'the accounts', 'bank', 'cash-bank'],
    ['sells on credit and settles the sale', 'the accounts for a sale over a minute before', 'cashbox', 'old-view'],
  ] as const)('a till that %s offline, having read %s, lands the sale whole once through the replay', async (act, before, into, name) => {
    const shop = await stockedShop(`offline-${name}`);
    const till = programOf(shop.device);
    if (before === 'nothing (another device made the accounts)') await accountsMadeElsewhere(shop);
    else {
      await till.getFinancialAccounts({ organization_id: shop.orgId });
    }
    const accounts = await accountsOfShop(shop);
    const realNow = Date.now.bind(Date);
    const clock = vi.spyOn(Date, 'now');
    if (before === 'the accounts for a sale over a minute before') {
      await till.submitSale(saleOf(shop, 'online-first'));
      clock.mockImplementation(() => realNow() + 61_000);
    }
    const credit = act.startsWith('sells on credit');
    const asked: Partial<SaleInput> = credit ? { payment_method: 'credit', customer_id: shop.customer } : { payment_method: 'cash', account_id: accounts.bank };
    await awayFrom(async () => {
      const { order } = await till.submitSale(saleOf(shop, 'offline', asked));
      if (credit) await till.settleOrder(order.id, act.endsWith('bank account') ? { account_id: accounts.bank } : {});
    });
    await SyncManager.syncLocalToCloud(till as never);
    await SyncManager.syncLocalToCloud(till as never);
    clock.mockRestore();

    expect(await SyncManager.getQueue()).toEqual([]);
    expect(await saleHeld(shop, 'offline')).toEqual([`completed/paid lines 1 taken 1 deposits ${PRICE} into ${into}`]);
    const service = await held(shop);
    expect(service.stock).toEqual([STOCK - service.orders.length]);
    expect([service.balance, partyBalanceOf(service.entries, shop.customer)]).toEqual([0, 0]);
  });

  it('an offline credit sale settled offline, its replay killed after any of its requests, lands whole once', async () => {
    const shop = await stockedShop('killed-offline-settle');
    await accountsMadeElsewhere(shop);
    // Each sale on a till whose copy holds none of the shop's accounts (the replay before read them).
    const offlineSettled = (key: string) =>
      awayFrom(async () => {
        shop.device.storage.removeItem(copyKey('financial_accounts'));
        const till = programOf(shop.device);
        const { order } = await till.submitSale(saleOf(shop, key, { payment_method: 'credit', customer_id: shop.customer }));
        await till.settleOrder(order.id);
      });
    // The requests a replay makes, counted on the second (the first also reads the customer's name).
    let requests = 0;
    for (const key of ['first', 'counted']) {
      await offlineSettled(key);
      requests = await requestsOf(() => SyncManager.syncLocalToCloud(programOf(shop.device) as never));
      expect(await SyncManager.getQueue()).toEqual([]);
    }
    expect(requests).toBeGreaterThan(1);
    await killedAfterEachRequest(() => programOf(shop.device), requests, async (kill) => {
      await offlineSettled(`killed-${kill}`);
      return () => SyncManager.syncLocalToCloud(programOf(shop.device) as never);
    });

    for (const key of ['first', 'counted', ...Array.from({ length: requests }, (_, i) => `killed-${i + 1}`)]) {
      expect([key, await saleHeld(shop, key)]).toEqual([key, [`completed/paid lines 1 taken 1 deposits ${PRICE} into cashbox`]]);
    }
    const service = await held(shop);
    expect(service.stock).toEqual([STOCK - requests - 2]);
    expect([service.balance, partyBalanceOf(service.entries, shop.customer)]).toEqual([0, 0]);
  }, 300_000);

  it.each(['cancels', 'settles', 'deletes'] as const)('an order the program %s, killed after any of the requests that takes, is finished by the replay', async (change) => {
    const shop = await stockedShop(`killed-${change}`);
    await programOf(shop.device).getFinancialAccounts({ organization_id: shop.orgId });
    const act = (program: ReturnType<typeof programOf>, id: unknown) =>
      change === 'cancels' ? program.changeOrderStatus(id, 'cancelled') : change === 'settles' ? program.settleOrder(id) : program.deleteOrder(id);
    const sell = async (key: string) => (await programOf(shop.device).submitSale(saleOf(shop, key, change === 'settles' ? { payment_method: 'credit', customer_id: shop.customer } : {}))).order.id;
    // The requests the change makes, counted on one that goes through.
    const first = await sell('counted');
    const requests = await requestsOf(() => act(programOf(shop.device), first));
    expect(requests).toBeGreaterThan(1);
    await killedAfterEachRequest(() => programOf(shop.device), requests, async (kill) => {
      const id = await sell(`killed-${kill}`);
      return () => act(programOf(shop.device), id);
    });

    const service = await held(shop);
    const sold = requests + 1;
    const moved = new Map<string, number>();
    for (const m of service.movements) moved.set(String(m.reference_id), (moved.get(String(m.reference_id)) ?? 0) + (m.type === 'sale' ? -1 : 1) * Number(m.quantity));
    const deposits = new Map<string, number>();
    for (const d of service.deposits) deposits.set(String(d.reference_id), (deposits.get(String(d.reference_id)) ?? 0) + 1);
    // Each order whole: as it was before the change (a kill before the change was kept), or as the change leaves it.
    const before = change === 'settles' ? 'completed/pending net -1 deposits 0' : 'completed/paid net -1 deposits 1';
    const after = change === 'cancels' ? 'cancelled/paid net 0 deposits 0' : change === 'settles' ? 'completed/paid net -1 deposits 1' : undefined;
    const states = service.orders.map((o) => `${String(o.status)}/${String(o.payment_status)} net ${moved.get(String(o.id)) ?? 0} deposits ${deposits.get(String(o.id)) ?? 0}`);
    expect(states.filter((state) => state !== before && state !== after)).toEqual([]);
    // The first order's change went through; the others' changes landed from the moment the change was kept.
    const changed = after === undefined ? sold - service.orders.length : states.filter((state) => state === after).length;
    expect(changed).toBeGreaterThan(1);
    const leftOver = [...moved].filter(([ref, net]) => net !== 0 && !service.orders.some((o) => String(o.id) === ref));
    expect(leftOver).toEqual([]);
    expect(service.stock[0]).toBe(STOCK - service.orders.filter((_, i) => states[i]!.includes('net -1')).length);
    expect(service.balance).toBe(partyBalanceOf(service.entries, shop.customer));
  }, 300_000);

  // [how the sale stays on the device under a temporary id, what the program then does online]
  it.each([
    ['made offline', 'cancels'],
    ['whose answer was lost', 'cancels'],
    ['made offline', 'settles'],
    ['whose answer was lost', 'settles'],
  ] as const)('a sale %s that the program %s online, killed after any of the requests that takes, is finished by the replay', async (made, change) => {
    const shop = await stockedShop(`queued-${made === 'made offline' ? 'offline' : 'lost'}-${change}`);
    await programOf(shop.device).getFinancialAccounts({ organization_id: shop.orgId });
    const asked: Partial<SaleInput> = { payment_method: change === 'settles' ? 'credit' : 'cash', customer_id: shop.customer };
    const realFetch = globalThis.fetch;
    const sell = async (key: string) => {
      if (made === 'made offline') return (await awayFrom(() => programOf(shop.device).submitSale(saleOf(shop, key, asked)))).order.id;
      // The sale lands whole in the service; its answer never comes back.
      const cutting = vi.spyOn(globalThis, 'fetch').mockImplementation(async (...args) => {
        const answer = await realFetch(...args);
        if (String(args[0]).includes('/pelmora/sale')) throw new TypeError('fetch failed');
        return answer;
      });
      try {
        return (await programOf(shop.device).submitSale(saleOf(shop, key, asked))).order.id;
      } finally {
        cutting.mockRestore();
      }
    };
    const act = (id: unknown) => (change === 'cancels' ? programOf(shop.device).changeOrderStatus(id, 'cancelled') : programOf(shop.device).settleOrder(id));
    // The requests the change makes, counted on the second (the first also reads what the program holds once).
    await act(await sell('first'));
    const counted = await sell('counted');
    const requests = await requestsOf(() => act(counted));
    expect(requests).toBeGreaterThan(1);
    await killedAfterEachRequest(() => programOf(shop.device), requests, async (kill) => {
      const id = await sell(`killed-${kill}`);
      return () => act(id);
    });

    const service = await held(shop);
    const own = (o: CloudRecord) => (r: CloudRecord) => String(r.reference_id) === String(o.id);
    // Each sale whole: as it was before the change (a kill before the change was kept), or as the change leaves it.
    const states = service.orders.map((o) => {
      const net = service.movements.filter(own(o)).reduce((sum, m) => sum + (m.type === 'sale' ? -1 : 1) * Number(m.quantity), 0);
      const lines = service.lines.filter((l) => normalizeId(l.order_id) === normalizeId(o.id)).length;
      const entries = service.entries.filter(own(o)).map((e) => String(e.transaction_type)).sort().join('+') || 'none';
      return `${String(o.status)}/${String(o.payment_status)} lines ${lines} net ${net} deposits ${service.deposits.filter(own(o)).length} entries ${entries}`;
    });
    const before = change === 'cancels' ? 'completed/paid lines 1 net -1 deposits 1 entries receipt+sale_invoice' : 'completed/pending lines 1 net -1 deposits 0 entries sale_invoice';
    const after = change === 'cancels' ? 'cancelled/paid lines 1 net 0 deposits 0 entries none' : 'completed/paid lines 1 net -1 deposits 1 entries receipt+sale_invoice';
    expect(service.orders.map((o) => o.sale_key).sort()).toEqual(['counted', 'first', ...Array.from({ length: requests }, (_, i) => `killed-${i + 1}`)].sort());
    expect(states.filter((state) => state !== before && state !== after)).toEqual([]);
    expect(states.filter((state) => state === after).length).toBeGreaterThan(1);
    expect(service.stock[0]).toBe(STOCK - states.filter((state) => state.includes('net -1')).length);
    expect(service.balance).toBe(partyBalanceOf(service.entries, shop.customer));
  }, 900_000);

  it('an order the program deletes, one of whose requests the network sends again after its answer was lost, is gone whole', async () => {
    const shop = await stockedShop('resent-delete');
    const program = programOf(shop.device);
    await program.getFinancialAccounts({ organization_id: shop.orgId });
    // Two lines and a customer: a deletion takes back stock, money and ledger, then removes each line.
    const sell = async (key: string) =>
      (await program.submitSale(saleOf(shop, key, { customer_id: shop.customer, lines: [1, 2].map((quantity) => ({ variant_id: shop.variant, quantity, unit_price: PRICE })) }))).order.id;
    const counted = await sell('counted');
    const requests = await requestsOf(() => program.deleteOrder(counted));
    expect(requests).toBeGreaterThan(3);
    const realFetch = globalThis.fetch;
    for (let repeated = 1; repeated <= requests; repeated++) {
      const id = await sell(`resent-${repeated}`);
      let sent = 0;
      // A kept-alive connection dropped before the answer: the network layer sends an idempotent request again.
      const resending = vi.spyOn(globalThis, 'fetch').mockImplementation(async (...args) => {
        sent++;
        const method = String((args[1] as RequestInit | undefined)?.method ?? 'GET').toUpperCase();
        if (sent === repeated && method !== 'POST' && method !== 'PATCH') await realFetch(...args);
        return realFetch(...args);
      });
      await program.deleteOrder(id).catch(() => undefined);
      resending.mockRestore();
      await SyncManager.syncLocalToCloud(program as never);
      expect([repeated, await SyncManager.getQueue()]).toEqual([repeated, []]);
    }
    const service = await held(shop);
    expect({ orders: service.orders.length, lines: service.lines.length, stock: service.stock[0], deposits: service.deposits.length }).toEqual({ orders: 0, lines: 0, stock: STOCK, deposits: 0 });
    expect(service.balance).toBe(partyBalanceOf(service.entries, shop.customer));
  }, 300_000);

  it('a transfer sent, killed after any of the requests that takes, is finished by the replay', async () => {
    const shop = await stockedShop('killed-transfer');
    const client = use(shop.device);
    const other = Number((await client.createItem<CloudRecord>('warehouses', { organization_id: shop.orgId, name: 'انبار دوم' })).id);
    const send = (number: string) =>
      programOf(shop.device).saveStockTransfer({ organization_id: shop.orgId, from_warehouse_id: shop.warehouse, to_warehouse_id: other, transfer_number: number, status: 'in_transit' }, [{ variant_id: shop.variant, quantity: 2 }]);
    const requests = await requestsOf(() => send('TRF-000001'));
    expect(requests).toBeGreaterThan(2);
    await killedAfterEachRequest(() => programOf(shop.device), requests, async (kill) => () => send(`TRF-${String(100000 + kill)}`));

    // Each transfer whole: a draft that moved nothing (killed before it was sent), or sent with its stock out.
    const transfers = await client.getItems<CloudRecord>('stock_transfers', { filter: { organization_id: { _eq: shop.orgId } } });
    const movements = await client.getItems<CloudRecord>('inventory_movements', { filter: { _and: [{ organization_id: { _eq: shop.orgId } }, { reference_type: { _eq: 'transfer' } }] } });
    const out = new Map<string, number>();
    for (const m of movements) out.set(String(m.reference_id), (out.get(String(m.reference_id)) ?? 0) + Number(m.quantity));
    const states = transfers.map((t) => `${String(t.status)} moved ${out.get(String(t.id)) ?? 0}`);
    expect(states.filter((state) => state !== 'draft moved 0' && state !== 'in_transit moved 2')).toEqual([]);
    expect(states.filter((state) => state === 'in_transit moved 2').length).toBeGreaterThan(1);
    const [stock] = await client.getItems<CloudRecord>('inventory_items', { filter: { _and: [{ variant_id: { _eq: shop.variant } }, { warehouse_id: { _eq: shop.warehouse } }] } });
    expect(Number(stock!.quantity)).toBe(STOCK - 2 * states.filter((state) => state === 'in_transit moved 2').length);
  }, 300_000);

  it.each(RESENT_TRANSFERS)('a transfer %s, is whole', async (how) => {
    const shop = await stockedShop(how.startsWith('sent') ? 'resent-send' : 'resent-receipt');
    const client = use(shop.device);
    const other = Number((await client.createItem<CloudRecord>('warehouses', { organization_id: shop.orgId, name: 'انبار دوم' })).id);
    const service = { url: inject('peerUrl'), token: client.getToken()!, orgId: shop.orgId, warehouse: shop.warehouse, other, variant: shop.variant };
    await transferWithRequestsSentAgain(service, () => programOf(shop.device), how);
  }, 300_000);

  it('a purchase received, killed after any of the requests that takes, is finished by the replay', async () => {
    const shop = await stockedShop('killed-receipt');
    const client = use(shop.device);
    const supplier = Number((await client.createItem<CloudRecord>('suppliers', { organization_id: shop.orgId, name: 'تولیدی نگین', balance: 0 })).id);
    const order = async () =>
      (await programOf(shop.device).savePurchaseOrder({ organization_id: shop.orgId, supplier_id: supplier, warehouse_id: shop.warehouse, status: 'ordered' }, [{ variant_id: shop.variant, quantity_ordered: 10, unit_cost: 50_000 }])).id;
    const first = await order();
    const requests = await requestsOf(() => programOf(shop.device).receivePurchaseOrder(first));
    expect(requests).toBeGreaterThan(2);
    await killedAfterEachRequest(() => programOf(shop.device), requests, async () => {
      const id = await order();
      return () => programOf(shop.device).receivePurchaseOrder(id);
    });

    // Each order whole: ordered with nothing booked (killed before the receipt was kept), or received with its stock and invoice.
    const orders = await client.getItems<CloudRecord>('purchase_orders', { filter: { organization_id: { _eq: shop.orgId } } });
    const movements = await client.getItems<CloudRecord>('inventory_movements', { filter: { _and: [{ organization_id: { _eq: shop.orgId } }, { reference_type: { _eq: 'purchase_order' } }] } });
    const entries = await client.getItems<CloudRecord>('person_transactions', { filter: { _and: [{ organization_id: { _eq: shop.orgId } }, { supplier_id: { _eq: supplier } }] } });
    const moved = new Map<string, number>();
    for (const m of movements) moved.set(String(m.reference_id), (moved.get(String(m.reference_id)) ?? 0) + Number(m.quantity));
    const invoices = new Map<string, number>();
    for (const e of entries.filter((x) => x.status !== 'cancelled')) invoices.set(String(e.reference_id), (invoices.get(String(e.reference_id)) ?? 0) + Number(e.amount));
    const states = orders.map((o) => `${String(o.status)} moved ${moved.get(String(o.id)) ?? 0} invoiced ${invoices.get(String(o.id)) ?? 0}`);
    expect(states.filter((state) => state !== 'ordered moved 0 invoiced 0' && state !== 'received moved 10 invoiced 500000')).toEqual([]);
    expect(states.filter((state) => state.startsWith('received')).length).toBeGreaterThan(1);
    const [record] = await client.getItems<CloudRecord>('suppliers', { filter: { id: { _eq: supplier } } });
    expect(Number(record!.balance)).toBe(500_000 * states.filter((state) => state.startsWith('received')).length);
  }, 300_000);

  it('a purchase received while another device books for its supplier lands whole, the balance moved by both', async () => {
    const shop = await stockedShop('supplier-two-devices');
    const service = { url: inject('peerUrl'), token: use(shop.device).getToken()! };
    const supplier = Number((await data(service, 'POST', '/items/suppliers', { organization_id: shop.orgId, name: 'تولیدی دو دستگاه', balance: 0 })).id);
    const office = programOf(shop.device);
    const warehouseDesk = programOf(shop.device);
    const order = await warehouseDesk.savePurchaseOrder({ organization_id: shop.orgId, supplier_id: supplier, warehouse_id: shop.warehouse, status: 'ordered' }, [{ variant_id: shop.variant, quantity_ordered: 10, unit_cost: 50_000 }]);
    // Once the receipt's invoice is in, the office pays the supplier before the receipt's next look at it.
    const realFetch = globalThis.fetch;
    let invoiced = false;
    let paid = false;
    const between = vi.spyOn(globalThis, 'fetch').mockImplementation(async (input, init) => {
      const url = input instanceof Request ? input.url : String(input);
      const method = (init?.method ?? (input instanceof Request ? input.method : 'GET')).toUpperCase();
      if (invoiced && !paid && url.includes('/items/suppliers')) {
        paid = true;
        await office.savePersonTransaction({ organization_id: shop.orgId, party_type: 'supplier', supplier_id: supplier, transaction_type: 'pay_money', type: 'debtor', amount: 100_000, description: 'پرداخت دفتر' });
      }
      if (method === 'POST' && url.includes('/items/person_transactions')) invoiced = true;
      return realFetch(input, init);
    });
    try {
      await warehouseDesk.receivePurchaseOrder(order.id);
    } finally {
      between.mockRestore();
    }
    expect(paid).toBe(true);
    expect(await SyncManager.getQueue()).toEqual([]);
    const own = (more: object) => query({ _and: [{ organization_id: { _eq: shop.orgId } }, more] });
    const entries = (await data<CloudRecord[]>(service, 'GET', `/items/person_transactions?${own({ supplier_id: { _eq: supplier } })}`)).filter((e) => e.status !== 'cancelled');
    expect(entries.map((e) => Number(e.amount)).sort((a, b) => a - b)).toEqual([100_000, 500_000]);
    expect(Number((await data(service, 'GET', `/items/suppliers/${supplier}`)).balance)).toBe(partyBalance(entries, { type: 'supplier', id: supplier }));
  });

  it.each(NEW_PURCHASES)('a new purchase order %s, killed after any of the requests that takes, is finished by the replay', async (how, whole) => {
    const shop = await stockedShop(`killed-new-purchase-${how.replace(/\W+/g, '-')}`);
    const service = { url: inject('peerUrl'), token: use(shop.device).getToken()!, orgId: shop.orgId, warehouse: shop.warehouse, variant: shop.variant, stock: STOCK };
    await newPurchaseKilledAtEachRequest(service, () => programOf(shop.device), how, whole);
  }, 300_000);

  it.each(NEW_TRANSFERS)('a new transfer %s, killed after any of the requests that takes, is finished by the replay', async (how, whole) => {
    const shop = await stockedShop(`killed-new-transfer-${how.replace(/\W+/g, '-')}`);
    const client = use(shop.device);
    const other = Number((await client.createItem<CloudRecord>('warehouses', { organization_id: shop.orgId, name: 'انبار دوم' })).id);
    const second = Number((await client.createItem<CloudRecord>('product_variants', { organization_id: shop.orgId, sku: `MT-second-${shop.orgId}`, cost: 60_000 })).id);
    await client.createItem('inventory_items', { organization_id: shop.orgId, variant_id: second, warehouse_id: shop.warehouse, quantity: STOCK, reserved_quantity: 0, damaged_quantity: 0 });
    const service = { url: inject('peerUrl'), token: client.getToken()!, orgId: shop.orgId, warehouse: shop.warehouse, other, variants: [shop.variant, second] as const, stock: STOCK };
    await newTransferKilledAtEachRequest(service, () => programOf(shop.device), how, whole);
  }, 300_000);

  it('an expense paid from an account, killed after any of the requests that takes, is finished by the replay', async () => {
    const shop = await stockedShop('killed-expense');
    const client = use(shop.device);
    const accounts = await programOf(shop.device).getFinancialAccounts({ organization_id: shop.orgId });
    const cashbox = accounts.find((a) => a.type === 'cashbox') ?? accounts[0]!;
    const pay = (title: string) =>
      programOf(shop.device).saveExpense({ organization_id: shop.orgId, title, amount: 12_000, account_id: cashbox.id, payment_method: 'cash', expense_date: '2026-01-01' });
    const requests = await requestsOf(() => pay('counted'));
    expect(requests).toBeGreaterThan(1);
    await killedAfterEachRequest(() => programOf(shop.device), requests, async (kill) => () => pay(`killed-${kill}`));

    // Each expense the service holds has its one withdrawal from the account.
    const expenses = await client.getItems<CloudRecord>('expenses', { filter: { organization_id: { _eq: shop.orgId } } });
    const withdrawals = await client.getItems<CloudRecord>('treasury_transactions', { filter: { _and: [{ organization_id: { _eq: shop.orgId } }, { reference_type: { _eq: 'expense' } }] } });
    expect(expenses.length).toBeGreaterThan(1);
    expect(expenses.map((x) => withdrawals.filter((w) => String(w.reference_id) === String(x.id)).map((w) => [w.type, Number(w.amount), Number(w.source_account_id)]))).toEqual(
      expenses.map(() => [['withdrawal', 12_000, Number(cashbox.id)]]),
    );
  }, 300_000);

  it('an expense killed the moment the queue lets go of it has its one withdrawal after the replay', async () => {
    const shop = await stockedShop('let-go-expense');
    const accounts = await programOf(shop.device).getFinancialAccounts({ organization_id: shop.orgId });
    const cashbox = accounts.find((a) => a.type === 'cashbox') ?? accounts[0]!;
    await expenseKilledAsTheQueueLetsGo({ url: inject('peerUrl'), token: use(shop.device).getToken()!, orgId: shop.orgId, account: Number(cashbox.id) }, () => programOf(shop.device));
  }, 120_000);

  it('a production order saved with two stages, killed after any of the requests that takes, is finished by the replay', async () => {
    const shop = await stockedShop('killed-production');
    const client = use(shop.device);
    const [variant] = await client.getItems<CloudRecord>('product_variants', { filter: { id: { _eq: shop.variant } } });
    const contractor = Number((await client.createItem<CloudRecord>('contractors', { organization_id: shop.orgId, name: 'خیاطی نگین', specialty: 'sewing', current_balance: 0, credited_total: 0 })).id);
    const stages = [
      { stage_type: 'sewing', contractor_id: contractor, unit_fee: 20_000, total_fee: 200_000, quantity_sent: 10, quantity_received: 10, status: 'completed' },
      { stage_type: 'ironing', contractor_id: contractor, unit_fee: 5_000, total_fee: 50_000, quantity_sent: 10, quantity_received: 10, status: 'completed' },
    ];
    const save = () =>
      programOf(shop.device).saveProductionOrder({ organization_id: shop.orgId, product_id: variant!.product_id, total_quantity: 10, status: 'completed', target_warehouse_id: shop.warehouse }, [{ variant_id: shop.variant, quantity_planned: 10 }], stages);
    const requests = await requestsOf(save);
    expect(requests).toBeGreaterThan(2);
    await killedAfterEachRequest(() => programOf(shop.device), requests, async () => save);

    // Each order the service holds is whole: its line and both stages once, their fees credited once.
    const orders = await client.getItems<CloudRecord>('production_orders', { filter: { organization_id: { _eq: shop.orgId } } });
    const ids = orders.map((o) => Number(o.id));
    const held = await client.getItems<CloudRecord>('production_stages', { filter: { production_order_id: { _in: ids } } });
    const lines = await client.getItems<CloudRecord>('production_order_items', { filter: { production_order_id: { _in: ids } } });
    const states = orders.map((o) => {
      const own = held.filter((s) => normalizeId(s.production_order_id) === normalizeId(o.id)).map((s) => String(s.stage_type)).sort();
      const fees = (o.credited_fees ?? {}) as Record<string, unknown>;
      return `${String(o.status)} stages ${own.join(',')} lines ${lines.filter((l) => normalizeId(l.production_order_id) === normalizeId(o.id)).length} fees ${Number(fees[String(contractor)] ?? 0)}`;
    });
    expect(states.filter((state) => state !== 'completed stages ironing,sewing lines 1 fees 250000')).toEqual([]);
    expect(orders.length).toBeGreaterThan(1);
    const [record] = await client.getItems<CloudRecord>('contractors', { filter: { id: { _eq: contractor } } });
    expect(Number(record!.current_balance)).toBe(250_000 * orders.length);
  }, 300_000);

  it.each(['received', 'issued'] as const)('a cheque %s, put in the bank and cleared, killed or its answer lost after any of the requests that takes, is finished by the replay', async (type) => {
    const shop = await stockedShop(`killed-cheque-${type}`);
    const client = use(shop.device);
    const accounts = await programOf(shop.device).getFinancialAccounts({ organization_id: shop.orgId });
    const bank = accounts.find((a) => a.type === 'bank') ?? accounts[0]!;
    const party = type === 'received' ? { customer_id: shop.customer } : { supplier_id: Number((await client.createItem<CloudRecord>('suppliers', { organization_id: shop.orgId, name: 'تولیدی نگین', balance: 0 })).id) };
    const clear = async (number: string) => {
      const program = programOf(shop.device);
      const saved = await program.saveCheque({ organization_id: shop.orgId, type, sayad_id: '1234567890123456', cheque_number: number, drawer_name: 'مینا', bank_name: 'ملت', amount: 300_000, issue_date: '2026-01-01', due_date: '2026-02-01', ...party });
      await program.updateChequeStatus(saved.id, 'in_bank');
      await program.updateChequeStatus(saved.id, 'cleared', bank.id);
    };
    const requests = await requestsOf(() => clear('counted'));
    expect(requests).toBeGreaterThan(3);
    await killedAfterEachRequest(() => programOf(shop.device), requests, async (kill) => () => clear(`killed-${kill}`));
    await answerLostAfterEachRequest(() => programOf(shop.device), requests, async (cut) => () => clear(`cut-${cut}`));

    // Each cheque once, and whole: cleared with its one transaction into or out of the bank, else none.
    const cheques = await client.getItems<CloudRecord>('cheques', { filter: { organization_id: { _eq: shop.orgId } } });
    const money = await client.getItems<CloudRecord>('treasury_transactions', { filter: { _and: [{ organization_id: { _eq: shop.orgId } }, { reference_type: { _eq: 'cheque' } }] } });
    const numbers = cheques.map((c) => String(c.cheque_number));
    expect(numbers.filter((n, i) => numbers.indexOf(n) !== i)).toEqual([]);
    const kind = type === 'received' ? 'deposit' : 'withdrawal';
    const booked = (c: CloudRecord) => money.filter((t) => String(t.reference_id) === String(c.id)).map((t) => [t.type, Number(t.amount), Number(type === 'received' ? t.destination_account_id : t.source_account_id)]);
    expect(cheques.map((c) => [c.cheque_number, c.status, booked(c)])).toEqual(cheques.map((c) => [c.cheque_number, c.status, c.status === 'cleared' ? [[kind, 300_000, Number(bank.id)]] : []]));
    const cleared = cheques.filter((c) => c.status === 'cleared').length;
    expect(cleared).toBeGreaterThan(1);
    // The bank's balance as the program reads it: what it held and every cleared cheque once.
    const after = (await programOf(shop.device).getFinancialAccounts({ organization_id: shop.orgId })).find((a) => normalizeId(a.id) === normalizeId(bank.id))!;
    expect(Number(after.current_balance)).toBe(Number(bank.current_balance) + (type === 'received' ? 1 : -1) * 300_000 * cleared);
  }, 300_000);

  // The purchase a landed cost is saved on: one made offline and received once the service answers is
  // still named by its temporary id, its lines read after it landed.
  const landedOn = async (shop: TillShop, supplier: number, how: string) => {
    const program = programOf(shop.device);
    const save = () => program.savePurchaseOrder({ organization_id: shop.orgId, supplier_id: supplier, warehouse_id: shop.warehouse, status: 'ordered' }, [{ variant_id: shop.variant, quantity_ordered: 10, unit_cost: 90_000 }]);
    const order = await (how === 'received online' ? save() : awayFrom(save));
    await program.receivePurchaseOrder(order.id);
    return { id: order.id, lines: await program.getPurchaseOrderItems(order.id) };
  };
  const PURCHASES_LANDED_ON = ['received online', 'made offline, then received online'] as const;

  it.each(PURCHASES_LANDED_ON)('a landed cost saved applied on a purchase %s, killed or its answer lost after any of the requests that takes, is finished by the replay and spread once', async (how) => {
    const shop = await stockedShop(`killed-landed-${how.length}`);
    const client = use(shop.device);
    const supplier = Number((await client.createItem<CloudRecord>('suppliers', { organization_id: shop.orgId, name: 'تولیدی نگین', balance: 0 })).id);
    const received = async () => {
      const { id, lines } = await landedOn(shop, supplier, how);
      expect(lines).toHaveLength(1);
      return { id, lines };
    };
    const land = (order: Awaited<ReturnType<typeof received>>, key: string) =>
      programOf(shop.device).saveLandedCost(
        { organization_id: shop.orgId, purchase_order_id: order.id, title: key, cost_type: 'freight', amount: 50_000, allocation_method: 'by_quantity', applied_at: new Date().toISOString(), client_key: key },
        order.lines.map((l) => ({ purchase_order_item_id: l.id, allocated_amount: 50_000, effective_unit_cost: 95_000 })),
      );
    const first = await received();
    const requests = await requestsOf(() => land(first, 'counted'));
    expect(requests).toBeGreaterThan(2);
    await killedAfterEachRequest(() => programOf(shop.device), requests, async (kill) => {
      const order = await received();
      return () => land(order, `killed-${kill}`);
    });
    await answerLostAfterEachRequest(() => programOf(shop.device), requests, async (cut) => {
      const order = await received();
      return () => land(order, `cut-${cut}`);
    });

    // Every cost once (each was kept before its first request), with its one share; the variant's cost
    // is the purchase's unit cost with one share over the quantity, not two.
    const costs = await client.getItems<CloudRecord>('landed_costs', { filter: { organization_id: { _eq: shop.orgId } } });
    const shares = await client.getItems<CloudRecord>('landed_cost_allocations', { filter: { landed_cost_id: { _in: costs.map((c) => c.id) } } });
    // The answer of its first request (the look-up by key) lost, the save is told it needs a connection and nothing of it stays.
    const keys = ['counted', ...Array.from({ length: requests }, (_, i) => `killed-${i + 1}`), ...Array.from({ length: requests - 1 }, (_, i) => `cut-${i + 2}`)];
    expect(costs.map((c) => String(c.client_key)).sort()).toEqual(keys.sort());
    expect(costs.map((c) => [c.client_key, c.applied_at ? 'applied' : 'not applied', shares.filter((a) => normalizeId(a.landed_cost_id) === normalizeId(c.id)).map((a) => Number(a.allocated_amount))])).toEqual(
      costs.map((c) => [c.client_key, 'applied', [50_000]]),
    );
    const [variant] = await client.getItems<CloudRecord>('product_variants', { filter: { id: { _eq: shop.variant } } });
    expect([Number(variant!.cost), Number(variant!.buy_price)]).toEqual([95_000, 95_000]);
  }, 300_000);

  it('a landed cost on a purchase made offline that has not reached the service yet is refused and nothing of it kept', async () => {
    const shop = await stockedShop('landed-before-purchase');
    const client = use(shop.device);
    const supplier = Number((await client.createItem<CloudRecord>('suppliers', { organization_id: shop.orgId, name: 'تولیدی مینا', balance: 0 })).id);
    SyncManager.useStore(new MemoryQueueStore());
    const program = programOf(shop.device);
    const order = await awayFrom(() => program.savePurchaseOrder({ organization_id: shop.orgId, supplier_id: supplier, warehouse_id: shop.warehouse, status: 'ordered' }, [{ variant_id: shop.variant, quantity_ordered: 10, unit_cost: 90_000 }]));
    const lines = await program.getPurchaseOrderItems(order.id);
    const saving = program.saveLandedCost(
      { organization_id: shop.orgId, purchase_order_id: order.id, title: 'early', cost_type: 'freight', amount: 50_000, allocation_method: 'by_quantity', applied_at: new Date().toISOString(), client_key: 'early' },
      lines.map((l) => ({ purchase_order_item_id: l.id, allocated_amount: 50_000, effective_unit_cost: 95_000 })),
    );
    await expect(saving).rejects.toMatchObject({ key: 'needsConnection' });
    expect((await SyncManager.getQueue()).map((e) => `${e.action} ${e.collection}`)).toEqual(['CREATE purchase_orders']);
    expect(await client.getItems<CloudRecord>('landed_costs', { filter: { organization_id: { _eq: shop.orgId } } })).toEqual([]);
  });

  it.each(PURCHASES_LANDED_ON)('a landed cost on a purchase %s whose save was cut once the cost landed, its replay killed or its answer lost after any of its requests, ends spread once', async (how) => {
    const shop = await stockedShop(`replayed-landed-${how.length}`);
    const client = use(shop.device);
    const supplier = Number((await client.createItem<CloudRecord>('suppliers', { organization_id: shop.orgId, name: 'تولیدی ژاله', balance: 0 })).id);
    // A purchase received, and its landed cost saved with the answer of the cost's creation lost: the
    // cost is in the service without its share, and the save is kept for the replay.
    const cutAfterTheCost = async (key: string) => {
      const program = programOf(shop.device);
      const order = await landedOn(shop, supplier, how);
      const lines = order.lines;
      expect(lines).toHaveLength(1);
      const realFetch = globalThis.fetch;
      const cutting = vi.spyOn(globalThis, 'fetch').mockImplementation(async (...args) => {
        const answer = await realFetch(...args);
        if (String(args[0]).includes('/items/landed_costs') && (args[1]?.method ?? 'GET') === 'POST') throw new TypeError('fetch failed');
        return answer;
      });
      await program
        .saveLandedCost(
          { organization_id: shop.orgId, purchase_order_id: order.id, title: key, cost_type: 'freight', amount: 50_000, allocation_method: 'by_quantity', applied_at: new Date().toISOString(), client_key: key },
          lines.map((l) => ({ purchase_order_item_id: l.id, allocated_amount: 50_000, effective_unit_cost: 95_000 })),
        )
        .catch(() => undefined)
        .finally(() => cutting.mockRestore());
      expect((await SyncManager.getQueue()).map((e) => `${e.action} ${e.collection}`)).toEqual(['CREATE landed_costs']);
    };
    const replay = () => SyncManager.syncLocalToCloud(programOf(shop.device) as never);
    SyncManager.useStore(new MemoryQueueStore());
    await cutAfterTheCost('counted');
    const requests = await requestsOf(replay);
    expect(await SyncManager.getQueue()).toEqual([]);
    expect(requests).toBeGreaterThan(2);
    await killedAfterEachRequest(() => programOf(shop.device), requests, async (kill) => {
      await cutAfterTheCost(`killed-${kill}`);
      return replay;
    });
    await answerLostAfterEachRequest(() => programOf(shop.device), requests, async (cut) => {
      await cutAfterTheCost(`cut-${cut}`);
      return replay;
    });

    const costs = await client.getItems<CloudRecord>('landed_costs', { filter: { organization_id: { _eq: shop.orgId } } });
    const shares = await client.getItems<CloudRecord>('landed_cost_allocations', { filter: { landed_cost_id: { _in: costs.map((c) => c.id) } } });
    expect(costs).toHaveLength(1 + 2 * requests);
    expect(costs.map((c) => [c.client_key, c.applied_at ? 'applied' : 'not applied', shares.filter((a) => normalizeId(a.landed_cost_id) === normalizeId(c.id)).map((a) => Number(a.allocated_amount))])).toEqual(
      costs.map((c) => [c.client_key, 'applied', [50_000]]),
    );
    const [variant] = await client.getItems<CloudRecord>('product_variants', { filter: { id: { _eq: shop.variant } } });
    expect([Number(variant!.cost), Number(variant!.buy_price)]).toEqual([95_000, 95_000]);
  }, 300_000);

  it('a shift opened whose answer was lost lands once through the replay', async () => {
    const shop = await stockedShop('lost-shift');
    const client = use(shop.device);
    const realFetch = globalThis.fetch;
    const cutting = vi.spyOn(globalThis, 'fetch').mockImplementation(async (...args) => {
      const answer = await realFetch(...args);
      if (String(args[0]).includes('/items/pos_shifts') && (args[1]?.method ?? 'GET') === 'POST') throw new TypeError('fetch failed');
      return answer;
    });
    await programOf(shop.device).savePosShift({ organization_id: shop.orgId, user_id: 'seller-1', warehouse_id: shop.warehouse, opening_balance: 0 });
    cutting.mockRestore();
    await SyncManager.syncLocalToCloud(programOf(shop.device) as never);
    expect(await SyncManager.getQueue()).toEqual([]);
    const shifts = await client.getItems<CloudRecord>('pos_shifts', { filter: { organization_id: { _eq: shop.orgId } } });
    expect(shifts.map((x) => [x.user_id, x.status])).toEqual([['seller-1', 'open']]);
  });
});
