// Storage locations inside the organization's warehouses: a list by warehouse, a form to create and
// edit, and a delete that the store refuses while the location is in use.
import { useCallback, useEffect, useState } from 'react';
import { Barcode, Plus } from 'lucide-react';
import { Badge, Button, DataTable, Input, PageHeader, Select, type BadgeVariant } from '../../ui';
import { useTranslation } from '../../i18n';
import { useOrganization } from '../../account/OrganizationProvider';
import { normalizeId, type StoredRecord } from '../../store/records';
import { storageManager } from '../../store/storage';
import { freeLocationBarcode, freeLocationCode } from '../inventory-numbers';
import { byId } from './stockRows';
import { useLatestRequest } from './useLatestRequest';
import { useRecordWrites } from './useRecordWrites';
import { FormDialog, ListAlert, RowActions, StatusBadge, StatusSelect } from './recordListParts';

type R = StoredRecord;

const TYPES: ReadonlyArray<[string, string, BadgeVariant]> = [
  ['zone', 'inventory.locationZoneOption', 'info'],
  ['aisle', 'inventory.locationAisleOption', 'neutral'],
  ['rack', 'inventory.locationRackOption', 'success'],
  ['shelf', 'inventory.locationShelfOption', 'warning'],
  ['bin', 'inventory.locationBinOption', 'neutral'],
  ['other', 'inventory.locationOtherOption', 'neutral'],
];

interface Form {
  warehouse: string;
  parent?: number;
  name: string;
  code: string;
  type: string;
  barcode: string;
  status: string;
}

const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));
const idText = (value: unknown) => (normalizeId(value) === undefined ? '' : String(normalizeId(value)));

