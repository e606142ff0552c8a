// Transfers between the organization's warehouses. The screen only saves a transfer with its status;
// the store books the stock that status calls for (and books it back when a transfer is deleted).
import { useEffect, useState } from 'react';
import { AlertCircle, Building2, Check, Eye, Package, Plus, Search, Trash2, Truck } from 'lucide-react';
import { Badge, Button, Card, DataTable, Input, Modal, NumberInput, PageHeader, Select, type BadgeVariant } from '../../ui';
import { formatDate, formatNumber, toPersianDigits, useTranslation } from '../../i18n';
import { useOrganization } from '../../account/OrganizationProvider';
import { StoreVariantPicker } from '../../catalog/StoreVariantPicker';
import { useDebouncedValue } from '../../catalog/products/useDebouncedValue';
import { confirmAction } from '../../shell/confirmAction';
import { normalizeId, type StoredRecord } from '../../store/records';
import { storageManager } from '../../store/storage';
import { InventoryError } from '../inventory-errors';
import { screenTransferNumber } from '../inventory-numbers';
import { failureText, inventoryText } from './inventoryTexts';
import { guardedInventoryWrite } from './inventoryWrites';
import { useOnePress } from './useOnePress';
import { ListAlert } from './recordListParts';
import { PagedFooter, usePagedRows } from './usePagedRows';

type R = StoredRecord;

const STATUS_LOOKS: Record<string, [string, BadgeVariant]> = {
  draft: ['inventory.transferStatusDraft', 'neutral'],
  in_transit: ['inventory.transferStatusInTransit', 'warning'],
  completed: ['inventory.transferStatusCompleted', 'success'],
  cancelled: ['inventory.transferStatusCancelled', 'danger'],
};

interface Line {
  variant_id: number;
  quantity: number;
  label: string;
}

const idText = (value: unknown) => (normalizeId(value) === undefined ? '' : String(normalizeId(value)));

function TransferStatusBadge({ status }: { status: unknown }) {
  const { t } = useTranslation();
  const look = STATUS_LOOKS[String(status)];
  return look ? <Badge variant={look[1]}>{t(look[0])}</Badge> : <Badge variant="neutral">{String(status ?? '')}</Badge>;
}

