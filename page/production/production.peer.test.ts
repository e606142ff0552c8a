// The production store against a real Directus peer: the fields it sends are the service's, completion
// and settlement book once, and a work order made offline lands once with its lines and stages kept.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { openShop, use, type Device } from '../../tests/support/peer';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { DirectusClient } from '../store/cloud/directusClient';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import type { ProductionOperations } from './production-operations';
import { isDesktopHost } from '../store/host';
import { MemoryQueueStore } from '../store/sync/queueStore';
import { SyncManager } from '../store/sync/SyncManager';
import { TEMPORARY_ID_FLOOR, normalizeId, type StoredRecord } from '../store/records';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

type Adapter = StorageAdapter & ProductionOperations;

function adapterOf(shop: { device: Device }, client: DirectusClient = shop.device.client): Adapter {
  use(shop.device);
  return new CloudDirectusAdapter({ base: new CloudStorageBase({ client, localAdapter: new LocalStorageAdapter() }) }) as unknown as Adapter;
}

const scope = (orgId: number) => ({ filter: { organization_id: { _eq: orgId } } });

describe('production in the service', () => {
  beforeEach(() => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    SyncManager.useStore(new MemoryQueueStore());
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });

  it('searches materials in the service by name, code or unit, finding a name stored with the Arabic kaf', async () => {
    const shop = await openShop('materials');
    const a = adapterOf(shop);
    await a.saveRawMaterial({ organization_id: shop.orgId, name: 'پارچه كرپ', code: 'MAT-201', unit: 'متر', category: 'fabric' });
    await a.saveRawMaterial({ organization_id: shop.orgId, name: 'دکمه فلزی', code: 'MAT-202', unit: 'عدد', category: 'button' });
    const codes = async (search: string) => (await a.getPaginatedRawMaterials({ organization_id: shop.orgId, search, page: 1, limit: 20 })).items.map((m) => m.code);
    expect(await codes('')).toEqual(['MAT-201', 'MAT-202']);
    expect(await codes('کرپ')).toEqual(['MAT-201']);
    expect(await codes('mat-202')).toEqual(['MAT-202']);
    expect(await codes('عدد')).toEqual(['MAT-202']);
  });

  it('pages contractors in the service, searched in the stored forms of each word and filtered by specialty', async () => {
    const shop = await openShop('contractors');
    const a = adapterOf(shop);
    await a.saveContractor({ organization_id: shop.orgId, name: 'دوخت كيان', specialty: 'sewing', phone: '09351112233', current_balance: 0 });
    await a.saveContractor({ organization_id: shop.orgId, name: 'گلدوزی مریم', specialty: 'embroidery', phone: '09124445566', current_balance: 0 });
    await a.saveContractor({ organization_id: shop.orgId, name: 'دوخت نو', specialty: 'sewing', current_balance: 0 });
    const names = async (options: Record<string, unknown>) => (await a.getPaginatedContractors({ organization_id: shop.orgId, page: 1, limit: 20, ...options })).items.map((c) => c.name);
    expect(await names({ search: 'کیان' })).toEqual(['دوخت كيان']);
    expect(await names({ search: '۴۴۵' })).toEqual(['گلدوزی مریم']);
    expect(await names({ specialty: 'sewing' })).toEqual(['دوخت كيان', 'دوخت نو']);
    const second = await a.getPaginatedContractors({ organization_id: shop.orgId, search: 'دوخت', page: 2, limit: 1 });
    expect([second.items.map((c) => c.name), second.totalCount]).toEqual([['دوخت نو'], 2]);
  });

  it('pages bills of materials in the service, narrowed to a product and searched in stored forms, with their lines', async () => {
    const shop = await openShop('boms');
    const a = adapterOf(shop);
    const material = await a.saveRawMaterial({ organization_id: shop.orgId, name: 'پارچه', unit_cost: 100_000 });
    const [shirt, coat] = await Promise.all([
      shop.device.client.createItem<StoredRecord>('products', { organization_id: shop.orgId, title: 'پیراهن', status: 'active' }),
      shop.device.client.createItem<StoredRecord>('products', { organization_id: shop.orgId, title: 'مانتو', status: 'active' }),
    ]);
    await a.saveBillOfMaterials({ organization_id: shop.orgId, product_id: shirt.id, name: 'فرمول پيراهن', version: 'v1.0', waste_percentage: 50 }, [{ raw_material_id: material.id, quantity_required: 2 }]);
    await a.saveBillOfMaterials({ organization_id: shop.orgId, product_id: coat.id, name: 'فرمول مانتو', version: 'v2.0' }, [{ raw_material_id: material.id, quantity_required: 1 }]);
    const page = (options: Record<string, unknown>) => a.getPaginatedBillOfMaterials({ organization_id: shop.orgId, page: 1, limit: 20, ...options });
    expect((await page({ search: 'پیراهن' })).items.map((b) => [b.name, b.product_name, b.estimated_cost])).toEqual([['فرمول پيراهن', 'پیراهن', 300_000]]);
    expect((await page({ product_id: coat.id })).items.map((b) => b.name)).toEqual(['فرمول مانتو']);
    expect((await page({ search: 'v2.0' })).items.map((b) => b.name)).toEqual(['فرمول مانتو']);
    const second = await a.getPaginatedBillOfMaterials({ organization_id: shop.orgId, search: 'فرمول', page: 2, limit: 1 });
    expect([second.items.map((b) => b.name), second.totalCount]).toEqual([['فرمول مانتو'], 2]);
  });

  it('completes an order and pays its contractor once each', async () => {
    const shop = await openShop('reza');
    const a = adapterOf(shop);
    const material = await a.saveRawMaterial({ organization_id: shop.orgId, name: 'پارچه کرپ', unit_cost: 200_000, current_stock: 10 });
    await a.adjustRawMaterialStock(material.id, 5);
    const contractor = await a.saveContractor({ organization_id: shop.orgId, name: 'خیاطی رضا', current_balance: 0 });
    const stages: StoredRecord[] = [{ stage_type: 'sewing', contractor_id: contractor.id, unit_fee: 20_000, quantity_received: 95, total_fee: 1_900_000 }];
    const order = await a.saveProductionOrder({ organization_id: shop.orgId, product_id: null, order_number: 'CUT-2026-501', total_quantity: 100, status: 'cutting' }, [], stages);
    await a.saveProductionOrder({ id: order.id, status: 'completed' });
    await a.saveProductionOrder({ id: order.id, status: 'completed' });
    const [account] = await a.getFinancialAccounts({ organization_id: shop.orgId });
    const settlement = { contractor_id: contractor.id, amount: 400_000, account_id: account?.id, settlement_key: 'pay-1' };
    await a.settleContractor(settlement);
    await a.settleContractor(settlement);

    const client = use(shop.device);
    const [materials, contractors, orders, withdrawals] = await Promise.all([
      client.getItems('raw_materials', scope(shop.orgId)),
      client.getItems('contractors', scope(shop.orgId)),
      client.getItems('production_orders', scope(shop.orgId)),
      client.getItems('treasury_transactions', { filter: { organization_id: { _eq: shop.orgId }, reference_type: { _eq: 'contractor_settlement' } } }),
    ]);
    expect(materials).toMatchObject([{ current_stock: 15 }]);
    expect(contractors).toMatchObject([{ current_balance: 1_500_000 }]);
    // The order records what it credited, and its stages are the service's, so another device completes it alike.
    expect(orders).toMatchObject([{ status: 'completed', order_number: 'CUT-2026-501', credited_fees: { [String(contractor.id)]: 1_900_000 } }]);
    const held = await client.getItems('production_stages', { filter: { production_order_id: { _eq: Number(orders[0]?.id) } } });
    expect(held).toMatchObject([{ stage_type: 'sewing', contractor_id: contractor.id, total_fee: 1_900_000 }]);
    expect(withdrawals).toMatchObject([{ type: 'withdrawal', amount: 400_000, reference_id: 'pay-1' }]);
  });

  it('replays a work order made offline once, its lines and stages kept under the service\'s id', async () => {
    const shop = await openShop('sara');
    // The shop's own variant: the service refuses a line naming another shop's.
    const product = await use(shop.device).createItem('products', { organization_id: shop.orgId, title: 'پیراهن' });
    const variant = await use(shop.device).createItem('product_variants', { organization_id: shop.orgId, product_id: product.id, sku: 'SARA-1' });
    const variantId = Number(variant.id);
    const away = adapterOf(shop, new DirectusClient('http://127.0.0.1:9'));
    const order = await away.saveProductionOrder(
      { organization_id: shop.orgId, order_number: 'CUT-2026-777', total_quantity: 10, status: 'cutting' },
      [{ variant_id: variantId, quantity_planned: 10 }],
      [{ stage_type: 'cutting', status: 'in_progress', quantity_sent: 10 }],
    );
    expect(Number(order.id)).toBeGreaterThanOrEqual(TEMPORARY_ID_FLOOR);
    // A later change of the queued order folds into its entry and keeps its children.
    await away.saveProductionOrder({ id: order.id, notes: 'طاقه دوم' });

    const result = await SyncManager.syncLocalToCloud(adapterOf(shop));
    expect(result.failed).toBe(0);
    const landed = await use(shop.device).getItems('production_orders', scope(shop.orgId));
    expect(landed).toMatchObject([{ order_number: 'CUT-2026-777', notes: 'طاقه دوم' }]);
    const local = await new LocalStorageAdapter().getProductionOrderById(landed[0]?.id);
    expect(local?.items).toEqual([expect.objectContaining({ variant_id: variantId, quantity_planned: 10 })]);
    expect((local?.stages as StoredRecord[]).map((s) => normalizeId(s.production_order_id))).toEqual([landed[0]?.id]);
    // The service holds the order whole: its lines and stages under its id.
    const [lines, stages] = await Promise.all(['production_order_items', 'production_stages'].map((c) => use(shop.device).getItems(c, { filter: { production_order_id: { _eq: Number(landed[0]?.id) } } })));
    expect(lines).toMatchObject([{ variant_id: variantId, quantity_planned: 10 }]);
    expect(stages).toMatchObject([{ stage_type: 'cutting', quantity_sent: 10 }]);
    expect(await SyncManager.getQueue()).toEqual([]);
  });
});
