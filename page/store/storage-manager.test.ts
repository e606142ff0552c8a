import { afterEach, describe, expect, it, vi } from 'vitest';
import { LocalStorageAdapter } from './adapter/local-storage-adapter';
import type { StorageAdapter } from './adapter/operations';
import { SqliteStorageAdapter } from './adapter/sqlite-storage-adapter';
import { SqliteCollectionStore } from './sqlite-collection-store';
import { STORAGE_MODE_CHANGED_EVENT, STORAGE_MODE_KEY, StorageManager } from './storage-manager';

function managerFor(desktop: boolean, cloud: Partial<StorageAdapter> = {}) {
  const cloudAdapter = { mode: 'cloud_synced', ...cloud } as StorageAdapter;
  const sqlite = new SqliteStorageAdapter(new SqliteCollectionStore({ useDatabase: () => false }));
  const manager = new StorageManager({
    createLocal: () => new LocalStorageAdapter(),
    createSqlite: () => sqlite,
    createCloud: () => cloudAdapter,
    isDesktop: () => desktop,
  });
  return { manager, cloudAdapter, sqlite };
}

describe('storage manager', () => {
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ['plain browser, nothing stored', false, {}, 'local', null],
    ['plain browser, an access token, no mode', false, { pelmora_directus_token: 't' }, 'cloud', 'cloud_synced'],
    // The user chose the local mode while signed in: the choice outlives the restart.
    ['plain browser, local mode chosen and an access token', false, { [STORAGE_MODE_KEY]: 'local_offline', pelmora_directus_token: 't' }, 'local', 'local_offline'],
    ['desktop, an access token, no mode', true, { pelmora_directus_token: 't' }, 'sqlite', null],
    ['desktop, cloud mode stored', true, { [STORAGE_MODE_KEY]: 'cloud_synced' }, 'cloud', 'cloud_synced'],
  ])('chooses the adapter at start: %s', (_label, desktop, stored, expected, storedAfter) => {
    Object.entries(stored).forEach(([k, v]) => localStorage.setItem(k, v));
    const { manager, cloudAdapter, sqlite } = managerFor(desktop);
    const active = manager.getAdapter();
    const name = active === cloudAdapter ? 'cloud' : active === sqlite ? 'sqlite' : 'local';
    expect(name).toBe(expected);
    expect(localStorage.getItem(STORAGE_MODE_KEY)).toBe(storedAfter);
    expect(manager.isDesktopSqlite()).toBe(expected === 'sqlite');
  });

  it.each([
    ['cloud_synced', 'cloud_synced'],
    ['something else', 'local_offline'],
  ])('setMode(%j) stores and announces the text; the mode becomes %s', (mode, reported) => {
    const { manager } = managerFor(true);
    const announced: unknown[] = [];
    const listen = (e: Event) => announced.push((e as CustomEvent).detail);
    window.addEventListener(STORAGE_MODE_CHANGED_EVENT, listen);
    manager.setMode(mode);
    window.removeEventListener(STORAGE_MODE_CHANGED_EVENT, listen);
    expect(localStorage.getItem(STORAGE_MODE_KEY)).toBe(mode);
    expect(announced).toEqual([mode]);
    expect(manager.getMode()).toBe(reported);
  });

  it.each([
    ['desktop, local mode chosen', true, 'local_offline', 'local_offline'],
    ['desktop, cloud mode stored', true, 'cloud_synced', 'cloud_synced'],
    ['desktop, nothing stored', true, null, 'cloud_synced'],
    ['plain browser, local mode chosen', false, 'local_offline', 'local_offline'],
  ] as const)('a resumed session keeps a local choice: %s', (_label, desktop, stored, mode) => {
    if (stored) localStorage.setItem(STORAGE_MODE_KEY, stored);
    const { manager } = managerFor(desktop);
    manager.resumeCloudSession();
    expect([manager.getMode(), localStorage.getItem(STORAGE_MODE_KEY)]).toEqual([mode, mode]);
    // Signing in is a choice of the cloud.
    manager.setMode('cloud_synced');
    expect(manager.getMode()).toBe('cloud_synced');
  });

  describe('forwarders', () => {
    const cloudLacking = () => {
      const { manager } = managerFor(false, { getVariants: async () => [{ id: 1 }] });
      manager.setMode('cloud_synced');
      return manager;
    };

    it('answer an adapter that lacks the operation with an empty answer or a clear refusal', async () => {
      const manager = cloudLacking();
      expect(await manager.getPosShifts({})).toEqual([]);
      expect(await manager.getActivePosShift(1, 1)).toBeNull();
      expect(await manager.deletePosShift(1)).toBe(false);
      await expect(manager.saveTreasuryTransaction({ amount: 1 })).rejects.toThrow('saveTreasuryTransaction not supported by active adapter');
      await expect(manager.submitFeedback({ subject: 's', message: 'm' })).rejects.toThrow('submitFeedback not supported by active adapter');
    });

    it('getProductVariants gives what getVariants gives', async () => {
      const manager = cloudLacking();
      expect(await manager.getProductVariants({})).toEqual(await manager.getVariants({}));
    });
  });
});
