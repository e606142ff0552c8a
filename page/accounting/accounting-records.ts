// The money records of a shop and their value sets: expense categories and expenses, the ledgers of
// customers and suppliers, financial accounts, treasury transactions and cheques.
import type { StoredRecord } from '../store/records';
import { latinDigits } from '../i18n/numberEntry';

export const RECORD_STATUSES = ['active', 'inactive'] as const;
export const EXPENSE_PAYMENT_METHODS = ['card_transfer', 'cash', 'bank_account', 'cheque'] as const;
export const PARTY_TYPES = ['customer', 'supplier'] as const;
export const PARTY_ENTRY_SIDES = ['debtor', 'creditor'] as const;
export const PERSON_TX_TYPES = [
  'sale_invoice', 'receipt', 'cash_receipt', 'purchase_invoice', 'payment', 'cash_payment', 'receive_money', 'pay_money', 'adjustment',
] as const;
export const PERSON_TX_STATUSES = ['cleared', 'completed', 'pending', 'cancelled'] as const;
export const ACCOUNT_TYPES = ['cashbox', 'petty_cash', 'bank', 'pos'] as const;
export const TREASURY_TX_TYPES = ['deposit', 'withdrawal', 'transfer'] as const;
export const CHEQUE_TYPES = ['received', 'issued'] as const;
export const CHEQUE_STATUSES = ['registered', 'in_bank', 'cleared', 'bounced', 'transferred', 'cancelled', 'returned'] as const;
/** The states the state dialog moves a cheque into, in its order. */
export const CHEQUE_STATE_CHOICES = ['cleared', 'in_bank', 'bounced', 'transferred', 'cancelled'] as const;

/** The state the dialog proposes: deposit a cheque still in the safe, else clear it. */
export const proposedChequeState = (status: unknown): (typeof CHEQUE_STATE_CHOICES)[number] => (status === 'registered' || !status ? 'in_bank' : 'cleared');

/** A Sayad id as typed or pasted ("1234-5678 9012 3456", Persian digits): its digits, at most sixteen. */
export const sayadDigits = (typed: string): string => latinDigits(typed).replace(/\D/g, '').slice(0, 16);

/** A cheque's alert window in days: 1 to 30, and an empty or 0 value counts as 3. */
export const chequeAlertDays = (value: unknown): number => {
  const days = Math.trunc(Number(value) || 0);
  return days >= 1 ? Math.min(days, 30) : 3;
};

/** A Sayad id as a card shows it: four groups of four digits joined by hyphens when it has sixteen, else as stored. */
export function groupedSayad(id: unknown): string {
  const text = String(id ?? '');
  return text.length === 16 ? (text.match(/.{4}/g) ?? []).join('-') : text;
}

export type PaymentMethod = (typeof EXPENSE_PAYMENT_METHODS)[number];
export type PartyType = (typeof PARTY_TYPES)[number];
export type EntrySide = (typeof PARTY_ENTRY_SIDES)[number];
export type TreasuryType = (typeof TREASURY_TX_TYPES)[number];
export type ChequeStatus = (typeof CHEQUE_STATUSES)[number];

export const COLLECTION = {
  categories: 'expense_categories',
  expenses: 'expenses',
  entries: 'person_transactions',
  accounts: 'financial_accounts',
  treasury: 'treasury_transactions',
  cheques: 'cheques',
  shifts: 'pos_shifts',
  landedCosts: 'landed_costs',
  allocations: 'landed_cost_allocations',
} as const;

/** Reference types under which the stores book treasury transactions and ledger entries. */
export const REFERENCE = { expense: 'expense', cheque: 'cheque', manual: 'manual' } as const;

export const NEW_EXPENSE_TITLE = 'هزینه جدید';
export const NEW_ACCOUNT_NAME = 'حساب جدید';
export const OTHER_EXPENSES_TITLE = 'سایر هزینه‌ها';
export const EXPENSE_PAYMENT_PREFIX = 'پرداخت هزینه: ';
export const SAMPLE_BANK_NAME = 'بانک ملت';

/** Fields the reads add; the cloud drops them before writing. */
export const EXPENSE_DISPLAY_FIELDS = ['category_title', 'category_code', 'category_icon'] as const;
export const ENTRY_DISPLAY_FIELDS = ['order_number', 'purchase_number', 'running_balance'] as const;
export const ACCOUNT_DISPLAY_FIELDS = ['warehouse_name'] as const;
export const TREASURY_DISPLAY_FIELDS = ['source_account_name', 'destination_account_name'] as const;
export const CHEQUE_DISPLAY_FIELDS = ['customer_name', 'supplier_name', 'target_account_name', 'days_until_due', 'is_overdue'] as const;

export interface DefaultCategory {
  title: string;
  code: string;
  icon: string;
}

/** The categories a shop starts with. */
export const DEFAULT_EXPENSE_CATEGORIES: readonly DefaultCategory[] = [
  { title: 'اجاره محل و دفتر', code: 'EXP-101', icon: 'Building' },
  { title: 'حقوق و دستمزد پرسنل', code: 'EXP-102', icon: 'Users' },
  { title: 'حمل، نقل و باربری', code: 'EXP-103', icon: 'Truck' },
  { title: 'تبلیغات و بازاریابی', code: 'EXP-104', icon: 'Megaphone' },
  { title: 'ملزومات، بسته‌بندی و کارتن', code: 'EXP-105', icon: 'Package' },
  { title: 'قبوض آب، برق، گاز و اینترنت', code: 'EXP-106', icon: 'Zap' },
  { title: 'پذیرایی و ملزومات مصرفی', code: 'EXP-107', icon: 'Coffee' },
  { title: 'سایر هزینه‌های عمومی', code: 'EXP-199', icon: 'HelpCircle' },
];

/** The accounts a shop starts with: a cashbox (the default), a bank account and a card reader. */
export function defaultAccounts(organizationId: number, warehouseId: number | null, now: string): StoredRecord[] {
  const common = { organization_id: organizationId, initial_balance: 0, current_balance: 0, status: 'active', date_created: now };
  return [
    { ...common, name: 'صندوق نقدی مرکزی', type: 'cashbox', warehouse_id: warehouseId, is_default: true },
    {
      ...common,
      name: `حساب جاری ${SAMPLE_BANK_NAME}`,
      type: 'bank',
      warehouse_id: null,
      bank_name: SAMPLE_BANK_NAME,
      account_number: '1234567890',
      card_number: '6104337812345678',
      shaba_number: 'IR120120000000001234567890',
      is_default: false,
    },
    { ...common, name: 'کارتخوان فروشگاه (POS)', type: 'pos', warehouse_id: warehouseId, bank_name: 'به‌پرداخت ملت', pos_terminal_id: '12345678', is_default: false },
  ];
}

export const nowIso = () => new Date().toISOString();
export const todayUtc = () => new Date().toISOString().slice(0, 10);

export function without(record: StoredRecord, fields: readonly string[]): StoredRecord {
  const copy = { ...record };
  for (const field of fields) delete copy[field];
  return copy;
}
