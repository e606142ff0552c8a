// Received and issued cheques with their Sayad ids, due days counted in local days, and their states. A
// cleared cheque moves its account's balance; the store books that under the cheque's reference.
import { useMemo, useState, type FormEvent } from 'react';
import { AlertTriangle, FileCheck, Plus } from 'lucide-react';
import { formatDate, JalaliDateInput, latinDigits } from '../../i18n';
import { todayIso } from '../../i18n/jalali';
import { storageManager } from '../../store/storage';
import { noticeAction } from '../../shell/confirmAction';
import { normalizeId, type StoredRecord } from '../../store/records';
import { Badge, Button, DataTable, Input, Modal, Select } from '../../ui';
import { CHEQUE_STATUSES, CHEQUE_TYPES } from '../accounting-records';
import { chequeDue, isChequeAlert, localDayAfter } from '../balance-rules';
import { AmountField } from './AmountField';
import { accountOptions } from './FinancialAccountsPage';
import { useTreasuryPage } from './useTreasuryPage';
import { useMoneyWrite } from './useMoneyWrite';
import { useOrgLoad } from './useOrgLoad';
import { TreasuryHeader } from './TreasuryHeader';
import { EditDeleteButtons, fieldsHold, FormButtons, SearchRow, StatTiles } from './MoneyParts';
import type { TreasuryText } from './treasuryTexts';

type R = StoredRecord;
const TAG = '[ChequesPage]';
const idText = (value: unknown) => String(normalizeId(value) ?? '');
const PENDING = new Set(['registered', 'in_bank']);
const KINDS = ['all', 'received', 'issued', 'alerts'] as const;
type Kind = (typeof KINDS)[number];
/** How many parties the form's list offers at once; the search narrows the rest. */
const PARTY_OPTIONS = 50;
const STATUS_BADGE: Record<string, 'success' | 'danger' | 'warning' | 'neutral'> = { cleared: 'success', bounced: 'danger', returned: 'danger', in_bank: 'warning' };

