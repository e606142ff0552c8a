// The organization's warehouses and stores: a searched list, a form to create and edit, and a delete
// that the store refuses while the warehouse holds stock or is referred to.
import { useCallback, useEffect, useState } from 'react';
import { MapPin, Phone, Plus, Search } from 'lucide-react';
import { Badge, Button, DataTable, Input, PageHeader, Select, type BadgeVariant } from '../../ui';
import { useTranslation } from '../../i18n';
import { useOrganization } from '../../account/OrganizationProvider';
import { normalizeId, type StoredRecord } from '../../store/records';
import { storageManager } from '../../store/storage';
import { freeWarehouseCode } from '../inventory-numbers';
import { useLatestRequest } from './useLatestRequest';
import { useRecordWrites } from './useRecordWrites';
import { FormDialog, ListAlert, RowActions, StatusBadge, StatusSelect } from './recordListParts';

type R = StoredRecord;

const TYPES: ReadonlyArray<[string, string, string, BadgeVariant]> = [
  ['warehouse', 'inventory.warehouseTypeCentralOption', 'inventory.warehouseTypeCentral', 'info'],
  ['store', 'inventory.warehouseTypeStoreOption', 'inventory.warehouseTypeStore', 'success'],
  ['other', 'inventory.warehouseTypeOtherOption', 'inventory.warehouseTypeOther', 'neutral'],
];

interface Form {
  name: string;
  code: string;
  type: string;
  phone: string;
  address: string;
  status: string;
}

const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));

