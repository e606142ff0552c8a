// A collection's CSV file: columns met in the rows (less the first row's lists, objects and empty
// fields), text cells quoted and kept from running as formulas, numbers as numbers, a byte-order mark and
// no line end after the last line; only the organization's rows, children found through their parents.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { makeLocalEngine } from '../../tests/support/store-engines';

const offered: Array<{ blob: Blob; name: string }> = [];
vi.mock('../shared/download', () => ({ offerDownload: (blob: Blob, name: string) => offered.push({ blob, name }) }));

const { BackupManager } = await import('./BackupManager');

afterEach(() => {
  offered.length = 0;
});

describe('CSV export of one collection', () => {
  it('writes the organization’s rows with the columns the rows hold', async () => {
    const { store } = await makeLocalEngine();
    await store.unitOfWork((u) => {
      u.put('products', { id: 1, organization_id: 1, title: 'کت "اسپرت"', price: 1500, brand_id: { id: 4, name: 'x' }, tags: ['a'], season_id: null });
      u.put('products', { id: 2, organization_id: 1, title: '=HYPERLINK("x")', price: 0, brand_id: 5, code: '-12' });
      u.put('products', { id: 3, organization_id: 2, title: 'دیگری', price: 9 });
      u.put('warehouses', { id: 7, organization_id: 1, name: 'مرکزی' });
      u.put('warehouse_locations', { id: 1, warehouse_id: 7, code: 'A1' });
      u.put('warehouse_locations', { id: 2, warehouse_id: 99, code: 'B1' });
    });
    const manager = new BackupManager(store);
    vi.useFakeTimers({ now: new Date('2026-03-20T22:30:00Z'), toFake: ['Date'] });
    expect(await manager.exportToCsv('products', 1)).toEqual({ offered: true, source: 'local' });
    expect(await manager.exportToCsv('warehouse_locations', 1)).toEqual({ offered: true, source: 'local' });
    expect(await manager.exportToCsv('expenses', 1)).toEqual({ offered: false, source: 'local' });
    vi.useRealTimers();

    expect(offered.map((o) => o.name)).toEqual(['pelmora_products_2026-03-20.csv', 'pelmora_warehouse_locations_2026-03-20.csv']);
    const [products, locations] = await Promise.all(offered.map((o) => o.blob.text()));
    expect(products!.startsWith('\uFEFF')).toBe(true);
    expect(products!.slice(1)).toBe(
      ['"id","organization_id","title","price","code"', `1,1,"کت ""اسپرت""",1500,`, `2,1,"'=HYPERLINK(""x"")",0,"-12"`].join('\n'),
    );
    expect(locations!.slice(1)).toBe(['"id","warehouse_id","code"', '1,7,"A1"'].join('\n'));
  });
});