export function ChequesPage() {
  const { tt, t, isPersian, orgId, money, currency, label, mayWrite, digits } = useTreasuryPage();

  const [cheques, setCheques] = useState<R[]>([]);
  const [accounts, setAccounts] = useState<R[]>([]);
  const [customers, setCustomers] = useState<R[]>([]);
  const [suppliers, setSuppliers] = useState<R[]>([]);
  const [search, setSearch] = useState('');
  const [typeFilter, setTypeFilter] = useState<Kind>('all');
  const [partySearch, setPartySearch] = useState('');
  const [clearing, setClearing] = useState<{ cheque: R; account: string } | null>(null);
  const [statusFilter, setStatusFilter] = useState('all');
  const [form, setForm] = useState<R | null>(null);
  const [saving, write, removeAsking] = useMoneyWrite(TAG);

  const [loading, load] = useOrgLoad(orgId, `${TAG} Error loading cheques:`, async (adapter, options) => {
    const [c, a, people, sellers] = await Promise.all([adapter.getCheques(options), adapter.getFinancialAccounts(options), adapter.getCustomers(options), adapter.getSuppliers(options)]);
    setCheques(c ?? []);
    setAccounts(a ?? []);
    setCustomers(people ?? []);
    setSuppliers(sellers ?? []);
  });

  const names = useMemo(() => {
    const of = (list: R[]) => new Map(list.map((r) => [normalizeId(r.id), String(r.name ?? '')]));
    return { customers: of(customers), suppliers: of(suppliers) };
  }, [customers, suppliers]);
  /** The customer of a received cheque or the supplier of an issued one, by name. */
  const partyOf = (c: R) =>
    (c.type === 'issued' ? names.suppliers.get(normalizeId(c.supplier_id)) : names.customers.get(normalizeId(c.customer_id))) ?? String((c.type === 'issued' ? c.supplier_name : c.customer_name) ?? '');

  const shown = useMemo(() => {
    const text = latinDigits(search.trim()).toLowerCase();
    return cheques.filter(
      (c) =>
        (typeFilter === 'all' || (typeFilter === 'alerts' ? isChequeAlert(c) : (c.type ?? 'received') === typeFilter)) &&
        (statusFilter === 'all' || c.status === statusFilter) &&
        (!text || fieldsHold([c.sayad_id, c.cheque_number, c.drawer_name, c.bank_name, partyOf(c)], text)),
    );
  }, [cheques, search, typeFilter, statusFilter, names]);

  const sumOf = (keep: (c: R) => boolean) => cheques.filter(keep).reduce((s, c) => s + (Number(c.amount) || 0), 0);
  const alerts = cheques.filter((c) => isChequeAlert(c)).length;
  /** Red when past due, amber when within its alert days; settled cheques are plain. */
  const markOf = (c: R): 'overdue' | 'soon' | undefined => {
    if (c.status === 'cleared' || c.status === 'cancelled') return undefined;
    const { days_until_due: days } = chequeDue(c);
    if (days < 0) return 'overdue';
    return days <= (Number(c.alert_days_before) || 3) ? 'soon' : undefined;
  };
  const defaultAccount = () => idText((accounts.find((a) => a.is_default === true) ?? accounts[0])?.id);

  const dueText = (c: R) => {
    const { days_until_due: days } = chequeDue(c);
    if (!PENDING.has(String(c.status))) return null;
    if (days < 0) return <span className="text-xs text-red-600 dark:text-red-400">{tt('overdue', { count: digits(-days) })}</span>;
    if (days === 0) return <span className="text-xs text-amber-600">{tt('dueToday')}</span>;
    const soon = days <= (Number(c.alert_days_before) || 3);
    return <span className={`text-xs ${soon ? 'font-semibold text-amber-600 dark:text-amber-400' : 'text-neutral-500'}`}>{tt('daysLeft', { count: digits(days) })}</span>;
  };

  const changeStatus = (cheque: R, status: string) => {
    // Clearing needs an account: without one the dialog proposes the default account.
    if (status === 'cleared' && normalizeId(cheque.target_account_id) === undefined) return setClearing({ cheque, account: defaultAccount() });
    write('change cheque status', 'saveFailed', () => storageManager.getAdapter().updateChequeStatus(cheque.id, status), load);
  };

  const applyClearing = (event: FormEvent) => {
    event.preventDefault();
    if (!clearing) return;
    const account = normalizeId(clearing.account);
    if (account === undefined) return void noticeAction(tt('clearingNeedsAccount'));
    write('clear cheque', 'saveFailed', () => storageManager.getAdapter().updateChequeStatus(clearing.cheque.id, 'cleared', account), async () => {
      setClearing(null);
      await load();
    });
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!form || orgId === undefined) return;
    const sayad = latinDigits(String(form.sayad_id ?? '')).trim();
    const filled = (field: string) => String(form[field] ?? '').trim() !== '';
    if (!sayad || !['cheque_number', 'drawer_name', 'bank_name'].every(filled) || !(Number(form.amount) >= 1)) return void noticeAction(tt('chequeFieldsRequired'));
    if (!/^\d{16}$/.test(sayad)) return void noticeAction(tt('sayadInvalid'));
    const issued = form.type === 'issued';
    const target = normalizeId(form.target_account_id) ?? null;
    if (form.status === 'cleared' && target === null) return void noticeAction(tt('clearingNeedsAccount'));
    const record: R = {
      ...form,
      organization_id: orgId,
      sayad_id: sayad,
      cheque_number: latinDigits(String(form.cheque_number ?? '')).trim(),
      drawer_name: String(form.drawer_name).trim(),
      bank_name: String(form.bank_name).trim(),
      target_account_id: target,
      // A received cheque names its customer, an issued one its supplier; never both.
      customer_id: issued ? null : (normalizeId(form.customer_id) ?? null),
      supplier_id: issued ? (normalizeId(form.supplier_id) ?? null) : null,
    };
    for (const shown of ['target_account_name', 'days_until_due', 'is_overdue', 'customer_name', 'supplier_name']) delete record[shown];
    write('save cheque', 'saveFailed', () => storageManager.getAdapter().saveCheque(record), async () => {
      setForm(null);
      await load();
    });
  };

  const remove = (cheque: R) => {
    removeAsking(t('accounting.deleteChequeConfirm'), 'delete cheque', () => storageManager.getAdapter().deleteCheque(cheque.id), load);
  };

  const change = (fields: R) => setForm((f) => (f ? { ...f, ...fields } : f));
  const typeBadge = (c: R) => <Badge variant={c.type === 'issued' ? 'warning' : 'success'}>{tt(c.type === 'issued' ? 'cheque_issued' : 'cheque_received')}</Badge>;
  const statusOptions = CHEQUE_STATUSES.map((s) => ({ value: s, label: tt(`status_${s}` as TreasuryText) }));

  return (
    <div className="space-y-6" data-testid="cheques-page">
      <TreasuryHeader icon={FileCheck} title={tt('chequesTitle')} subtitle={tt('chequesSubtitle')} loading={loading} onRefresh={() => void load()}>
        {mayWrite && (
          <Button
            icon={<Plus className="h-4 w-4" />}
            onClick={() => setForm({ type: 'received', status: 'registered', amount: null, issue_date: todayIso(), due_date: localDayAfter(30), alert_days_before: 3, customer_id: '', supplier_id: '', bank_name: '', drawer_name: '', sayad_id: '', cheque_number: '', notes: '', target_account_id: '' })}
            data-testid="cheque-create"
          >
            {tt('newCheque')}
          </Button>
        )}
      </TreasuryHeader>

      {alerts > 0 && (
        <div className="flex flex-wrap items-center gap-3 rounded-xl border border-amber-300 bg-amber-50 p-4 text-amber-900 dark:border-amber-700 dark:bg-amber-950/40 dark:text-amber-200" role="alert" data-testid="cheque-alert-banner">
          <AlertTriangle className="h-5 w-5 shrink-0" />
          <div className="min-w-0 flex-1">
            <div className="font-semibold">{tt('alertBanner', { count: digits(alerts) })}</div>
            <div className="text-sm">{tt('alertHint')}</div>
          </div>
          <Button size="sm" variant="outline" onClick={() => setTypeFilter('alerts')} data-testid="cheque-show-alerts">{tt('showAlerts')}</Button>
        </div>
      )}

      <StatTiles
        columns="grid-cols-2 xl:grid-cols-4"
        tiles={[
          { title: tt('totalReceived'), value: money(sumOf((c) => (c.type ?? 'received') === 'received')), testId: 'cheques-received' },
          { title: tt('totalIssued'), value: money(sumOf((c) => c.type === 'issued')), testId: 'cheques-issued' },
          { title: tt('inClearing'), value: money(sumOf((c) => c.status === 'in_bank')), testId: 'cheques-clearing' },
          { title: tt('bouncedTotal'), value: money(sumOf((c) => c.status === 'bounced')), testId: 'cheques-bounced' },
        ]}
      />

      <div className="flex flex-wrap gap-1 border-b border-neutral-200 dark:border-neutral-800" role="tablist">
        {KINDS.map((kind) => (
          <button
            key={kind}
            type="button"
            role="tab"
            aria-selected={typeFilter === kind}
            onClick={() => setTypeFilter(kind)}
            data-testid={`cheque-tab-${kind}`}
            className={`-mb-px border-b-2 px-3 py-2 text-sm font-medium ${typeFilter === kind ? 'border-blue-600 text-blue-700 dark:border-blue-400 dark:text-blue-300' : 'border-transparent text-neutral-600 hover:text-neutral-900 dark:text-neutral-400 dark:hover:text-neutral-100'} ${kind === 'alerts' && alerts > 0 ? 'text-amber-700 dark:text-amber-300' : ''}`}
          >
            {kind === 'alerts' ? tt('alertsTab', { count: digits(alerts) }) : tt(kind === 'all' ? 'allCheques' : kind === 'received' ? 'receivedTab' : 'issuedTab')}
          </button>
        ))}
      </div>

      <SearchRow search={search} onSearch={setSearch} placeholder={tt('searchCheques')}>
        <div className="w-44">
          <Select value={statusFilter} onChange={(e) => setStatusFilter(e.target.value)} options={[{ value: 'all', label: tt('allStatuses') }, ...statusOptions]} />
        </div>
      </SearchRow>

      <DataTable<R>
        data={shown}
        isLoading={loading}
        keyExtractor={(row, i) => String(row.id ?? `row-${i}`)}
        emptyMessage={tt('noCheques')}
        columns={[
          {
            key: 'cheque',
            header: tt('chequeNumber'),
            render: (c) => (
              <div
                data-testid="cheque-row"
                data-due={markOf(c) ?? 'none'}
                className={`border-s-4 ps-2 ${markOf(c) === 'overdue' ? 'border-red-500' : markOf(c) === 'soon' ? 'border-amber-400' : 'border-transparent'}`}
              >
                <div className="font-semibold">{String(c.drawer_name || '-')}</div>
                {partyOf(c) && <div className="text-xs text-neutral-600 dark:text-neutral-300" data-testid="cheque-party">{tt('party')}: {partyOf(c)}</div>}
                <div className="text-xs text-neutral-500" dir="ltr">{String(c.sayad_id || c.cheque_number || '')}</div>
                <div className="text-xs text-neutral-500">{String(c.bank_name ?? '')}</div>
                <div className="mt-1 xl:hidden">{typeBadge(c)}</div>
              </div>
            ),
          },
          // Below 1280 px the type goes under the cheque, so the row keeps its actions in view.
          { key: 'type', header: tt('chequeType'), className: 'hidden xl:table-cell', render: typeBadge },
          { key: 'amount', header: tt('amountCol'), render: (c) => <span className="font-semibold xl:whitespace-nowrap">{money(c.amount)}</span> },
          {
            key: 'due',
            header: tt('dueDate'),
            render: (c) => (
              <div>
                <div className="whitespace-nowrap">{formatDate(c.due_date, isPersian)}</div>
                {dueText(c)}
              </div>
            ),
          },
          { key: 'account', header: tt('targetAccount'), render: (c) => String(c.target_account_name || '-') },
          {
            key: 'status',
            header: tt('status'),
            render: (c) =>
              mayWrite ? (
                <select
                  className="rounded-lg border border-neutral-300 bg-transparent px-2 py-1 text-sm disabled:opacity-50 dark:border-neutral-700 dark:bg-neutral-900"
                  value={String(c.status ?? 'registered')}
                  disabled={saving}
                  onChange={(e) => changeStatus(c, e.target.value)}
                  data-testid="cheque-status"
                >
                  {statusOptions.map((o) => (
                    <option key={o.value} value={o.value}>{o.label}</option>
                  ))}
                </select>
              ) : (
                <Badge variant={STATUS_BADGE[String(c.status)] ?? 'neutral'}>{tt(`status_${String(c.status ?? 'registered')}` as TreasuryText)}</Badge>
              ),
          },
        ]}
        actions={(c) =>
          mayWrite ? (
            <div className="flex items-center gap-1">
              <EditDeleteButtons labels={{ edit: tt('edit'), delete: tt('delete') }} onEdit={() => setForm({ ...c, target_account_id: idText(c.target_account_id) })} onDelete={() => remove(c)} busy={saving} testId="cheque" />
            </div>
          ) : null
        }
      />

      <Modal isOpen={form !== null} onClose={() => setForm(null)} title={normalizeId(form?.id) !== undefined ? tt('editCheque') : tt('newCheque')} maxWidth="2xl">
        {form && (
          <form className="space-y-4" onSubmit={submit} data-testid="cheque-form">
            <div className="grid gap-4 md:grid-cols-2">
              <Select label={tt('chequeType')} value={String(form.type ?? 'received')} onChange={(e) => change({ type: e.target.value })} options={CHEQUE_TYPES.map((t) => ({ value: t, label: tt(`cheque_${t}`) }))} />
              <AmountField label={tt('amount', { currency: label })} value={(form.amount as number | null) ?? null} onChange={(amount) => change({ amount })} currency={currency} testId="cheque-amount" />
              <Input label={`${tt('sayadId')} *`} dir="ltr" inputMode="numeric" maxLength={16} value={String(form.sayad_id ?? '')} onChange={(e) => change({ sayad_id: latinDigits(e.target.value) })} data-testid="cheque-sayad" />
              <Input label={`${tt('chequeNumber')} *`} dir="ltr" value={String(form.cheque_number ?? '')} onChange={(e) => change({ cheque_number: e.target.value })} data-testid="cheque-number" />
              <Input label={`${tt('drawer')} *`} value={String(form.drawer_name ?? '')} onChange={(e) => change({ drawer_name: e.target.value })} data-testid="cheque-drawer" />
              <Input label={`${tt('bankName')} *`} value={String(form.bank_name ?? '')} onChange={(e) => change({ bank_name: e.target.value })} data-testid="cheque-bank" />
              <JalaliDateInput label={tt('issueDate')} value={String(form.issue_date ?? '')} onChange={(issue_date) => change({ issue_date })} />
              <JalaliDateInput label={tt('dueDate')} value={String(form.due_date ?? '')} onChange={(due_date) => change({ due_date })} />
              {form.type === 'issued' ? (
                <PartyField
                  label={tt('supplierParty')}
                  none={tt('noSupplier')}
                  search={partySearch}
                  onSearch={setPartySearch}
                  placeholder={tt('partySearch')}
                  records={suppliers}
                  value={idText(form.supplier_id)}
                  onChange={(supplier_id) => change({ supplier_id })}
                />
              ) : (
                <PartyField
                  label={tt('customerParty')}
                  none={tt('noCustomer')}
                  search={partySearch}
                  onSearch={setPartySearch}
                  placeholder={tt('partySearch')}
                  records={customers}
                  value={idText(form.customer_id)}
                  onChange={(customer_id) => change({ customer_id })}
                />
              )}
              <Select label={tt('status')} value={String(form.status ?? 'registered')} onChange={(e) => change({ status: e.target.value })} options={statusOptions} data-testid="cheque-form-status" />
              <Select label={tt('targetAccount')} value={String(form.target_account_id ?? '')} onChange={(e) => change({ target_account_id: e.target.value })} options={accountOptions(accounts, tt('noTarget'), money)} data-testid="cheque-account" />
            </div>
            <Input label={tt('notes')} value={String(form.notes ?? '')} onChange={(e) => change({ notes: e.target.value })} />
            <FormButtons cancel={tt('cancel')} onCancel={() => setForm(null)} save={tt('saveCheque')} saving={saving} testId="cheque-save" />
          </form>
        )}
      </Modal>

      <Modal isOpen={clearing !== null} onClose={() => setClearing(null)} title={tt('clearChequeTitle')} maxWidth="md">
        {clearing && (
          <form className="space-y-4" onSubmit={applyClearing} data-testid="cheque-clear-form">
            <p className="text-sm text-neutral-700 dark:text-neutral-300">
              {String(clearing.cheque.bank_name ?? '')} - {String(clearing.cheque.drawer_name ?? '')} · <b>{money(clearing.cheque.amount)}</b>
            </p>
            <Select
              label={tt('targetAccount')}
              value={clearing.account}
              onChange={(e) => setClearing({ ...clearing, account: e.target.value })}
              options={accountOptions(accounts, tt('noTarget'), money)}
              data-testid="cheque-clear-account"
            />
            <p className="text-xs text-neutral-500 dark:text-neutral-400">{tt('clearChequeHint', { amount: money(clearing.cheque.amount) })}</p>
            <FormButtons cancel={tt('cancel')} onCancel={() => setClearing(null)} save={tt('applyStatus')} saving={saving} testId="cheque-clear-apply" />
          </form>
        )}
      </Modal>
    </div>
  );
}

