// The WooCommerce store in every engine: one settings record per organization, secrets written to the
// service only (never a local copy, database row, queued change, backup or log), logs cut per organization.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeShop } from '../../tests/support/cloud';
import { makeSqliteEngine } from '../../tests/support/store-engines';
import { cloudInventory, localInventory } from '../../tests/support/inventory-engines';
import { SqliteStorageAdapter } from '../store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import { isDesktopHost } from '../store/host';
import { ACTIVE_ORG_KEY } from '../store/records';
import { SyncManager } from '../store/sync/SyncManager';
import { buildBackup } from '../backup/backup-file';
import { backupStoreOf } from '../backup/backup-store';
import { WOO_LOG_CAP } from './woocommerce-records';
import { guardedWooWrite } from './woocommerce-write-guard';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));
beforeEach(() => vi.mocked(isDesktopHost).mockReturnValue(false));

const ORG = 7;
const SECRET = 'cs_local_never_1234';
const HOOK_SECRET = 'whsec_local_never_5678';
const SETTINGS = { organization_id: ORG, site_url: 'https://shop.example', consumer_key: 'ck_1', consumer_secret: SECRET, webhook_secret: HOOK_SECRET };

function localStorageText(): string {
  return Object.keys(localStorage).map((key) => `${key}=${localStorage.getItem(key)}`).join('\n');
}

describe('WooCommerce store in the SQLite engine', () => {
  let engine: Awaited<ReturnType<typeof makeSqliteEngine>>;
  let a: StorageAdapter;
  beforeEach(async () => {
    localStorage.setItem(ACTIVE_ORG_KEY, String(ORG));
    engine = await makeSqliteEngine();
    a = new SqliteStorageAdapter(engine.store) as unknown as StorageAdapter;
  });
  afterEach(() => engine.dispose());

  it('keeps one record per organization and never a secret in a row, a copy, a backup or the answer', async () => {
    const first = await a.saveWooCommerceSettings({ ...SETTINGS, warehouse_id: 0, auto_sync_stock: false });
    const second = await a.saveWooCommerceSettings({ organization_id: ORG, consumer_key: 'ck_2', consumer_secret: '' });
    expect(second).toMatchObject({ id: first.id, date_created: first.date_created, consumer_key: 'ck_2', site_url: 'https://shop.example', warehouse_id: null, auto_sync_stock: false });
    await a.addWooCommerceLog({ organization_id: ORG, action: 'sync_stock', message: 'ok', details: { consumer_secret: SECRET } });
    const rows = engine.bridge.database('pelmora.db').prepare('SELECT * FROM woocommerce_settings').all();
    expect(rows).toHaveLength(1);
    const { file } = await buildBackup(backupStoreOf(engine.store, 2), { id: ORG, name: 'Shop', slug: 'shop' });
    const everything = [JSON.stringify(rows), JSON.stringify(first), JSON.stringify(await a.getWooCommerceLogs({ organization_id: ORG })), await file.text(), localStorageText()].join('\n');
    expect(everything).not.toContain(SECRET);
    expect(everything).not.toContain(HOOK_SECRET);
  });

  it('cuts the logs to each organization\'s newest, leaving the others alone', async () => {
    await engine.store.unitOfWork((unit) => {
      for (let i = 1; i <= WOO_LOG_CAP; i++) {
        unit.put('woocommerce_logs', { id: i, organization_id: ORG, action: 'sync_stock', date_created: new Date(Date.UTC(2026, 0, 1, 0, 0, i)).toISOString() });
      }
      unit.put('woocommerce_logs', { id: 9000, organization_id: ORG + 1, action: 'sync_stock', date_created: '2020-01-01T00:00:00.000Z' });
    });
    const added = await a.addWooCommerceLog({ organization_id: ORG, action: 'import_orders', status: 'success' });
    const mine = await a.getWooCommerceLogs({ organization_id: ORG });
    expect(mine).toHaveLength(WOO_LOG_CAP);
    expect(mine[0]!.id).toBe(added.id);
    expect(mine.map((l) => l.id)).not.toContain(1);
    expect(await a.getWooCommerceLogs({ organization_id: ORG + 1, limit: 100 })).toHaveLength(1);
  });

  it('refuses a member without the settings flag before anything is written', async () => {
    await expect(guardedWooWrite({ canManageOrgSettings: false }, () => a.saveWooCommerceSettings(SETTINGS))).rejects.toMatchObject({ name: 'WooWriteDenied' });
    expect(await a.getWooCommerceSettings({ organization_id: ORG })).toBeNull();
  });
});

