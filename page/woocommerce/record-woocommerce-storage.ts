// The WooCommerce store of the SQLite and localStorage engines: one settings record per organization, the
// exchange log (cut to the organization's newest lines) and the mappings. Secrets are never kept here.
import type { ListOptions } from '../store/adapter/operations';
import { writeOrganization } from '../store/record-family';
import type { RecordStore } from '../store/record-store';
import { TEMPORARY_ID_FLOOR, getActiveOrgId, normalizeId, type StoredRecord } from '../store/records';

const isTemporaryId = (id: unknown) => (normalizeId(id) ?? 0) >= TEMPORARY_ID_FLOOR;
import { WOO_LOG_CAP, newLog, newMapping, newSettings, newestFirst, nowIso, withoutSecrets } from './woocommerce-records';

type R = StoredRecord;

export class RecordWooCommerceStorage {
  constructor(readonly engine: RecordStore) {}

  private readOrg(options?: ListOptions | null): number | undefined {
    return getActiveOrgId(options);
  }

  async getWooCommerceSettings(options?: ListOptions): Promise<R | null> {
    const org = this.readOrg(options);
    if (org === undefined) return null;
    const [settings] = await this.engine.getItems('woocommerce_settings', org);
    return withoutSecrets(settings ?? null);
  }

  async saveWooCommerceSettings(settings: R): Promise<R> {
    const org = writeOrganization(settings);
    return this.engine.unitOfWork(async (uow) => {
      const [stored] = await uow.getItems('woocommerce_settings', org);
      const record = stored
        ? withoutSecrets({ ...stored, ...settings, id: stored.id, organization_id: org, date_created: stored.date_created, date_updated: nowIso() })
        : newSettings(settings, org, await uow.nextId('woocommerce_settings'));
      return uow.put('woocommerce_settings', record);
    });
  }

  async getWooCommerceLogs(options?: ListOptions): Promise<R[]> {
    const logs = (await this.engine.getItems('woocommerce_logs', this.readOrg(options))).sort(newestFirst);
    const limit = Number(options?.limit ?? 0);
    return limit > 0 ? logs.slice(0, limit) : logs;
  }

  async addWooCommerceLog(entry: R): Promise<R> {
    const org = writeOrganization(entry, 'Active organization ID required for log');
    return this.engine.unitOfWork(async (uow) => {
      // A log the service could not take keeps the temporary id it is queued under.
      const id = isTemporaryId(entry.id) ? normalizeId(entry.id)! : await uow.nextId('woocommerce_logs');
      const log = uow.put('woocommerce_logs', newLog(withoutSecrets(entry), org, id));
      const kept = (await uow.getItems('woocommerce_logs', org)).sort(newestFirst);
      for (const old of kept.slice(WOO_LOG_CAP)) uow.remove('woocommerce_logs', old.id);
      return log;
    });
  }

  async getIntegrationMappings(options?: ListOptions): Promise<R[]> {
    const mappings = await this.engine.getItems('woocommerce_mappings', this.readOrg(options));
    const type = options?.entity_type;
    return type ? mappings.filter((m) => m.entity_type === type) : mappings;
  }

  async saveIntegrationMapping(mapping: R): Promise<R> {
    const org = writeOrganization(mapping);
    return this.engine.unitOfWork(async (uow) => {
      const type = (mapping.entity_type as string | undefined) || 'variant';
      const stored = (await uow.getItems('woocommerce_mappings', org)).find(
        (m) =>
          (m.entity_type ?? 'variant') === type &&
          ((mapping.pelmora_id !== undefined && normalizeId(m.pelmora_id) === normalizeId(mapping.pelmora_id)) ||
            (mapping.external_id !== undefined && String(m.external_id) === String(mapping.external_id))),
      );
      const record = stored
        ? { ...stored, ...mapping, id: stored.id, organization_id: org, last_synced_at: nowIso() }
        : newMapping(mapping, org, isTemporaryId(mapping.id) ? normalizeId(mapping.id)! : await uow.nextId('woocommerce_mappings'));
      return uow.put('woocommerce_mappings', record);
    });
  }
}
