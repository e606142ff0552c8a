// Cashboxes and bank accounts: balances as the store computes them (opening balance plus transactions),
// the four liquidity totals, deposits, withdrawals and transfers, and the accounts themselves. Opening
// the page only reads.
import { useEffect, useMemo, useState, type FormEvent } from 'react';
import { ArrowDownCircle, ArrowLeftRight, ArrowUpCircle, History, Landmark, Pencil, Plus, Search, Trash2 } from 'lucide-react';
import { formatDate, JalaliDateInput } from '../../i18n';
import { todayIso } from '../../i18n/jalali';
import { storageManager } from '../../store/storage';
import { noticeAction } from '../../shell/confirmAction';
import { normalizeId, type StoredRecord } from '../../store/records';
import { Badge, Button, CopyButton, Input, Modal, Select } from '../../ui';
import { latinDigits } from '../../i18n/numberEntry';
import { ACCOUNT_TYPES, TREASURY_TX_TYPES } from '../accounting-records';
import { AmountField } from './AmountField';
import { useMoneyWrite } from './useMoneyWrite';
import { useOrgLoad } from './useOrgLoad';
import { useOrgMoney, useTreasuryPage } from './useTreasuryPage';
import { TreasuryHeader } from './TreasuryHeader';
import { fieldsHold, FormButtons, RowButton, StatTiles } from './MoneyParts';
import { useTreasuryTexts, type TreasuryText } from './treasuryTexts';

type R = StoredRecord;
const TAG = '[FinancialAccountsPage]';
const idText = (value: unknown) => String(normalizeId(value) ?? '');
const balanceOf = (a: R) => Number(a.current_balance) || 0;
/** A card or Shaba number as a bank form takes it: Latin digits, no spaces or dashes. */
const copyable = (value: unknown) => latinDigits(String(value ?? '')).replace(/[\s-]/g, '').toUpperCase();

interface Movement {
  type: string;
  source: string;
  destination: string;
  amount: number | null;
  date: string;
  tracking: string;
  description: string;
}