describe('WooCommerce store in the localStorage engine', () => {
  it('keeps the settings without secrets and merges a mapping by its external id given as text', async () => {
    const engine = await localInventory(ORG);
    const a = engine.adapter;
    await a.saveWooCommerceSettings(SETTINGS);
    expect(localStorageText()).not.toContain(SECRET);
    const first = await a.saveIntegrationMapping({ organization_id: ORG, pelmora_id: 5, external_id: 101, sku: 'A' });
    const again = await a.saveIntegrationMapping({ organization_id: ORG, pelmora_id: 6, external_id: '101', sku: 'B' });
    expect(again.id).toBe(first.id);
    expect(await a.getIntegrationMappings({ organization_id: ORG, entity_type: 'variant' })).toHaveLength(1);
    engine.dispose();
  });
});

describe('WooCommerce store in the cloud engine', () => {
  const shop = useFakeShop();

  it('sends a typed secret to the service only, keeps the stored one when the field is left empty, and never queues one', async () => {
    const engine = cloudInventory(shop.fake, shop.orgId);
    const a = engine.adapter;
    const saved = await a.saveWooCommerceSettings({ ...SETTINGS, organization_id: shop.orgId });
    expect(saved.consumer_secret).toBeUndefined();
    await a.saveWooCommerceSettings({ ...saved, consumer_key: 'ck_9', consumer_secret: '', webhook_secret: '' });
    const [row] = shop.fake.control.items('woocommerce_settings');
    expect(row).toMatchObject({ consumer_key: 'ck_9', consumer_secret: SECRET, webhook_secret: HOOK_SECRET });

    // While the service is down a save with a typed secret fails; one without it is kept and queued, without secrets.
    vi.mocked(isDesktopHost).mockReturnValue(true);
    shop.fake.control.setDown(true);
    await expect(a.saveWooCommerceSettings({ ...saved, consumer_secret: 'cs_new_secret_0000' })).rejects.toThrow();
    await a.saveWooCommerceSettings({ ...saved, site_url: 'https://moved.example', consumer_secret: '' });
    shop.fake.control.setDown(false);
    const queue = JSON.stringify(await SyncManager.getQueue());
    expect(queue).toContain('https://moved.example');
    expect(await a.getWooCommerceSettings({ organization_id: shop.orgId })).toMatchObject({ consumer_key: 'ck_9' });
    const local = [queue, localStorageText()].join('\n');
    for (const secret of [SECRET, HOOK_SECRET, 'cs_new_secret_0000']) expect(local).not.toContain(secret);
  });

  it('reads only the organization\'s logs and keeps each once in the local copy', async () => {
    const engine = cloudInventory(shop.fake, shop.orgId);
    shop.fake.control.seed('woocommerce_logs', [
      { organization_id: shop.orgId, action: 'sync_stock', status: 'success', date_created: '2026-01-01T00:00:00.000Z' },
      { organization_id: shop.orgId + 1000, action: 'sync_stock', status: 'success', date_created: '2026-01-02T00:00:00.000Z' },
    ]);
    await engine.adapter.getWooCommerceLogs({ organization_id: shop.orgId, limit: 100 });
    const logs = await engine.adapter.getWooCommerceLogs({ organization_id: shop.orgId, limit: 100 });
    expect(logs.map((l) => l.organization_id)).toEqual([shop.orgId]);
  });
});
