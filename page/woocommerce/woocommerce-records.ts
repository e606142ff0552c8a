// The WooCommerce link's three records (connection settings, exchange log, mappings) with their defaults.
// The consumer secret and the webhook secret are written to the cloud service only: no local record, row,
// queued change or answer kept by the page ever holds them.
import { normalizeId, type StoredRecord } from '../store/records';

type R = StoredRecord;

export const WOO_LOG_ACTIONS = ['sync_stock', 'sync_prices', 'import_orders', 'webhook_order', 'test_connection'] as const;
export const WOO_SECRET_FIELDS = ['consumer_secret', 'webhook_secret'] as const;
/** The settings' fields the page reads from the service: every one but the secrets, which it never asks for. */
export const WOO_SETTINGS_FIELDS = [
  'id', 'organization_id', 'site_url', 'consumer_key', 'warehouse_id', 'financial_account_id', 'default_customer_id',
  'auto_sync_stock', 'auto_sync_price', 'auto_import_orders', 'sync_status', 'last_sync_at', 'last_order_import_at',
  'date_created', 'date_updated',
] as const;
/** Logs kept per organization in the local engines; older ones are cut when a log is added. */
export const WOO_LOG_CAP = 500;

export const nowIso = () => new Date().toISOString();

/** The record without its secrets (anything else passes unchanged). */
export function withoutSecrets<T extends R | null>(record: T): T {
  if (!record || !WOO_SECRET_FIELDS.some((f) => f in record)) return record;
  const { consumer_secret: _c, webhook_secret: _w, ...rest } = record as R;
  return rest as T;
}

/** The secrets the user typed in this save (an empty field keeps the stored one, so it is not sent). */
export function givenSecrets(record: R): Partial<Record<(typeof WOO_SECRET_FIELDS)[number], string>> {
  const out: Partial<Record<(typeof WOO_SECRET_FIELDS)[number], string>> = {};
  for (const field of WOO_SECRET_FIELDS) {
    const value = record[field];
    if (typeof value === 'string' && value.trim() !== '') out[field] = value.trim();
  }
  return out;
}

const text = (value: unknown) => (typeof value === 'string' && value !== '' ? value : '');
const idOrNull = (value: unknown) => normalizeId(value) ?? null;
const flag = (value: unknown) => (value === undefined || value === null ? false : Boolean(value));

/** A new settings record as the store creates it (without secrets). */
export function newSettings(given: R, organizationId: number, id: number): R {
  const now = nowIso();
  return withoutSecrets({
    ...given,
    id,
    organization_id: organizationId,
    site_url: text(given.site_url),
    consumer_key: text(given.consumer_key),
    warehouse_id: idOrNull(given.warehouse_id),
    financial_account_id: idOrNull(given.financial_account_id),
    default_customer_id: idOrNull(given.default_customer_id),
    auto_sync_stock: flag(given.auto_sync_stock),
    auto_sync_price: flag(given.auto_sync_price),
    auto_import_orders: flag(given.auto_import_orders),
    sync_status: text(given.sync_status) || 'idle',
    last_sync_at: given.last_sync_at || null,
    last_order_import_at: given.last_order_import_at || null,
    date_created: now,
    date_updated: now,
  });
}

/** A log's details without any secret field, however deep. */
function scrubbed(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(scrubbed);
  if (!value || typeof value !== 'object') return value;
  return Object.fromEntries(
    Object.entries(value as R).filter(([key]) => !(WOO_SECRET_FIELDS as readonly string[]).includes(key)).map(([key, v]) => [key, scrubbed(v)]),
  );
}

export function newLog(given: R, organizationId: number, id: number): R {
  return {
    id,
    organization_id: organizationId,
    action: text(given.action) || 'test_connection',
    direction: text(given.direction) || 'outbound',
    status: text(given.status) || 'info',
    message: text(given.message),
    details: scrubbed(given.details ?? null),
    date_created: text(given.date_created) || nowIso(),
  };
}

export function newMapping(given: R, organizationId: number, id: number): R {
  return {
    ...given,
    id,
    organization_id: organizationId,
    entity_type: text(given.entity_type) || 'variant',
    sku: given.sku ?? null,
    last_synced_at: nowIso(),
    sync_status: text(given.sync_status) || 'synced',
  };
}

/** "success" and "info" count as success; every other status as a failure. */
export const logSucceeded = (log: R) => log.status === 'success' || log.status === 'info';

/** Newest first by creation time, then by id. */
export function newestFirst(a: R, b: R): number {
  const byDate = String(b.date_created ?? '').localeCompare(String(a.date_created ?? ''));
  return byDate || (normalizeId(b.id) ?? 0) - (normalizeId(a.id) ?? 0);
}
