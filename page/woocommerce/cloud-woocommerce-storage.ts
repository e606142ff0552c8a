// The WooCommerce store of the cloud engine. The service keeps the link; the local copy keeps what the
// page shows, never a secret. A save that carries a typed secret goes to the service or fails (a secret is
// never kept locally or queued); a save without one falls back to the local copy and the queue.
import type { ListOptions } from '../store/adapter/operations';
import type { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { normalizeId, type StoredRecord } from '../store/records';
import type { LocalWooCommerceStorage } from './local-woocommerce-storage';
import { WOO_SETTINGS_FIELDS, givenSecrets, withoutSecrets } from './woocommerce-records';

type R = StoredRecord;
const TAG = '[CloudWooCommerceStorage]';

export class CloudWooCommerceStorage {
  constructor(private readonly base: CloudStorageBase) {}

  private get local(): LocalWooCommerceStorage {
    return this.base.localAdapter.wooCommerceStorage as unknown as LocalWooCommerceStorage;
  }

  /** Keeps the service's records in the local copy under their own ids, without secrets. */
  private async keep(collection: 'woocommerce_settings' | 'woocommerce_logs' | 'woocommerce_mappings', rows: R[]): Promise<void> {
    if (rows.length === 0) return;
    await this.base.copies.unitOfWork(async (unit) => {
      if (collection === 'woocommerce_settings') {
        // One settings record per organization: the service's takes the place of any other.
        for (const row of rows) {
          const others = await unit.getItems(collection, normalizeId(row.organization_id));
          for (const other of others) if (normalizeId(other.id) !== normalizeId(row.id)) unit.remove(collection, other.id);
        }
      }
      for (const row of rows) unit.put(collection, withoutSecrets(row));
    });
  }

  async getWooCommerceSettings(options?: ListOptions): Promise<R | null> {
    const rows = await this.base.readList('woocommerce_settings', options, { limit: 1, fields: [...WOO_SETTINGS_FIELDS] }, async () => []);
    if (rows.length > 0) {
      await this.keep('woocommerce_settings', rows.slice(0, 1)).catch(() => undefined);
      return withoutSecrets(rows[0]!);
    }
    return this.local.getWooCommerceSettings(options);
  }

  async saveWooCommerceSettings(settings: R): Promise<R> {
    const secrets = givenSecrets(settings);
    const record = withoutSecrets(settings);
    const write = {
      collection: 'woocommerce_settings' as const,
      record,
      toCloud: (r: R) => ({ ...r, ...secrets }),
      saveLocal: async (r: R) => {
        const kept = withoutSecrets(r);
        if (normalizeId(kept.id) === undefined) return this.local.saveWooCommerceSettings(kept);
        await this.keep('woocommerce_settings', [kept]);
        return kept;
      },
      log: { tag: TAG, operation: 'saveWooCommerceSettings' },
      mergeAnswer: true,
    };
    const saved = Object.keys(secrets).length > 0 ? await this.base.saveCloudOnly(write).then(async (answer) => {
      const merged = withoutSecrets({ ...record, ...answer });
      await write.saveLocal(merged).catch(() => undefined);
      return merged;
    }) : await this.base.saveWithCopy(write);
    return withoutSecrets(saved);
  }

  async getWooCommerceLogs(options?: ListOptions): Promise<R[]> {
    const limit = Number(options?.limit ?? 0) > 0 ? Number(options?.limit) : 50;
    const rows = await this.base.readList('woocommerce_logs', options, { sort: ['-id'], limit }, async () => []);
    await this.keep('woocommerce_logs', rows).catch(() => undefined);
    return this.local.getWooCommerceLogs(options);
  }

  async addWooCommerceLog(entry: R): Promise<R> {
    // Without the service the log is kept on the device and queued, never only there.
    return this.base.saveWithCopy({
      collection: 'woocommerce_logs',
      record: withoutSecrets(entry),
      saveLocal: (r) => this.local.addWooCommerceLog(r),
    });
  }

  async getIntegrationMappings(options?: ListOptions): Promise<R[]> {
    const filter = options?.entity_type ? { entity_type: { _eq: options.entity_type } } : undefined;
    const rows = await this.base.readList('woocommerce_mappings', options, { filter, limit: -1 }, async () => []);
    await this.keep('woocommerce_mappings', rows).catch(() => undefined);
    return this.local.getIntegrationMappings(options);
  }

  async saveIntegrationMapping(mapping: R): Promise<R> {
    return this.base.saveWithCopy({
      collection: 'woocommerce_mappings',
      record: mapping,
      saveLocal: (r) => this.local.saveIntegrationMapping(r),
    });
  }
}
