// Suppliers: a searchable directory of wholesalers, workshops and fabric vendors, with a form to add or
// edit one and a delete that the store refuses while the supplier has documents.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { storageManager } from '../../store/storage';
import { useOrganization } from '../../account/OrganizationProvider';
import { confirmAction } from '../../shell/confirmAction';
import { dialledNumber, formatDate, matchesSearch, useTranslation } from '../../i18n';
import type { StoredRecord } from '../../store/records';
import { Button, Input, Modal, PageHeader } from '../../ui';
import { DialogFooter, PagedTable, useListPaging, WriteError } from '../../production/screens/productionParts';
import { usePurchasingTexts } from './purchasingTexts';
import { usePurchasingWrite } from './usePurchasingWrite';

type R = StoredRecord;
const TAG = '[SuppliersView]';

interface SupplierForm {
  name: string;
  contact_name: string;
  phone: string;
  email: string;
  address: string;
  notes: string;
}

const EMPTY: SupplierForm = { name: '', contact_name: '', phone: '', email: '', address: '', notes: '' };
const textOf = (v: unknown) => (v === undefined || v === null ? '' : String(v));

export function SuppliersView() {
  const { t, isPersian } = useTranslation();
  const text = usePurchasingTexts();
  const { activeOrganization } = useOrganization();
  const writer = usePurchasingWrite(TAG);
  const [suppliers, setSuppliers] = useState<R[]>([]);
  const [loading, setLoading] = useState(true);
  const [loadFailed, setLoadFailed] = useState(false);
  const [search, setSearch] = useState('');
  const [editing, setEditing] = useState<R | null>(null);
  const [form, setForm] = useState<SupplierForm | null>(null);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      setSuppliers((await storageManager.getAdapter().getSuppliers()) ?? []);
      setLoadFailed(false);
    } catch (error) {
      console.error(`${TAG} Error loading suppliers:`, error);
      setLoadFailed(true);
    } finally {
      setLoading(false);
    }
  }, []);
  useEffect(() => void load(), [load, activeOrganization?.id]);

  const filtered = useMemo(
    () => suppliers.filter((s) => matchesSearch(search, s.name, s.contact_name) || (search.trim() !== '' && textOf(s.phone).includes(search.trim()))),
    [suppliers, search],
  );
  const paging = useListPaging(filtered);

  const openForm = (supplier: R | null) => {
    writer.clearError();
    setEditing(supplier);
    setForm(supplier ? { name: textOf(supplier.name), contact_name: textOf(supplier.contact_name), phone: textOf(supplier.phone), email: textOf(supplier.email), address: textOf(supplier.address), notes: textOf(supplier.notes) } : EMPTY);
  };

  const save = async () => {
    if (!form || !form.name.trim()) return;
    // The status is kept: an inactive supplier stays inactive after an edit.
    const record: R = { ...(editing ? { id: editing.id } : { status: 'active' }), ...form };
    if (await writer.run('saving supplier', () => storageManager.getAdapter().saveSupplier(record))) {
      setForm(null);
      await load();
    }
  };

  const remove = async (supplier: R) => {
    if (!(await confirmAction(`${t('purchasing.confirmDeleteSupplier')} (${textOf(supplier.name)})`))) return;
    if (await writer.run('deleting supplier', () => storageManager.getAdapter().deleteSupplier(supplier.id), 'deleteFailed')) await load();
  };

  const contactLine = (s: R) => (s.contact_name ? <span className="block text-xs text-neutral-500 dark:text-neutral-400">{t('purchasing.contactLabel')}: {textOf(s.contact_name)}</span> : null);

  return (
    <div data-testid="suppliers-view">
      <PageHeader
        title={t('purchasing.suppliersViewTitle')}
        subtitle={t('purchasing.suppliersViewSubtitle')}
        action={<Button disabled={!writer.allowed} icon={<Plus className="h-4 w-4" />} onClick={() => openForm(null)}>{t('purchasing.addNewSupplier')}</Button>}
      />
      <div className="mb-4 rounded-xl border border-neutral-200 bg-white p-4 dark:border-neutral-800 dark:bg-neutral-950">
        <Input aria-label={t('purchasing.searchSuppliersPlaceholder')} placeholder={t('purchasing.searchSuppliersPlaceholder')} value={search} onChange={(e) => { setSearch(e.target.value); paging.toFirstPage(); }} />
      </div>
      <WriteError message={loadFailed ? text('loadFailed') : !form ? writer.error : null} />
      <PagedTable
        loading={loading}
        loadingText={t('common.loading')}
        {...paging.pager}
        data={paging.items}
        keyExtractor={(s) => String(s.id)}
        emptyMessage={t('purchasing.noSuppliersFound')}
        actions={(s) => (
          <div className="flex flex-wrap gap-1">
            <Button size="sm" variant="ghost" disabled={!writer.allowed} icon={<Pencil className="h-4 w-4" />} onClick={() => openForm(s)}>{t('common.edit')}</Button>
            <Button size="sm" variant="ghost" disabled={writer.busy || !writer.allowed} icon={<Trash2 className="h-4 w-4" />} onClick={() => void remove(s)}>{t('common.delete')}</Button>
          </div>
        )}
        card={(s) => (
          <div className="flex flex-col gap-1">
            <span className="font-semibold">{textOf(s.name)}</span>
            {contactLine(s)}
            {s.phone ? <a dir="ltr" className="text-end text-sm text-blue-700 dark:text-blue-300" href={`tel:${dialledNumber(s.phone)}`}>{textOf(s.phone)}</a> : null}
            {s.email ? <span dir="ltr" className="text-end text-sm">{textOf(s.email)}</span> : null}
            {s.address ? <span className="line-clamp-2 text-sm text-neutral-500">{textOf(s.address)}</span> : null}
          </div>
        )}
        columns={[
          { key: 'name', header: t('purchasing.supplierName'), render: (s) => <span><span className="font-medium">{textOf(s.name)}</span>{contactLine(s)}</span> },
          { key: 'phone', header: t('purchasing.phone'), render: (s) => <span dir="ltr">{textOf(s.phone) || '-'}</span> },
          {
            key: 'email',
            header: t('purchasing.emailOrAddress'),
            render: (s) => (s.email || s.address ? <span>{s.email ? <span dir="ltr" className="block">{textOf(s.email)}</span> : null}{s.address ? <span className="block text-xs text-neutral-500">{textOf(s.address)}</span> : null}</span> : '-'),
          },
          { key: 'date', header: t('purchasing.registrationDate'), render: (s) => (s.date_created ? formatDate(s.date_created, isPersian) : '-') },
        ]}
      />
      <Modal
        isOpen={form !== null}
        onClose={() => setForm(null)}
        title={editing ? t('purchasing.editSupplier') : t('purchasing.addNewSupplier')}
        maxWidth="lg"
        footer={<DialogFooter onCancel={() => setForm(null)} onSubmit={() => void save()} busy={writer.busy} disabled={!form?.name.trim() || !writer.allowed} submitLabel={editing ? t('customers.saveChanges') : t('purchasing.saveSupplier')} />}
      >
        {form && (
          <form className="grid gap-3" onSubmit={(e) => { e.preventDefault(); void save(); }}>
            <Input label={t('purchasing.companyName')} placeholder={t('purchasing.companyPlaceholder')} value={form.name} onChange={(e) => setForm({ ...form, name: e.target.value })} required autoFocus />
            <Input label={t('purchasing.contactPerson')} placeholder={t('purchasing.contactPlaceholder')} value={form.contact_name} onChange={(e) => setForm({ ...form, contact_name: e.target.value })} />
            <Input label={t('purchasing.phone')} placeholder={t('purchasing.phonePlaceholder')} dir="ltr" value={form.phone} onChange={(e) => setForm({ ...form, phone: e.target.value })} />
            <Input label={t('purchasing.email')} type="email" placeholder="sales@example.com" dir="ltr" value={form.email} onChange={(e) => setForm({ ...form, email: e.target.value })} />
            <label className="grid gap-1 text-sm">
              <span className="font-medium">{t('purchasing.addressFactory')}</span>
              <textarea rows={2} className="rounded-lg border border-neutral-300 bg-white px-3 py-2 dark:border-neutral-700 dark:bg-neutral-900" placeholder={t('purchasing.addressFactoryPlaceholder')} value={form.address} onChange={(e) => setForm({ ...form, address: e.target.value })} />
            </label>
            <WriteError message={writer.error} />
          </form>
        )}
      </Modal>
    </div>
  );
}
