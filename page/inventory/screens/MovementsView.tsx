// The read-only journal of stock movements, paged, searched and filtered in the store. Dates are the
// local calendar day of each movement.
import { useEffect, useState } from 'react';
import { ArrowDownLeft, ArrowUpRight, Scale, Search } from 'lucide-react';
import { Badge, DataTable, Input, PageHeader, Select, type BadgeVariant } from '../../ui';
import { formatDate, toPersianDigits, useTranslation } from '../../i18n';
import { useOrganization } from '../../account/OrganizationProvider';
import { useDebouncedValue } from '../../catalog/products/useDebouncedValue';
import { normalizeId, type StoredRecord } from '../../store/records';
import { storageManager } from '../../store/storage';
import { PagedFooter, usePagedRows } from './usePagedRows';

type R = StoredRecord;

const TYPE_LOOKS: Record<string, { badge: BadgeVariant; sign: string; label: string }> = {
  purchase: { badge: 'success', sign: '+', label: 'inventory.movementTypePurchase' },
  sale: { badge: 'danger', sign: '-', label: 'inventory.movementTypeSale' },
  return: { badge: 'info', sign: '+', label: 'inventory.movementTypeReturn' },
  damage: { badge: 'danger', sign: '-', label: 'inventory.movementTypeDamage' },
  adjustment: { badge: 'neutral', sign: '', label: 'inventory.movementTypeAdjustment' },
  transfer_in: { badge: 'info', sign: '+', label: 'inventory.movementTypeTransferIn' },
  transfer_out: { badge: 'warning', sign: '-', label: 'inventory.movementTypeTransferOut' },
};
const FILTER_TYPES = ['purchase', 'sale', 'return', 'adjustment', 'damage', 'transfer_in', 'transfer_out'];

export function MovementTypeBadge({ movement }: { movement: R }) {
  const { t, isPersian } = useTranslation();
  const type = String(movement.type ?? '');
  const look = TYPE_LOOKS[type];
  if (!look) return <Badge variant="neutral">{type}</Badge>;
  const quantity = String(movement.quantity ?? 0);
  const Icon = look.sign === '+' ? ArrowDownLeft : look.sign === '-' ? ArrowUpRight : Scale;
  return (
    <Badge variant={look.badge}>
      <span className="inline-flex items-center gap-1">
        <Icon className="h-3 w-3" />
        {t(look.label)} (<bdi dir="ltr">{`${look.sign}${isPersian ? toPersianDigits(quantity) : quantity}`}</bdi>)
      </span>
    </Badge>
  );
}

export function MovementsView() {
  const { t, isPersian } = useTranslation();
  const { activeOrganization } = useOrganization();
  const organizationId = normalizeId(activeOrganization?.id);
  const [warehouses, setWarehouses] = useState<R[]>([]);
  const [searchText, setSearchText] = useState('');
  const search = useDebouncedValue(searchText, 150);
  const [warehouseFilter, setWarehouseFilter] = useState('');
  const [typeFilter, setTypeFilter] = useState('');

  useEffect(() => {
    storageManager
      .getAdapter()
      .getWarehouses({ organization_id: organizationId })
      .then(setWarehouses)
      .catch((error) => console.error('[MovementsView] Error loading movements:', error));
  }, [organizationId]);

  const list = usePagedRows(
    [organizationId, warehouseFilter, typeFilter, search],
    (page, limit) =>
      storageManager.getAdapter().getPaginatedInventoryMovements({
        organization_id: organizationId,
        ...(warehouseFilter ? { warehouse_id: Number(warehouseFilter) } : {}),
        ...(typeFilter ? { type: typeFilter } : {}),
        ...(search.trim() ? { search: search.trim() } : {}),
        page,
        limit,
      }),
    '[MovementsView] Error loading movements:',
  );

  const sku = (row: R) => String(row.sku ?? `VAR-#${String(normalizeId(row.variant_id) ?? '')}`);
  const warehouseName = (row: R) => String(row.warehouse_name ?? t('inventory.mainWarehouseDefault'));
  const chip = 'rounded-md bg-neutral-100 px-2 py-0.5 font-mono text-xs text-neutral-700 dark:bg-neutral-800 dark:text-neutral-300';

  return (
    <div className="space-y-6" data-testid="movements-view">
      <PageHeader title={t('navigation.stockMovements')} subtitle={t('inventory.movementsViewSubtitle')} />
      <div className="grid gap-3 rounded-xl border border-neutral-200 p-4 md:grid-cols-[1fr_auto_auto] dark:border-neutral-800">
        <Input type="search" icon={<Search className="h-4 w-4" />} placeholder={t('inventory.searchMovementsPlaceholder')} value={searchText} onChange={(e) => setSearchText(e.target.value)} data-testid="movements-search" />
        <Select
          value={warehouseFilter}
          onChange={(e) => setWarehouseFilter(e.target.value)}
          options={[{ value: '', label: t('inventory.allWarehousesOption') }, ...warehouses.map((w) => ({ value: String(normalizeId(w.id)), label: String(w.name ?? '') }))]}
          data-testid="movements-warehouse-filter"
        />
        <Select
          value={typeFilter}
          onChange={(e) => setTypeFilter(e.target.value)}
          options={[{ value: '', label: t('inventory.allMovementTypes') }, ...FILTER_TYPES.map((type) => ({ value: type, label: t(TYPE_LOOKS[type]!.label) }))]}
          data-testid="movements-type-filter"
        />
      </div>
      <DataTable<R>
        data={list.rows}
        isLoading={list.isLoading}
        keyExtractor={(row) => String(row.id)}
        columns={[
          { key: 'created_at', header: t('inventory.dateTime'), render: (row) => <span data-testid="movement-date">{formatDate(row.created_at, isPersian)}</span> },
          { key: 'sku', header: t('inventory.itemSku'), render: (row) => <span className="font-mono font-bold">{sku(row)}</span> },
          { key: 'warehouse_id', header: t('inventory.relatedWarehouse'), render: warehouseName },
          { key: 'type', header: t('inventory.movementTypeAndQty'), render: (row) => <MovementTypeBadge movement={row} /> },
          { key: 'reference_id', header: t('inventory.refDocNumber'), render: (row) => <span className={chip}>{String(row.reference_id || '-')}</span> },
          { key: 'note', header: t('inventory.movementNote'), className: 'max-w-xs', render: (row) => <span className="block max-w-xs truncate" title={String(row.note ?? '')}>{String(row.note || '-')}</span> },
        ]}
        card={(row) => (
          <div className="space-y-2" data-testid="movement-card">
            <div className="flex flex-wrap items-center gap-1.5">
              <span className={`${chip} font-bold`} dir="ltr">{sku(row)}</span>
              {row.reference_id ? <span className={chip} dir="ltr">{String(row.reference_id)}</span> : null}
              <span className="ms-auto">
                <MovementTypeBadge movement={row} />
              </span>
            </div>
            <div className="flex flex-wrap items-center gap-2 text-xs text-neutral-500">
              <span className="rounded-full bg-neutral-100 px-2 py-0.5 text-neutral-700 dark:bg-neutral-800 dark:text-neutral-300">{warehouseName(row)}</span>
              <span data-testid="movement-date">{formatDate(row.created_at, isPersian)}</span>
            </div>
            {row.note ? (
              <p dir="auto" className="whitespace-pre-wrap break-words border-t border-neutral-100 pt-2 text-xs text-neutral-600 dark:border-neutral-800 dark:text-neutral-300" data-testid="movement-note">
                {String(row.note)}
              </p>
            ) : null}
          </div>
        )}
      />
      <PagedFooter list={list} />
    </div>
  );
}
