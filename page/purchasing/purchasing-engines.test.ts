// The procurement store in both local engines: a receipt books stock, raw material and the supplier's
// invoice once (also when repeated, or retried after a failure at any of its steps), deleting a received
// order takes it all back, and records of another order or organization are left alone. The cloud
// engine runs the same table against the fake service; it has no transactions, so a receipt failing
// part-way leaves the order received and is told incomplete, and its retry books what is missing.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeShop } from '../../tests/support/cloud';
import { cloudInventory, localInventory, sqliteInventory, type InventoryEngine, type Refusing } from '../../tests/support/inventory-engines';
import { IncompleteSaveError } from '../store/errors';
import type { Fault } from '../../tests/fake-cloud/server.mjs';
import type { CollectionName } from '../store/collections';
import { MemoryQueueStore } from '../store/sync/queueStore';
import { SyncManager } from '../store/sync/SyncManager';
import { isDesktopHost } from '../store/host';
import { TEMPORARY_ID_FLOOR, normalizeId, type StoredRecord } from '../store/records';
import type { ProcurementOperations } from './purchasing-operations';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));
beforeEach(() => vi.mocked(isDesktopHost).mockReturnValue(false));

const shop = useFakeShop();
let ORG = 7;
let OTHER_ORG = 8;

type Engine = InventoryEngine & Refusing & { atomic: boolean };

const ENGINES: Array<[string, () => Promise<Engine>]> = [
  ['SQLite', async () => ({ ...(await sqliteInventory((ORG = 7))), atomic: true })],
  ['localStorage', async () => ({ ...(await localInventory((ORG = 7))), atomic: true })],
  [
    'cloud',
    async () => {
      // The service lives through the file: each test has two organizations of its own.
      ORG = Number(shop.fake.control.addOrganization({ name: `فروشگاه ${Math.random()}` }, shop.ownerId).id);
      OTHER_ORG = Number(shop.fake.control.addOrganization({ name: `فروشگاه ${Math.random()}` }, shop.ownerId).id);
      localStorage.clear();
      const engine = cloudInventory(shop.fake, ORG);
      const mine = new Set([ORG, OTHER_ORG]);
      return {
        ...engine,
        atomic: false,
        all: async (collection) => (await engine.all(collection)).filter((r) => mine.has(Number(normalizeId(r.organization_id)))),
        refuseWrites: (collection) => {
          for (const method of ['POST', 'PATCH']) shop.fake.control.fail({ path: `/items/${collection}`, method, status: 503 });
        },
      };
    },
  ],
];

type Adapter = InventoryEngine['adapter'] & ProcurementOperations;

