// What the screens show without the service is what the device kept of the service's answers: the
// cashier of a shift by name, the orders behind the accounting figures, the expense categories, and a
// production order with its lines and stages; and no account or expense category of the device's own making.
import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { signedInClient, useFakeShop } from '../../../tests/support/cloud';
import { LocalStorageAdapter } from '../adapter/local-storage-adapter';
import { isDesktopHost } from '../host';
import { ACTIVE_ORG_KEY, normalizeId } from '../records';
import { MemoryQueueStore } from '../sync/queueStore';
import { SyncManager } from '../sync/SyncManager';
import { CloudDirectusAdapter } from './CloudDirectusAdapter';
import { CloudStorageBase } from './CloudStorageBase';

vi.mock('../host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const shop = useFakeShop();
beforeEach(() => {
  vi.mocked(isDesktopHost).mockReturnValue(true);
  SyncManager.useStore(new MemoryQueueStore());
  localStorage.setItem(ACTIVE_ORG_KEY, String(shop.orgId));
});

function device() {
  const base = new CloudStorageBase({ client: signedInClient(shop.fake), localAdapter: new LocalStorageAdapter() });
  return { base, cloud: new CloudDirectusAdapter({ base }) };
}

describe('the device copy, for the screens offline', () => {
  it('names the cashier, and holds the orders, the expense categories and a production order with its lines and stages', async () => {
    const { control } = shop.fake;
    const org = shop.orgId;
    const cashier = control.addUser({ email: 'cashier@shop.test', password: 'cashier-pass-1', first_name: 'نرگس', last_name: 'کریمی' });
    control.seed('organization_users', [{ organization_id: org, user_id: cashier.id, role: 'sales', status: 'active' }]);
    const [warehouse] = control.seed('warehouses', [{ organization_id: org, name: 'فروشگاه مرکزی' }]);
    const [shift] = control.seed('pos_shifts', [{ organization_id: org, user_id: cashier.id, warehouse_id: warehouse!.id, status: 'open', opening_balance: 0, opened_at: new Date().toISOString() }]);
    control.seed('orders', [{ organization_id: org, order_number: 'ORD-500001', status: 'completed', total: 250_000, pos_shift_id: shift!.id, warehouse_id: warehouse!.id }]);
    control.seed('expense_categories', [{ organization_id: org, title: 'اجاره', status: 'active' }]);
    const [production] = control.seed('production_orders', [{ organization_id: org, order_number: 'PRD-700001', product_id: 1, total_quantity: 10, status: 'in_progress' }]);
    control.seed('production_order_items', [{ production_order_id: production!.id, variant_id: 5, quantity_planned: 10 }]);
    control.seed('production_stages', [{ production_order_id: production!.id, stage_type: 'cutting', status: 'pending', quantity_sent: 10 }]);

    const { base, cloud } = device();
    // Online: the screens read what they show.
    const [online] = await cloud.getPosShifts({ organization_id: org, status: 'open' });
    expect(online).toMatchObject({ user_name: 'نرگس کریمی' });
    await cloud.getOrders({ organization_id: org });
    await cloud.getExpenseCategories({ organization_id: org });
    expect(await cloud.getProductionOrderById(production!.id)).toMatchObject({ items: [expect.objectContaining({ variant_id: 5 })], stages: [expect.objectContaining({ stage_type: 'cutting' })] });
    await base.deviceCopy.settled();

    control.setDown(true);
    const [offline] = await cloud.getPosShifts({ organization_id: org, status: 'open' });
    expect(offline).toMatchObject({ id: shift!.id, user_name: 'نرگس کریمی' });
    expect((await cloud.getOrders({ organization_id: org })).map((o) => o.order_number)).toEqual(['ORD-500001']);
    expect((await cloud.getExpenseCategories({ organization_id: org })).map((c) => c.title)).toContain('اجاره');
    const order = await cloud.getProductionOrderById(production!.id);
    expect(order).toMatchObject({ order_number: 'PRD-700001' });
    expect(order).toMatchObject({ items: [expect.objectContaining({ variant_id: 5, quantity_planned: 10 })], stages: [expect.objectContaining({ stage_type: 'cutting' })] });
    // A member's row keeps the user's id as its reference, as the local stores read it.
    const members = await base.copies.getItems('organization_users');
    expect(members.find((m) => m.user_id === cashier.id)).toMatchObject({ first_name: 'نرگس', last_name: 'کریمی' });
    expect(members.every((m) => typeof m.user_id !== 'object')).toBe(true);
    expect(normalizeId(offline!.warehouse_id)).toBe(normalizeId(warehouse!.id));
  });

  // [what the list is, how the screens read it, the shop's records in the service, the field told apart by]
  it.each([
    ['accounts', (cloud: CloudDirectusAdapter, org: number) => cloud.getFinancialAccounts({ organization_id: org }), 'financial_accounts',
      [{ name: 'صندوق', type: 'cashbox', initial_balance: 0, status: 'active' }, { name: 'بانک', type: 'bank', initial_balance: 0, status: 'active' }], 'type'],
    ['expense categories', (cloud: CloudDirectusAdapter, org: number) => cloud.getExpenseCategories({ organization_id: org }), 'expense_categories',
      [{ title: 'بیمه', status: 'active' }, { title: 'حقوق', status: 'active' }], 'title'],
  ] as const)('lists the shop\'s %s it was given and makes none of its own, so nothing offline names one the service lacks', async (_list, read, collection, records, field) => {
    const { control } = shop.fake;
    const org = shop.orgId;
    const seeded = control.seed(collection, records.map((r) => ({ ...r, organization_id: org })));
    for (const before of ['nothing', 'the list']) {
      localStorage.clear();
      localStorage.setItem(ACTIVE_ORG_KEY, String(org));
      control.setDown(false);
      const { base, cloud } = device();
      // What the device read before the service went away is all it then lists.
      const online = before === 'the list' ? await read(cloud, org) : [];
      if (before === 'the list') expect(online.map((r) => r[field])).toEqual(expect.arrayContaining(seeded.map((r) => r[field])));
      await base.deviceCopy.settled();
      control.setDown(true);
      const shown = (rows: readonly Record<string, unknown>[]) => rows.map((r) => [normalizeId(r.id), r[field]]);
      expect([before, shown(await read(cloud, org))]).toEqual([before, shown(online)]);
      expect([before, (await base.copies.getItems(collection, org)).length]).toEqual([before, online.length]);
    }
  });
});
