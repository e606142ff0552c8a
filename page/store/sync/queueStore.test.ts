// The queue in the host's database, behind a real SQLite: what survives a restart, and the one-time
// move of a queue an older version kept in localStorage.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSqliteBridge, type SqliteBridge } from '../../../tests/support/sqlite-bridge';
import { setBridgeTransport } from '../../platform/bridge';
import { isDesktopHost } from '../host';
import { DatabaseQueueStore, QUEUE_KEY } from './queueStore';
import { SyncManager } from './SyncManager';

vi.mock('../host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

let bridge: SqliteBridge;
beforeEach(() => {
  vi.mocked(isDesktopHost).mockReturnValue(true);
  bridge = createSqliteBridge();
  setBridgeTransport(bridge.transport);
});
afterEach(() => {
  setBridgeTransport(null);
  bridge.close();
});

/** A new start of the program: the queue is read from the database again. */
const restart = () => SyncManager.useStore(new DatabaseQueueStore());

describe('the queue in the database', () => {
  it('keeps entries and mapped ids across a restart, and writes only what changed', async () => {
    restart();
    await SyncManager.enqueue({ action: 'CREATE', collection: 'size_groups', payload: { id: 1_000_000_001, name: 'بزرگسال' } });
    await SyncManager.enqueue({ action: 'CREATE', collection: 'sizes', payload: { id: 1_000_000_002, name: 'XL', size_group_id: 1_000_000_001 } });
    await SyncManager.landed('size_groups', 1_000_000_001, 14);
    restart();
    expect(await SyncManager.getQueue()).toEqual([
      expect.objectContaining({ action: 'UPDATE', collection: 'size_groups', payload: { id: 14, name: 'بزرگسال' } }),
      expect.objectContaining({ action: 'CREATE', collection: 'sizes', payload: { id: 1_000_000_002, name: 'XL', size_group_id: 14 } }),
    ]);
    expect(await SyncManager.serviceIdOf('size_groups', 1_000_000_001)).toBe(14);
    const rows = bridge.database('pelmora.db').prepare('SELECT COUNT(*) AS n FROM sync_queue').get() as { n: number };
    expect(rows.n).toBe(2);
    // The same temporary id in another collection is another record.
    expect(await SyncManager.serviceIdOf('brands', 1_000_000_001)).toBeUndefined();
  });

  it('moves a queue kept in localStorage into the database once, dropping none', async () => {
    const old = [
      { id: 'sync_1_aaaaa', collection: 'brands', action: 'CREATE', payload: { id: 1_000_000_003, name: 'الف' }, timestamp: '' },
      { id: 'sync_2_bbbbb', collection: 'colors', action: 'UPDATE', payload: { id: 8, hex: '#ff0000' }, timestamp: '', retries: 2 },
      { collection: 'seasons', action: 'DELETE', payload: { id: 9 }, timestamp: '' },
    ];
    localStorage.setItem(QUEUE_KEY, JSON.stringify(old));
    restart();
    const moved = await SyncManager.getQueue();
    expect(moved.map((e) => [e.collection, e.action, e.payload.id, e.retries])).toEqual([
      ['brands', 'CREATE', 1_000_000_003, undefined],
      ['colors', 'UPDATE', 8, 2],
      ['seasons', 'DELETE', 9, undefined],
    ]);
    expect(localStorage.getItem(QUEUE_KEY)).toBeNull();
    // A later start finds them in the database, not twice.
    localStorage.setItem(QUEUE_KEY, JSON.stringify(old.slice(0, 1)));
    restart();
    expect(await SyncManager.getQueue()).toHaveLength(3);
  });

  it('leaves the old queue in place when the database refuses it', async () => {
    localStorage.setItem(QUEUE_KEY, JSON.stringify([{ id: 'x', collection: 'brands', action: 'CREATE', payload: { name: 'ب' } }]));
    setBridgeTransport(async () => {
      throw new Error('database is locked');
    });
    restart();
    await expect(SyncManager.getQueue()).rejects.toThrow('database is locked');
    expect(localStorage.getItem(QUEUE_KEY)).toContain('"ب"');
  });
});