describe.each(ENGINES)('procurement store in the %s engine', (_name, make) => {
  let engine: Engine;
  let a: Adapter;
  beforeEach(async () => {
    engine = await make();
    a = engine.adapter as Adapter;
    await engine.seed('suppliers', [
      { id: 5, organization_id: ORG, name: 'پارچه‌سرای نوین', status: 'active', balance: 0 },
      { id: 9, organization_id: OTHER_ORG, name: 'تامین‌کننده دیگر', status: 'active', balance: 0 },
    ]);
    await engine.seed('warehouses', [{ id: 3, organization_id: ORG, name: 'انبار مرکزی' }]);
    await engine.seed('product_variants', [
      { id: 11, organization_id: ORG, sku: 'SH-M-BLK' },
      { id: 12, organization_id: ORG, sku: 'SH-L-BLK' },
    ]);
    await engine.seed('inventory_items', [{ id: 1, organization_id: ORG, variant_id: 12, warehouse_id: 3, quantity: 4, reserved_quantity: 0, damaged_quantity: 0, available_quantity: 4 }]);
    await engine.seed('raw_materials', [{ id: 21, organization_id: ORG, name: 'کرپ مشکی', unit: 'meter', current_stock: 2 }]);
  });
  afterEach(() => engine.dispose());

  const onHand = async (variant: number) => (await engine.all('inventory_items')).filter((i) => normalizeId(i.variant_id) === variant && normalizeId(i.warehouse_id) === 3).reduce((s, i) => s + Number(i.quantity), 0);
  const fabric = async () => (await engine.all('raw_materials')).find((m) => m.id === 21)?.current_stock;
  const invoices = async () => (await engine.all('person_transactions')).filter((e) => e.reference_type === 'purchase_order');
  const supplierBalance = async () => (await engine.all('suppliers')).find((s) => s.id === 5)?.balance;

  const productOrder = () =>
    a.savePurchaseOrder({ supplier_id: 5, warehouse_id: 3, purchase_type: 'product', status: 'ordered' }, [
      { variant_id: 11, quantity_ordered: 10, unit_cost: 300_000 },
      { variant_id: 12, quantity_ordered: 6, unit_cost: 310_000 },
    ]);
  const fabricOrder = (status: string) =>
    a.savePurchaseOrder({ supplier_id: 5, warehouse_id: 3, purchase_type: 'raw_material', status }, [{ raw_material_id: 21, quantity_ordered: 12.5, unit_cost: 80_000 }]);

  it('numbers a new order, sums its lines and books nothing until it is received', async () => {
    const order = await productOrder();
    expect(order).toMatchObject({ purchase_number: expect.stringMatching(/^PO-\d{6}$/), subtotal: 4_860_000, total: 4_860_000 });
    expect(await onHand(11)).toBe(0);
    expect(await invoices()).toEqual([]);
    // A number the organization holds is drawn again.
    const second = await a.savePurchaseOrder({ supplier_id: 5, purchase_number: order.purchase_number, status: 'ordered' }, [{ variant_id: 11, quantity_ordered: 1, unit_cost: 1 }]);
    expect(second.purchase_number).not.toBe(order.purchase_number);
    expect((await a.getPurchaseOrders({ search: 'نوین' })).map((o) => o.supplier_name)).toEqual(['پارچه‌سرای نوین', 'پارچه‌سرای نوین']);
  });

  describe('pages its orders newest first and searches their number, notes and supplier name, in either digit set', () => {
    beforeEach(async () => {
      await engine.seed('suppliers', [{ id: 6, organization_id: ORG, name: 'ترمه یزد', status: 'active', balance: 0 }]);
      await engine.seed('purchase_orders', [
        { id: 31, organization_id: ORG, supplier_id: 5, purchase_number: 'PO-100231', notes: 'پارچه زمستانه', status: 'ordered', date_created: '2026-01-01T08:00:00.000Z' },
        { id: 32, organization_id: ORG, supplier_id: 6, purchase_number: 'PO-100232', notes: 'دکمه ۲۴ عدد', status: 'received', date_created: '2026-01-02T08:00:00.000Z' },
        { id: 33, organization_id: ORG, supplier_id: 5, purchase_number: 'PO-100233', status: 'ordered', date_created: '2026-01-03T08:00:00.000Z' },
        { id: 34, organization_id: OTHER_ORG, supplier_id: 9, purchase_number: 'PO-100234', notes: 'پارچه', status: 'ordered', date_created: '2026-01-04T08:00:00.000Z' },
      ]);
    });
    const page = (options: Record<string, unknown>) => a.getPaginatedPurchaseOrders({ organization_id: ORG, page: 1, limit: 25, ...options });

    it.each<[string, Record<string, unknown>, number[], number]>([
      ['the first page', { limit: 2 }, [33, 32], 3],
      ['the second page', { limit: 2, page: 2 }, [31], 3],
      ["the supplier's name", { search: 'نوین' }, [33, 31], 2],
      ['the number in Persian digits', { search: '۱۰۰۲۳۲' }, [32], 1],
      ['the number as written', { search: 'PO-100233' }, [33], 1],
      ['notes stored in Persian digits, asked in Latin', { search: 'دکمه 24' }, [32], 1],
      ['a name typed with the Arabic yeh', { search: 'يزد' }, [32], 1],
      ['a word with a status', { search: 'زمستانه', status: 'ordered' }, [31], 1],
      ['a word of the notes or the name', { search: 'پارچه' }, [33, 31], 2],
      ['nothing of another organization', { search: 'PO-100234' }, [], 0],
    ])('%s', async (_case, options, ids, total) => {
      const answer = await page(options);
      expect(answer.items.map((o) => normalizeId(o.id))).toEqual(ids);
      expect(answer.totalCount).toBe(total);
      if (ids.length) expect(answer.items[0]).toHaveProperty('supplier_name', expect.any(String));
    });
  });

  it('receives twice and books once; deleting takes the stock back and cancels the invoice', async () => {
    const order = await productOrder();
    await a.receivePurchaseOrder(order.id);
    await a.receivePurchaseOrder(order.id);
    expect([await onHand(11), await onHand(12)]).toEqual([10, 10]);
    expect(await invoices()).toEqual([expect.objectContaining({ supplier_id: 5, party_type: 'supplier', transaction_type: 'purchase_invoice', amount: 4_860_000, status: 'pending', purchase_order_id: normalizeId(order.id) })]);
    expect(await supplierBalance()).toBe(4_860_000);
    await a.deletePurchaseOrder(order.id);
    await a.deletePurchaseOrder(order.id);
    expect([await onHand(11), await onHand(12)]).toEqual([0, 4]);
    expect(await invoices()).toEqual([expect.objectContaining({ status: 'cancelled' })]);
    expect(await supplierBalance()).toBe(0);
    expect((await engine.all('purchase_order_items')).filter((l) => normalizeId(l.purchase_order_id) === normalizeId(order.id))).toEqual([]);
  });

  it('adds a material by the metre once when an order is created received, and takes it back on deletion', async () => {
    const order = await fabricOrder('received');
    expect(await fabric()).toBe(14.5);
    expect((await engine.all('raw_materials')).find((m) => m.id === 21)?.unit_cost).toBe(80_000);
    await a.receivePurchaseOrder(order.id);
    await a.savePurchaseOrder({ id: order.id, notes: 'تحویل شد' });
    expect(await fabric()).toBe(14.5);
    expect((await a.getPurchaseOrderItems(order.id))[0]).toMatchObject({ quantity_received: 12.5, raw_material_booked: 12.5 });
    await a.deletePurchaseOrder(order.id);
    expect(await fabric()).toBe(2);
  });

  it('counts a received line stored without its booked quantity as booked in full', async () => {
    await engine.seed('purchase_orders', [{ id: 40, organization_id: ORG, supplier_id: 5, warehouse_id: 3, purchase_type: 'raw_material', status: 'received', total: 0 }]);
    await engine.seed('purchase_order_items', [{ id: 400, organization_id: ORG, purchase_order_id: 40, raw_material_id: 21, quantity_ordered: 2, quantity_received: 2, unit_cost: 0 }]);
    await a.receivePurchaseOrder(40);
    expect(await fabric()).toBe(2);
    await a.deletePurchaseOrder(40);
    expect(await fabric()).toBe(0);
  });

  // The cloud's inventory store takes the stock record's update as a warning once the movement is in
  // its journal, so that failure point runs only in the local engines.
  const FAILURE_POINTS: Array<[string, string, () => Promise<StoredRecord>]> = [
    ['stock movements', 'inventory_movements', productOrder],
    ...(_name === 'cloud' ? [] : [['stock records', 'inventory_items', productOrder] as [string, string, () => Promise<StoredRecord>]]),
    ['raw-material movements', 'raw_material_movements', () => fabricOrder('ordered')],
    ['supplier ledger', 'person_transactions', productOrder],
  ];
  it.each(FAILURE_POINTS)('a receipt failing at the %s books nothing, and its retry books once', async (_point, collection, create) => {
    const order = await create();
    engine.refuseWrites(collection);
    if (engine.atomic) {
      await expect(a.receivePurchaseOrder(order.id)).rejects.toThrow();
      engine.acceptWrites(collection);
      expect((await a.getPurchaseOrderById(order.id))?.status).toBe('ordered');
      expect([await onHand(11), await fabric(), (await invoices()).length]).toEqual([0, 2, 0]);
    } else {
      await expect(a.receivePurchaseOrder(order.id)).rejects.toBeInstanceOf(IncompleteSaveError);
      engine.acceptWrites(collection);
    }
    await a.receivePurchaseOrder(order.id);
    await a.receivePurchaseOrder(order.id);
    expect([await onHand(11), (await invoices()).length]).toEqual(order.purchase_type === 'raw_material' ? [0, 1] : [10, 1]);
    expect(await fabric()).toBe(order.purchase_type === 'raw_material' ? 14.5 : 2);
    // A deletion failing part-way keeps the order; its retry takes the receipt back once.
    engine.refuseWrites(collection);
    if (engine.atomic) await expect(a.deletePurchaseOrder(order.id)).rejects.toThrow();
    else await a.deletePurchaseOrder(order.id); // the cloud keeps the deletion in its queue
    engine.acceptWrites(collection);
    await a.deletePurchaseOrder(order.id);
    await a.deletePurchaseOrder(order.id);
    expect([await onHand(11), await fabric(), await supplierBalance()]).toEqual([0, 2, 0]);
  });

  describe('refuses what is not the order\'s or the organization\'s', () => {
    beforeEach(async () => {
      await engine.seed('purchase_orders', [{ id: 300, organization_id: OTHER_ORG, supplier_id: 9, purchase_number: 'PO-300300', status: 'ordered', total: 50 }]);
      await engine.seed('purchase_order_items', [{ id: 3001, organization_id: OTHER_ORG, purchase_order_id: 300, variant_id: 11, quantity_ordered: 5, unit_cost: 10 }]);
    });

    const REFUSED: Array<[string, (a: Adapter) => Promise<unknown>, string]> = [
      ['receiving another organization\'s order', (a) => a.receivePurchaseOrder(300), 'unknownRecord'],
      ['an update of an order that is not stored', (a) => a.savePurchaseOrder({ id: 4242, status: 'received' }), 'unknownRecord'],
      ['editing another organization\'s supplier', (a) => a.saveSupplier({ id: 9, name: 'تغییر' }), 'unknownRecord'],
      ['a line with no quantity', (a) => a.savePurchaseOrder({ supplier_id: 5 }, [{ variant_id: 11, quantity_ordered: -1 }]), 'badLine'],
      ['a line naming both a variant and a material', (a) => a.savePurchaseOrder({ supplier_id: 5 }, [{ variant_id: 11, raw_material_id: 21 }]), 'badLine'],
      ['a material line on a product order', (a) => a.savePurchaseOrder({ supplier_id: 5, purchase_type: 'product' }, [{ raw_material_id: 21 }]), 'mixedLines'],
    ];
    it.each(REFUSED)('refuses %s and changes nothing', async (_case, step, key) => {
      await expect(step(a)).rejects.toMatchObject({ name: 'PurchasingError', key });
      expect((await engine.all('purchase_orders')).map((o) => normalizeId(o.id))).toEqual([300]);
      expect((await engine.all('suppliers')).find((s) => s.id === 9)?.name).toBe('تامین‌کننده دیگر');
      expect(await onHand(11)).toBe(0);
      expect(await a.getPurchaseOrderById(300)).toBeNull();
      expect(await a.getPurchaseOrderItems(300)).toEqual([]);
    });

    it('gives a line carrying another order\'s line id a new id and leaves that line alone', async () => {
      const order = await a.savePurchaseOrder({ supplier_id: 5, warehouse_id: 3, status: 'ordered' }, [{ id: 3001, variant_id: 12, quantity_ordered: 2, unit_cost: 5 }]);
      const [line] = order.items as StoredRecord[];
      expect(normalizeId(line!.id)).not.toBe(3001);
      expect((await engine.all('purchase_order_items')).find((l) => l.id === 3001)).toMatchObject({ purchase_order_id: 300, variant_id: 11, quantity_ordered: 5 });
      // Saving new lines replaces the order's own.
      await a.savePurchaseOrder({ id: order.id }, [{ variant_id: 11, quantity_ordered: 3, unit_cost: 5 }]);
      expect((await a.getPurchaseOrderItems(order.id)).map((l) => [l.variant_id, l.variant_sku])).toEqual([[11, 'SH-M-BLK']]);
    });

    it('keeps a supplier that has documents, deletes one without, and an edit keeps balance and status given', async () => {
      const order = await productOrder();
      await a.receivePurchaseOrder(order.id);
      await expect(a.deleteSupplier(5)).rejects.toMatchObject({ key: 'supplierInUse' });
      const edited = await a.saveSupplier({ id: 5, name: 'پارچه‌سرای نوین ۲', balance: 0, status: 'active' });
      expect(edited).toMatchObject({ balance: 4_860_000, status: 'active' });
      const lone = await a.saveSupplier({ name: '' });
      expect(lone).toMatchObject({ name: 'تامین‌کننده جدید', status: 'active', organization_id: ORG });
      await a.deleteSupplier(lone.id);
      await a.deleteSupplier(9);
      expect((await engine.all('suppliers')).map((s) => s.id).sort()).toEqual([5, 9]);
    });
  });
});