/** A customer or supplier of the cheque: a search that narrows the list, then the list itself. */
function PartyField(props: {
  label: string;
  none: string;
  search: string;
  onSearch: (text: string) => void;
  placeholder: string;
  records: readonly R[];
  value: string;
  onChange: (id: string) => void;
}) {
  const text = latinDigits(props.search.trim()).toLowerCase();
  const matching = props.records.filter((r) => !text || fieldsHold([r.name, r.phone, r.mobile], text));
  // The chosen one stays in the list whatever the search.
  const chosen = props.records.find((r) => idText(r.id) === props.value);
  const shown = [...(chosen && !matching.slice(0, PARTY_OPTIONS).includes(chosen) ? [chosen] : []), ...matching.slice(0, PARTY_OPTIONS)];
  return (
    <div className="space-y-1">
      <Input label={props.label} type="search" value={props.search} onChange={(e) => props.onSearch(e.target.value)} placeholder={props.placeholder} data-testid="cheque-party-search" />
      <Select
        aria-label={props.label}
        value={props.value}
        onChange={(e) => props.onChange(e.target.value)}
        options={[{ value: '', label: props.none }, ...shown.map((r) => ({ value: idText(r.id), label: r.phone ? `${String(r.name ?? '')} (${String(r.phone)})` : String(r.name ?? '') }))]}
        data-testid="cheque-party"
      />
    </div>
  );
}
