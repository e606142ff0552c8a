// The ledgers of customers and suppliers: the parties with their balances, the chosen party's entries
// (matched by party id) with a running balance, receipts, payments and adjustments entered by hand,
// and the printed statement.
import { useCallback, useEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { Building2, FileText, Loader2, Plus, Printer, Search, Trash2, User, Users, Wallet } from 'lucide-react';
import { useOrganization } from '../../account/OrganizationProvider';
import { formatCurrency, formatDate, JalaliDateInput, toPersianDigits, useTranslation } from '../../i18n';
import { todayIso } from '../../i18n/jalali';
import { storageManager } from '../../store/storage';
import { noticeAction } from '../../shell/confirmAction';
import { normalizeId, type StoredRecord } from '../../store/records';
import { Badge, Button, Card, DataTable, Input, Modal, PageHeader, Select } from '../../ui';
import { EXPENSE_PAYMENT_METHODS, type PartyType } from '../accounting-records';
import { runningBalances, withSides } from '../balance-rules';
import { mayWriteMoney } from '../money-write-guard';
import { printElementOnly } from '../print-ledger';
import { useMoneyTexts, type MoneyText } from './moneyTexts';
import { useMoneyWrite } from './useMoneyWrite';
import { AmountField, currencyLabel } from './AmountField';
import { METHOD_LABEL_KEYS } from './ExpensesPage';
import { FormButtons, IconTitle } from './MoneyParts';

type R = StoredRecord;
const TAG = '[PersonLedgersPage]';
const PRINT_ID = 'printable-party-ledger';
/** On paper the cells sit closer, and a date, reference or amount stays whole on its line: the description takes what is left. */
const PRINTED_CELL = 'print:px-2';
const NO_WRAP_IN_PRINT = `${PRINTED_CELL} print:whitespace-nowrap`;

interface Party {
  id: number;
  type: PartyType;
  name: string;
  phone?: string;
  /** Positive when the party owes the shop, negative when the shop owes the party. */
  owesUs: number;
}

type PartyFilter = 'all' | 'customer' | 'supplier' | 'debtor' | 'creditor';
type EntryKind = 'receive_money' | 'pay_money' | 'adjust_up' | 'adjust_down';

interface EntryForm {
  party_type: PartyType;
  party_id: string;
  kind: EntryKind;
  amount: number | null;
  transaction_date: string;
  payment_method: string;
  reference_code: string;
  description: string;
}

const TYPE_LABEL_KEYS: Record<string, MoneyText> = {
  sale_invoice: 'typeSaleInvoice',
  purchase_invoice: 'typePurchaseInvoice',
  receive_money: 'typeReceiveMoney',
  pay_money: 'typePayMoney',
  adjustment: 'typeAdjustment',
};

const KIND_LABEL_KEYS: Record<EntryKind, MoneyText> = {
  receive_money: 'formReceive',
  pay_money: 'formPay',
  adjust_up: 'formAdjustUp',
  adjust_down: 'formAdjustDown',
};

/**
 * The entry a form stands for. A receipt is on the credit side and a payment on the debit side; an
 * adjustment takes the side that moves the party's balance the chosen way (a customer's balance is what
 * the customer owes, a supplier's what the shop owes).
 */
export function entryOfForm(form: EntryForm, partyName: string): R {
  const amount = form.amount ?? 0;
  const raises = form.party_type === 'customer' ? 'debtor' : 'creditor';
  const lowers = raises === 'debtor' ? 'creditor' : 'debtor';
  const side = form.kind === 'receive_money' ? 'creditor' : form.kind === 'pay_money' ? 'debtor' : form.kind === 'adjust_up' ? raises : lowers;
  return {
    party_type: form.party_type,
    customer_id: form.party_type === 'customer' ? Number(form.party_id) : null,
    supplier_id: form.party_type === 'supplier' ? Number(form.party_id) : null,
    party_name: partyName,
    transaction_type: form.kind === 'adjust_up' || form.kind === 'adjust_down' ? 'adjustment' : form.kind,
    type: side,
    amount,
    debit_amount: side === 'debtor' ? amount : 0,
    credit_amount: side === 'creditor' ? amount : 0,
    transaction_date: form.transaction_date || todayIso(),
    payment_method: form.payment_method,
    reference_code: form.reference_code.trim(),
    description: form.description.trim(),
  };
}

function partiesOf(customers: readonly R[], suppliers: readonly R[]): Party[] {
  const party = (r: R, type: PartyType): Party | null => {
    const id = normalizeId(r.id);
    if (id === undefined) return null;
    const balance = Number(r.balance) || 0;
    return { id, type, name: String(r.name ?? ''), phone: r.phone ? String(r.phone) : undefined, owesUs: type === 'customer' ? balance : -balance };
  };
  return [...customers.map((c) => party(c, 'customer')), ...suppliers.map((s) => party(s, 'supplier'))].filter((p): p is Party => p !== null);
}

export function PersonLedgersPage() {
  const { t, isPersian } = useTranslation();
  const mt = useMoneyTexts();
  const { activeOrganization, permissions } = useOrganization();
  const orgId = normalizeId(activeOrganization?.id);
  const currency = (activeOrganization?.currency as string | undefined) || 'TOMAN';
  const money = (value: unknown) => formatCurrency(Math.abs(Number(value) || 0), currency, isPersian);
  const digits = (value: number) => (isPersian ? toPersianDigits(String(value)) : String(value));
  const mayWrite = mayWriteMoney(permissions);

  const [customers, setCustomers] = useState<R[]>([]);
  const [suppliers, setSuppliers] = useState<R[]>([]);
  const [parties, setParties] = useState<Party[]>([]);
  const [selected, setSelected] = useState<Party | null>(null);
  const [rows, setRows] = useState<Array<R & { running_balance: number }>>([]);
  const [loadingParties, setLoadingParties] = useState(true);
  const [loadingLedger, setLoadingLedger] = useState(false);
  const [search, setSearch] = useState('');
  const [filter, setFilter] = useState<PartyFilter>('all');
  const [form, setForm] = useState<EntryForm | null>(null);
  const [saving, write, removeAsking] = useMoneyWrite(TAG);
  const latestLedger = useRef(0);

  const loadParties = useCallback(async () => {
    setLoadingParties(true);
    try {
      const adapter = storageManager.getAdapter();
      const options = { organization_id: orgId };
      const [c, s] = await Promise.all([adapter.getCustomers(options), adapter.getSuppliers(options)]);
      const list = partiesOf(c ?? [], s ?? []);
      setCustomers(c ?? []);
      setSuppliers(s ?? []);
      setParties(list);
      setSelected((current) => (current ? (list.find((p) => p.type === current.type && p.id === current.id) ?? current) : (list[0] ?? null)));
    } catch (error) {
      console.error(`${TAG} Error loading parties:`, error);
    } finally {
      setLoadingParties(false);
    }
  }, [orgId]);

  useEffect(() => {
    setSelected(null);
    setRows([]);
    void loadParties();
  }, [loadParties]);

  const loadLedger = useCallback(async (party: Party | null) => {
    const request = ++latestLedger.current;
    if (!party) return setRows([]);
    setLoadingLedger(true);
    try {
      const entries = await storageManager.getAdapter().getPersonTransactions({
        organization_id: orgId,
        ...(party.type === 'customer' ? { customer_id: party.id } : { supplier_id: party.id }),
      } as never);
      if (request !== latestLedger.current) return;
      setRows(runningBalances(entries ?? [], party.type).reverse());
    } catch (error) {
      console.error(`${TAG} Error loading transactions:`, error);
    } finally {
      if (request === latestLedger.current) setLoadingLedger(false);
    }
  }, [orgId]);

  const selectedKey = selected ? `${selected.type}:${selected.id}` : '';
  useEffect(() => {
    void loadLedger(selected);
    // The ledger follows the party chosen, not each refresh of its record.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [selectedKey, loadLedger]);

  const shownParties = useMemo(() => {
    const text = search.trim() === '' ? '' : search.toLowerCase();
    return parties.filter((p) => {
      if (filter === 'customer' || filter === 'supplier') {
        if (p.type !== filter) return false;
      } else if (filter === 'debtor' && !(p.owesUs > 0)) return false;
      else if (filter === 'creditor' && !(p.owesUs < 0)) return false;
      return !text || p.name.toLowerCase().includes(text) || (p.phone ?? '').includes(text);
    });
  }, [parties, search, filter]);

  // The ledger's own running balance, as the party sees it: what it owes the shop.
  const finalBalance = rows[0] ? (selected?.type === 'supplier' ? -rows[0].running_balance : rows[0].running_balance) : 0;
  const owesUsOf = (party: Party) => (selected && party.type === selected.type && party.id === selected.id && !loadingLedger ? finalBalance : party.owesUs);

  const balanceWord = (value: number) =>
    value > 0 ? (
      <span className="text-emerald-600 dark:text-emerald-400">{mt('owesUs')}</span>
    ) : value < 0 ? (
      <span className="text-red-600 dark:text-red-400">{mt('weOwe')}</span>
    ) : (
      <span className="text-neutral-500">{mt('settled')}</span>
    );

  const openEntry = () => {
    const type = selected?.type ?? 'customer';
    setForm({
      party_type: type,
      party_id: selected ? String(selected.id) : '',
      kind: type === 'supplier' ? 'pay_money' : 'receive_money',
      amount: null,
      transaction_date: todayIso(),
      payment_method: 'card_transfer',
      reference_code: '',
      description: '',
    });
  };
  const change = (fields: Partial<EntryForm>) => setForm((f) => (f ? { ...f, ...fields } : f));

  const saveEntry = (event: FormEvent) => {
    event.preventDefault();
    if (!form) return;
    if (!form.amount || !(form.amount > 0)) return void noticeAction(mt('amountRequired'));
    const list = form.party_type === 'customer' ? customers : suppliers;
    const party = list.find((p) => String(normalizeId(p.id)) === form.party_id);
    if (!party) return void noticeAction(mt('partyRequired'));
    const entry = { ...entryOfForm(form, String(party.name ?? '')), organization_id: orgId };
    write('save transaction', 'saveFailed', () => storageManager.getAdapter().savePersonTransaction(entry), async () => {
      setForm(null);
      await loadParties();
      await loadLedger(selected);
    });
  };

  const deleteEntry = (entry: R) => {
    removeAsking(mt('deleteEntryConfirm'), 'delete transaction', () => storageManager.getAdapter().deletePersonTransaction(entry.id), async () => {
      await loadParties();
      await loadLedger(selected);
    });
  };

  const sided = (e: R) => withSides(e);
  const referenceOf = (e: R) => String(e.order_number || e.purchase_number || e.reference_code || '');
  // A cancelled entry counts nothing: its amounts are shown struck through.
  const amountCell = (e: R, value: unknown, tone: string) =>
    Number(value) ? <span className={e.status === 'cancelled' ? 'text-neutral-400 line-through' : tone}>{money(value)}</span> : '-';
  const enteredByHand = (e: R) => normalizeId(e.order_id) === undefined && normalizeId(e.purchase_order_id) === undefined;
  const filterButton = (key: PartyFilter, label: string, tone = 'bg-neutral-900 text-white dark:bg-neutral-100 dark:text-neutral-900') => (
    <button
      type="button"
      key={key}
      className={`rounded-full border px-3 py-1 text-xs ${filter === key ? `${tone} border-transparent` : 'border-neutral-200 text-neutral-600 hover:bg-neutral-100 dark:border-neutral-700 dark:text-neutral-300 dark:hover:bg-neutral-800'}`}
      onClick={() => setFilter(key)}
      data-testid={`party-filter-${key}`}
    >
      {label}
    </button>
  );

  return (
    <div className="space-y-6" data-testid="person-ledgers-page">
      <PageHeader
        title={<IconTitle icon={Users} title={t('accounting.personsTitle')} />}
        subtitle={t('accounting.personsSubtitle')}
        actions={
          mayWrite ? (
            <Button icon={<Wallet className="h-4 w-4" />} onClick={openEntry} data-testid="entry-create">
              {t('accounting.newTransaction')}
            </Button>
          ) : null
        }
      />
      <div className="grid gap-6 xl:grid-cols-3">
        <div className="space-y-3 rounded-xl border border-neutral-200 p-4 dark:border-neutral-800">
          <Input type="search" icon={<Search className="h-4 w-4" />} placeholder={mt('searchParties')} value={search} onChange={(e) => setSearch(e.target.value)} data-testid="party-search" />
          <div className="flex flex-wrap gap-1.5">
            {filterButton('all', mt('filterAll', { count: digits(parties.length) }))}
            {filterButton('customer', mt('filterCustomers'))}
            {filterButton('supplier', mt('filterSuppliers'))}
            {filterButton('debtor', mt('filterDebtors'), 'bg-emerald-600 text-white')}
            {filterButton('creditor', mt('filterCreditors'), 'bg-red-600 text-white')}
          </div>
          <div className="max-h-[600px] space-y-1.5 overflow-y-auto" data-testid="party-list">
            {loadingParties && parties.length === 0 ? (
              <div className="flex items-center justify-center gap-2 py-8 text-sm text-neutral-500">
                <Loader2 className="h-4 w-4 animate-spin" /> {mt('loadingParties')}
              </div>
            ) : shownParties.length === 0 ? (
              <div className="py-8 text-center text-sm text-neutral-500">{mt('noParties')}</div>
            ) : (
              shownParties.map((p) => {
                const balance = owesUsOf(p);
                const chosen = selected?.type === p.type && selected.id === p.id;
                return (
                  <button
                    type="button"
                    key={`${p.type}:${p.id}`}
                    className={`flex w-full items-center justify-between gap-2 rounded-lg border p-2.5 text-start text-sm ${chosen ? 'border-neutral-900 bg-neutral-50 dark:border-neutral-100 dark:bg-neutral-900' : 'border-transparent hover:bg-neutral-50 dark:hover:bg-neutral-900'}`}
                    onClick={() => setSelected(p)}
                    data-testid="party-row"
                  >
                    <span className="flex min-w-0 items-center gap-2">
                      {p.type === 'customer' ? <User className="h-4 w-4 shrink-0 text-neutral-500" /> : <Building2 className="h-4 w-4 shrink-0 text-neutral-500" />}
                      <span className="min-w-0">
                        <span className="block truncate font-medium">{p.name}</span>
                        <span className="block text-xs text-neutral-500">{p.phone ? (isPersian ? toPersianDigits(p.phone) : p.phone) : mt(p.type === 'customer' ? 'customerWord' : 'supplierWord')}</span>
                      </span>
                    </span>
                    <span className="shrink-0 text-end text-xs">
                      <span className="block font-semibold" data-testid="party-balance">{money(balance)}</span>
                      {balanceWord(balance)}
                    </span>
                  </button>
                );
              })
            )}
          </div>
        </div>

        <Card id={PRINT_ID} className="min-w-0 xl:col-span-2">
          {!selected ? (
            <div className="py-12 text-center text-sm text-neutral-500">{t('accounting.selectPartyFirst')}</div>
          ) : (
            <div className="space-y-5">
              <div className="flex flex-wrap items-start justify-between gap-3">
                <div className="flex items-center gap-3">
                  {selected.type === 'customer' ? <User className="h-8 w-8 text-neutral-500" /> : <Building2 className="h-8 w-8 text-neutral-500" />}
                  <div>
                    <div className="flex items-center gap-2">
                      <h2 className="text-lg font-bold" data-testid="ledger-party-name">{selected.name}</h2>
                      <Badge variant="neutral">{mt(selected.type === 'customer' ? 'customerWord' : 'supplierWord')}</Badge>
                    </div>
                    <div className="text-xs text-neutral-500">
                      {mt('phoneLabel')}
                      {selected.phone ? (isPersian ? toPersianDigits(selected.phone) : selected.phone) : mt('noPhone')}
                    </div>
                  </div>
                </div>
                <div className="text-end">
                  <div className="text-xs text-neutral-500">{mt('finalBalance')}</div>
                  <div className={`text-xl font-bold ${finalBalance > 0 ? 'text-emerald-600 dark:text-emerald-400' : finalBalance < 0 ? 'text-red-600 dark:text-red-400' : ''}`} data-testid="ledger-final-balance">
                    {money(finalBalance)}{' '}
                    <span className="text-sm font-normal">
                      ({mt(finalBalance > 0 ? 'debtorWord' : finalBalance < 0 ? 'creditorWord' : 'squareWord')})
                    </span>
                  </div>
                  <div className="no-print mt-2 flex justify-end gap-2">
                    <Button variant="outline" size="sm" icon={<Printer className="h-4 w-4" />} title={mt('printLedger')} aria-label={mt('printLedger')} onClick={() => void printElementOnly(PRINT_ID, mt('statementTitle', { name: selected.name }), mt('printFailed'))} data-testid="ledger-print" />
                    {mayWrite && (
                      <Button size="sm" icon={<Plus className="h-4 w-4" />} onClick={openEntry}>
                        {mt('recordEntry')}
                      </Button>
                    )}
                  </div>
                </div>
              </div>
              <div className="flex items-center justify-between border-t border-neutral-200 pt-3 dark:border-neutral-800">
                <h3 className="flex items-center gap-2 font-semibold">
                  <FileText className="h-4 w-4" /> {mt('ledgerHeading')}
                </h3>
                <span className="text-xs text-neutral-500">{mt('entryCount', { count: digits(rows.length) })}</span>
              </div>
              <DataTable<R & { running_balance: number }>
                data={rows}
                isLoading={loadingLedger}
                keyExtractor={(e) => String(e.id)}
                emptyMessage={mt('emptyLedger')}
                columns={[
                  { key: 'date', header: mt('colLedgerDate'), className: NO_WRAP_IN_PRINT, render: (e) => formatDate(e.transaction_date ?? e.date_created, isPersian) },
                  {
                    key: 'description',
                    header: mt('colLedgerDescription'),
                    className: PRINTED_CELL,
                    render: (e) => (
                      <div className="min-w-0" data-testid="ledger-row">
                        <div className="flex items-center gap-1.5 font-medium">
                          {TYPE_LABEL_KEYS[String(e.transaction_type)] ? mt(TYPE_LABEL_KEYS[String(e.transaction_type)]!) : null}
                          {e.status === 'cancelled' && <Badge variant="neutral">{mt('cancelledBadge')}</Badge>}
                        </div>
                        {e.description ? <div className="line-clamp-2 max-w-xs text-xs text-neutral-500 print:line-clamp-none print:max-w-none">{String(e.description)}</div> : null}
                        {referenceOf(e) ? <div className="text-xs text-neutral-500 2xl:hidden print:hidden">{referenceOf(e)}</div> : null}
                      </div>
                    ),
                  },
                  // The ledger shares the width with the party list: until 1536 px the reference goes under the
                  // description, so the row keeps its balance and delete in view. The printed page has the whole
                  // width and no delete: there it keeps its column.
                  { key: 'reference', header: mt('colLedgerReference'), className: `hidden 2xl:table-cell ${NO_WRAP_IN_PRINT}`, render: (e) => referenceOf(e) || '-' },
                  { key: 'debit', header: mt('colDebit'), className: NO_WRAP_IN_PRINT, render: (e) => amountCell(e, sided(e).debit_amount, 'text-red-600 dark:text-red-400') },
                  { key: 'credit', header: mt('colCredit'), className: NO_WRAP_IN_PRINT, render: (e) => amountCell(e, sided(e).credit_amount, 'text-emerald-600 dark:text-emerald-400') },
                  { key: 'running', header: mt('colRunning'), className: NO_WRAP_IN_PRINT, render: (e) => <span data-testid="ledger-running">{money(e.running_balance)}</span> },
                ]}
                actions={(e) =>
                  mayWrite && enteredByHand(e) ? (
                    <button type="button" className="no-print rounded-lg p-2 text-red-500 hover:bg-red-50 disabled:opacity-50 dark:hover:bg-red-950" title={mt('deleteEntry')} aria-label={mt('deleteEntry')} disabled={saving} onClick={() => deleteEntry(e)} data-testid="entry-delete">
                      <Trash2 className="h-4 w-4" />
                    </button>
                  ) : null
                }
              />
            </div>
          )}
        </Card>
      </div>

      <Modal isOpen={form !== null} onClose={() => setForm(null)} title={mt('entryDialog')} maxWidth="xl">
        {form && (
          <form className="space-y-4" onSubmit={saveEntry} data-testid="entry-form">
            <div className="grid gap-4 md:grid-cols-2">
              <Select
                label={mt('fieldPartyType')}
                value={form.party_type}
                onChange={(e) => change({ party_type: e.target.value as PartyType, party_id: '' })}
                options={[
                  { value: 'customer', label: mt('customerWord') },
                  { value: 'supplier', label: mt('supplierWord') },
                ]}
                data-testid="entry-party-type"
              />
              <Select
                label={mt('fieldEntryType')}
                value={form.kind}
                onChange={(e) => change({ kind: e.target.value as EntryKind })}
                options={(Object.keys(KIND_LABEL_KEYS) as EntryKind[]).map((k) => ({ value: k, label: mt(KIND_LABEL_KEYS[k]) }))}
                data-testid="entry-kind"
              />
            </div>
            <Select
              label={mt('fieldParty')}
              required
              value={form.party_id}
              onChange={(e) => change({ party_id: e.target.value })}
              options={[
                { value: '', label: mt(form.party_type === 'customer' ? 'chooseCustomer' : 'chooseSupplier') },
                ...(form.party_type === 'customer' ? customers : suppliers).map((p) => ({
                  value: String(normalizeId(p.id) ?? ''),
                  label: `${String(p.name ?? '')}${p.phone ? ` (${String(p.phone)})` : ''}`,
                })),
              ]}
              data-testid="entry-party"
            />
            <div className="grid gap-4 md:grid-cols-2">
              <AmountField label={mt('fieldEntryAmount', { currency: currencyLabel(currency, isPersian) })} value={form.amount} onChange={(amount) => change({ amount })} currency={currency} testId="entry-amount" />
              <JalaliDateInput label={mt('fieldEntryDate')} required value={form.transaction_date} onChange={(value) => change({ transaction_date: value })} />
              <Select
                label={mt('fieldMethod')}
                value={form.payment_method}
                onChange={(e) => change({ payment_method: e.target.value })}
                options={EXPENSE_PAYMENT_METHODS.map((m) => ({ value: m, label: mt(METHOD_LABEL_KEYS[m]!) }))}
              />
              <Input label={mt('fieldBankReference')} value={form.reference_code} placeholder="REF-54321" onChange={(e) => change({ reference_code: e.target.value })} />
            </div>
            <label className="block text-sm">
              <span className="mb-1 block font-medium">{mt('fieldEntryDescription')}</span>
              <textarea className="w-full rounded-lg border border-neutral-300 bg-transparent p-2 dark:border-neutral-700" rows={2} value={form.description} placeholder={mt('fieldEntryDescriptionPlaceholder')} onChange={(e) => change({ description: e.target.value })} />
            </label>
            <FormButtons cancel={mt('cancel')} onCancel={() => setForm(null)} save={mt('submitEntry')} saving={saving} testId="entry-save" />
          </form>
        )}
      </Modal>
    </div>
  );
}
