// The shop's purchase requests from the online catalog: read, called back, marked handled or deleted.
import { useCallback, useEffect, useState } from 'react';
import { Check, Phone, RotateCcw, Search, Trash2 } from 'lucide-react';
import { useOrganization } from '../../account/OrganizationProvider';
import { dialledNumber, formatDate, useTranslation } from '../../i18n';
import { confirmAction } from '../../shell/confirmAction';
import { useSyncStatus } from '../../shell/useSyncStatus';
import { Badge, Button, Card, Input, PageHeader, Pagination, Spinner } from '../../ui';
import { PURCHASE_REQUEST_PAGE_SIZE, PurchaseRequestRefused, purchaseRequestStore, type PurchaseRequest, type PurchaseRequestFilter } from './purchaseRequests';
import { purchaseRequestText, type PurchaseRequestText } from './purchaseRequestTexts';

const FILTERS: readonly [PurchaseRequestFilter, PurchaseRequestText][] = [
  ['new', 'filterNew'],
  ['handled', 'filterHandled'],
  ['all', 'filterAll'],
];

export function PurchaseRequestsView() {
  const { locale, isPersian } = useTranslation();
  const tr = (key: PurchaseRequestText, params?: Record<string, string | number>) => purchaseRequestText(key, locale, params);
  const { activeOrganization, permissions } = useOrganization();
  const { mode } = useSyncStatus();
  const organizationId = Number(activeOrganization?.id) || null;
  const cloud = mode === 'cloud_synced';
  const [filter, setFilter] = useState<PurchaseRequestFilter>('new');
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [items, setItems] = useState<PurchaseRequest[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(false);
  const [loadFailed, setLoadFailed] = useState(false);
  const [busyId, setBusyId] = useState<number | null>(null);
  const [actionError, setActionError] = useState('');
  const canEdit = permissions.canEditOrders === true;

  const load = useCallback(async () => {
    if (!cloud || !organizationId) return;
    setLoading(true);
    setLoadFailed(false);
    try {
      const answer = await purchaseRequestStore.list(organizationId, filter, search, page);
      setItems(answer.items);
      setTotal(answer.total);
    } catch (error) {
      console.warn('[PurchaseRequests] Load failed:', error);
      setLoadFailed(true);
    } finally {
      setLoading(false);
    }
  }, [cloud, organizationId, filter, search, page]);

  useEffect(() => {
    const timer = setTimeout(() => void load(), 250);
    return () => clearTimeout(timer);
  }, [load]);

  const act = async (request: PurchaseRequest, action: () => Promise<void>) => {
    setBusyId(request.id);
    setActionError('');
    try {
      await action();
      await load();
    } catch (error) {
      console.warn('[PurchaseRequests] Change failed:', error);
      setActionError(error instanceof PurchaseRequestRefused ? tr(error.reason === 'permission' ? 'noPermission' : 'noOrganization') : tr('saveFailed'));
    } finally {
      setBusyId(null);
    }
  };

  const toggle = (request: PurchaseRequest) =>
    act(request, () => purchaseRequestStore.setHandled(organizationId, permissions, request.id, !request.handled));
  const remove = async (request: PurchaseRequest) => {
    if (!(await confirmAction(tr('confirmDelete', { name: request.customerName, product: request.productTitle })))) return;
    await act(request, () => purchaseRequestStore.remove(organizationId, permissions, request.id));
  };

  return (
    <div className="space-y-6" data-testid="purchase-requests">
      <PageHeader title={tr('title')} subtitle={tr('subtitle')} />
      {!cloud ? (
        <Card>
          <p className="text-sm text-neutral-600 dark:text-neutral-400" data-testid="purchase-requests-cloud-only">
            {tr('cloudOnly')}
          </p>
        </Card>
      ) : (
        <Card>
          <div className="flex flex-wrap items-center gap-3">
            <div role="tablist" className="flex gap-1 rounded-full bg-neutral-100 p-1 dark:bg-neutral-900">
              {FILTERS.map(([value, label]) => (
                <button
                  key={value}
                  type="button"
                  role="tab"
                  aria-selected={filter === value}
                  onClick={() => {
                    setFilter(value);
                    setPage(1);
                  }}
                  className={`rounded-full px-3 py-1 text-sm ${filter === value ? 'bg-white font-medium shadow-sm dark:bg-neutral-800' : 'text-neutral-500'}`}
                >
                  {tr(label)}
                </button>
              ))}
            </div>
            <div className="min-w-48 flex-1">
              <Input
                value={search}
                onChange={(event) => {
                  setSearch(event.target.value);
                  setPage(1);
                }}
                placeholder={tr('search')}
                icon={<Search size={16} />}
                aria-label={tr('search')}
              />
            </div>
            {loading && <Spinner />}
          </div>

          {actionError && (
            <p role="alert" className="mt-4 rounded-lg bg-red-50 p-3 text-sm text-red-700 dark:bg-red-950 dark:text-red-300">
              {actionError}
            </p>
          )}
          {loadFailed ? (
            <div className="mt-6 flex flex-wrap items-center gap-3 text-sm text-red-700 dark:text-red-300" role="alert">
              {tr('loadFailed')}
              <Button variant="secondary" size="sm" onClick={() => void load()}>
                {tr('retry')}
              </Button>
            </div>
          ) : items.length === 0 && !loading ? (
            <p className="mt-6 text-sm text-neutral-500">{tr('empty')}</p>
          ) : (
            <ul className="mt-4 divide-y divide-neutral-100 dark:divide-neutral-900">
              {items.map((request) => (
                <li key={request.id} className="flex flex-wrap items-start gap-3 py-4" data-testid="purchase-request">
                  <div className="min-w-0 flex-1 space-y-1 text-sm">
                    <div className="flex flex-wrap items-center gap-2">
                      <span className="font-medium">{request.customerName}</span>
                      <Badge variant={request.handled ? 'success' : 'info'}>{tr(request.handled ? 'statusHandled' : 'statusNew')}</Badge>
                      <span className="text-neutral-500">{formatDate(request.createdAt, isPersian)}</span>
                    </div>
                    <p>
                      {request.productTitle}
                      {request.sizeName && <span className="text-neutral-500"> · {tr('size', { size: request.sizeName })}</span>}
                    </p>
                    {request.note && <p className="whitespace-pre-line text-neutral-600 dark:text-neutral-400">{request.note}</p>}
                    <a href={`tel:${dialledNumber(request.customerPhone)}`} className="inline-flex items-center gap-1 text-blue-700 hover:underline dark:text-blue-300" dir="ltr">
                      <Phone size={14} />
                      {request.customerPhone}
                    </a>
                  </div>
                  {canEdit && (
                    <div className="flex shrink-0 gap-2">
                      <Button
                        variant="secondary"
                        size="sm"
                        disabled={busyId === request.id}
                        onClick={() => void toggle(request)}
                        icon={request.handled ? <RotateCcw size={14} /> : <Check size={14} />}
                        data-testid="purchase-request-toggle"
                      >
                        {tr(request.handled ? 'markNew' : 'markHandled')}
                      </Button>
                      <Button variant="ghost" size="sm" disabled={busyId === request.id} onClick={() => void remove(request)} icon={<Trash2 size={14} />} data-testid="purchase-request-delete">
                        {tr('delete')}
                      </Button>
                    </div>
                  )}
                </li>
              ))}
            </ul>
          )}
          {total > PURCHASE_REQUEST_PAGE_SIZE && (
            <Pagination
              className="mt-4"
              currentPage={page}
              totalPages={Math.ceil(total / PURCHASE_REQUEST_PAGE_SIZE)}
              totalItems={total}
              pageSize={PURCHASE_REQUEST_PAGE_SIZE}
              onPageChange={setPage}
              onPageSizeChange={() => {}}
              pageSizeOptions={[PURCHASE_REQUEST_PAGE_SIZE]}
            />
          )}
        </Card>
      )}
    </div>
  );
}