export function FinancialAccountsPage() {
  const { tt, t, isPersian, orgId, money, currency, label, mayWrite } = useTreasuryPage();

  const [accounts, setAccounts] = useState<R[]>([]);
  const [transactions, setTransactions] = useState<R[]>([]);
  const [warehouses, setWarehouses] = useState<R[]>([]);
  const [typeFilter, setTypeFilter] = useState('all');
  const [search, setSearch] = useState('');
  const [accountForm, setAccountForm] = useState<R | null>(null);
  const [movement, setMovement] = useState<Movement | null>(null);
  const [historyOf, setHistoryOf] = useState<R | null>(null);
  const [saving, write, removeAsking] = useMoneyWrite(TAG);

  const [loading, load] = useOrgLoad(orgId, 'Error loading financial accounts:', async (adapter, options) => {
    const [a, t, w] = await Promise.all([adapter.getFinancialAccounts(options), adapter.getTreasuryTransactions(options), adapter.getWarehouses(options)]);
    setAccounts(a ?? []);
    setTransactions(t ?? []);
    setWarehouses(w ?? []);
  });

  const totals = useMemo(() => {
    const sum = (types: readonly string[] | null) => accounts.filter((a) => !types || types.includes(String(a.type))).reduce((s, a) => s + balanceOf(a), 0);
    return [
      ['totalLiquidity', sum(null)],
      ['bankBalance', sum(['bank'])],
      ['cashboxBalance', sum(['cashbox', 'petty_cash'])],
      ['posBalance', sum(['pos'])],
    ] as const;
  }, [accounts]);

  const shown = useMemo(() => {
    const text = search.trim().toLowerCase();
    return accounts.filter(
      (a) =>
        (typeFilter === 'all' || a.type === typeFilter) &&
        (!text || fieldsHold([a.name, a.bank_name, a.account_number, a.card_number, a.shaba_number], text)),
    );
  }, [accounts, typeFilter, search]);

  const typeText = (type: unknown) => tt((ACCOUNT_TYPES as readonly string[]).includes(String(type)) ? (`type_${String(type)}` as TreasuryText) : 'type_cashbox');

  const openMovement = (type: string, account?: R) =>
    setMovement({
      type,
      source: type === 'deposit' ? '' : idText(account?.id),
      destination: type === 'deposit' ? idText(account?.id) : '',
      amount: null,
      date: todayIso(),
      tracking: `TRX-${String(Date.now()).slice(-6)}`,
      description: '',
    });

  const saveMovement = (event: FormEvent) => {
    event.preventDefault();
    if (!movement || orgId === undefined) return;
    const source = movement.type === 'deposit' ? null : normalizeId(movement.source) ?? null;
    const destination = movement.type === 'withdrawal' ? null : normalizeId(movement.destination) ?? null;
    const complete =
      !!movement.amount && movement.amount > 0 && (movement.type === 'deposit' || source !== null) && (movement.type === 'withdrawal' || destination !== null) && (movement.type !== 'transfer' || source !== destination);
    if (!complete) return void noticeAction(tt('movementIncomplete'));
    const record: R = {
      organization_id: orgId,
      type: movement.type,
      source_account_id: source,
      destination_account_id: destination,
      amount: movement.amount,
      tracking_code: movement.tracking.trim(),
      transaction_date: movement.date || todayIso(),
      description: movement.description.trim(),
    };
    write('save treasury transaction', 'saveFailed', () => storageManager.getAdapter().saveTreasuryTransaction(record), async () => {
      setMovement(null);
      await load();
    });
  };

  const deleteAccount = (account: R) => {
    removeAsking(t('accounting.deleteAccountConfirm'), 'delete account', () => storageManager.getAdapter().deleteFinancialAccount(account.id), load);
  };

  return (
    <div className="space-y-6" data-testid="accounts-page">
      <TreasuryHeader icon={Landmark} title={tt('accountsTitle')} subtitle={tt('accountsSubtitle')} loading={loading} onRefresh={() => void load()}>
        {mayWrite && (
          <>
            <Button variant="outline" icon={<ArrowLeftRight className="h-4 w-4" />} onClick={() => openMovement('transfer')} data-testid="movement-open">
              {tt('newMovement')}
            </Button>
            <Button icon={<Plus className="h-4 w-4" />} onClick={() => setAccountForm({})} data-testid="account-create">
              {tt('newAccount')}
            </Button>
          </>
        )}
      </TreasuryHeader>

      <StatTiles columns="sm:grid-cols-2 xl:grid-cols-4" tiles={totals.map(([key, value]) => ({ title: tt(key), value: money(value), testId: `total-${key}` }))} />

      <div className="flex flex-wrap items-center gap-2">
        {['all', 'cashbox', 'bank', 'pos', 'petty_cash'].map((type) => (
          <button
            key={type}
            type="button"
            onClick={() => setTypeFilter(type)}
            className={`rounded-lg px-3 py-1.5 text-sm ${typeFilter === type ? 'bg-neutral-900 text-white dark:bg-white dark:text-neutral-900' : 'bg-neutral-100 text-neutral-700 dark:bg-neutral-800 dark:text-neutral-200'}`}
          >
            {type === 'all' ? tt('typeAll') : typeText(type)}
          </button>
        ))}
        <div className="ms-auto w-full sm:w-80">
          <Input type="search" icon={<Search className="h-4 w-4" />} placeholder={tt('searchAccounts')} value={search} onChange={(e) => setSearch(e.target.value)} />
        </div>
      </div>

      {shown.length === 0 && !loading ? (
        <div className="rounded-xl border border-dashed border-neutral-300 p-8 text-center text-neutral-500 dark:border-neutral-700">{tt('noAccounts')}</div>
      ) : (
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
          {shown.map((a) => (
            <div
              key={idText(a.id)}
              data-testid="account-card"
              className={`space-y-3 rounded-xl border bg-white p-4 dark:bg-neutral-900 ${a.is_default ? 'border-neutral-900 dark:border-neutral-200' : 'border-neutral-200 dark:border-neutral-800'}`}
            >
              <div className="flex items-start justify-between gap-2">
                <div className="min-w-0">
                  <div className="truncate font-semibold text-neutral-900 dark:text-neutral-100">
                    {String(a.name ?? '')}
                    {a.bank_name ? <span className="text-sm font-normal text-neutral-500"> • {String(a.bank_name)}</span> : null}
                  </div>
                  <div className="text-xs text-neutral-500">{typeText(a.type)}</div>
                </div>
                {a.is_default ? <Badge variant="primary">{tt('defaultBadge')}</Badge> : null}
              </div>
              <dl className="space-y-1 text-xs text-neutral-600 dark:text-neutral-300">
                {a.warehouse_name || a.warehouse_id ? <div>{tt('linkedWarehouse')} {String(a.warehouse_name || `#${idText(a.warehouse_id)}`)}</div> : null}
                {a.card_number ? (
                  <div className="flex items-center justify-between gap-2">
                    <CopyButton text={copyable(a.card_number)} label={`${tt('copy')} ${tt('cardNumber')}`} copiedLabel={tt('copied')} failedLabel={tt('copyFailed')} testId="copy-card" />
                    <span dir="ltr" data-testid="card-number">{String(a.card_number)}</span>
                  </div>
                ) : null}
                {a.account_number ? <div>{tt('accountNumber')}: <span dir="ltr">{String(a.account_number)}</span></div> : null}
                {a.shaba_number ? (
                  <div className="flex items-center justify-between gap-2">
                    <CopyButton text={copyable(a.shaba_number)} label={`${tt('copy')} ${tt('shabaNumber')}`} copiedLabel={tt('copied')} failedLabel={tt('copyFailed')} testId="copy-shaba" />
                    <span dir="ltr">{String(a.shaba_number)}</span>
                  </div>
                ) : null}
                {a.pos_terminal_id ? <div>{tt('posTerminal')}: {String(a.pos_terminal_id)}</div> : null}
              </dl>
              <div className="flex items-center justify-between rounded-lg bg-neutral-50 px-3 py-2 dark:bg-neutral-800">
                <span className="text-sm text-neutral-500 dark:text-neutral-400">{tt('currentBalance')}</span>
                <span className={`font-bold ${balanceOf(a) < 0 ? 'text-red-600 dark:text-red-400' : 'text-neutral-900 dark:text-neutral-100'}`} data-testid="account-balance">
                  {money(balanceOf(a))}
                </span>
              </div>
              <div className="flex flex-wrap gap-1">
                {mayWrite && (
                  <>
                    <RowButton tone="card" label={tt('deposit')} onClick={() => openMovement('deposit', a)} testId="account-deposit"><ArrowDownCircle className="h-4 w-4 text-emerald-600" /></RowButton>
                    <RowButton tone="card" label={tt('withdrawal')} onClick={() => openMovement('withdrawal', a)} testId="account-withdraw"><ArrowUpCircle className="h-4 w-4 text-amber-600" /></RowButton>
                  </>
                )}
                <RowButton tone="card" label={tt('history')} onClick={() => setHistoryOf(a)} testId="account-history"><History className="h-4 w-4" /></RowButton>
                {mayWrite && (
                  <>
                    <RowButton tone="card" label={tt('edit')} onClick={() => setAccountForm(a)} testId="account-edit"><Pencil className="h-4 w-4" /></RowButton>
                    <RowButton tone="card" label={tt('delete')} onClick={() => deleteAccount(a)} disabled={saving} testId="account-delete"><Trash2 className="h-4 w-4 text-red-500" /></RowButton>
                  </>
                )}
              </div>
            </div>
          ))}
        </div>
      )}

      <AccountHistoryModal account={historyOf} transactions={transactions} onClose={() => setHistoryOf(null)} money={money} isPersian={isPersian} />

      <Modal isOpen={movement !== null} onClose={() => setMovement(null)} title={tt('newMovement')} maxWidth="lg">
        {movement && (
          <form className="space-y-4" onSubmit={saveMovement} data-testid="movement-form">
            <Select
              label={tt('movementType')}
              value={movement.type}
              onChange={(e) => setMovement({ ...movement, type: e.target.value })}
              options={TREASURY_TX_TYPES.map((type) => ({ value: type, label: tt(type) }))}
              data-testid="movement-type"
            />
            {movement.type !== 'deposit' && (
              <Select label={tt('sourceAccount')} value={movement.source} onChange={(e) => setMovement({ ...movement, source: e.target.value })} options={accountOptions(accounts, tt('chooseAccount'), money)} data-testid="movement-source" />
            )}
            {movement.type !== 'withdrawal' && (
              <Select label={tt('destinationAccount')} value={movement.destination} onChange={(e) => setMovement({ ...movement, destination: e.target.value })} options={accountOptions(accounts, tt('chooseAccount'), money)} data-testid="movement-destination" />
            )}
            <AmountField label={tt('amount', { currency: label })} value={movement.amount} onChange={(amount) => setMovement({ ...movement, amount })} currency={currency} testId="movement-amount" />
            <div className="grid gap-4 md:grid-cols-2">
              <JalaliDateInput label={tt('date')} value={movement.date} onChange={(date) => setMovement({ ...movement, date })} />
              <Input label={tt('trackingCode')} dir="ltr" value={movement.tracking} onChange={(e) => setMovement({ ...movement, tracking: e.target.value })} />
            </div>
            <Input label={tt('description')} value={movement.description} onChange={(e) => setMovement({ ...movement, description: e.target.value })} />
            <FormButtons cancel={tt('cancel')} onCancel={() => setMovement(null)} save={tt('saveMovement')} saving={saving} testId="movement-save" />
          </form>
        )}
      </Modal>

      <FinancialAccountModal
        account={accountForm}
        warehouses={warehouses}
        firstAccount={accounts.length === 0}
        saving={saving}
        onClose={() => setAccountForm(null)}
        onSave={(record) =>
          write('save account', 'saveFailed', () => storageManager.getAdapter().saveFinancialAccount({ ...record, organization_id: orgId }), async () => {
            setAccountForm(null);
            await load();
          })
        }
      />
    </div>
  );
}