describe('the cloud engine offline', () => {
  const failOnce = (path: string): Fault => ({ path, method: 'POST', status: 500, times: 1 });

  // [case, faults of the first replay, whether the order is received once the service is back, before the replay]
  it.each<[string, Fault[], boolean]>([
    ['the replay goes through', [], false],
    ['its lines fail once', [failOnce('/items/purchase_order_items')], false],
    ['its stock movements fail once', [failOnce('/items/inventory_movements')], false],
    ['its invoice fails once', [failOnce('/items/person_transactions')], false],
    ['received online before the replay', [], true],
  ])('a supplier and an order made and received offline land once with their lines: %s', async (_case, faults, receiveOnline) => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    SyncManager.useStore(new MemoryQueueStore());
    localStorage.clear();
    const org = Number(shop.fake.control.addOrganization({ name: `فروشگاه ${Math.random()}` }, shop.ownerId).id);
    const engine = cloudInventory(shop.fake, org);
    const a = engine.adapter as Adapter;
    const mine = async (collection: CollectionName) => (await engine.all(collection)).filter((r) => normalizeId(r.organization_id) === org);
    await engine.seed('warehouses', [{ id: 3, name: 'انبار مرکزی' }]);
    await engine.seed('product_variants', [{ id: 11, sku: 'SH-M-BLK' }, { id: 12, sku: 'SH-L-BLK' }]);

    shop.fake.control.setDown(true);
    const supplier = await a.saveSupplier({ name: 'پارچه‌سرای نوین' });
    const made = await a.savePurchaseOrder({ supplier_id: supplier.id, warehouse_id: 3, purchase_type: 'product', status: 'ordered' }, [
      { variant_id: 11, quantity_ordered: 10, unit_cost: 300_000 },
      { variant_id: 12, quantity_ordered: 6, unit_cost: 310_000 },
    ]);
    if (!receiveOnline) await a.receivePurchaseOrder(made.id);
    expect([Number(supplier.id), Number(made.id)].every((id) => id >= TEMPORARY_ID_FLOOR)).toBe(true);
    expect((await a.getPurchaseOrderItems(made.id)).map((l) => l.variant_id)).toEqual([11, 12]);

    shop.fake.control.setDown(false);
    if (receiveOnline) {
      // The supplier has not landed yet: the receipt waits in the queue behind it.
      await a.receivePurchaseOrder(made.id);
    }
    for (const fault of faults) shop.fake.control.fail(fault);
    for (let i = 0; i < 3; i++) await SyncManager.syncLocalToCloud(engine.cloud);
    expect(await SyncManager.getQueue()).toEqual([]);

    const [noveen, ...otherSuppliers] = await mine('suppliers');
    const [order, ...otherOrders] = await mine('purchase_orders');
    expect([otherSuppliers, otherOrders]).toEqual([[], []]);
    expect(order).toMatchObject({ supplier_id: noveen!.id, status: 'received', total: 4_860_000 });
    expect((await mine('purchase_order_items')).filter((l) => l.purchase_order_id === order!.id).map((l) => [l.variant_id, l.quantity_ordered])).toEqual([[11, 10], [12, 6]]);
    const movements = (await mine('inventory_movements')).filter((m) => m.reference_type === 'purchase_order' && String(m.reference_id) === String(order!.id));
    expect(movements.map((m) => [m.variant_id, m.quantity])).toEqual([[11, 10], [12, 6]]);
    const entries = (await mine('person_transactions')).filter((e) => e.reference_type === 'purchase_order');
    expect(entries.map((e) => [e.supplier_id, e.amount, e.status])).toEqual([[noveen!.id, 4_860_000, 'pending']]);
    expect((await mine('suppliers'))[0]?.balance).toBe(4_860_000);
  });
});