export function LocationsView() {
  const { t } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const organizationId = normalizeId(activeOrganization?.id);
  const [locations, setLocations] = useState<R[]>([]);
  const [warehouses, setWarehouses] = useState<R[]>([]);
  const [filter, setFilter] = useState('');
  const [isLoading, setLoading] = useState(true);
  const [editing, setEditing] = useState<{ open: boolean; record: R | null }>({ open: false, record: null });
  const [form, setForm] = useState<Form>({ warehouse: '', name: '', code: '', type: 'rack', barcode: '', status: 'active' });
  const request = useLatestRequest();

  const load = useCallback(async () => {
    const ticket = request.start();
    setLoading(true);
    try {
      const adapter = storageManager.getAdapter();
      const [ownWarehouses, ownLocations] = await Promise.all([
        adapter.getWarehouses({ organization_id: organizationId }),
        adapter.getWarehouseLocations({ organization_id: organizationId, ...(filter ? { warehouse_id: Number(filter) } : {}) }),
      ]);
      if (!request.isLatest(ticket)) return;
      setWarehouses(ownWarehouses);
      setLocations(ownLocations);
    } catch (error) {
      console.error('[LocationsView] Error loading data:', error);
    } finally {
      if (request.isLatest(ticket)) setLoading(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [organizationId, filter]);

  useEffect(() => void load(), [load]);
  const { save: saveRecord, remove: removeRecord, message, formMessage, setFormMessage, isBusy } = useRecordWrites('LocationsView', permissions, load);

  const open = async (record: R | null) => {
    setFormMessage('');
    if (record) {
      const parent = normalizeId(record.parent_id);
      setForm({
        warehouse: idText(record.warehouse_id),
        ...(parent !== undefined ? { parent } : {}),
        name: text(record.name),
        code: text(record.code),
        type: text(record.type) || 'rack',
        barcode: text(record.barcode),
        status: text(record.status) || 'active',
      });
    } else {
      const all = await storageManager.getAdapter().getWarehouseLocations({ organization_id: organizationId }).catch(() => locations);
      setForm({ warehouse: idText(warehouses[0]?.id), name: '', code: await freeLocationCode(all), type: 'rack', barcode: await freeLocationBarcode(all), status: 'active' });
    }
    setEditing({ open: true, record });
  };

  const save = async () => {
    if (!form.name.trim() || !form.warehouse) return;
    const { warehouse, parent, ...fields } = form;
    await saveRecord(
      () =>
        storageManager.getAdapter().saveWarehouseLocation({
          ...(editing.record ? { id: editing.record.id } : {}),
          warehouse_id: Number(warehouse),
          ...(parent !== undefined ? { parent_id: parent } : {}),
          ...fields,
        }),
      () => setEditing({ open: false, record: null }),
    );
  };

  const remove = (record: R) => removeRecord(record.id, () => storageManager.getAdapter().deleteWarehouseLocation(record.id));

  const typeBadge = (type: unknown) => {
    const row = TYPES.find(([value]) => value === type) ?? TYPES[5]!;
    return <Badge variant={row[2]}>{t(row[1])}</Badge>;
  };
  const set = (field: keyof Form) => (value: string) => setForm((now) => ({ ...now, [field]: value }));
  const warehouseOptions = warehouses.map((w) => ({ value: idText(w.id), label: text(w.name) }));

  return (
    <div className="space-y-6" data-testid="locations-view">
      <PageHeader
        title={t('inventory.locationsTitle')}
        subtitle={t('inventory.locationsManagementSubtitle')}
        actions={
          <Button icon={<Plus className="h-4 w-4" />} onClick={() => void open(null)} data-testid="location-new">
            {t('inventory.newLocation')}
          </Button>
        }
      />
      <Select value={filter} onChange={(e) => setFilter(e.target.value)} options={[{ value: '', label: t('inventory.allWarehousesOption') }, ...warehouseOptions]} data-testid="locations-warehouse-filter" />
      <ListAlert message={message} />
      <DataTable<R>
        data={locations}
        isLoading={isLoading}
        keyExtractor={(row) => String(row.id)}
        columns={[
          {
            key: 'name',
            header: t('inventory.locationNameLabel').replace(/\s*\*$/, ''),
            render: (row) => (
              <div data-testid="location-row">
                <div className="font-semibold">{text(row.name)}</div>
                <div className="font-mono text-xs text-neutral-500">{text(row.code) || '-'}</div>
              </div>
            ),
          },
          { key: 'type', header: t('inventory.locationStructureType'), render: (row) => typeBadge(row.type) },
          { key: 'warehouse', header: t('inventory.relatedWarehouse'), render: (row) => text(byId(warehouses, row.warehouse_id)?.name) || '-' },
          {
            key: 'barcode',
            header: t('inventory.locationBarcode'),
            render: (row) => (
              <span dir="ltr" className="inline-flex items-center gap-1 rounded-md bg-neutral-100 px-2 py-0.5 font-mono text-xs dark:bg-neutral-800">
                <Barcode className="h-3.5 w-3.5" />
                {row.barcode ? text(row.barcode) : '-'}
              </span>
            ),
          },
          { key: 'status', header: t('common.status'), render: (row) => <StatusBadge status={row.status} /> },
        ]}
        actions={(row) => <RowActions onEdit={() => void open(row)} onDelete={() => void remove(row)} deleting={isBusy(`delete-${String(row.id)}`)} testId="location" />}
      />
      <FormDialog
        isOpen={editing.open}
        onClose={() => setEditing((now) => ({ ...now, open: false }))}
        title={editing.record ? t('inventory.editLocation') : t('inventory.newLocationInWarehouse')}
        saving={isBusy('save')}
        onSave={() => void save()}
        message={formMessage}
        testId="location"
      >
          <Select label={`${t('inventory.relatedWarehouse')} *`} required value={form.warehouse} onChange={(e) => set('warehouse')(e.target.value)} options={warehouseOptions} />
          <Input label={t('inventory.locationNameLabel')} placeholder={t('inventory.locationNamePlaceholder')} required value={form.name} onChange={(e) => set('name')(e.target.value)} data-testid="location-name" />
          <div className="grid gap-3 sm:grid-cols-2">
            <Input label={t('inventory.locationCodeLabel')} placeholder={t('inventory.locationCodePlaceholder')} value={form.code} onChange={(e) => set('code')(e.target.value)} />
            <Select label={t('inventory.locationStructureTypeLabel')} value={TYPES.some(([v]) => v === form.type) ? form.type : 'other'} onChange={(e) => set('type')(e.target.value)} options={TYPES.map(([value, label]) => ({ value, label: t(label) }))} />
          </div>
          <div className="grid gap-3 sm:grid-cols-2">
            <Input label={t('inventory.locationBarcodeLabel')} placeholder="626LOC..." dir="ltr" value={form.barcode} onChange={(e) => set('barcode')(e.target.value)} />
            <StatusSelect value={form.status} onChange={set('status')} />
          </div>
      </FormDialog>
    </div>
  );
}