export function accountOptions(accounts: readonly R[], none: string, money: (v: unknown) => string) {
  return [{ value: '', label: none }, ...accounts.map((a) => ({ value: idText(a.id), label: `${String(a.name ?? '')} (${money(a.current_balance)})` }))];
}

function AccountHistoryModal({ account, transactions, onClose, money, isPersian }: { account: R | null; transactions: readonly R[]; onClose: () => void; money: (v: unknown) => string; isPersian: boolean }) {
  const tt = useTreasuryTexts();
  const id = normalizeId(account?.id);
  const rows = account ? transactions.filter((t) => normalizeId(t.source_account_id) === id || normalizeId(t.destination_account_id) === id) : [];
  return (
    <Modal isOpen={account !== null} onClose={onClose} title={account ? tt('historyTitle', { name: String(account.name ?? '') }) : ''} maxWidth="2xl">
      {account && (
        <div className="space-y-3">
          <div className="text-sm">{tt('currentBalance')} <strong>{money(account.current_balance)}</strong></div>
          {rows.length === 0 ? (
            <div className="py-6 text-center text-neutral-500">{tt('noHistory')}</div>
          ) : (
            <ul className="max-h-96 divide-y divide-neutral-200 overflow-y-auto dark:divide-neutral-800" data-testid="history-list">
              {rows.map((t, i) => {
                const outgoing = normalizeId(t.source_account_id) === id;
                const title =
                  t.type === 'transfer'
                    ? tt(outgoing ? 'transferTo' : 'transferFrom', { name: String((outgoing ? t.destination_account_name : t.source_account_name) || tt('otherAccount')) })
                    : t.type === 'deposit'
                      ? tt('directDeposit')
                      : tt('cashWithdrawal');
                return (
                  <li key={idText(t.id) || i} className="flex items-center justify-between gap-3 py-2">
                    <div className="min-w-0">
                      <div className="font-medium">{title}</div>
                      <div className="text-xs text-neutral-500">
                        {formatDate(t.transaction_date, isPersian)}
                        {t.tracking_code ? ` • ${tt('tracking')}${String(t.tracking_code)}` : ''}
                        {t.description ? ` • ${String(t.description)}` : ''}
                      </div>
                    </div>
                    <span className={`font-semibold ${outgoing ? 'text-red-600 dark:text-red-400' : 'text-emerald-600 dark:text-emerald-400'}`} dir="ltr">
                      {outgoing ? '-' : '+'}
                      {money(t.amount)}
                    </span>
                  </li>
                );
              })}
            </ul>
          )}
          <div className="flex justify-end">
            <Button variant="ghost" onClick={onClose}>{tt('close')}</Button>
          </div>
        </div>
      )}
    </Modal>
  );
}

