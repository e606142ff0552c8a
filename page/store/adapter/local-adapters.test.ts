import { afterEach, describe, expect, it, vi } from 'vitest';
import { LocalCollectionStore } from '../local-collection-store';
import type { StoredRecord } from '../records';
import { SqliteCollectionStore } from '../sqlite-collection-store';
import { LocalStorageAdapter } from './local-storage-adapter';
import { SqliteStorageAdapter } from './sqlite-storage-adapter';

type Lists = Partial<Record<string, StoredRecord[]>>;

/** Domain stores that answer fixed lists, enough to drive the adapter's own operations. */
function adaptersWith(lists: Lists, extra: Record<string, Record<string, unknown>> = {}) {
  const answering = (names: string[], domain: string) => () =>
    ({ ...Object.fromEntries(names.map((n) => [n, vi.fn(async () => lists[n] ?? [])])), ...extra[domain] }) as never;
  const factories = {
    catalog: answering(['getProducts', 'getVariants', 'getCategories'], 'catalog'),
    inventory: answering(['getInventoryItems', 'getInventoryMovements', 'getWarehouses'], 'inventory'),
    sales: answering(['getOrders', 'getCustomers'], 'sales'),
    accounting: answering([], 'accounting'),
  };
  return [
    new LocalStorageAdapter(new LocalCollectionStore(), factories),
    new SqliteStorageAdapter(new SqliteCollectionStore({ useDatabase: () => false }), factories),
  ] as const;
}

const records = (n: number) => Array.from({ length: n }, (_, i) => ({ id: i + 1 }));

describe.each([0, 1])('local adapter %i', (which) => {
  afterEach(() => vi.restoreAllMocks());
  const adapter = (lists: Lists, extra?: Record<string, Record<string, unknown>>) => adaptersWith(lists, extra)[which]!;

  describe('paged lists', () => {
    it.each([
      [{ page: 3, limit: 25 }, 3, 53, 3],
      [{ page: 4, limit: 25 }, 0, 53, 3],
      [{ page: 0, limit: 0 }, 25, 53, 3],
    ])('%j of 53 orders gives %i items', async (options, items, total, pages) => {
      const page = await adapter({ getOrders: records(53) }).getPaginatedOrders(options);
      expect(page.items).toHaveLength(items);
      expect(page).toMatchObject({ totalCount: total, totalPages: pages });
    });

    it('uses the domain store\'s own paging when it has one', async () => {
      const own = vi.fn(async () => ({ items: [], totalCount: 0, page: 1, pageSize: 25, totalPages: 1 }));
      const a = adapter({}, { catalog: { getPaginatedProducts: own } });
      await a.getPaginatedProducts({ page: 1, search: 'x' });
      expect(own).toHaveBeenCalledWith({ page: 1, search: 'x' });
    });

    it('rejects without options', async () => {
      await expect(adapter({}).getPaginatedCustomers(undefined as never)).rejects.toThrow(TypeError);
    });
  });

  describe('summaries', () => {
    const stock = [
      { id: 1, quantity: 10, available_quantity: 0, reserved_quantity: 10, warehouse_id: 1 },
      { id: 2, quantity: 3, warehouse_id: { id: 2 } },
      { id: 3, quantity: 0, damaged_quantity: 2, warehouse_id: 2 },
      { id: 4, quantity: 8, reorder_point: 10, safety_stock: 1, available_quantity: 6, warehouse_id: 1 },
    ];
    const orders = [{ total: 100 }, { total: 200 }, { total: 0, status: 'cancelled' }, ...records(9)];

    it('sums stock and orders for the dashboard', async () => {
      const summary = await adapter({ getInventoryItems: stock, getOrders: orders, getProducts: records(2) }).getDashboardSummary('1');
      expect(summary).toMatchObject({
        totalProducts: 2,
        totalStockCount: 21,
        totalAvailableStock: 10 + 3 + 0 + 6,
        totalReservedStock: 10,
        totalDamagedStock: 2,
        lowStockCount: 2,
        outOfStockCount: 1,
        totalOrdersCount: 12,
        totalSalesRevenue: 300,
        averageOrderValue: 25,
      });
      expect(summary.recentOrders).toHaveLength(10);
    });

    it.each([
      [undefined, 4, 3],
      [2, 2, 2],
      ['1', 2, 1],
    ])('sums stock of warehouse %j', async (warehouse, items, low) => {
      const summary = await adapter({ getInventoryItems: stock }).getInventorySummary(1, warehouse);
      expect(summary).toMatchObject({ totalItems: items, lowStockCount: low });
    });

    it('rejects when one of its lists fails', async () => {
      const a = adapter({}, { sales: { getOrders: async () => Promise.reject(new Error('down')) } });
      await expect(a.getDashboardSummary(1)).rejects.toThrow('down');
    });
  });

  describe('domains without a store yet', () => {
    it.each([
      ['getRawMaterials', [{}], []],
      ['getContractorById', [1], null],
      ['deleteContractor', [1], false],
    ])('%s answers %j', async (operation, args, expected) => {
      const a = adapter({}) as unknown as Record<string, (...x: unknown[]) => Promise<unknown>>;
      expect(await a[operation]!(...args)).toEqual(expected);
    });

    it('refuses a write rather than answering it as saved', async () => {
      await expect(adapter({}).saveContractor({ name: 'x', organization_id: 1 })).rejects.toThrow('saveContractor not supported by active adapter');
    });
  });
});

