// A sale from the counter, checked where it is written: the member must be allowed to sell, a member bound
// to one warehouse or one account sells only from it, and there must be an active organization. The store
// then writes the whole sale as one unit under its sale key.
import type { Permissions } from '../account/roles';
import type { SaleInput, SaleResult } from '../sales/record-sales-storage';
import { guardedSalesWrite } from '../sales/sales-write-guard';
import { ORGANIZATION_REQUIRED } from '../store/record-family';
import { normalizeId, type StoredRecord } from '../store/records';

type R = StoredRecord;

/** What the member row binds the cashier to. */
export interface MemberBinding {
  /** The member's warehouse (bound or only preferred). */
  warehouseId?: number;
  /** The member's account (bound or only preferred). */
  accountId?: number;
  isWarehouseLocked: boolean;
  isAccountLocked: boolean;
}

export function memberBinding(member: R | null | undefined): MemberBinding {
  if (!member) return { isWarehouseLocked: false, isAccountLocked: false };
  const warehouseId = normalizeId(member.warehouse_id);
  const accountId = normalizeId(member.financial_account_id);
  const fixed = member.can_change_warehouse === false;
  return {
    ...(warehouseId !== undefined ? { warehouseId } : {}),
    ...(accountId !== undefined ? { accountId } : {}),
    isWarehouseLocked: fixed && warehouseId !== undefined,
    isAccountLocked: accountId !== undefined && (fixed || member.role === 'sales'),
  };
}

export class CounterLockError extends Error {
  constructor(readonly lock: 'warehouse' | 'account') {
    super(`This member sells only from its own ${lock}`);
    this.name = 'CounterLockError';
  }
}

export interface CounterSeller {
  submitSale(sale: SaleInput): Promise<SaleResult>;
}

/** Checks the member's right and bindings, then hands the sale to the store as one unit. */
export function sellAtCounter(store: CounterSeller, permissions: Partial<Permissions>, member: R | null | undefined, organizationId: number | undefined, sale: SaleInput): Promise<SaleResult> {
  if (organizationId === undefined) return Promise.reject(new Error(ORGANIZATION_REQUIRED));
  return guardedSalesWrite(permissions, 'sell', async () => {
    const binding = memberBinding(member);
    if (binding.isWarehouseLocked && normalizeId(sale.warehouse_id) !== binding.warehouseId) throw new CounterLockError('warehouse');
    if (binding.isAccountLocked && sale.payment_method !== 'credit' && normalizeId(sale.account_id) !== binding.accountId) throw new CounterLockError('account');
    return store.submitSale({ ...sale, organization_id: organizationId, lines: sale.lines.filter((l) => Number(l.quantity) > 0) });
  });
}

/** A key for a new cart: a retry of the same cart answers the sale it already made. */
export function drawSaleKey(): string {
  const random = typeof crypto !== 'undefined' && 'randomUUID' in crypto ? crypto.randomUUID() : `${Date.now()}-${Math.random().toString(36).slice(2)}`;
  return `pos-${random}`;
}

/** "ORD-" and six digits, drawn once per cart; the store draws again when the number is taken. */
export function drawOrderNumber(random: () => number = Math.random): string {
  return `ORD-${Math.floor(100000 + random() * 900000)}`;
}
