// Contractors: name, specialty, phone and workshop, the balance of fees owed to each, and settlement: one
// store operation lowers the balance and books the withdrawal from the paying account under a key drawn
// when the dialog opens, so a repeated press pays once.
import { useEffect, useState } from 'react';
import { Banknote, Pencil, Plus, Trash2 } from 'lucide-react';
import { storageManager } from '../../store/storage';
import { confirmAction } from '../../shell/confirmAction';
import { normalizeId, type StoredRecord } from '../../store/records';
import { Badge, Button, Input, Modal, NumberInput, PageHeader, Select, useNumberProblems } from '../../ui';
import { CONTRACTOR_SPECIALTIES, drawKey } from '../production-records';
import { DialogFooter, ListFilters, StorePagedTable, useMoney, useStorePaging, WriteError } from './productionParts';
import { SPECIALTY_LABELS, useProductionTexts } from './productionTexts';
import { useProductionWrite } from './useProductionWrite';

type R = StoredRecord;
const TAG = '[ContractorsPage]';

interface ContractorForm {
  name: string;
  specialty: string;
  phone: string;
  address: string;
}
interface SettlementForm {
  amount: number | null;
  account_id: number;
  note: string;
  key: string;
}

export function ContractorsPage() {
  const text = useProductionTexts();
  const { money, currencyWord } = useMoney();
  const writer = useProductionWrite(TAG);
  // A number field that refuses its text holds its dialog's save.
  const numbers = useNumberProblems();
  const [accounts, setAccounts] = useState<R[]>([]);
  const [search, setSearch] = useState('');
  const [specialty, setSpecialty] = useState('all');
  const [editing, setEditing] = useState<R | null>(null);
  const [form, setForm] = useState<ContractorForm | null>(null);
  const [paying, setPaying] = useState<R | null>(null);
  const [settlement, setSettlement] = useState<SettlementForm | null>(null);

  // The shop's few paying accounts, for the settlement dialog.
  useEffect(() => {
    let live = true;
    storageManager
      .getAdapter()
      .getFinancialAccounts()
      .then((found) => live && setAccounts(found ?? []))
      .catch((error: unknown) => console.error('Error loading accounts:', error));
    return () => {
      live = false;
    };
  }, []);

  // One page, filtered and searched in the store.
  const list = useStorePaging(
    [search.trim(), specialty],
    (page, limit) => storageManager.getAdapter().getPaginatedContractors({ page, limit, ...(search.trim() ? { search: search.trim() } : {}), ...(specialty === 'all' ? {} : { specialty }) }),
    'Error loading contractors:',
  );
  const load = list.reload;

  const balanceOf = (c: R) => Number(c.current_balance) || 0;
  const balanceText = (c: R, onCard = false) => {
    const b = balanceOf(c);
    const word = b > 0 ? text('creditor') : b < 0 ? text('debtor') : onCard ? text('settled') : '';
    return (
      <span className={b > 0 ? 'text-emerald-700 dark:text-emerald-400' : b < 0 ? 'text-red-600 dark:text-red-400' : ''}>
        {money(Math.abs(b))} {word}
      </span>
    );
  };

  const openForm = (contractor: R | null) => {
    writer.clearError();
    setEditing(contractor);
    setForm({ name: String(contractor?.name ?? ''), specialty: String(contractor?.specialty ?? 'sewing'), phone: String(contractor?.phone ?? ''), address: String(contractor?.address ?? '') });
  };

  const save = async () => {
    if (!form || !form.name.trim()) return;
    // The balance is never sent from here: fees and settlements move it in the store.
    const record: R = { ...(editing ? { id: editing.id } : { current_balance: 0 }), name: form.name.trim(), specialty: form.specialty, phone: form.phone.trim(), address: form.address.trim(), status: 'active' };
    if (await writer.run('save contractor', () => storageManager.getAdapter().saveContractor(record))) {
      setForm(null);
      await load();
    }
  };

  const openSettlement = (contractor: R) => {
    writer.clearError();
    setPaying(contractor);
    setSettlement({
      amount: Math.max(0, balanceOf(contractor)) || null,
      account_id: normalizeId(accounts[0]?.id) ?? 0,
      note: text('settleNote', { name: String(contractor.name ?? '') }),
      key: drawKey(),
    });
  };

  const pay = async () => {
    if (!paying || !settlement || !((settlement.amount ?? 0) > 0)) return;
    const input = {
      contractor_id: paying.id,
      amount: settlement.amount ?? 0,
      ...(settlement.account_id ? { account_id: settlement.account_id } : {}),
      description: settlement.note,
      settlement_key: settlement.key,
    };
    if (await writer.run('execute contractor settlement', () => storageManager.getAdapter().settleContractor(input), { kind: 'settlement' })) {
      setPaying(null);
      await load();
    }
  };

  const remove = async (contractor: R) => {
    if (!(await confirmAction(text('deleteContractorQuestion')))) return;
    if (await writer.run('delete contractor', () => storageManager.getAdapter().deleteContractor(contractor.id), { failure: 'deleteFailed' })) await load();
  };

  const specialtyOptions = CONTRACTOR_SPECIALTIES.map((key) => ({ value: key, label: text.label(SPECIALTY_LABELS, key) }));

  return (
    <div data-testid="contractors-page">
      <PageHeader
        title={text('contractorsTitle')}
        subtitle={text('contractorsSubtitle')}
        action={<Button disabled={!writer.allowed()} icon={<Plus className="h-4 w-4" />} onClick={() => openForm(null)}>{text('addContractor')}</Button>}
      />
      <ListFilters
        search={search}
        onSearch={setSearch}
        placeholder={text('searchContractors')}
        filter={specialty}
        onFilter={setSpecialty}
        filterLabel={text('colSpecialty')}
        filterOptions={[{ value: 'all', label: text('allSpecialties') }, ...specialtyOptions]}
      />
      <WriteError message={list.loadFailed ? text('loadFailed') : !form && !paying ? writer.error : null} />
      <StorePagedTable
        list={list}
        loadingText={text('loadingContractors')}
        keyExtractor={(c) => String(c.id)}
        emptyMessage={text('noContractors')}
        actions={(c) => (
          <div className="flex flex-wrap gap-1">
            <Button size="sm" variant="outline" icon={<Banknote className="h-4 w-4" />} onClick={() => openSettlement(c)} disabled={!writer.allowed('settlement')}>{text('settle')}</Button>
            <Button size="sm" variant="ghost" disabled={!writer.allowed()} icon={<Pencil className="h-4 w-4" />} onClick={() => openForm(c)}>{text('edit')}</Button>
            <Button size="sm" variant="ghost" icon={<Trash2 className="h-4 w-4" />} onClick={() => void remove(c)} disabled={writer.busy || !writer.allowed()}>{text('delete')}</Button>
          </div>
        )}
        card={(c) => (
          <div className="flex flex-col gap-2">
            <div className="flex items-center justify-between gap-2">
              <span className="font-semibold">{String(c.name ?? '')}</span>
              <Badge>{text.label(SPECIALTY_LABELS, c.specialty)}</Badge>
            </div>
            {c.phone ? <span dir="ltr" className="text-end text-sm text-neutral-500">{String(c.phone)}</span> : null}
            <span className="text-sm">{text('balanceLabel')} {balanceText(c, true)}</span>
          </div>
        )}
        columns={[
          { key: 'name', header: text('colContractorName'), render: (c) => String(c.name ?? '') },
          { key: 'specialty', header: text('colSpecialty'), render: (c) => text.label(SPECIALTY_LABELS, c.specialty) },
          { key: 'phone', header: text('colPhone'), render: (c) => <span dir="ltr">{String(c.phone || '-')}</span> },
          { key: 'balance', header: text('colBalance'), render: (c) => balanceText(c) },
        ]}
      />

      <Modal
        isOpen={form !== null}
        onClose={() => setForm(null)}
        title={editing ? text('editContractorTitle') : text('newContractorTitle')}
        maxWidth="lg"
        footer={<DialogFooter onCancel={() => setForm(null)} onSubmit={() => void save()} busy={writer.busy} disabled={numbers.anyRefused || !form?.name.trim()} submitLabel={text('save')} />}
      >
        {form && (
          <form className="grid gap-3" onSubmit={(e) => { e.preventDefault(); void save(); }}>
            <Input label={text('fieldContractorName')} placeholder={text('fieldContractorNameHint')} value={form.name} onChange={(e) => setForm({ ...form, name: e.target.value })} required autoFocus />
            <Select label={text('fieldSpecialty')} value={form.specialty} onChange={(e) => setForm({ ...form, specialty: e.target.value })} options={specialtyOptions} />
            <Input label={text('fieldPhone')} placeholder={text('fieldPhoneHint')} dir="ltr" value={form.phone} onChange={(e) => setForm({ ...form, phone: e.target.value })} />
            <Input label={text('fieldAddress')} placeholder={text('fieldAddressHint')} value={form.address} onChange={(e) => setForm({ ...form, address: e.target.value })} />
            <WriteError message={writer.error} />
          </form>
        )}
      </Modal>

      <Modal
        isOpen={paying !== null}
        onClose={() => setPaying(null)}
        title={text('settleTitle', { name: String(paying?.name ?? '') })}
        maxWidth="md"
        footer={<DialogFooter onCancel={() => setPaying(null)} onSubmit={() => void pay()} busy={writer.busy} disabled={numbers.anyRefused || !((settlement?.amount ?? 0) > 0)} submitLabel={text('settleSubmit')} />}
      >
        {paying && settlement && (
          <div className="flex flex-col gap-3">
            <p className="text-sm">{text('currentClaim')} <strong>{money(balanceOf(paying))}</strong></p>
            <NumberInput label={text('fieldAmount', { currency: currencyWord })} notNegative value={settlement.amount} onValueChange={(v) => setSettlement({ ...settlement, amount: v })} onProblemChange={numbers.watch('amount')} autoFocus />
            <Select label={text('fieldAccount')} value={settlement.account_id} onChange={(e) => setSettlement({ ...settlement, account_id: Number(e.target.value) })} options={accounts.map((a) => ({ value: normalizeId(a.id) ?? 0, label: text('accountBalance', { name: String(a.name ?? ''), balance: money(a.current_balance) }) }))}>
              <option value={0}>{text('noAccount')}</option>
            </Select>
            <Input label={text('fieldNote')} value={settlement.note} onChange={(e) => setSettlement({ ...settlement, note: e.target.value })} />
            <WriteError message={writer.error} />
          </div>
        )}
      </Modal>
    </div>
  );
}