interface AccountModalProps {
  account: R | null;
  warehouses: readonly R[];
  firstAccount: boolean;
  saving: boolean;
  onClose: () => void;
  onSave: (record: R) => void;
}

function FinancialAccountModal({ account, warehouses, firstAccount, saving, onClose, onSave }: AccountModalProps) {
  const tt = useTreasuryTexts();
  const { currency, label } = useOrgMoney();
  const [form, setForm] = useState<R>({});
  const editing = normalizeId(account?.id) !== undefined;
  useEffect(() => {
    if (!account) return;
    setForm(
      editing
        ? { ...account, warehouse_id: idText(account.warehouse_id) }
        : { name: '', type: 'cashbox', initial_balance: null, warehouse_id: idText(warehouses[0]?.id), is_default: firstAccount },
    );
  }, [account, editing, warehouses, firstAccount]);
  const change = (fields: R) => setForm((f) => ({ ...f, ...fields }));
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const name = String(form.name ?? '').trim();
    if (!name) return void noticeAction(tt('nameRequired'));
    const record: R = {
      ...form,
      name,
      warehouse_id: normalizeId(form.warehouse_id) ?? null,
      is_default: form.is_default === true,
      ...(editing ? {} : { initial_balance: Number(form.initial_balance) || 0, current_balance: Number(form.initial_balance) || 0, status: 'active' }),
    };
    delete record.warehouse_name;
    onSave(record);
  };
  const bankish = form.type === 'bank' || form.type === 'pos';
  return (
    <Modal isOpen={account !== null} onClose={onClose} title={editing ? tt('editAccount') : tt('newAccount')} maxWidth="2xl">
      <form className="space-y-4" onSubmit={submit} data-testid="account-form">
        <Input label={tt('accountName')} required value={String(form.name ?? '')} placeholder={tt('accountNamePlaceholder')} onChange={(e) => change({ name: e.target.value })} data-testid="account-name" />
        <div className="grid gap-4 md:grid-cols-2">
          <Select label={tt('accountType')} value={String(form.type ?? 'cashbox')} onChange={(e) => change({ type: e.target.value })} options={['cashbox', 'bank', 'pos', 'petty_cash'].map((type) => ({ value: type, label: tt(`type_${type}` as TreasuryText) }))} data-testid="account-type" />
          {editing ? (
            <Input label={tt('initialBalance', { currency: label })} value={String(form.initial_balance ?? 0)} disabled title={tt('initialLocked')} />
          ) : (
            <AmountField label={tt('initialBalance', { currency: label })} value={(form.initial_balance as number | null) ?? null} onChange={(v) => change({ initial_balance: v })} currency={currency} testId="account-initial" />
          )}
        </div>
        <Select label={tt('warehouse')} value={String(form.warehouse_id ?? '')} onChange={(e) => change({ warehouse_id: e.target.value })} options={[{ value: '', label: tt('noWarehouse') }, ...warehouses.map((w) => ({ value: idText(w.id), label: String(w.name ?? '') }))]} />
        {bankish && (
          <div className="grid gap-4 md:grid-cols-2">
            <Input label={tt('bankName')} value={String(form.bank_name ?? '')} onChange={(e) => change({ bank_name: e.target.value })} />
            <Input label={tt('accountNumber')} dir="ltr" value={String(form.account_number ?? '')} onChange={(e) => change({ account_number: e.target.value })} />
            <Input label={tt('cardNumber')} dir="ltr" maxLength={19} value={String(form.card_number ?? '')} onChange={(e) => change({ card_number: e.target.value })} />
            <Input label={tt('shabaNumber')} dir="ltr" maxLength={30} placeholder="IR000000000000000000000000" value={String(form.shaba_number ?? '')} onChange={(e) => change({ shaba_number: e.target.value })} />
            {form.type === 'pos' && <Input label={tt('posTerminal')} dir="ltr" value={String(form.pos_terminal_id ?? '')} onChange={(e) => change({ pos_terminal_id: e.target.value })} />}
          </div>
        )}
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={form.is_default === true} onChange={(e) => change({ is_default: e.target.checked })} />
          {tt('isDefault')}
        </label>
        <FormButtons cancel={tt('cancel')} onCancel={onClose} save={editing ? tt('updateAccount') : tt('saveAccount')} saving={saving} testId="account-save" />
      </form>
    </Modal>
  );
}
