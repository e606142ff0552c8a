// The page's requests to the cloud service's WooCommerce relay. The service uses the connection it has
// stored (address, key and secret), so the page sends only the organization and the action's choices.
import { directusClient } from '../store/cloud/directusClient';
import { normalizeId } from '../store/records';

export interface RelayAnswer {
  success?: boolean;
  error?: string;
  [field: string]: unknown;
}

const NOT_JSON_TEST = 'خطای نامشخص از سمت سرور';
const NOT_JSON = 'خطای نامشخص در ارتباط با سرور';

async function post(path: string, body: Record<string, unknown>, notJson: string): Promise<RelayAnswer> {
  const token = directusClient.getToken();
  const response = await fetch(`${directusClient.getBaseUrl()}${path}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
  let answer: unknown;
  try {
    answer = await response.json();
  } catch {
    return { success: false, error: notJson };
  }
  if (!answer || typeof answer !== 'object') return { success: false, error: notJson };
  // A refusal of the service itself (sign-in, permission) comes in its own error shape.
  const refusal = (answer as { errors?: { message?: string }[] }).errors?.[0]?.message;
  return refusal !== undefined ? { success: false, error: refusal } : (answer as RelayAnswer);
}

const idOrNull = (value: unknown) => normalizeId(value) ?? null;

export const wooTestConnection = (input: { organization_id: unknown }) =>
  post('/woocommerce/test-connection', { organization_id: idOrNull(input.organization_id) }, NOT_JSON_TEST);

export const wooSyncStock = (input: { organization_id: unknown; warehouse_id: unknown }) =>
  post('/woocommerce/sync-stock', { organization_id: idOrNull(input.organization_id), warehouse_id: idOrNull(input.warehouse_id) }, NOT_JSON);

export const wooSyncPrices = (input: { organization_id: unknown }) =>
  post('/woocommerce/sync-prices', { organization_id: idOrNull(input.organization_id) }, NOT_JSON);

export const wooImportOrders = (input: { organization_id: unknown; warehouse_id: unknown; financial_account_id: unknown }) =>
  post(
    '/woocommerce/import-orders',
    { organization_id: idOrNull(input.organization_id), warehouse_id: idOrNull(input.warehouse_id), financial_account_id: idOrNull(input.financial_account_id) },
    NOT_JSON,
  );

/** The address the shop's order webhook is pointed at: the cloud service's public origin, never the page's own. */
export function webhookAddress(organizationId: unknown, base = directusClient.getBaseUrl(), pageOrigin = globalThis.location?.origin ?? ''): string {
  const origin = /^https?:\/\//.test(base) ? new URL(base).origin : pageOrigin;
  return `${origin}/api/woocommerce/webhook?org_id=${normalizeId(organizationId) ?? 1}`;
}
