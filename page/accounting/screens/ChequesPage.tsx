// Received and issued cheques with their Sayad ids, due days counted in local days, and their states,
// changed through the state dialog. A cleared cheque moves its account's balance; the store books that
// under the cheque's reference. The party of a cheque is searched in the store, a page at a time.
import { useEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { AlertTriangle, ArrowLeftRight, FileCheck, Plus } from 'lucide-react';
import { formatDate, JalaliDateInput, latinDigits } from '../../i18n';
import { todayIso } from '../../i18n/jalali';
import { storageManager } from '../../store/storage';
import { noticeAction } from '../../shell/confirmAction';
import { normalizeId, type StoredRecord } from '../../store/records';
import { Badge, Button, DataTable, Input, Modal, NumberInput, Select } from '../../ui';
import { CopyButton } from '../../ui/CopyButton';
import { CHEQUE_STATE_CHOICES, CHEQUE_STATUSES, CHEQUE_TYPES, chequeAlertDays, groupedSayad, proposedChequeState, sayadDigits } from '../accounting-records';
import { chequeDue, isChequeAlert, localDayAfter } from '../balance-rules';
import { AmountField } from './AmountField';
import { useTreasuryPage } from './useTreasuryPage';
import { useMoneyWrite } from './useMoneyWrite';
import { useOrgLoad } from './useOrgLoad';
import { TreasuryHeader } from './TreasuryHeader';
import { EditDeleteButtons, fieldsHold, FormButtons, RowButton, SearchRow, StatTiles } from './MoneyParts';
import type { TreasuryText } from './treasuryTexts';

type R = StoredRecord;
const TAG = '[ChequesPage]';
const idText = (value: unknown) => String(normalizeId(value) ?? '');
const PENDING = new Set(['registered', 'in_bank']);
const KINDS = ['all', 'received', 'issued', 'alerts'] as const;
type Kind = (typeof KINDS)[number];
/** How many parties the form's list offers at once; the search narrows the rest. */
const PARTY_OPTIONS = 20;
const STATE_ACTION: Record<(typeof CHEQUE_STATE_CHOICES)[number], string> = {
  cleared: 'accounting.chequeActionClear',
  in_bank: 'accounting.chequeActionDepositBank',
  bounced: 'accounting.chequeActionBounce',
  transferred: 'accounting.chequeActionTransfer',
  cancelled: 'accounting.chequeActionCancel',
};
const STATUS_BADGE: Record<string, 'success' | 'danger' | 'warning' | 'neutral'> = { cleared: 'success', bounced: 'danger', returned: 'danger', in_bank: 'warning' };

export function ChequesPage() {
  const { tt, t, isPersian, orgId, money, currency, label, mayWrite, digits } = useTreasuryPage();

  const [cheques, setCheques] = useState<R[]>([]);
  const [accounts, setAccounts] = useState<R[]>([]);
  const [search, setSearch] = useState('');
  const [typeFilter, setTypeFilter] = useState<Kind>('all');
  const [changing, setChanging] = useState<{ cheque: R; status: string; account: string } | null>(null);
  const [statusFilter, setStatusFilter] = useState('all');
  const [form, setForm] = useState<R | null>(null);
  // The alert-days field holds a text it cannot read: the save waits for it.
  const [alertDaysRefused, setAlertDaysRefused] = useState(false);
  const [saving, write, removeAsking] = useMoneyWrite(TAG);

  const [loading, load] = useOrgLoad(orgId, `${TAG} Error loading cheques:`, async (adapter, options) => {
    const [c, a] = await Promise.all([adapter.getCheques(options), adapter.getFinancialAccounts(options)]);
    setCheques(c ?? []);
    setAccounts(a ?? []);
  });

  /** The customer of a received cheque or the supplier of an issued one, by the name the store gives. */
  const partyOf = (c: R) => String((c.type === 'issued' ? c.supplier_name : c.customer_name) ?? '');

  const shown = useMemo(() => {
    const text = latinDigits(search.trim()).toLowerCase();
    return cheques.filter(
      (c) =>
        (typeFilter === 'all' || (typeFilter === 'alerts' ? isChequeAlert(c) : (c.type ?? 'received') === typeFilter)) &&
        (statusFilter === 'all' || c.status === statusFilter) &&
        (!text || fieldsHold([c.sayad_id, c.cheque_number, c.drawer_name, c.bank_name, partyOf(c)], text)),
    );
  }, [cheques, search, typeFilter, statusFilter]);

  const sumOf = (keep: (c: R) => boolean) => cheques.filter(keep).reduce((s, c) => s + (Number(c.amount) || 0), 0);
  const alerts = cheques.filter((c) => isChequeAlert(c)).length;
  /** Red when past due, amber when within its alert days; settled cheques are plain. */
  const markOf = (c: R): 'overdue' | 'soon' | undefined => {
    if (c.status === 'cleared' || c.status === 'cancelled') return undefined;
    const { days_until_due: days } = chequeDue(c);
    if (days < 0) return 'overdue';
    return days <= chequeAlertDays(c.alert_days_before) ? 'soon' : undefined;
  };
  const defaultAccount = () => idText((accounts.find((a) => a.is_default === true) ?? accounts[0])?.id);

  const dueText = (c: R) => {
    const { days_until_due: days } = chequeDue(c);
    if (!PENDING.has(String(c.status))) return null;
    if (days < 0) return <span className="text-xs text-red-600 dark:text-red-400">{tt('overdue', { count: digits(-days) })}</span>;
    if (days === 0) return <span className="text-xs text-amber-600">{tt('dueToday')}</span>;
    const soon = days <= chequeAlertDays(c.alert_days_before);
    return <span className={`text-xs ${soon ? 'font-semibold text-amber-600 dark:text-amber-400' : 'text-neutral-500'}`}>{tt('daysLeft', { count: digits(days) })}</span>;
  };

  /** The state dialog: it proposes the next state, and for clearing the cheque's account, else the default one. */
  const openStateDialog = (cheque: R) =>
    setChanging({ cheque, status: proposedChequeState(cheque.status), account: idText(cheque.target_account_id) || defaultAccount() });

  const applyState = (event: FormEvent) => {
    event.preventDefault();
    if (!changing) return;
    const { cheque, status } = changing;
    // Only clearing puts the cheque on an account; another state leaves its account as it was.
    const account = status === 'cleared' ? normalizeId(changing.account) : undefined;
    if (status === 'cleared' && account === undefined) return void noticeAction(tt('clearingNeedsAccount'));
    write('change cheque status', 'saveFailed', () => storageManager.getAdapter().updateChequeStatus(cheque.id, status, account), async () => {
      setChanging(null);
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
    const alertDays = Number(form.alert_days_before ?? 0) || 0;
    if (alertDaysRefused || alertDays < 0 || alertDays > 30 || !Number.isInteger(alertDays)) return void noticeAction(tt('alertDaysInvalid'));
    const issued = form.type === 'issued';
    const record: R = {
      ...form,
      organization_id: orgId,
      sayad_id: sayad,
      cheque_number: latinDigits(String(form.cheque_number ?? '')).trim(),
      drawer_name: String(form.drawer_name).trim(),
      bank_name: String(form.bank_name).trim(),
      branch_name: String(form.branch_name ?? '').trim() || null,
      alert_days_before: chequeAlertDays(alertDays),
      // A received cheque names its customer, an issued one its supplier; never both.
      customer_id: issued ? null : (normalizeId(form.customer_id) ?? null),
      supplier_id: issued ? (normalizeId(form.supplier_id) ?? null) : null,
    };
    // The state and its account change only through the state dialog.
    for (const shown of ['target_account_name', 'days_until_due', 'is_overdue', 'customer_name', 'supplier_name', 'status', 'target_account_id']) delete record[shown];
    if (normalizeId(form.id) === undefined) record.status = 'registered';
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
            onClick={() => setForm({ type: 'received', status: 'registered', amount: null, issue_date: todayIso(), due_date: localDayAfter(30), alert_days_before: 3, customer_id: '', supplier_id: '', bank_name: '', branch_name: '', drawer_name: '', sayad_id: '', cheque_number: '', notes: '' })}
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
                {c.sayad_id ? (
                  <div className="flex items-center gap-1 text-xs text-neutral-500">
                    <span dir="ltr" className="whitespace-nowrap" data-testid="cheque-sayad-shown">{groupedSayad(c.sayad_id)}</span>
                    <CopyButton text={String(c.sayad_id)} label={`${tt('copy')} ${tt('sayadId')}`} copiedLabel={tt('copied')} failedLabel={tt('copyFailed')} testId={`sayad-${idText(c.id)}`} />
                  </div>
                ) : null}
                {c.cheque_number ? <div className="text-xs text-neutral-500"><span dir="ltr">{String(c.cheque_number)}</span></div> : null}
                <div className="text-xs text-neutral-500" data-testid="cheque-bank-shown">{bankLine(c)}</div>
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
                {/* Below 1280 px the account goes under the due date. */}
                {c.target_account_name ? <div className="text-xs text-neutral-500 xl:hidden">{tt('targetAccount')}: {String(c.target_account_name)}</div> : null}
              </div>
            ),
          },
          { key: 'account', header: tt('targetAccount'), className: 'hidden xl:table-cell', render: (c) => String(c.target_account_name || '-') },
          {
            key: 'status',
            header: tt('status'),
            render: (c) => <Badge variant={STATUS_BADGE[String(c.status)] ?? 'neutral'}>{tt(`status_${knownStatus(c.status)}` as TreasuryText)}</Badge>,
          },
        ]}
        actions={(c) =>
          mayWrite ? (
            <div className="flex items-center gap-1">
              <RowButton label={tt('changeStatus')} onClick={() => openStateDialog(c)} disabled={saving} testId="cheque-change-status">
                <ArrowLeftRight className="h-4 w-4" />
              </RowButton>
              <EditDeleteButtons labels={{ edit: tt('edit'), delete: tt('delete') }} onEdit={() => setForm({ ...c })} onDelete={() => remove(c)} busy={saving} testId="cheque" />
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
              {/* A pasted id keeps its digits: spaces, hyphens and anything else drop out, so no length limit cuts it first. */}
              <Input label={`${tt('sayadId')} *`} dir="ltr" inputMode="numeric" value={String(form.sayad_id ?? '')} onChange={(e) => change({ sayad_id: sayadDigits(e.target.value) })} data-testid="cheque-sayad" />
              <Input label={`${tt('chequeNumber')} *`} dir="ltr" value={String(form.cheque_number ?? '')} onChange={(e) => change({ cheque_number: e.target.value })} data-testid="cheque-number" />
              <Input label={`${tt('drawer')} *`} value={String(form.drawer_name ?? '')} onChange={(e) => change({ drawer_name: e.target.value })} data-testid="cheque-drawer" />
              <Input label={`${tt('bankName')} *`} value={String(form.bank_name ?? '')} onChange={(e) => change({ bank_name: e.target.value })} data-testid="cheque-bank" />
              <Input label={tt('branchName')} value={String(form.branch_name ?? '')} placeholder={tt('branchPlaceholder')} onChange={(e) => change({ branch_name: e.target.value })} data-testid="cheque-branch" />
              <div>
                <NumberInput
                  label={tt('alertDays')}
                  whole
                  notNegative
                  grouped={false}
                  value={(form.alert_days_before as number | null) ?? null}
                  onValueChange={(alert_days_before) => change({ alert_days_before })}
                  onProblemChange={(problem) => setAlertDaysRefused(problem !== null)}
                  data-testid="cheque-alert-days"
                />
                <p className="mt-1 text-xs text-neutral-500 dark:text-neutral-400">{tt('alertDaysHint')}</p>
              </div>
              <JalaliDateInput label={tt('issueDate')} value={String(form.issue_date ?? '')} onChange={(issue_date) => change({ issue_date })} />
              <JalaliDateInput label={tt('dueDate')} value={String(form.due_date ?? '')} onChange={(due_date) => change({ due_date })} />
              {form.type === 'issued' ? (
                <PartyField
                  kind="supplier"
                  organizationId={orgId}
                  label={tt('supplierParty')}
                  none={tt('noSupplier')}
                  placeholder={tt('partySearch')}
                  nothing={tt('partyNone')}
                  value={idText(form.supplier_id)}
                  chosenName={String(form.supplier_name ?? '')}
                  onChange={(supplier_id, supplier_name) => change({ supplier_id, supplier_name })}
                />
              ) : (
                <PartyField
                  kind="customer"
                  organizationId={orgId}
                  label={tt('customerParty')}
                  none={tt('noCustomer')}
                  placeholder={tt('partySearch')}
                  nothing={tt('partyNone')}
                  value={idText(form.customer_id)}
                  chosenName={String(form.customer_name ?? '')}
                  onChange={(customer_id, customer_name) => change({ customer_id, customer_name })}
                />
              )}
            </div>
            <Input label={tt('notes')} value={String(form.notes ?? '')} onChange={(e) => change({ notes: e.target.value })} />
            <FormButtons cancel={tt('cancel')} onCancel={() => setForm(null)} save={tt('saveCheque')} saving={saving} testId="cheque-save" />
          </form>
        )}
      </Modal>

      <Modal isOpen={changing !== null} onClose={() => setChanging(null)} title={t('accounting.changeStatusModalTitle')} maxWidth="md">
        {changing && (
          <form className="space-y-4" onSubmit={applyState} data-testid="cheque-state-form">
            <div className="rounded-lg bg-neutral-50 p-3 text-sm dark:bg-neutral-900">
              <div className="flex flex-wrap justify-between gap-2 text-neutral-700 dark:text-neutral-300">
                <span>{String(changing.cheque.bank_name ?? '')} - {String(changing.cheque.drawer_name ?? '')}</span>
                <b>{money(changing.cheque.amount)}</b>
              </div>
              <div className="mt-1 text-xs text-neutral-500">{tt('sayadLine', { sayad: String(changing.cheque.sayad_id ?? ''), due: formatDate(changing.cheque.due_date, isPersian) })}</div>
            </div>
            <fieldset>
              <legend className="mb-2 text-sm font-medium">{tt('newState')}</legend>
              <div className="grid grid-cols-1 gap-2 sm:grid-cols-2" role="radiogroup">
                {CHEQUE_STATE_CHOICES.map((state) => (
                  <button
                    key={state}
                    type="button"
                    role="radio"
                    aria-checked={changing.status === state}
                    onClick={() => setChanging({ ...changing, status: state })}
                    data-testid={`cheque-state-${state}`}
                    className={`rounded-lg border px-3 py-2 text-start text-sm ${changing.status === state ? 'border-blue-600 bg-blue-50 font-medium text-blue-800 dark:border-blue-400 dark:bg-blue-950/40 dark:text-blue-200' : 'border-neutral-300 hover:border-neutral-500 dark:border-neutral-700'}`}
                  >
                    {t(STATE_ACTION[state])}
                  </button>
                ))}
              </div>
            </fieldset>
            {changing.status === 'cleared' && (
              <div className="space-y-1">
                <Select
                  label={t(changing.cheque.type === 'issued' ? 'accounting.targetAccountForIssue' : 'accounting.targetAccountForClear')}
                  value={changing.account}
                  required
                  onChange={(e) => setChanging({ ...changing, account: e.target.value })}
                  options={[{ value: '', label: tt('chooseBankAccount') }, ...accounts.map((a) => ({ value: idText(a.id), label: tt('accountBalance', { name: String(a.name ?? ''), balance: money(a.current_balance) }) }))]}
                  data-testid="cheque-clear-account"
                />
                <p className="text-xs text-neutral-500 dark:text-neutral-400">{tt('clearChequeHint', { amount: money(changing.cheque.amount) })}</p>
              </div>
            )}
            <FormButtons cancel={tt('cancel')} onCancel={() => setChanging(null)} save={tt('applyStatus')} saving={saving} testId="cheque-state-apply" />
          </form>
        )}
      </Modal>
    </div>
  );
}

