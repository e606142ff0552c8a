// What the WooCommerce page shows, apart from drawing: the form's defaults, which variants the shop can
// match, the log labels and the result texts of the relay's answers.
import type { StoredRecord } from '../store/records';
import type { RelayAnswer } from './woocommerce-relay';
import type { WooTexts } from './woocommerce-texts';

type R = StoredRecord;

export interface WooForm {
  id?: unknown;
  site_url: string;
  consumer_key: string;
  /** Typed in this visit only; empty keeps the one the service holds. */
  consumer_secret: string;
  webhook_secret: string;
  warehouse_id: number | null;
  financial_account_id: number | null;
  auto_sync_stock: boolean;
  auto_sync_price: boolean;
  auto_import_orders: boolean;
  sync_status: string;
}

export const DEFAULT_FORM: WooForm = {
  site_url: '', consumer_key: '', consumer_secret: '', webhook_secret: '', warehouse_id: null, financial_account_id: null,
  auto_sync_stock: true, auto_sync_price: false, auto_import_orders: true, sync_status: 'idle',
};

export function formOf(settings: R | null): WooForm {
  if (!settings) return { ...DEFAULT_FORM };
  const id = (value: unknown) => (typeof value === 'number' && value > 0 ? value : Number(value) > 0 ? Number(value) : null);
  return {
    id: settings.id,
    site_url: String(settings.site_url ?? ''),
    consumer_key: String(settings.consumer_key ?? ''),
    consumer_secret: '',
    webhook_secret: '',
    warehouse_id: id(settings.warehouse_id),
    financial_account_id: id(settings.financial_account_id),
    auto_sync_stock: settings.auto_sync_stock === true,
    auto_sync_price: settings.auto_sync_price === true,
    auto_import_orders: settings.auto_import_orders === true,
    sync_status: String(settings.sync_status ?? 'idle'),
  };
}

/** A saved connection (address and key stored, the secret with the service), or one typed now. */
export const connectionComplete = (form: WooForm) =>
  form.site_url.trim() !== '' && form.consumer_key.trim() !== '' && (form.consumer_secret !== '' || form.id !== undefined);

/** The shop matches a variant by its SKU, or by its barcode when the SKU is empty; blanks count as none. */
export function isSyncable(variant: R): boolean {
  const sku = variant.sku;
  if (typeof sku === 'string' && sku !== '') return sku.trim() !== '';
  return String(variant.barcode ?? '').trim() !== '';
}

export const actionLabel = (x: WooTexts, action: unknown) => x.actions[String(action)] ?? String(action ?? '');
export const directionLabel = (x: WooTexts, direction: unknown) => (direction === 'inbound' ? x.inbound : x.outbound);

export const siteWithoutScheme = (url: string) => url.replace(/^[a-z]+:\/\//i, '');

export type WooAction = 'test' | 'stock' | 'prices' | 'import';

const count = (value: unknown) => String(value ?? 0);

/** The banner of an answer: its success text, else its own error, else the action's fixed text. */
export function bannerOf(x: WooTexts, action: WooAction, answer: RelayAnswer): { text: string; ok: boolean } {
  if (answer.success) {
    const text =
      action === 'test' ? x.testOk(String(answer.store_name ?? ''), String(answer.wc_version ?? ''))
      : action === 'stock' ? x.stockOk(count(answer.updatedCount), count(answer.missingSkuCount))
      : action === 'prices' ? x.pricesOk(count(answer.updatedCount))
      : x.importOk(count(answer.importedOrdersCount), count(answer.skippedCount));
    return { text, ok: true };
  }
  return { text: typeof answer.error === 'string' && answer.error ? answer.error : x.refused[action], ok: false };
}
