// The cloud production store against the fake service: ids that are not the organization's are refused,
// lines and stages stay in the local copy with their parent, and completion and settlement book once.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeShop } from '../../tests/support/cloud';
import { cloudInventory } from '../../tests/support/inventory-engines';
import { isDesktopHost } from '../store/host';
import { normalizeId, type StoredRecord } from '../store/records';
import type { StorageAdapter } from '../store/adapter/operations';
import type { ProductionOperations } from './production-operations';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));

const shop = useFakeShop();
beforeEach(() => vi.mocked(isDesktopHost).mockReturnValue(false));

type Adapter = StorageAdapter & ProductionOperations;
let nextKey = 100;

describe('production store in the cloud engine', () => {
  let engine: ReturnType<typeof cloudInventory>;
  let a: Adapter;
  let contractor: number;
  let other: number;
  beforeEach(() => {
    engine = cloudInventory(shop.fake, shop.orgId);
    a = engine.adapter as Adapter;
    contractor = nextKey++;
    other = nextKey++;
    shop.fake.control.seed('products', [{ id: 1, organization_id: shop.orgId, title: 'پیراهن' }]);
    shop.fake.control.seed('contractors', [
      { id: contractor, organization_id: shop.orgId, name: 'خیاطی رضا', current_balance: 0 },
      { id: other, organization_id: shop.orgId + 1000, name: 'کارگاه دیگر', current_balance: 0 },
    ]);
  });
  afterEach(() => engine.dispose());

  const balanceOf = (id: number) => shop.fake.control.items('contractors').find((c) => c.id === id)?.current_balance;

  it.each([
    ['an update of an id the organization does not hold', () => a.saveContractor({ id: 987654, name: 'تازه' })],
    ['an update of another organization\'s contractor', () => a.saveContractor({ id: other, name: 'تغییر' })],
    ['a settlement of another organization\'s contractor', () => a.settleContractor({ contractor_id: other, amount: 10, settlement_key: `k-${other}` })],
  ])('refuses %s and changes nothing', async (_case, step) => {
    await a.getContractors();
    await expect(step()).rejects.toMatchObject({ name: 'ProductionError' });
    expect(shop.fake.control.items('contractors').find((c) => c.id === other)).toMatchObject({ name: 'کارگاه دیگر', current_balance: 0 });
    expect(shop.fake.control.items('contractors').map((c) => c.id)).not.toContain(987654);
  });

  it('names the product and warehouse of each listed order, which the device copy does not hold', async () => {
    shop.fake.control.seed('warehouses', [{ id: 77, organization_id: shop.orgId, name: 'کارگاه مرکزی' }]);
    const number = `CUT-2026-${nextKey++}`;
    shop.fake.control.seed('production_orders', [{ organization_id: shop.orgId, order_number: number, product_id: 1, target_warehouse_id: 77, total_quantity: 10, status: 'cutting' }]);
    const page = await a.getPaginatedProductionOrders({ organization_id: shop.orgId, page: 1, limit: 25, search: number });
    expect(page.items.map((o) => [o.order_number, o.product_name, o.target_warehouse_name])).toEqual([[number, 'پیراهن', 'کارگاه مرکزی']]);
  });

  it('searches materials in the service in the forms their text may be stored in, one page at a time', async () => {
    const tag = `T${nextKey++}`;
    shop.fake.control.seed('raw_materials', [
      { organization_id: shop.orgId, name: `پارچه كرپ ${tag}`, code: `${tag}-1`, unit: 'متر', category: 'fabric' },
      { organization_id: shop.orgId, name: `دکمه ${tag}`, code: `${tag}-2`, unit: 'عدد', category: 'button' },
      { organization_id: shop.orgId + 1000, name: `پارچه کرپ ${tag}`, code: `${tag}-3`, unit: 'متر', category: 'fabric' },
    ]);
    const codes = async (search: string) => (await a.getPaginatedRawMaterials({ organization_id: shop.orgId, search, page: 1, limit: 20 })).items.map((m) => m.code);
    expect(await codes(`کرپ ${tag}`)).toEqual([`${tag}-1`]);
    expect(await codes(`عدد ${tag}`)).toEqual([`${tag}-2`]);
    expect(await codes(tag)).toEqual([`${tag}-1`, `${tag}-2`]);
  });

  it('pages the service\'s contractors, searched in stored forms and filtered by specialty there', async () => {
    const tag = `K${nextKey++}`;
    shop.fake.control.seed('contractors', [
      { organization_id: shop.orgId, name: `دوخت كيان ${tag}`, specialty: 'sewing', phone: '09351112233' },
      { organization_id: shop.orgId, name: `گلدوزی ${tag}`, specialty: 'embroidery', phone: '09124445566' },
      { organization_id: shop.orgId + 1000, name: `دوخت کیان ${tag}`, specialty: 'sewing' },
    ]);
    const names = async (options: Record<string, unknown>) => (await a.getPaginatedContractors({ organization_id: shop.orgId, page: 1, limit: 20, ...options })).items.map((c) => c.name);
    expect(await names({ search: `کیان ${tag}` })).toEqual([`دوخت كيان ${tag}`]);
    expect(await names({ search: `۴۴۴ ${tag}` })).toEqual([`گلدوزی ${tag}`]);
    expect(await names({ search: tag, specialty: 'sewing' })).toEqual([`دوخت كيان ${tag}`]);
    const paged = await a.getPaginatedContractors({ organization_id: shop.orgId, search: tag, page: 2, limit: 1 });
    expect([paged.items.map((c) => c.name), paged.totalCount]).toEqual([[`گلدوزی ${tag}`], 2]);
  });

  it('pages the service\'s bills of one product, searched there, with the lines the device keeps and their cost', async () => {
    const tag = `B${nextKey++}`;
    const material = await a.saveRawMaterial({ organization_id: shop.orgId, name: `پارچه ${tag}`, unit_cost: 100_000 });
    const bill = await a.saveBillOfMaterials({ organization_id: shop.orgId, product_id: 1, name: `فرمول پيراهن ${tag}`, version: 'v1.0', waste_percentage: 50 }, [{ raw_material_id: material.id, quantity_required: 2 }]);
    shop.fake.control.seed('bill_of_materials', [
      { organization_id: shop.orgId, product_id: 2, name: `فرمول مانتو ${tag}`, version: 'v1.0' },
      { organization_id: shop.orgId + 1000, product_id: 1, name: `فرمول پیراهن ${tag}`, version: 'v1.0' },
    ]);
    const page = (options: Record<string, unknown>) => a.getPaginatedBillOfMaterials({ organization_id: shop.orgId, page: 1, limit: 20, ...options });
    const found = await page({ search: `پیراهن ${tag}` });
    expect(found.items.map((b) => [normalizeId(b.id), b.product_name, b.estimated_cost])).toEqual([[normalizeId(bill.id), 'پیراهن', 300_000]]);
    expect(found.totalCount).toBe(1);
    expect((await page({ search: tag, product_id: 2 })).items.map((b) => b.name)).toEqual([`فرمول مانتو ${tag}`]);
    const second = await a.getPaginatedBillOfMaterials({ organization_id: shop.orgId, search: tag, page: 2, limit: 1 });
    expect([second.items.map((b) => b.name), second.totalCount]).toEqual([[`فرمول مانتو ${tag}`], 2]);
  });

  // [step that fails once, method, whether the service carried it out before the connection dropped]
  it.each<[string, string, string, boolean]>([
    ['the order\'s completion', '/items/production_orders', 'PATCH', false],
    ['the order\'s completion, answer lost', '/items/production_orders', 'PATCH', true],
    ['a stage', '/items/production_stages', 'POST', false],
    ['a stage, answer lost', '/items/production_stages', 'POST', true],
    ['the contractor\'s balance', '/items/contractors', 'PATCH', false],
    ['the contractor\'s balance, answer lost', '/items/contractors', 'PATCH', true],
  ])('a completion whose step %s failed, saved again, credits the contractor once and keeps what it credited', async (_step, path, method, afterWrite) => {
    await a.getContractors();
    const order = await a.saveProductionOrder({ product_id: 1, total_quantity: 100, status: 'cutting' }, [{ variant_id: 5, quantity_planned: 100 }], []);
    const stages: StoredRecord[] = [
      { stage_type: 'sewing', contractor_id: contractor, unit_fee: 20_000, quantity_received: 95, total_fee: 1_900_000 },
      { stage_type: 'iron_pack', contractor_id: contractor, unit_fee: 2_000, quantity_received: 95, total_fee: 190_000 },
    ];
    shop.fake.control.fail({ path, method, status: 500, times: 1, ...(afterWrite ? { afterWrite: true } : {}) });
    await a.saveProductionOrder({ id: order.id, status: 'completed' }, undefined, stages).catch(() => undefined);
    await a.saveProductionOrder({ id: order.id, status: 'completed' }, undefined, stages);
    await a.saveProductionOrder({ id: order.id, status: 'completed' });
    expect(balanceOf(contractor)).toBe(2_090_000);
    expect(shop.fake.control.items('production_orders').find((o) => o.id === order.id)).toMatchObject({ status: 'completed', credited_fees: { [contractor]: 2_090_000 } });
    expect(shop.fake.control.items('production_stages').filter((st) => st.production_order_id === order.id).map((st) => st.total_fee)).toEqual([1_900_000, 190_000]);
    // Reopened, the fees come off again, once.
    await a.saveProductionOrder({ id: order.id, status: 'sewing' });
    await a.saveProductionOrder({ id: order.id, status: 'sewing' });
    expect(balanceOf(contractor)).toBe(0);
  });

  it('keeps lines and stages locally under the service\'s id, credits a completion once and pays once', async () => {
    await a.getContractors();
    const stages: StoredRecord[] = [
      { stage_type: 'sewing', contractor_id: contractor, unit_fee: 20_000, quantity_received: 95, total_fee: 1_900_000 },
      { stage_type: 'iron_pack', contractor_id: contractor, unit_fee: 2_000, quantity_received: 95, total_fee: 190_000 },
    ];
    const order = await a.saveProductionOrder({ product_id: 1, order_number: `CUT-2026-${nextKey++}`, total_quantity: 100, status: 'cutting' }, [{ variant_id: 5, quantity_planned: 100 }], stages);
    const serviceOrder = shop.fake.control.items('production_orders').find((o) => o.order_number === order.order_number);
    expect(normalizeId(order.id)).toBe(normalizeId(serviceOrder?.id));
    const read = await a.getProductionOrderById(order.id);
    expect((read?.stages as StoredRecord[]).map((s) => s.total_fee)).toEqual([1_900_000, 190_000]);
    expect(read?.items).toEqual([expect.objectContaining({ variant_id: 5, quantity_planned: 100 })]);

    const [account] = await a.getFinancialAccounts({ organization_id: shop.orgId });
    await a.settleContractor({ contractor_id: contractor, amount: 90_000, account_id: account?.id, settlement_key: `s-${contractor}` });
    await a.settleContractor({ contractor_id: contractor, amount: 90_000, account_id: account?.id, settlement_key: `s-${contractor}` });
    await a.saveProductionOrder({ id: order.id, status: 'completed' });
    await a.saveProductionOrder({ id: order.id, status: 'completed' });
    expect(balanceOf(contractor)).toBe(2_090_000 - 90_000);
    const withdrawals = shop.fake.control.items('treasury_transactions').filter((t) => t.reference_id === `s-${contractor}`);
    expect(withdrawals.map((t) => [t.type, t.amount])).toEqual([['withdrawal', 90_000]]);
    expect(shop.fake.control.items('production_orders').find((o) => o.id === serviceOrder?.id)).toMatchObject({ status: 'completed', completed_date: expect.any(String) });

    await a.deleteProductionOrder(order.id);
    expect(balanceOf(contractor)).toBe(-90_000);
    expect(shop.fake.control.items('production_orders').map((o) => o.id)).not.toContain(serviceOrder?.id);
  });
});
