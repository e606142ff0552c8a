// The cloud's offline copies in the host's database, behind a real SQLite.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSqliteBridge, type SqliteBridge } from '../../../tests/support/sqlite-bridge';
import { setBridgeTransport } from '../../platform/bridge';
import { copyKey } from '../collections';
import { DatabaseCopyStore } from './databaseCopies';

let bridge: SqliteBridge;
beforeEach(() => {
  bridge = createSqliteBridge();
  setBridgeTransport(bridge.transport);
});
afterEach(() => {
  setBridgeTransport(null);
  bridge.close();
});

describe('offline copies in the database', () => {
  it('keep records across a restart and never touch the localStorage mirrors', async () => {
    localStorage.setItem(copyKey('colors'), JSON.stringify([{ id: 1, name: 'mirror of the SQLite engine' }]));
    const copies = new DatabaseCopyStore();
    await copies.saveItem('colors', { id: 1_000_000_001, organization_id: 1, name: 'سرمه‌ای' });
    await copies.unitOfWork(async (unit) => {
      unit.put('colors', { id: 7, organization_id: 1, name: 'قرمز' });
      unit.remove('colors', 1_000_000_001);
    });
    const again = new DatabaseCopyStore();
    expect(await again.getItems('colors', 1)).toEqual([{ id: 7, organization_id: 1, name: 'قرمز' }]);
    expect(JSON.parse(localStorage.getItem(copyKey('colors'))!)).toEqual([{ id: 1, name: 'mirror of the SQLite engine' }]);
  });

  it('fail a write the database refuses and keep the copy as it was', async () => {
    const copies = new DatabaseCopyStore();
    await copies.saveItem('brands', { id: 3, name: 'الف' });
    bridge.database('pelmora.db').exec('CREATE TRIGGER no_more BEFORE INSERT ON cloud_copies BEGIN SELECT RAISE(FAIL, \'disk full\'); END');
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(copies.saveItem('brands', { id: 4, name: 'ب' })).rejects.toThrow('disk full');
    expect(await copies.getItems('brands')).toEqual([{ id: 3, name: 'الف' }]);
  });
});
