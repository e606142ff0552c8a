// The production store in every engine: children stay with their parent, records of another
// organization or ids that are not stored are refused, and completion and settlement book once.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { localInventory, sqliteInventory, type InventoryEngine, type Refusing } from '../../tests/support/inventory-engines';
import { isDesktopHost } from '../store/host';
import { normalizeId, type StoredRecord } from '../store/records';
import type { ProductionOperations } from './production-operations';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));
beforeEach(() => vi.mocked(isDesktopHost).mockReturnValue(false));

const ORG = 7;
const OTHER_ORG = 8;

const ENGINES: Array<[string, () => Promise<InventoryEngine & Refusing>]> = [
  ['SQLite', () => sqliteInventory(ORG)],
  ['localStorage', () => localInventory(ORG)],
];

type Adapter = InventoryEngine['adapter'] & ProductionOperations;

describe.each(ENGINES)('production store in the %s engine', (_name, make) => {
  let engine: InventoryEngine & Refusing;
  let a: Adapter;
  beforeEach(async () => {
    engine = await make();
    a = engine.adapter as Adapter;
    await engine.seed('products', [{ id: 1, organization_id: ORG, title: 'پیراهن' }]);
    await engine.seed('contractors', [
      { id: 50, organization_id: ORG, name: 'خیاطی رضا', current_balance: 0 },
      { id: 51, organization_id: ORG, name: 'چاپ نقش', current_balance: 0 },
      { id: 90, organization_id: OTHER_ORG, name: 'کارگاه دیگر', current_balance: 0 },
    ]);
  });
  afterEach(() => engine.dispose());

  const stage = (contractor: number, fee: number, received: number): StoredRecord => ({
    stage_type: 'sewing', contractor_id: contractor, unit_fee: fee, quantity_received: received, total_fee: fee * received,
  });

  describe('refuses what is not the parent\'s or the organization\'s', () => {
    const REFUSED: Array<[string, (a: Adapter) => Promise<unknown>]> = [
      ['an order update of an id that is not stored', (a) => a.saveProductionOrder({ id: 4242, status: 'cutting' })],
      ['a material update of an id that is not stored', (a) => a.saveRawMaterial({ id: 99, current_stock: 5 })],
      ['a contractor of another organization', (a) => a.saveContractor({ id: 90, name: 'تغییر' })],
      ['a stock change of another organization\'s material', (a) => a.adjustRawMaterialStock(91, 5)],
      ['a settlement of another organization\'s contractor', (a) => a.settleContractor({ contractor_id: 90, amount: 10, settlement_key: 'k-other' })],
    ];
    it.each(REFUSED)('refuses %s and changes nothing', async (_case, step) => {
      await engine.seed('raw_materials', [{ id: 91, organization_id: OTHER_ORG, name: 'پارچه دیگر', current_stock: 3 }]);
      await expect(step(a)).rejects.toMatchObject({ name: 'ProductionError' });
      const others = await engine.all('contractors');
      expect(others.find((c) => c.id === 90)).toMatchObject({ name: 'کارگاه دیگر', current_balance: 0 });
      expect((await engine.all('raw_materials')).find((m) => m.id === 91)).toMatchObject({ current_stock: 3 });
      expect((await engine.all('production_orders')).map((o) => normalizeId(o.id))).not.toContain(4242);
    });

    it('gives a child the id of another parent\'s child a new id, and leaves that child alone', async () => {
      const first = await a.saveProductionOrder({ product_id: 1, total_quantity: 10, status: 'cutting' }, [{ variant_id: 5, quantity_planned: 10 }], []);
      const theirs = (first.items as StoredRecord[])[0]!;
      const second = await a.saveProductionOrder({ product_id: 1, total_quantity: 4, status: 'cutting' }, [{ id: theirs.id, variant_id: 6, quantity_planned: 4 }, { id: 777777, variant_id: 7, quantity_planned: 0 }], []);
      const mine = second.items as StoredRecord[];
      expect(mine.map((l) => normalizeId(l.id))).not.toContain(normalizeId(theirs.id));
      expect(mine.map((l) => normalizeId(l.id))).not.toContain(777777);
      const lines = await engine.all('production_order_items');
      expect(lines.filter((l) => normalizeId(l.production_order_id) === normalizeId(first.id))).toEqual([expect.objectContaining({ id: theirs.id, variant_id: 5, quantity_planned: 10 })]);
      // Saving the first again with its own line keeps that line's id; a header-only save keeps the lines.
      await a.saveProductionOrder({ id: first.id, notes: 'یادداشت' });
      expect((await a.getProductionOrderById(first.id))?.items).toEqual([expect.objectContaining({ id: theirs.id })]);
    });

    it('answers another organization\'s records as missing', async () => {
      await engine.seed('production_orders', [{ id: 300, organization_id: OTHER_ORG, order_number: 'CUT-X', product_id: 1 }]);
      expect(await a.getProductionOrderById(300)).toBeNull();
      expect(await a.getContractorById(90)).toBeNull();
      expect((await a.getContractors()).map((c) => c.id).sort()).toEqual([50, 51]);
      await a.deleteProductionOrder(300);
      expect((await engine.all('production_orders')).map((o) => o.id)).toContain(300);
    });
  });

  describe('completion and settlement', () => {
    const issue = () => a.saveProductionOrder({ product_id: 1, total_quantity: 100, status: 'cutting' }, [], [stage(50, 20_000, 95), stage(50, 2_000, 95), stage(51, 500, 100), stage(0, 900, 100)]);
    const balanceOf = async (id: number) => (await engine.all('contractors')).find((c) => c.id === id)?.current_balance;
    const complete = (order: StoredRecord) => a.saveProductionOrder({ id: order.id, status: 'completed' }, undefined, (order.stages as StoredRecord[] | undefined) ?? undefined);

    it('credits each contractor its fees once when completed twice', async () => {
      const order = await issue();
      await complete(order);
      await complete(order);
      expect(await balanceOf(50)).toBe(2_090_000);
      expect(await balanceOf(51)).toBe(50_000);
      const stored = await a.getProductionOrderById(order.id);
      expect(stored).toMatchObject({ status: 'completed', completed_date: expect.any(String) });
    });

    it('credits once when retried after a failed credit, and the failed try leaves the order as it was', async () => {
      const order = await issue();
      engine.refuseWrites('contractors');
      await expect(complete(order)).rejects.toThrow();
      expect((await a.getProductionOrderById(order.id))?.status).toBe('cutting');
      engine.acceptWrites('contractors');
      await complete(order);
      expect(await balanceOf(50)).toBe(2_090_000);
    });

    it('keeps balance = fees − payments when a settlement lands between loading and completing', async () => {
      const order = await issue();
      const [account] = await a.getFinancialAccounts({ organization_id: ORG });
      await a.settleContractor({ contractor_id: 50, amount: 90_000, account_id: account!.id, description: 'پرداخت کارمزدی به خیاطی رضا', settlement_key: 's-1' });
      await a.settleContractor({ contractor_id: 50, amount: 90_000, account_id: account!.id, settlement_key: 's-1' });
      await complete(order);
      expect(await balanceOf(50)).toBe(2_090_000 - 90_000);
      const withdrawals = (await engine.all('treasury_transactions')).filter((t) => t.reference_type === 'contractor_settlement');
      expect(withdrawals).toEqual([expect.objectContaining({ type: 'withdrawal', amount: 90_000, reference_id: 's-1' })]);
      const accounts = await a.getFinancialAccounts({ organization_id: ORG });
      expect(accounts.find((x) => x.id === account!.id)?.current_balance).toBe(-90_000);
      // The payment is the contractor's ledger entry, once under its key.
      expect(await engine.all('contractor_transactions')).toEqual([expect.objectContaining({ contractor_id: 50, type: 'settlement', amount: -90_000, entry_key: 's-1', organization_id: ORG })]);
    });

    it('takes the fees back when the completed order is deleted, and refuses a settlement of zero', async () => {
      const order = await issue();
      await complete(order);
      await a.deleteProductionOrder(order.id);
      expect(await balanceOf(50)).toBe(0);
      expect((await engine.all('production_stages')).filter((s) => normalizeId(s.production_order_id) === normalizeId(order.id))).toEqual([]);
      await expect(a.settleContractor({ contractor_id: 50, amount: 0, settlement_key: 's-0' })).rejects.toMatchObject({ key: 'amountNotPositive' });
    });
  });

  it('answers the overview\'s figures: orders in work, materials short, contractors owed, pieces completed', async () => {
    await engine.seed('production_orders', [
      { id: 1, organization_id: ORG, product_id: 1, status: 'cutting', total_quantity: 10 },
      { id: 2, organization_id: ORG, product_id: 1, status: 'in_progress', total_quantity: 20 },
      { id: 3, organization_id: ORG, product_id: 1, status: 'qc', total_quantity: 30 },
      { id: 4, organization_id: ORG, product_id: 1, status: 'completed', total_quantity: 40 },
      { id: 5, organization_id: ORG, product_id: 1, status: 'completed', total_quantity: 50 },
      { id: 6, organization_id: OTHER_ORG, product_id: 1, status: 'completed', total_quantity: 999 },
    ]);
    await engine.seed('raw_materials', [
      { id: 1, organization_id: ORG, current_stock: 0, min_stock: 0 },
      { id: 2, organization_id: ORG, current_stock: 0, min_stock: null },
      { id: 3, organization_id: ORG, current_stock: 11, min_stock: 10 },
    ]);
    await engine.seed('contractors', [{ id: 52, organization_id: ORG, name: 'پیش‌پرداخت', current_balance: -300 }, { id: 53, organization_id: ORG, name: 'طلبکار', current_balance: 1000 }]);
    expect(await a.getProductionFigures()).toEqual({ active_orders: 2, short_materials: 1, contractor_claims: 700, completed_pieces: 90 });
  });

  it('names the product and warehouse chosen for each order of the list, with the fallbacks for an empty name only', async () => {
    await engine.seed('products', [{ id: 2, organization_id: ORG, title: '' }]);
    await engine.seed('warehouses', [{ id: 30, organization_id: ORG, name: 'کارگاه مرکزی' }]);
    await a.saveProductionOrder({ order_number: 'CUT-A', product_id: 1, target_warehouse_id: 30, total_quantity: 10, status: 'cutting' }, [], []);
    await a.saveProductionOrder({ order_number: 'CUT-B', product_id: 2, target_warehouse_id: null, total_quantity: 5, status: 'cutting' }, [], []);
    const page = await a.getPaginatedProductionOrders({ page: 1, limit: 25 });
    const named = page.items.map((o) => [o.order_number, o.product_name, o.target_warehouse_name]).sort();
    expect(named).toEqual([['CUT-A', 'پیراهن', 'کارگاه مرکزی'], ['CUT-B', '', '']]);
  });

  describe('a page of materials searched as the picker types', () => {
    beforeEach(() =>
      engine.seed('raw_materials', [
        { id: 1, organization_id: ORG, name: 'پارچه كرپ', code: 'MAT-101', unit: 'متر', category: 'fabric' },
        { id: 2, organization_id: ORG, name: 'دکمه فلزی', code: 'MAT-102', unit: 'عدد', category: 'button' },
        { id: 3, organization_id: ORG, name: 'نخ پلی‌استر', code: 'MAT-103', unit: 'قرقره', category: 'thread' },
        { id: 4, organization_id: OTHER_ORG, name: 'پارچه دیگر', code: 'MAT-101', unit: 'متر', category: 'fabric' },
      ]),
    );
    it.each([
      ['every material of the organization for an empty search, in the order made', '', [1, 2, 3]],
      ['the Persian kaf finding a name stored with the Arabic one', 'کرپ', [1]],
      ['a code in Persian digits', 'mat-۱۰۲', [2]],
      ['a unit', 'قرقره', [3]],
      ['a category', 'button', [2]],
      ['two words, each somewhere', 'پارچه متر', [1]],
      ['nothing', 'زیپ', []],
    ])('%s', async (_case, search, found) => {
      const page = await a.getPaginatedRawMaterials({ search, page: 1, limit: 20 });
      expect(page.items.map((m) => normalizeId(m.id))).toEqual(found);
      expect(page.totalCount).toBe(found.length);
    });

    it.each([
      ['one category', { category: 'fabric' }, [1]],
      ['a category and a word', { category: 'button', search: 'mat' }, [2]],
      ['a category and a word of another', { category: 'thread', search: 'کرپ' }, []],
      ['every category', { category: 'all' }, [1, 2, 3]],
    ])('filters by %s', async (_case, options, found) => {
      const page = await a.getPaginatedRawMaterials({ ...options, page: 1, limit: 20 });
      expect(page.items.map((m) => normalizeId(m.id))).toEqual(found);
      expect(page.totalCount).toBe(found.length);
    });

    it('pages, with the total of every match', async () => {
      const page = await a.getPaginatedRawMaterials({ search: 'mat', page: 2, limit: 2 });
      expect(page.items.map((m) => normalizeId(m.id))).toEqual([3]);
      expect(page.totalCount).toBe(3);
    });
  });

  describe('a page of contractors filtered and searched in the store', () => {
    beforeEach(() =>
      engine.seed('contractors', [
        { id: 52, organization_id: ORG, name: 'گلدوزی مریم', specialty: 'embroidery', phone: '09121234567', address: 'بازار تهران' },
        { id: 53, organization_id: ORG, name: 'دوخت كيان', specialty: 'sewing', phone: '09359876543', address: 'کرج' },
        { id: 91, organization_id: OTHER_ORG, name: 'دوخت کیان', specialty: 'sewing', phone: '09359876543' },
      ]),
    );
    it.each([
      ['every contractor of the organization, in the order added', {}, [50, 51, 52, 53]],
      ['a name typed with Persian letters, stored with Arabic ones', { search: 'کیان' }, [53]],
      ['part of a telephone in Persian digits', { search: '۱۲۳۴' }, [52]],
      ['an address', { search: 'کرج' }, [53]],
      ['one specialty', { specialty: 'embroidery' }, [52]],
      ['a specialty and a word of another', { specialty: 'sewing', search: 'مریم' }, []],
      ['every specialty', { specialty: 'all' }, [50, 51, 52, 53]],
    ])('%s', async (_case, options, found) => {
      const page = await a.getPaginatedContractors({ ...options, page: 1, limit: 20 });
      expect(page.items.map((c) => normalizeId(c.id))).toEqual(found);
      expect(page.totalCount).toBe(found.length);
    });

    it('pages, with the total of every match', async () => {
      const page = await a.getPaginatedContractors({ page: 2, limit: 3 });
      expect(page.items.map((c) => normalizeId(c.id))).toEqual([53]);
      expect(page.totalCount).toBe(4);
    });
  });

  describe('a page of bills of materials narrowed and searched in the store', () => {
    beforeEach(async () => {
      await engine.seed('products', [{ id: 2, organization_id: ORG, title: 'مانتو' }]);
      await engine.seed('raw_materials', [{ id: 70, organization_id: ORG, name: 'پارچه', unit_cost: 100_000 }]);
      await engine.seed('bill_of_materials', [
        { id: 60, organization_id: ORG, product_id: 1, name: 'فرمول - پیراهن', version: 'v1.0', waste_percentage: 50 },
        { id: 61, organization_id: ORG, product_id: 1, name: 'فرمول - پیراهن يقه', version: 'v2.0', waste_percentage: 0 },
        { id: 62, organization_id: ORG, product_id: 2, name: 'فرمول - مانتو', version: 'v1.0', waste_percentage: 0 },
        { id: 95, organization_id: OTHER_ORG, product_id: 1, name: 'فرمول - پیراهن', version: 'v1.0' },
      ]);
      await engine.seed('bom_items', [{ id: 600, organization_id: ORG, bom_id: 60, raw_material_id: 70, quantity_required: 2 }]);
    });
    it.each([
      ['every bill of the organization, in the order made', {}, [60, 61, 62]],
      ['one product\'s bills', { product_id: 1 }, [60, 61]],
      ['a name typed with Persian letters, stored with Arabic ones', { search: 'یقه' }, [61]],
      ['a version', { search: 'v1.0' }, [60, 62]],
      ['a product and a word of another product\'s bill', { product_id: 2, search: 'پیراهن' }, []],
    ])('%s', async (_case, options, found) => {
      const page = await a.getPaginatedBillOfMaterials({ ...options, page: 1, limit: 20 });
      expect(page.items.map((b) => normalizeId(b.id))).toEqual(found);
      expect(page.totalCount).toBe(found.length);
    });

    it('pages, each bill with its lines, product title and cost per piece', async () => {
      const first = await a.getPaginatedBillOfMaterials({ page: 1, limit: 2 });
      expect(first.totalCount).toBe(3);
      expect(first.items[0]).toMatchObject({ product_name: 'پیراهن', estimated_cost: 300_000 });
      expect((first.items[0]!.items as StoredRecord[]).map((l) => (l.raw_material as StoredRecord).name)).toEqual(['پارچه']);
      const second = await a.getPaginatedBillOfMaterials({ page: 2, limit: 2 });
      expect(second.items).toEqual([expect.objectContaining({ id: 62, product_name: 'مانتو', items: [], estimated_cost: 0 })]);
    });
  });

  it('moves a material\'s stock by movements, so two changes from the same list both land and a repeat of one moves nothing', async () => {
    const material = await a.saveRawMaterial({ name: 'پارچه کرپ', current_stock: 10, min_stock: 5 });
    await Promise.all([a.adjustRawMaterialStock(material.id, 5, 'in-1'), a.adjustRawMaterialStock(material.id, 7)]);
    await a.adjustRawMaterialStock(material.id, 5, 'in-1');
    await a.adjustRawMaterialStock(material.id, -100);
    await a.adjustRawMaterialStock(material.id, 3);
    expect((await a.getRawMaterialById(material.id))?.current_stock).toBe(3);
    expect(material.code).toMatch(/^MAT-\d{3}$/);
    const movements = await engine.all('raw_material_movements');
    expect(movements.map((m) => [normalizeId(m.raw_material_id), m.type, m.quantity]).sort((x, y) => Number(x[2]) - Number(y[2]))).toEqual([-100, 3, 5, 7].map((q) => [normalizeId(material.id), 'adjustment', q]));
    expect(movements.filter((m) => m.movement_key === 'in-1')).toHaveLength(1);
  });

  it('refuses a bill line without a material or with a negative quantity, and costs the bill with its waste', async () => {
    const fabric = await a.saveRawMaterial({ name: 'پارچه', unit_cost: 200_000 });
    const button = await a.saveRawMaterial({ name: 'دکمه', unit_cost: 5_000 });
    await expect(a.saveBillOfMaterials({ product_id: 1, name: 'فرمول' }, [{ raw_material_id: 0, quantity_required: 1 }])).rejects.toMatchObject({ key: 'badBomLine' });
    await expect(a.saveBillOfMaterials({ product_id: 1, name: 'فرمول' }, [{ raw_material_id: fabric.id, quantity_required: -1 }])).rejects.toMatchObject({ key: 'badBomLine' });
    await a.saveBillOfMaterials({ product_id: 1, name: 'فرمول', waste_percentage: 5 }, [{ raw_material_id: fabric.id, quantity_required: 1.5 }, { raw_material_id: button.id, quantity_required: 2 }]);
    const [bill] = await a.getBillOfMaterials();
    expect(bill).toMatchObject({ product_name: 'پیراهن', estimated_cost: 325_500 });
    // A work order issued with the bill carries its cost of one piece.
    const order = await a.saveProductionOrder({ product_id: 1, bom_id: bill!.id, total_quantity: 10, status: 'cutting' }, [], []);
    expect(order.estimated_unit_cost).toBe(325_500);
    expect((bill!.items as StoredRecord[]).map((l) => (l.raw_material as StoredRecord).name)).toEqual(['پارچه', 'دکمه']);
  });
});
