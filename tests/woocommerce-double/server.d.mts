// Types of the WooCommerce double for the TypeScript tests.
export type WooItem = Record<string, unknown> & { id: number; sku: string; stock_quantity: number | null; regular_price: string };

export interface WooDoubleControl {
  addProduct(fields: Record<string, unknown>): WooItem & { variations: number[] };
  product(id: number): WooItem | undefined;
  variations(productId: number): WooItem[];
  bySku(sku: string): WooItem[];
  addOrder(fields: Record<string, unknown>): Record<string, unknown> & { id: number; number: string };
  setOrderStatus(id: number, status: string): Record<string, unknown>;
  fail(fault: { path?: string; kind?: 'html500' | 'timeout'; times?: number }): void;
  clearFaults(): void;
  readonly requests: { method: string; path: string; query: string }[];
  sendWebhook(delivery: { url: string; order: unknown; secret?: string; topic?: string; signature?: string; deliveryId?: string; webhookId?: string }): Promise<{ status: number; body: string }>;
}

export interface WooDouble {
  url: string;
  key: string;
  secret: string;
  control: WooDoubleControl;
  stop(): Promise<void>;
}

export function signWebhook(body: string, secret: string): string;
export function startWooDouble(options?: { port?: number; host?: string; key?: string; secret?: string; name?: string; version?: string }): Promise<WooDouble>;
