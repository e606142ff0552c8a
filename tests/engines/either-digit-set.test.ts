// Codes and phone numbers typed in Persian digits are stored in Latin ones, and every list search finds
// a text typed in either digit set, in all three engines.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useInventoryEngines, type InventoryEngine } from '../support/inventory-engines';
import { dialledNumber } from '../../page/i18n/numberEntry';
import { toPersianDigits } from '../../page/i18n/formatting';
import { inquiryBody, whatsappLink } from '../../page/storefront/storefrontData';
import { settingsToSave } from '../../page/storefront/storefrontAdmin';
import type { StoredRecord } from '../../page/store/records';

vi.mock('../../page/store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));

const { shop, engines: ENGINES } = useInventoryEngines();

const persian = (text: string) => toPersianDigits(text, true);
const ids = (rows: readonly StoredRecord[]) => rows.map((r) => Number(r.id)).sort((a, b) => a - b);

describe.each(ENGINES)('the %s engine', (_name, make) => {
  let engine: InventoryEngine;
  beforeEach(async () => {
    engine = await make();
  });
  afterEach(() => engine.dispose());

  it('stores codes and phones typed in Persian digits in Latin digits, and e-mail addresses as typed', async () => {
    const org = shop.orgId;
    // A location belongs to its shop through its warehouse, which the service must hold.
    await engine.seed('warehouses', [{ id: 2, name: 'انبار مرکزی', status: 'active' }]);
    const location = await engine.adapter.saveWarehouseLocation({ warehouse_id: 2, name: 'قفسه', code: ' LOC-۴۴۱۲ ', barcode: '۶۲۶LOC۰۰۰۰۰۱' });
    const warehouse = await engine.adapter.saveWarehouse({ organization_id: org, name: 'انبار ۳', code: 'WH-۳۰۵', phone: '۰۲۱۸۸۷۷۶۶۵۵' });
    // The till's quick form sends the phone as typed; the customers screen's full form sends it with the e-mail.
    const quick = await engine.adapter.saveCustomer({ organization_id: org, name: 'سارا', phone: '۰۹۱۲۱۲۳۴۵۶۷', status: 'active' });
    const full = await engine.adapter.saveCustomer({ organization_id: org, name: 'مینا', phone: '+۹۸ ۹۳۵ ۱۱۱ ۲۲۳۳', email: 'mina۷@a۳.test' });
    expect([location.code, location.barcode]).toEqual(['LOC-4412', '626LOC000001']);
    expect([warehouse.code, warehouse.phone]).toEqual(['WH-305', '02188776655']);
    expect([quick.phone, full.phone, full.email]).toEqual(['09121234567', '+98 935 111 2233', 'mina۷@a۳.test']);
    expect(`tel:${dialledNumber(full.phone)}`).toBe('tel:+989351112233');
  });

  // searched list, records, the field that carries the code, the code as stored
  const SEARCHES: Array<[string, (options: Record<string, unknown>) => Promise<StoredRecord[]>, string, StoredRecord[]]> = [];
  const page = (read: (o: never) => Promise<{ items: StoredRecord[] }>) => async (o: Record<string, unknown>) => (await read(o as never)).items;
  beforeEach(() => {
    SEARCHES.splice(0);
    SEARCHES.push(
      ['journal', page((o) => engine.adapter.getPaginatedInventoryMovements(o)), 'inventory_movements', [
        { id: 701, variant_id: 1, warehouse_id: 2, type: 'purchase', quantity: 3, reference_id: 'MAN-10001', created_at: '2026-01-02T10:00:00Z' },
        { id: 702, variant_id: 1, warehouse_id: 2, type: 'purchase', quantity: 1, reference_id: 'MAN-20002', created_at: '2026-01-03T10:00:00Z' },
      ]],
      ['transfers', (o) => engine.adapter.getStockTransfers(o), 'stock_transfers', [
        { id: 701, from_warehouse_id: 2, to_warehouse_id: 3, transfer_number: 'TRF-10001', status: 'draft' },
        { id: 702, from_warehouse_id: 2, to_warehouse_id: 3, transfer_number: 'TRF-20002', status: 'draft' },
      ]],
      ['warehouses', (o) => engine.adapter.getWarehouses(o), 'warehouses', [
        { id: 701, name: 'انبار غرب', code: 'WH-10001', status: 'active' },
        { id: 702, name: 'انبار شرق', code: 'WH-20002', status: 'active' },
      ]],
      ['customers', page((o) => engine.adapter.getPaginatedCustomers(o)), 'customers', [
        { id: 701, name: 'سارا', phone: '0912010001', status: 'active' },
        { id: 702, name: 'مینا', phone: '0912020002', status: 'active' },
      ]],
      ['orders', page((o) => engine.adapter.getPaginatedOrders(o)), 'orders', [
        { id: 701, order_number: 'ORD-10001', status: 'completed', total_amount: 100, created_at: '2026-01-02T10:00:00Z' },
        { id: 702, order_number: 'ORD-20002', status: 'completed', total_amount: 100, created_at: '2026-01-03T10:00:00Z' },
      ]],
    );
  });

  it.each(['journal', 'transfers', 'warehouses', 'customers', 'orders'])('the %s search finds a code typed in Latin or Persian digits', async (list) => {
    const [, read, collection, records] = SEARCHES.find(([name]) => name === list)!;
    await engine.seed(collection as never, records.map((r) => ({ organization_id: shop.orgId, ...r })));
    const options = { organization_id: shop.orgId, page: 1, limit: 25 };
    for (const typed of ['10001', persian('10001'), '١٠٠٠١']) {
      expect(ids(await read({ ...options, search: typed })), `${list} searched for ${typed}`).toEqual([701]);
    }
  });
});

describe('storefront numbers typed in Persian digits', () => {
  it('keeps the WhatsApp number and a request phone in Latin digits and links to them', () => {
    const organization = { id: 5, name: 'Shop', settings: {} };
    const settings = settingsToSave(organization, { bio: '', whatsapp_number: ' ۹۸۹۱۲۳۴۵۶۷۸۹ ', instagram: '' });
    expect(settings.whatsapp_number).toBe('989123456789');
    const link = whatsappLink({ ...organization, settings: { whatsapp_number: '۹۸۹۱۲۳۴۵۶۷۸۹' } }, { title: 'پیراهن' }, null);
    expect(link).toMatch(/^https:\/\/wa\.me\/989123456789\?text=/);
    const request = inquiryBody(organization, { id: 1, title: 'پیراهن' }, null, { name: 'سارا', phone: '۰۹۱۲ ۳۴۵ ۶۷۸۹', note: '' });
    expect(request.customer_phone).toBe('0912 345 6789');
    expect(`tel:${dialledNumber(request.customer_phone)}`).toBe('tel:09123456789');
  });
});