export function WarehousesView() {
  const { t } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const organizationId = normalizeId(activeOrganization?.id);
  const [warehouses, setWarehouses] = useState<R[]>([]);
  const [search, setSearch] = useState('');
  const [isLoading, setLoading] = useState(true);
  const [editing, setEditing] = useState<{ open: boolean; record: R | null }>({ open: false, record: null });
  const [form, setForm] = useState<Form>({ name: '', code: '', type: 'warehouse', phone: '', address: '', status: 'active' });
  const request = useLatestRequest();

  const load = useCallback(async () => {
    const ticket = request.start();
    setLoading(true);
    try {
      const kept = await storageManager.getAdapter().getWarehouses({ organization_id: organizationId, ...(search.trim() ? { search: search.trim() } : {}) });
      if (request.isLatest(ticket)) setWarehouses(kept);
    } catch (error) {
      console.error('[WarehousesView] Error loading warehouses:', error);
    } finally {
      if (request.isLatest(ticket)) setLoading(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [organizationId, search]);

  useEffect(() => void load(), [load]);
  const { save: saveRecord, remove: removeRecord, message, formMessage, setFormMessage, isBusy } = useRecordWrites('WarehousesView', permissions, load);

  const open = async (record: R | null) => {
    setFormMessage('');
    if (record) {
      setForm({ name: text(record.name), code: text(record.code), type: text(record.type) || 'warehouse', phone: text(record.phone), address: text(record.address), status: text(record.status) || 'active' });
    } else {
      const all = await storageManager.getAdapter().getWarehouses({ organization_id: organizationId }).catch(() => warehouses);
      setForm({ name: '', code: await freeWarehouseCode(all), type: 'warehouse', phone: '', address: '', status: 'active' });
    }
    setEditing({ open: true, record });
  };

  const save = async () => {
    if (!form.name.trim()) return;
    await saveRecord(
      () =>
        storageManager.getAdapter().saveWarehouse({
          ...(editing.record ? { id: editing.record.id } : {}),
          organization_id: organizationId,
          ...form,
        }),
      () => setEditing({ open: false, record: null }),
    );
  };

  const remove = (record: R) => removeRecord(record.id, () => storageManager.getAdapter().deleteWarehouse(record.id));

  const typeBadge = (type: unknown) => {
    const row = TYPES.find(([value]) => value === type) ?? TYPES[2]!;
    return <Badge variant={row[3]}>{t(row[2])}</Badge>;
  };
  const set = (field: keyof Form) => (value: string) => setForm((now) => ({ ...now, [field]: value }));

  return (
    <div className="space-y-6" data-testid="warehouses-view">
      <PageHeader
        title={t('navigation.warehouses')}
        subtitle={t('inventory.warehousesManagementSubtitle')}
        actions={
          <Button icon={<Plus className="h-4 w-4" />} onClick={() => void open(null)} data-testid="warehouse-new">
            {t('inventory.newWarehouse')}
          </Button>
        }
      />
      <Input type="search" icon={<Search className="h-4 w-4" />} placeholder={t('inventory.searchWarehousePlaceholder')} value={search} onChange={(e) => setSearch(e.target.value)} />
      <ListAlert message={message} />
      <DataTable<R>
        data={warehouses}
        isLoading={isLoading}
        keyExtractor={(row) => String(row.id)}
        columns={[
          {
            key: 'name',
            header: t('inventory.warehouseNameLabel').replace(/\s*\*$/, ''),
            render: (row) => (
              <div data-testid="warehouse-row">
                <div className="font-semibold">{text(row.name)}</div>
                <div className="font-mono text-xs text-neutral-500">{text(row.code) || '-'}</div>
              </div>
            ),
          },
          { key: 'type', header: t('inventory.warehouseCenterType'), render: (row) => typeBadge(row.type) },
          {
            key: 'phone',
            header: t('inventory.warehousePhoneLabel'),
            render: (row) => (
              <span className="inline-flex items-center gap-1">
                <Phone className="h-3.5 w-3.5 text-neutral-400" />
                {row.phone ? text(row.phone) : '-'}
              </span>
            ),
          },
          {
            key: 'address',
            header: t('inventory.warehouseAddress'),
            render: (row) => (
              <span className="inline-flex max-w-xs items-center gap-1">
                <MapPin className="h-3.5 w-3.5 shrink-0 text-neutral-400" />
                <span className="truncate">{text(row.address) || '-'}</span>
              </span>
            ),
          },
          { key: 'status', header: t('common.status'), render: (row) => <StatusBadge status={row.status} /> },
        ]}
        actions={(row) => <RowActions onEdit={() => void open(row)} onDelete={() => void remove(row)} deleting={isBusy(`delete-${String(row.id)}`)} testId="warehouse" />}
      />
      <FormDialog
        isOpen={editing.open}
        onClose={() => setEditing((now) => ({ ...now, open: false }))}
        title={editing.record ? t('inventory.editWarehouse') : t('inventory.newWarehouse')}
        saving={isBusy('save')}
        onSave={() => void save()}
        message={formMessage}
        testId="warehouse"
      >
          <Input label={t('inventory.warehouseNameLabel')} placeholder={t('inventory.warehouseNamePlaceholder')} required value={form.name} onChange={(e) => set('name')(e.target.value)} data-testid="warehouse-name" />
          <div className="grid gap-3 sm:grid-cols-2">
            <Input label={t('inventory.warehouseCodeLabel')} placeholder={t('inventory.warehouseCodePlaceholder')} value={form.code} onChange={(e) => set('code')(e.target.value)} />
            <Select label={t('inventory.warehouseTypeLabel')} value={TYPES.some(([v]) => v === form.type) ? form.type : 'other'} onChange={(e) => set('type')(e.target.value)} options={TYPES.map(([value, option]) => ({ value, label: t(option) }))} />
          </div>
          <div className="grid gap-3 sm:grid-cols-2">
            <Input label={t('inventory.warehousePhoneLabel')} placeholder="02112345678" dir="ltr" value={form.phone} onChange={(e) => set('phone')(e.target.value)} />
            <StatusSelect value={form.status} onChange={set('status')} />
          </div>
          <label className="flex flex-col gap-1 text-sm">
            <span className="font-medium">{t('inventory.warehouseFullAddressLabel')}</span>
            <textarea rows={3} value={form.address} placeholder={t('inventory.warehouseFullAddressPlaceholder')} onChange={(e) => set('address')(e.target.value)} className="rounded-lg border border-neutral-300 bg-white px-3 py-2 dark:border-neutral-700 dark:bg-neutral-950" />
          </label>
      </FormDialog>
    </div>
  );
}