export function TransfersView() {
  const { t, isPersian } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const organizationId = normalizeId(activeOrganization?.id);
  const [warehouses, setWarehouses] = useState<R[]>([]);
  const [searchText, setSearch] = useState('');
  const search = useDebouncedValue(searchText, 150).trim();
  const [statusFilter, setStatusFilter] = useState('all');
  const [message, setMessage] = useState('');
  const [details, setDetails] = useState<{ transfer: R | null; items: R[]; loading: boolean }>({ transfer: null, items: [], loading: false });
  const [creating, setCreating] = useState(false);
  const press = useOnePress();

  const digits = (value: unknown) => (isPersian ? toPersianDigits(String(value)) : String(value));

  // The warehouses to choose from are few; the transfers come a page at a time, searched in the store.
  useEffect(() => {
    storageManager
      .getAdapter()
      .getWarehouses({ organization_id: organizationId })
      .then(setWarehouses)
      .catch((error: unknown) => console.error('[TransfersView] Error loading warehouses:', error));
  }, [organizationId]);

  const list = usePagedRows(
    [organizationId, search, statusFilter],
    (page, limit) =>
      storageManager.getAdapter().getPaginatedStockTransfers({
        organization_id: organizationId,
        page,
        limit,
        ...(statusFilter !== 'all' ? { status: statusFilter } : {}),
        ...(search ? { search } : {}),
      }),
    '[TransfersView] Error loading transfers:',
  );
  const load = list.reload;
  const nameOr = (name: unknown, fallback: string) => (name ? String(name) : t(fallback));

  /** A line as the store gives it: its variant's product title and SKU. */
  const lineLabel = (line: R) => {
    if (!line.variant_sku) return `${inventoryText('variant', isPersian)} #${digits(normalizeId(line.variant_id) ?? '')}`;
    return `${String(line.product_title ?? t('products.product'))} - SKU: ${String(line.variant_sku)}`;
  };

  const changeStatus = (transfer: R, status: 'in_transit' | 'completed') =>
    press.run(`row-${String(transfer.id)}`, async () => {
      setMessage('');
      try {
        await guardedInventoryWrite(permissions, () => storageManager.getAdapter().saveStockTransfer({ id: transfer.id, organization_id: transfer.organization_id ?? organizationId, status }));
      } catch (error) {
        console.error('[TransfersView] Error updating transfer status:', error);
        setMessage(failureText(error, isPersian));
      }
      await load();
    });

  const remove = (transfer: R) =>
    press.run(`row-${String(transfer.id)}`, async () => {
      if (transfer.id === undefined || !(await confirmAction(t('inventory.confirmDeleteTransfer')))) return;
      setMessage('');
      try {
        await guardedInventoryWrite(permissions, () => storageManager.getAdapter().deleteStockTransfer(transfer.id));
        if (details.transfer && normalizeId(details.transfer.id) === normalizeId(transfer.id)) setDetails({ transfer: null, items: [], loading: false });
      } catch (error) {
        console.error('[TransfersView] Error deleting transfer:', error);
        setMessage(failureText(error, isPersian, 'deleteFailed'));
      }
      await load();
    });

  const showDetails = async (transfer: R) => {
    setDetails({ transfer, items: [], loading: true });
    try {
      const items = await storageManager.getAdapter().getStockTransferItems(transfer.id);
      setDetails({ transfer, items, loading: false });
    } catch (error) {
      console.error('[TransfersView] Error loading transfer items:', error);
      setDetails({ transfer, items: [], loading: false });
    }
  };

  const statusButtons = (row: R) => {
    const busy = press.isBusy(`row-${String(row.id)}`);
    return (
      <>
        {row.status === 'draft' && (
          <Button size="sm" variant="secondary" icon={<Truck className="h-4 w-4" />} disabled={busy} isLoading={busy} onClick={() => void changeStatus(row, 'in_transit')} data-testid="transfer-send">
            {t('inventory.confirmAndSend')}
          </Button>
        )}
        {row.status === 'in_transit' && (
          <Button size="sm" icon={<Check className="h-4 w-4" />} disabled={busy} isLoading={busy} onClick={() => void changeStatus(row, 'completed')} data-testid="transfer-complete">
            {t('inventory.confirmDelivery')}
          </Button>
        )}
        <Button size="sm" variant="danger" icon={<Trash2 className="h-4 w-4" />} disabled={busy} onClick={() => void remove(row)} aria-label={t('common.delete')} data-testid="transfer-delete">
          {t('common.delete')}
        </Button>
      </>
    );
  };

  const warehouseCell = (name: unknown) => (
    <span className="inline-flex items-center gap-1">
      <Building2 className="h-4 w-4 text-neutral-400" />
      {String(name ?? '')}
    </span>
  );

  return (
    <div className="space-y-6" data-testid="transfers-view">
      <PageHeader
        title={t('inventory.transfersViewTitle')}
        subtitle={t('inventory.transfersViewSubtitle')}
        actions={
          <Button icon={<Plus className="h-4 w-4" />} onClick={() => setCreating(true)} data-testid="transfer-new">
            {t('inventory.createTransferBtn')}
          </Button>
        }
      />
      <Card>
        <div className="grid gap-3 md:grid-cols-[1fr_auto]">
          <Input type="search" icon={<Search className="h-4 w-4" />} placeholder={t('inventory.searchTransferPlaceholder')} value={searchText} onChange={(e) => setSearch(e.target.value)} />
          <Select
            value={statusFilter}
            onChange={(e) => setStatusFilter(e.target.value)}
            options={[{ value: 'all', label: t('inventory.allStatuses') }, ...Object.entries(STATUS_LOOKS).map(([value, [label]]) => ({ value, label: t(label) }))]}
          />
        </div>
      </Card>
      <ListAlert message={message} />
      <DataTable<R>
        data={list.rows}
        isLoading={list.isLoading}
        emptyMessage={
          <span className="inline-flex items-center gap-2">
            <Package className="h-4 w-4" />
            {t('inventory.noTransfersFound')}
          </span>
        }
        keyExtractor={(row) => String(row.id)}
        columns={[
          {
            key: 'transfer_number',
            header: t('inventory.transferNumber'),
            render: (row) => (
              <div data-testid="transfer-row">
                <div className="font-mono font-bold">{String(row.transfer_number ?? '')}</div>
                <div className="text-xs text-neutral-500">{formatDate(row.date_created, isPersian)}</div>
              </div>
            ),
          },
          { key: 'from', header: t('inventory.sourceWarehouseSender'), render: (row) => warehouseCell(nameOr(row.from_warehouse_name, 'inventory.sourceWarehouse')) },
          { key: 'to', header: t('inventory.destWarehouseReceiver'), render: (row) => warehouseCell(nameOr(row.to_warehouse_name, 'inventory.destinationWarehouse')) },
          { key: 'status', header: t('common.status'), render: (row) => <TransferStatusBadge status={row.status} /> },
        ]}
        actions={(row) => (
          <div className="flex flex-wrap items-center gap-1">
            <Button size="sm" variant="outline" icon={<Eye className="h-4 w-4" />} onClick={() => void showDetails(row)}>
              {t('common.details')}
            </Button>
            {statusButtons(row)}
          </div>
        )}
      />
      <PagedFooter list={list} />
      <CreateTransferModal
        isOpen={creating}
        onClose={() => setCreating(false)}
        organizationId={organizationId}
        warehouses={warehouses}
        onSaved={() => {
          setCreating(false);
          void load();
        }}
      />
      <Modal
        isOpen={details.transfer !== null}
        onClose={() => setDetails({ transfer: null, items: [], loading: false })}
        title={`${t('inventory.transferDetailsTitle')} ${String(details.transfer?.transfer_number ?? '')}`}
        maxWidth="lg"
        footer={
          <div className="flex justify-end">
            <Button variant="outline" onClick={() => setDetails({ transfer: null, items: [], loading: false })}>
              {t('common.close')}
            </Button>
          </div>
        }
      >
        {details.transfer && (
          <div className="flex flex-col gap-4 text-sm" data-testid="transfer-details">
            <div className="grid grid-cols-2 gap-3">
              <div>
                <div className="text-xs text-neutral-500">{t('inventory.sourceWarehouseSender')}:</div>
                {String(details.transfer.from_warehouse_name ?? '')}
              </div>
              <div>
                <div className="text-xs text-neutral-500">{t('inventory.destWarehouseReceiver')}:</div>
                {String(details.transfer.to_warehouse_name ?? '')}
              </div>
              <div>
                <div className="text-xs text-neutral-500">{t('common.status')}:</div>
                <TransferStatusBadge status={details.transfer.status} />
              </div>
              <div>
                <div className="text-xs text-neutral-500">{t('inventory.dateTime')}:</div>
                {formatDate(details.transfer.date_created, isPersian)}
              </div>
            </div>
            <h3 className="flex items-center gap-2 font-semibold">
              <Package className="h-4 w-4" />
              {inventoryText('transferItems', isPersian)}
            </h3>
            {details.loading ? (
              <p>{t('common.loading')}</p>
            ) : details.items.length === 0 ? (
              <p>{t('inventory.noItemsInTransfer')}</p>
            ) : (
              <ol className="flex flex-col gap-1">
                {details.items.map((item, i) => (
                  <li key={String(item.id ?? i)} className="flex justify-between gap-2 rounded-lg bg-neutral-50 px-3 py-2 dark:bg-neutral-900">
                    <span>{`${digits(i + 1)}. ${lineLabel(item)}`}</span>
                    <span>{`${t('inventory.quantity')}: ${digits(Number(item.quantity) || 0)}`}</span>
                  </li>
                ))}
              </ol>
            )}
            {Boolean(details.transfer.notes) && (
              <div className="rounded-lg bg-neutral-50 p-3 dark:bg-neutral-900">
                <div className="text-xs text-neutral-500">{t('inventory.transferNotesLabel')}:</div>
                {String(details.transfer.notes)}
              </div>
            )}
          </div>
        )}
      </Modal>
    </div>
  );
}

