// Which account a paid sale goes into: the member's own, then one bound to the warehouse that fits the
// payment, then the cashier's last choice on this device, then the payment's default.
import { normalizeId, type StoredRecord } from '../store/records';
import type { SalePaymentMethod } from '../sales/sales-records';

type R = StoredRecord;

export const rememberedAccountKey = (organizationId: unknown, userId: unknown) =>
  `pelmora_pos_account_${String(organizationId)}_${userId === undefined || userId === null || userId === '' ? 'default' : String(userId)}`;

const isCash = (a: R) => a.type === 'cashbox' || a.type === 'petty_cash';
const isTerminal = (a: R) => a.type === 'pos' || !!a.pos_terminal_id;
const isBank = (a: R) => a.type === 'bank';

const FITS: Partial<Record<SalePaymentMethod, (a: R) => boolean>> = {
  cash: isCash,
  pos: (a) => isTerminal(a) || isBank(a),
  card_to_card: (a) => isBank(a) || a.type === 'pos',
};

/** The first account among the kinds, preferring one marked default within each kind. */
function firstOf(accounts: readonly R[], kinds: ReadonlyArray<(a: R) => boolean>): R | undefined {
  for (const kind of kinds) {
    const found = accounts.find((a) => kind(a) && !!a.is_default) ?? accounts.find(kind);
    if (found) return found;
  }
  return undefined;
}

export interface AccountChoice {
  accounts: readonly R[];
  paymentType: SalePaymentMethod;
  warehouseId?: number;
  memberAccountId?: number;
  remembered?: string | null;
}

export function pickSettlementAccount({ accounts, paymentType, warehouseId, memberAccountId, remembered }: AccountChoice): number | undefined {
  if (accounts.length === 0) return undefined;
  const idOf = (a: R | undefined) => (a ? normalizeId(a.id) : undefined);
  if (memberAccountId !== undefined) {
    const own = accounts.find((a) => normalizeId(a.id) === memberAccountId);
    if (own) return idOf(own);
  }
  const fits = FITS[paymentType];
  if (warehouseId !== undefined && fits) {
    const bound = accounts.find((a) => normalizeId(a.warehouse_id && typeof a.warehouse_id === 'object' ? (a.warehouse_id as R).id : a.warehouse_id) === warehouseId && fits(a));
    if (bound) return idOf(bound);
  }
  if (remembered) {
    const last = accounts.find((a) => String(a.id) === remembered);
    if (last) return idOf(last);
  }
  const anyDefault = (a: R) => !!a.is_default;
  const always = () => true;
  if (paymentType === 'cash') return idOf(firstOf(accounts, [isCash]) ?? accounts.find(anyDefault) ?? accounts[0]);
  if (paymentType === 'pos') return idOf(firstOf(accounts, [isTerminal, isBank, always]));
  if (paymentType === 'card_to_card') return idOf(firstOf(accounts, [isBank, always]));
  return idOf(accounts[0]);
}
