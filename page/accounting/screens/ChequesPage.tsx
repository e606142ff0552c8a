// Received and issued cheques with their Sayad ids, due days counted in local days, and their states. A
// cleared cheque moves its account's balance; the store books that under the cheque's reference.
import { useMemo, useState, type FormEvent } from 'react';
import { FileCheck, Plus } from 'lucide-react';
import { formatDate, JalaliDateInput, latinDigits } from '../../i18n';
import { todayIso } from '../../i18n/jalali';
import { storageManager } from '../../store/storage';
import { noticeAction } from '../../shell/confirmAction';
import { normalizeId, type StoredRecord } from '../../store/records';
import { Badge, Button, DataTable, Input, Modal, Select } from '../../ui';
import { CHEQUE_STATUSES, CHEQUE_TYPES } from '../accounting-records';
import { chequeDue } from '../balance-rules';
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
const STATUS_BADGE: Record<string, 'success' | 'danger' | 'warning' | 'neutral'> = { cleared: 'success', bounced: 'danger', returned: 'danger', in_bank: 'warning' };

export function ChequesPage() {
  const { tt, t, isPersian, orgId, money, currency, label, mayWrite, digits } = useTreasuryPage();

  const [cheques, setCheques] = useState<R[]>([]);
  const [accounts, setAccounts] = useState<R[]>([]);
  const [search, setSearch] = useState('');
  const [typeFilter, setTypeFilter] = useState('all');
  const [statusFilter, setStatusFilter] = useState('all');
  const [form, setForm] = useState<R | null>(null);
  const [saving, write, removeAsking] = useMoneyWrite(TAG);

  const [loading, load] = useOrgLoad(orgId, `${TAG} Error loading cheques:`, async (adapter, options) => {
    const [c, a] = await Promise.all([adapter.getCheques(options), adapter.getFinancialAccounts(options)]);
    setCheques(c ?? []);
    setAccounts(a ?? []);
  });

  const shown = useMemo(() => {
    const text = latinDigits(search.trim()).toLowerCase();
    return cheques.filter(
      (c) =>
        (typeFilter === 'all' || c.type === typeFilter) &&
        (statusFilter === 'all' || c.status === statusFilter) &&
        (!text || fieldsHold([c.sayad_id, c.cheque_number, c.drawer_name, c.bank_name], text)),
    );
  }, [cheques, search, typeFilter, statusFilter]);

  const pendingTotal = (type: string) => cheques.filter((c) => c.type === type && PENDING.has(String(c.status))).reduce((s, c) => s + (Number(c.amount) || 0), 0);
  const dueSoon = cheques.filter((c) => PENDING.has(String(c.status)) && chequeDue(c).days_until_due <= (Number(c.alert_days_before) || 3)).length;

  const dueText = (c: R) => {
    const { days_until_due: days } = chequeDue(c);
    if (!PENDING.has(String(c.status))) return null;
    if (days < 0) return <span className="text-xs text-red-600 dark:text-red-400">{tt('overdue', { count: digits(-days) })}</span>;
    if (days === 0) return <span className="text-xs text-amber-600">{tt('dueToday')}</span>;
    return <span className="text-xs text-neutral-500">{tt('daysLeft', { count: digits(days) })}</span>;
  };

  const changeStatus = (cheque: R, status: string) => {
    if (status === 'cleared' && normalizeId(cheque.target_account_id) === undefined) return void noticeAction(tt('clearingNeedsAccount'));
    write('change cheque status', 'saveFailed', () => storageManager.getAdapter().updateChequeStatus(cheque.id, status), load);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!form || orgId === undefined) return;
    const sayad = latinDigits(String(form.sayad_id ?? '')).trim();
    if (sayad && !/^\d{16}$/.test(sayad)) return void noticeAction(tt('sayadInvalid'));
    const target = normalizeId(form.target_account_id) ?? null;
    if (form.status === 'cleared' && target === null) return void noticeAction(tt('clearingNeedsAccount'));
    const record: R = { ...form, organization_id: orgId, sayad_id: sayad, cheque_number: latinDigits(String(form.cheque_number ?? '')).trim(), target_account_id: target };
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
            onClick={() => setForm({ type: 'received', status: 'registered', amount: null, issue_date: todayIso(), due_date: todayIso(), alert_days_before: 3, bank_name: '', drawer_name: '', sayad_id: '', cheque_number: '', notes: '', target_account_id: '' })}
            data-testid="cheque-create"
          >
            {tt('newCheque')}
          </Button>
        )}
      </TreasuryHeader>

      <StatTiles
        columns="sm:grid-cols-3"
        tiles={[
          { title: tt('receivedTotal'), value: money(pendingTotal('received')) },
          { title: tt('issuedTotal'), value: money(pendingTotal('issued')) },
          { title: tt('dueSoon'), value: digits(dueSoon) },
        ]}
      />

      <SearchRow search={search} onSearch={setSearch} placeholder={tt('searchCheques')}>
        <div className="w-40">
          <Select value={typeFilter} onChange={(e) => setTypeFilter(e.target.value)} options={[{ value: 'all', label: tt('allTypes') }, ...CHEQUE_TYPES.map((t) => ({ value: t, label: tt(`cheque_${t}`) }))]} />
        </div>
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
              <div data-testid="cheque-row">
                <div className="font-semibold">{String(c.drawer_name || '-')}</div>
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
              <Input label={tt('sayadId')} dir="ltr" inputMode="numeric" maxLength={16} value={String(form.sayad_id ?? '')} onChange={(e) => change({ sayad_id: latinDigits(e.target.value) })} data-testid="cheque-sayad" />
              <Input label={tt('chequeNumber')} dir="ltr" value={String(form.cheque_number ?? '')} onChange={(e) => change({ cheque_number: e.target.value })} />
              <Input label={tt('drawer')} value={String(form.drawer_name ?? '')} onChange={(e) => change({ drawer_name: e.target.value })} data-testid="cheque-drawer" />
              <Input label={tt('bankName')} value={String(form.bank_name ?? '')} onChange={(e) => change({ bank_name: e.target.value })} />
              <JalaliDateInput label={tt('issueDate')} value={String(form.issue_date ?? '')} onChange={(issue_date) => change({ issue_date })} />
              <JalaliDateInput label={tt('dueDate')} value={String(form.due_date ?? '')} onChange={(due_date) => change({ due_date })} />
              <Select label={tt('status')} value={String(form.status ?? 'registered')} onChange={(e) => change({ status: e.target.value })} options={statusOptions} data-testid="cheque-form-status" />
              <Select label={tt('targetAccount')} value={String(form.target_account_id ?? '')} onChange={(e) => change({ target_account_id: e.target.value })} options={accountOptions(accounts, tt('noTarget'), money)} data-testid="cheque-account" />
            </div>
            <Input label={tt('notes')} value={String(form.notes ?? '')} onChange={(e) => change({ notes: e.target.value })} />
            <FormButtons cancel={tt('cancel')} onCancel={() => setForm(null)} save={tt('saveCheque')} saving={saving} testId="cheque-save" />
          </form>
        )}
      </Modal>
    </div>
  );
}