describe('differences between the two local adapters', () => {
  it('offers the operations of the gap table', () => {
    const [local, sqlite] = adaptersWith({});
    expect([local.getInventoryItem, local.getDefaultFinancialAccounts, local.saveOrderItem].map(Boolean)).toEqual([false, false, true]);
    expect([sqlite.getInventoryItem, sqlite.getDefaultFinancialAccounts, sqlite.saveOrderItem].map(Boolean)).toEqual([true, true, false]);
  });

  it('localStorage reconciles the given or stored organization, and refuses without either (never organization 1)', async () => {
    const reconcile = vi.fn(async () => undefined);
    const [local] = adaptersWith({}, { sales: { reconcileOrdersWithTreasury: reconcile } });
    await expect(local.reconcileOrdersWithTreasury()).rejects.toThrow('Active organization ID required');
    expect(reconcile).not.toHaveBeenCalled();
    await local.reconcileOrdersWithTreasury(4);
    expect(reconcile).toHaveBeenCalledWith(4);
  });

  it('answers the profit-and-loss summary with the accounting store\'s profit and loss', async () => {
    const profit = vi.fn(async () => ({ net: 5 }));
    for (const adapter of adaptersWith({}, { accounting: { getProfitAndLoss: profit } })) {
      expect(await adapter.getProfitLossSummary({ period: 'month' })).toEqual({ net: 5 });
    }
    expect(profit).toHaveBeenCalledTimes(2);
  });
});

describe('domain stores made on first use', () => {
  const makeAdapters = (catalog: () => Promise<never>) => [
    new LocalStorageAdapter(new LocalCollectionStore(), { catalog }),
    new SqliteStorageAdapter(new SqliteCollectionStore({ useDatabase: () => false }), { catalog }),
  ];

  it('makes a domain\'s store once, when its first operations arrive together', async () => {
    const getCategories = vi.fn(async () => [{ id: 7 }]);
    const make = vi.fn(async () => ({ getCategories }) as never);
    for (const adapter of makeAdapters(make)) {
      make.mockClear();
      await adapter.getWarehouses({});
      expect(make).not.toHaveBeenCalled();
      const answers = await Promise.all([adapter.getCategories({}), adapter.getCategories({}), adapter.catalogStorage.getCategories({})]);
      expect(answers).toEqual([[{ id: 7 }], [{ id: 7 }], [{ id: 7 }]]);
      expect(make).toHaveBeenCalledTimes(1);
    }
  });

  it('tries a store whose code failed to load again on the next operation', async () => {
    const make = vi.fn(async () => ({ getCategories: async () => [] }) as never);
    for (const adapter of makeAdapters(make)) {
      make.mockRejectedValueOnce(new Error('chunk lost'));
      await expect(adapter.getCategories({})).rejects.toThrow('chunk lost');
      await expect(adapter.getCategories({})).resolves.toEqual([]);
    }
  });
});

describe('making the stores ahead of their first use', () => {
  it.each([0, 1])('makes each area once, one after another, and leaves a failed one for its first use (adapter %i)', async (which) => {
    const log: string[] = [];
    let inventoryFails = true;
    const made = (domain: string, store: Record<string, unknown>) => async () => {
      log.push(`begin ${domain}`);
      await Promise.resolve();
      log.push(`end ${domain}`);
      if (domain === 'inventory' && inventoryFails) {
        inventoryFails = false;
        throw new Error('chunk lost');
      }
      return store as never;
    };
    const factories = {
      catalog: made('catalog', { getProducts: async () => [{ id: 1 }] }),
      inventory: made('inventory', { getWarehouses: async () => [{ id: 7 }] }),
      sales: made('sales', {}),
    };
    const adapter = which === 0 ? new LocalStorageAdapter(new LocalCollectionStore(), factories) : new SqliteStorageAdapter(new SqliteCollectionStore({ useDatabase: () => false }), factories);
    await adapter.makeStores();
    expect(log).toEqual(['begin catalog', 'end catalog', 'begin inventory', 'end inventory', 'begin sales', 'end sales']);
    expect(await adapter.getProducts()).toEqual([{ id: 1 }]);
    expect(await adapter.getWarehouses()).toEqual([{ id: 7 }]);
    // Only the failed area is made again, at its first use.
    expect(log.filter((line) => line.startsWith('begin'))).toEqual(['begin catalog', 'begin inventory', 'begin sales', 'begin inventory']);
  });
});
