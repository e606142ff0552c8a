// What the WooCommerce page shows, apart from drawing: the form's defaults, which variants the shop can
// match, the log labels and the result texts of the relay's answers.
import type { StoredRecord } from '../store/records';
import type { RelayAnswer } from './woocommerce-relay';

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

export function matchesMappingSearch(variant: R, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (!needle) return true;
  return ['product_title', 'sku', 'barcode'].some((f) => String(variant[f] ?? '').toLowerCase().includes(needle));
}

const ACTION_LABELS: Record<string, string> = {
  sync_stock: 'همگام‌سازی موجودی',
  sync_prices: 'همگام‌سازی قیمت‌ها',
  import_orders: 'دریافت سفارشات',
  webhook_order: 'وب‌هوک سفارش آنی',
  test_connection: 'تست اتصال',
};

export const actionLabel = (action: unknown) => ACTION_LABELS[String(action)] ?? String(action ?? '');
export const directionLabel = (direction: unknown) => (direction === 'inbound' ? 'ورودی به پلمورا' : 'ارسال به ووکامرس');

export const siteWithoutScheme = (url: string) => url.replace(/^[a-z]+:\/\//i, '');

export type WooAction = 'test' | 'stock' | 'prices' | 'import';

const SUCCESS: Record<WooAction, (a: RelayAnswer) => string> = {
  test: (a) => `اتصال موفق: ${String(a.store_name ?? '')} (${String(a.wc_version ?? '')})`,
  stock: (a) => `موجودی با موفقیت ارسال شد: تعداد ${String(a.updatedCount ?? 0)} کالا/تنوع در ووکامرس بروز گردید (${String(a.missingSkuCount ?? 0)} قلم فاقد SKU بودند).`,
  prices: (a) => `قیمت‌ها با موفقیت ارسال شد: تعداد ${String(a.updatedCount ?? 0)} کالا بروزرسانی گردید.`,
  import: (a) => `سفارشات آنلاین بررسی شد: تعداد ${String(a.importedOrdersCount ?? 0)} سفارش جدید دریافت گردید (${String(a.skippedCount ?? 0)} سفارش قبلاً ثبت شده بودند).`,
};

const REFUSED: Record<WooAction, string> = {
  test: 'خطا در برقراری ارتباط با ووکامرس.',
  stock: 'خطا در ارسال موجودی به سایت.',
  prices: 'خطا در ارسال قیمت‌ها به سایت.',
  import: 'خطا در دریافت سفارشات از سایت.',
};

export const FAILED: Record<WooAction, string> = {
  test: 'خطا در ارتباط با سرور.',
  stock: 'خطا در ارسال موجودی.',
  prices: 'خطا در ارسال قیمت‌ها.',
  import: 'خطا در دریافت سفارشات.',
};

/** The banner of an answer: its success text, else its own error, else the action's fixed text. */
export function bannerOf(action: WooAction, answer: RelayAnswer): { text: string; ok: boolean } {
  if (answer.success) return { text: SUCCESS[action](answer), ok: true };
  return { text: typeof answer.error === 'string' && answer.error ? answer.error : REFUSED[action], ok: false };
}