/** The drawee bank with its branch in parentheses when the cheque names one. */
const bankLine = (c: R) => {
  const bank = String(c.bank_name ?? '');
  const branch = String(c.branch_name ?? '').trim();
  return branch ? `${bank} (${branch})` : bank;
};

/** A state the page knows; another is shown as registered. */
const knownStatus = (status: unknown) => ((CHEQUE_STATUSES as readonly string[]).includes(String(status)) ? String(status) : 'registered');

/**
 * A customer or supplier of the cheque: each keystroke asks the store for the first page of parties
 * matching it (only the latest answer is shown), and the chosen one stays in the list.
 */
function PartyField(props: {
  kind: 'customer' | 'supplier';
  organizationId: number | undefined;
  label: string;
  none: string;
  placeholder: string;
  nothing: string;
  value: string;
  chosenName: string;
  onChange: (id: string, name: string) => void;
}) {
  const { kind, organizationId } = props;
  const [search, setSearch] = useState('');
  const [found, setFound] = useState<R[]>([]);
  const latest = useRef(0);
  useEffect(() => {
    if (organizationId === undefined) return;
    const request = ++latest.current;
    const adapter = storageManager.getAdapter();
    const query = { organization_id: organizationId, page: 1, limit: PARTY_OPTIONS, ...(search.trim() ? { search: search.trim() } : {}) };
    (kind === 'supplier' ? adapter.getPaginatedSuppliers(query) : adapter.getPaginatedCustomers(query))
      .then((page) => request === latest.current && setFound(page.items))
      .catch((error: unknown) => console.error(`${TAG} Party search failed:`, error));
  }, [kind, organizationId, search]);
  const chosen = props.value && !found.some((r) => idText(r.id) === props.value) ? [{ id: props.value, name: props.chosenName || `#${props.value}` } as R] : [];
  const nameOf = (id: string) => String([...found, ...chosen].find((r) => idText(r.id) === id)?.name ?? '');
  return (
    <div className="space-y-1">
      <Input label={props.label} type="search" value={search} onChange={(e) => setSearch(e.target.value)} placeholder={props.placeholder} data-testid="cheque-party-search" />
      <Select
        aria-label={props.label}
        value={props.value}
        onChange={(e) => props.onChange(e.target.value, nameOf(e.target.value))}
        options={[{ value: '', label: found.length === 0 && search.trim() ? props.nothing : props.none }, ...[...chosen, ...found].map((r) => ({ value: idText(r.id), label: r.phone ? `${String(r.name ?? '')} (${String(r.phone)})` : String(r.name ?? '') }))]}
        data-testid="cheque-party"
      />
    </div>
  );
}