describe('a raw-material receipt in the cloud', () => {
  // [step, fault]: the line notes its move, the material's movement lands (or does and the program never hears),
  // the line records what it booked.
  const lines = '/items/purchase_order_items';
  const STEPS: Array<[string, Fault]> = [
    ['the line noting its move', { path: lines, method: 'PATCH', network: true, times: 1 }],
    ['the movement refused', { path: '/items/raw_material_movements', method: 'POST', network: true, times: 1 }],
    ['the material moved, unheard', { path: '/items/raw_material_movements', method: 'POST', afterWrite: true, times: 1 }],
    ['the line recording its booking', { path: lines, method: 'PATCH', network: true, skip: 1, times: 1 }],
    ['the line recording its booking, unheard', { path: lines, method: 'PATCH', afterWrite: true, skip: 1, times: 1 }],
  ];

  it.each(STEPS)('cut short at %s: the retry adds the quantity once, and so does taking it back', async (_step, fault) => {
    const org = Number(shop.fake.control.addOrganization({ name: `کارگاه ${Math.random()}` }, shop.ownerId).id);
    localStorage.clear();
    const engine = cloudInventory(shop.fake, org);
    const a = engine.adapter as Adapter;
    const [material] = shop.fake.control.seed('raw_materials', [{ organization_id: org, name: 'کرپ', unit: 'meter', current_stock: 2 }]);
    const [supplier] = shop.fake.control.seed('suppliers', [{ organization_id: org, name: 'پارچه‌سرا', status: 'active', balance: 0 }]);
    const stock = () => shop.fake.control.items('raw_materials').find((m) => m.id === material!.id)?.current_stock;
    const order = await a.savePurchaseOrder({ supplier_id: supplier!.id, purchase_type: 'raw_material', status: 'ordered' }, [{ raw_material_id: material!.id, quantity_ordered: 12.5, unit_cost: 80_000 }]);

    shop.fake.control.fail(fault);
    await expect(a.receivePurchaseOrder(order.id)).rejects.toThrow();
    shop.fake.control.clearFaults();
    await a.receivePurchaseOrder(order.id);
    await a.receivePurchaseOrder(order.id);
    expect(stock()).toBe(14.5);

    shop.fake.control.fail(fault);
    await a.deletePurchaseOrder(order.id).catch(() => undefined);
    shop.fake.control.clearFaults();
    await a.deletePurchaseOrder(order.id);
    expect(stock()).toBe(2);
  });
});