interface CreateTransferModalProps {
  isOpen: boolean;
  onClose: () => void;
  organizationId?: number;
  warehouses: readonly R[];
  onSaved: () => void;
}

function CreateTransferModal({ isOpen, onClose, organizationId: organization, warehouses, onSaved }: CreateTransferModalProps) {
  const { t, isPersian } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const [source, setSource] = useState('');
  const [destination, setDestination] = useState('');
  const [notes, setNotes] = useState('');
  const [lines, setLines] = useState<Line[]>([]);
  // The variant chosen in the picker, as the store's page gave it.
  const [picked, setPicked] = useState<R | null>(null);
  const variantId = normalizeId(picked?.id) ?? null;
  const [quantity, setQuantity] = useState<number | null>(1);
  const [quantityRefused, setQuantityRefused] = useState(false);
  const [message, setMessage] = useState('');
  // A transfer the service already holds after a failure half-way: the next press finishes it.
  const [heldTransfer, setHeldTransfer] = useState<R | null>(null);
  const press = useOnePress();

  useEffect(() => {
    if (warehouses.length >= 2) {
      setSource(idText(warehouses[0]!.id));
      setDestination(idText(warehouses[1]!.id));
    } else if (warehouses.length === 1) setSource(idText(warehouses[0]!.id));
  }, [warehouses]);

  const addLine = () => {
    if (variantId === null || quantity === null || quantity <= 0 || quantityRefused) return;
    const label = `${String(picked?.product_title ?? t('products.product'))} - SKU: ${String(picked?.sku ?? '')}`;
    setLines((now) => (now.some((l) => l.variant_id === variantId) ? now.map((l) => (l.variant_id === variantId ? { ...l, quantity: l.quantity + quantity } : l)) : [...now, { variant_id: variantId, quantity, label }]));
    setQuantity(1);
    setPicked(null);
  };

  const save = (status: 'draft' | 'in_transit') =>
    press.run('save', async () => {
      setMessage('');
      if (!source || !destination) return setMessage(t('inventory.selectSourceAndDestWarehouseError'));
      if (source === destination) return setMessage(t('inventory.sameWarehouseError'));
      if (lines.length === 0) return setMessage(t('inventory.addAtLeastOneItemError'));
      const organizationId = normalizeId(activeOrganization?.id);
      try {
        // The store draws again when the organization already holds the number.
        const number = heldTransfer?.transfer_number ?? screenTransferNumber();
        await guardedInventoryWrite(permissions, () =>
          storageManager.getAdapter().saveStockTransfer(
            {
              ...(heldTransfer ? { id: heldTransfer.id } : {}),
              organization_id: organizationId,
              from_warehouse_id: Number(source),
              to_warehouse_id: Number(destination),
              transfer_number: number,
              status,
              notes,
            },
            lines.map((line) => ({ organization_id: organizationId, variant_id: line.variant_id, quantity: line.quantity })),
          ),
        );
        setLines([]);
        setNotes('');
        setHeldTransfer(null);
        onSaved();
      } catch (error) {
        console.error('[TransfersView] Error saving stock transfer:', error);
        const held = error instanceof InventoryError ? error.detail.record : undefined;
        if (held) setHeldTransfer(held);
        setMessage(error instanceof InventoryError ? failureText(error, isPersian) : t('inventory.transferSaveError'));
      }
    });

  const warehouseOptions = warehouses.map((w) => ({ value: idText(w.id), label: String(w.name ?? '') }));
  const busy = press.isBusy('save');
  return (
    <Modal
      isOpen={isOpen}
      onClose={onClose}
      maxWidth="2xl"
      title={t('inventory.createTransferModalTitle')}
      footer={
        <div className="flex flex-wrap justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            {t('common.cancel')}
          </Button>
          <Button variant="secondary" disabled={busy} isLoading={busy} onClick={() => void save('draft')} data-testid="transfer-save-draft">
            {t('inventory.saveDraft')}
          </Button>
          <Button disabled={busy} isLoading={busy} onClick={() => void save('in_transit')} data-testid="transfer-save-send">
            {t('inventory.sendTransferInTransit')}
          </Button>
        </div>
      }
    >
      <div className="flex flex-col gap-4">
        {message && (
          <p role="alert" className="flex items-center gap-2 rounded-lg bg-red-50 p-3 text-sm text-red-700 dark:bg-red-950 dark:text-red-300" data-testid="transfer-error">
            <AlertCircle className="h-4 w-4 shrink-0" />
            {message}
          </p>
        )}
        <div className="grid gap-3 sm:grid-cols-2">
          <Select label={t('inventory.sourceWarehouseSender')} value={source} onChange={(e) => setSource(e.target.value)} options={[{ value: '', label: '-' }, ...warehouseOptions]} data-testid="transfer-source" />
          <Select label={t('inventory.destWarehouseReceiver')} value={destination} onChange={(e) => setDestination(e.target.value)} options={[{ value: '', label: '-' }, ...warehouseOptions]} data-testid="transfer-destination" />
        </div>
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">{t('inventory.transferNotesLabel')}</span>
          <textarea rows={2} value={notes} placeholder={t('inventory.transferNotesPlaceholder')} onChange={(e) => setNotes(e.target.value)} className="rounded-lg border border-neutral-300 bg-white px-3 py-2 dark:border-neutral-700 dark:bg-neutral-950" />
        </label>
        <div className="flex flex-col gap-3 rounded-xl border border-neutral-200 p-3 dark:border-neutral-800">
          <h3 className="flex items-center gap-2 text-sm font-semibold">
            <Package className="h-4 w-4" />
            {t('inventory.addItemsToTransfer')}
          </h3>
          <StoreVariantPicker organizationId={organization} value={picked} onChange={setPicked} label={t('inventory.selectItemVariantSku')} placeholder={t('inventory.selectOrSearchVariant')} />
          <div className="flex items-end gap-2">
            <NumberInput label={t('inventory.quantity')} notNegative value={quantity} onValueChange={setQuantity} onProblemChange={(problem) => setQuantityRefused(problem !== null)} className="w-32" data-testid="transfer-quantity" />
            <Button icon={<Plus className="h-4 w-4" />} disabled={variantId === null || quantity === null || quantity <= 0 || quantityRefused} onClick={addLine} data-testid="transfer-add-line">
              {t('inventory.addBtn')}
            </Button>
          </div>
          {lines.length > 0 && (
            <ul className="flex flex-col gap-1 text-sm" data-testid="transfer-lines">
              {lines.map((line) => (
                <li key={line.variant_id} className="flex items-center justify-between gap-2 rounded-lg bg-neutral-50 px-3 py-2 dark:bg-neutral-900">
                  <span>{`${line.label} — ${t('inventory.quantity')}: ${formatNumber(line.quantity, isPersian)}`}</span>
                  <button type="button" className="text-xs text-red-600" onClick={() => setLines((now) => now.filter((l) => l.variant_id !== line.variant_id))}>
                    {t('common.delete')}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      </div>
    </Modal>
  );
}
