// The organization's sales orders, one page at a time: the store filters, searches and pages them and names
// their customer and warehouse. Each action on an order (status, settlement, deletion) is one store
// operation that books the stock and money it calls for; the screen books nothing itself.
import { failureReason } from '../../i18n/failureText';
import { useCallback, useEffect, useRef, useState } from 'react';
import { Download, Eye, Plus, Printer, Search, Trash2, Upload, User, Wallet } from 'lucide-react';
import { Button, Card, DataTable, Input, PageHeader, Select } from '../../ui';
import { formatCurrency, formatDate, useTranslation } from '../../i18n';
import { useOrganization } from '../../account/OrganizationProvider';
import { confirmAction, noticeAction } from '../../shell/confirmAction';
import { useNarrowWindow } from '../../shell/useNarrowWindow';
import { useMediaQuery } from '../../ui/useMediaQuery';
import { TABLE_MEDIA_QUERY } from '../../ui/DataTable';
import { normalizeId, type StoredRecord } from '../../store/records';
import { storageManager } from '../../store/storage';
import { exportOrdersToExcel, parseOrdersExcel, workbookSavedText } from '../../shared/workbook';
import { printInvoice } from '../../printing/printInvoice';
import type { InvoiceLayout } from '../../printing/invoiceLayout';
import { ListAlert } from '../../inventory/screens/recordListParts';
import { useLatestRequest } from '../../inventory/screens/useLatestRequest';
import { useOnePress } from '../../inventory/screens/useOnePress';
import { maySalesWrite, salesErrorText } from '../sales-write-guard';
import { orderWrites } from './salesWrites';
import { OrderStatusBadge, PaymentChip } from './OrderBadges';
import { OrderDetailsModal, SettleOrderModal } from './OrderDialogs';
import { STATUS_FILTERS, STATUS_LOOKS, canSettle, itemRow, orderRow, type ItemRow } from './orderDisplay';
import { salesText } from './salesScreenTexts';
import { ListPager } from './ListPager';

type R = StoredRecord;

export interface OrdersViewProps {
  onNavigateToCreate?: () => void;
}

export function OrdersView({ onNavigateToCreate }: OrdersViewProps) {
  const { t, isPersian, locale } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const organizationId = normalizeId(activeOrganization?.id);
  const organization = (activeOrganization ?? {}) as R;
  const currency = String(activeOrganization?.currency || 'TOMAN');
  const language = isPersian ? 'fa' : 'en';
  const mayEdit = maySalesWrite(permissions, 'editOrder');
  const narrow = useNarrowWindow();
  const wide = useMediaQuery(TABLE_MEDIA_QUERY);
  // Below 1280 px the payment chip sits under the status badge, so the row's actions stay in view.
  const roomy = useMediaQuery('(min-width: 1280px)');

  const [rows, setRows] = useState<R[]>([]);
  const [total, setTotal] = useState(0);
  const [warehouses, setWarehouses] = useState<R[]>([]);
  const [accounts, setAccounts] = useState<R[]>([]);
  const [accountId, setAccountId] = useState<number | undefined>();
  const [isLoading, setLoading] = useState(true);
  const [search, setSearch] = useState('');
  const [statusFilter, setStatusFilter] = useState<string>('all');
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(25);
  const [message, setMessage] = useState('');
  const [selected, setSelected] = useState<R | null>(null);
  const [items, setItems] = useState<ItemRow[]>([]);
  const [itemsLoading, setItemsLoading] = useState(false);
  const [detailsMessage, setDetailsMessage] = useState('');
  const [printFormat, setPrintFormat] = useState<InvoiceLayout>('standard');
  const [settling, setSettling] = useState<R | null>(null);
  const [settleMessage, setSettleMessage] = useState('');
  const press = useOnePress();
  const request = useLatestRequest();
  const catalog = useRef<Promise<{ variants: R[]; products: R[] }> | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);

  const fallbacks = { customer: t('orders.generalCustomer'), warehouse: t('orders.defaultWarehouse') };
  const money = (value: unknown) => formatCurrency(value, currency, isPersian);

  useEffect(() => {
    catalog.current = null;
    const options = { organization_id: organizationId };
    const adapter = storageManager.getAdapter();
    Promise.all([adapter.getWarehouses(options), adapter.getFinancialAccounts(options).catch(() => [] as R[])])
      .then(([ownWarehouses, ownAccounts]) => {
        setWarehouses(ownWarehouses);
        setAccounts(ownAccounts ?? []);
        setAccountId(ownAccounts?.length ? normalizeId(ownAccounts[0]!.id) : undefined);
      })
      .catch((error) => console.error('[OrdersView] Error loading lookups:', error));
  }, [organizationId]);

  const load = useCallback(async () => {
    const ticket = request.start();
    setLoading(true);
    try {
      const wanted = search.trim();
      const answer = await storageManager.getAdapter().getPaginatedOrders({
        organization_id: organizationId,
        page,
        limit: pageSize,
        ...(wanted ? { search: wanted } : {}),
        ...(statusFilter !== 'all' ? { status: statusFilter } : {}),
      });
      if (!request.isLatest(ticket)) return;
      setRows(answer.items);
      setTotal(answer.totalCount);
    } catch (error) {
      console.error('[OrdersView] Error loading orders:', error);
    } finally {
      if (request.isLatest(ticket)) setLoading(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [organizationId, page, pageSize, search, statusFilter]);

  useEffect(() => void load(), [load]);

  const shown = rows.map((order) => orderRow(order, { warehouses }, fallbacks));
  const sameOrder = (a: R | null, b: R) => !!a && normalizeId(a.id) === normalizeId(b.id);

  /** Variants and products for the lines of opened orders, read once when the first order is opened. */
  const catalogLookups = () => {
    if (!catalog.current) {
      const adapter = storageManager.getAdapter();
      const options = { organization_id: organizationId };
      catalog.current = Promise.all([adapter.getVariants(options), adapter.getProducts(options)]).then(([variants, products]) => ({ variants, products }));
      catalog.current.catch(() => (catalog.current = null));
    }
    return catalog.current;
  };

  /** The order's lines with their names: only what the lines name where the engine can, else the catalog read once. */
  const itemRowsOf = async (order: R): Promise<ItemRow[]> => {
    const adapter = storageManager.getAdapter();
    const named = adapter.getOrderItemsWithVariants ? await adapter.getOrderItemsWithVariants(order.id).catch(() => null) : null;
    const [lines, lookups] = named
      ? [named.items, named]
      : await Promise.all([adapter.getOrderItems(order.id), catalogLookups().catch(() => ({ variants: [] as R[], products: [] as R[] }))]);
    return lines.map((line) => itemRow(line, lookups, t('orders.orderedItem')));
  };

  const openDetails = async (order: R) => {
    setSelected(order);
    setDetailsMessage('');
    setItems([]);
    setItemsLoading(true);
    try {
      setItems(await itemRowsOf(order));
    } catch (error) {
      console.error('[OrdersView] Error fetching order items:', error);
    } finally {
      setItemsLoading(false);
    }
  };

  const print = (order: R, known?: readonly ItemRow[]) =>
    press.run(`print-${String(order.id)}`, async () => {
      try {
        const lines = known ?? (await itemRowsOf(order));
        await printInvoice(order, lines, organization, isPersian, printFormat);
      } catch (error) {
        console.error('[OrdersView] Error loading order for direct print:', error);
      }
    });

  const changeStatus = (order: R, status: string) =>
    press.run(`status-${String(order.id)}`, async () => {
      if (normalizeId(order.id) === undefined || status === order.status) return;
      setDetailsMessage('');
      try {
        await orderWrites(permissions).changeStatus(order.id, status);
        setSelected((open) => (open && sameOrder(open, order) ? { ...open, status } : open));
      } catch (error) {
        console.error('[OrdersView] Error updating order status:', error);
        setDetailsMessage(salesErrorText(error, language));
      }
      await load();
    });

  const remove = (order: R) =>
    press.run(`delete-${String(order.id)}`, async () => {
      if (normalizeId(order.id) === undefined) return;
      if (!(await confirmAction(t('orders.confirmDeleteOrderWithNumber', { number: String(order.order_number ?? '') })))) return;
      setMessage('');
      try {
        await orderWrites(permissions).remove(order.id);
        setSelected((open) => (open && sameOrder(open, order) ? null : open));
      } catch (error) {
        console.error('[OrdersView] Error deleting order:', error);
        setMessage(salesErrorText(error, language));
      }
      await load();
    });

  const openSettlement = (order: R) => {
    setSettleMessage('');
    setSettling(order);
    if (accountId === undefined && accounts.length > 0) setAccountId(normalizeId(accounts[0]!.id));
  };

  const settle = () =>
    settling &&
    press.run(`settle-${String(settling.id)}`, async () => {
      const order = settling;
      setSettleMessage('');
      try {
        await orderWrites(permissions).settle(order.id, accountId);
      } catch (error) {
        // Nothing is shown as paid: the whole settlement was refused.
        console.error('[OrdersView] Error settling payment:', error);
        setSettleMessage(salesErrorText(error, language));
        return;
      }
      setSettling(null);
      setSelected((open) => (open && sameOrder(open, order) ? { ...open, payment_status: 'paid' } : open));
      await load();
    });

  const importOrders = async (file: File | undefined) => {
    if (!file) return;
    try {
      const answer = await parseOrdersExcel(new Uint8Array(await file.arrayBuffer()), { fileName: file.name });
      if (!answer.success) void noticeAction(answer.errors.length ? answer.errors.join('\n') : salesText('readError', locale));
      else void noticeAction(salesText('ordersChecked', locale, { count: answer.importedCount }));
    } catch (error) {
      void noticeAction(salesText('processError', locale, { message: failureReason(error, locale) }));
    } finally {
      if (fileInput.current) fileInput.current.value = '';
    }
  };

  // The table shows icon buttons (named by their tooltip); the cards spell them out.
  const rowActions = (row: R, inCard = false) => {
    const deleting = press.isBusy(`delete-${String(row.id)}`);
    const printing = press.isBusy(`print-${String(row.id)}`);
    const label = (text: string) => (inCard ? text : null);
    return (
      <div className={`flex flex-wrap items-center gap-1 ${inCard ? '' : 'justify-end'}`}>
        {mayEdit && canSettle(row) && (
          <Button size="sm" variant="secondary" icon={inCard ? <Wallet className="h-4 w-4" /> : undefined} title={salesText('settleTooltip', locale)} onClick={() => openSettlement(row)} data-testid="order-settle">
            {salesText('settle', locale)}
          </Button>
        )}
        <Button size="sm" variant="outline" icon={<Printer className="h-4 w-4" />} title={t('orders.printInvoice')} aria-label={t('orders.print')} disabled={printing} isLoading={printing} onClick={() => void print(row)} data-testid="order-print">
          {label(t('orders.print'))}
        </Button>
        <Button size="sm" variant="outline" icon={<Eye className="h-4 w-4" />} title={t('common.details')} aria-label={t('common.details')} onClick={() => void openDetails(row)} data-testid="order-details-open">
          {label(t('common.details'))}
        </Button>
        {mayEdit && (
          <Button size="sm" variant="danger" icon={<Trash2 className="h-4 w-4" />} title={t('common.delete')} aria-label={t('common.delete')} disabled={deleting} isLoading={deleting} onClick={() => void remove(row)} data-testid="order-delete">
            {null}
          </Button>
        )}
      </div>
    );
  };

  return (
    <div className="space-y-6" data-testid="orders-view">
      <input ref={fileInput} type="file" accept=".xlsx,.xls,.csv" className="hidden" data-testid="orders-import-file" onChange={(e) => void importOrders(e.target.files?.[0])} />
      <PageHeader
        title={t('orders.title')}
        subtitle={t('orders.subtitle')}
        actions={
          <div className="flex flex-wrap gap-2">
            <Button variant="outline" icon={<Upload className="h-4 w-4" />} onClick={() => fileInput.current?.click()}>
              {salesText(narrow ? 'importShort' : 'importExcel', locale)}
            </Button>
            <Button variant="outline" icon={<Download className="h-4 w-4" />} onClick={() => void exportOrdersToExcel(shown).then((saved) => { const where = workbookSavedText(saved, locale !== 'en'); if (where) void noticeAction(where); }, (error: unknown) => console.error('[OrdersView] Export failed:', error))}>
              {salesText(narrow ? 'exportShort' : 'exportExcel', locale)}
            </Button>
            {permissions.canCreateOrders && onNavigateToCreate && (
              <Button icon={<Plus className="h-4 w-4" />} onClick={onNavigateToCreate} data-testid="order-create">
                {t('orders.createOrder')}
              </Button>
            )}
          </div>
        }
      />
      <Card>
        <div className="grid gap-3 md:grid-cols-[1fr_auto]">
          <Input
            type="search"
            icon={<Search className="h-4 w-4" />}
            placeholder={t('orders.searchProductVariant')}
            value={search}
            onChange={(e) => {
              setSearch(e.target.value);
              setPage(1);
            }}
            data-testid="orders-search"
          />
          <Select
            value={statusFilter}
            onChange={(e) => {
              setStatusFilter(e.target.value);
              setPage(1);
            }}
            data-testid="orders-status-filter"
            options={STATUS_FILTERS.map((value) => ({ value, label: value === 'all' ? t('common.all') : t(STATUS_LOOKS[value]![0]) }))}
          />
        </div>
      </Card>
      <ListAlert message={message} />
      <DataTable<R>
        data={shown}
        isLoading={isLoading}
        emptyMessage={t('common.noData')}
        keyExtractor={(row) => String(row.id)}
        columns={[
          {
            key: 'order_number',
            header: t('orders.orderNumber'),
            render: (row) => (
              <div data-testid="order-row">
                <div className="whitespace-nowrap font-mono font-bold">{String(row.order_number ?? '')}</div>
                <div className="whitespace-nowrap text-xs text-neutral-500">{formatDate(row.date_created, isPersian)}</div>
              </div>
            ),
          },
          {
            key: 'customer',
            header: t('orders.customer'),
            render: (row) => (
              <span className="inline-flex items-center gap-1" data-testid="order-customer">
                <User className="h-4 w-4 text-neutral-400" />
                {String(row.customer_name)}
              </span>
            ),
          },
          { key: 'total', header: t('orders.totalAmount'), render: (row) => <span className="whitespace-nowrap" data-testid="order-total">{money(row.total)}</span> },
          ...(roomy
            ? [
                { key: 'payment', header: t('orders.paymentStatus'), render: (row: R) => <PaymentChip status={row.payment_status} /> },
                { key: 'status', header: t('orders.orderStatus'), render: (row: R) => <OrderStatusBadge status={row.status} /> },
              ]
            : [
                {
                  key: 'status',
                  header: t('orders.orderStatus'),
                  render: (row: R) => (
                    <div className="flex flex-col items-start gap-1">
                      <OrderStatusBadge status={row.status} />
                      <PaymentChip status={row.payment_status} />
                    </div>
                  ),
                },
              ]),
        ]}
        actions={(row) => rowActions(row, !wide)}
        card={(row) => (
          <div className="space-y-2" data-testid="order-row">
            <div className="flex items-start justify-between gap-2">
              <div>
                <div className="font-mono font-bold">{String(row.order_number ?? '')}</div>
                <div className="text-xs text-neutral-500">{formatDate(row.date_created, isPersian)}</div>
              </div>
              <OrderStatusBadge status={row.status} />
            </div>
            <div className="flex flex-wrap items-center gap-2 text-sm">
              <span className="inline-flex items-center gap-1">
                <User className="h-4 w-4 text-neutral-400" />
                {String(row.customer_name)}
              </span>
              <span className="rounded-md bg-neutral-100 px-2 py-0.5 text-xs dark:bg-neutral-800">{String(row.warehouse_name)}</span>
            </div>
            <div className="flex items-end justify-between gap-2">
              <div>
                <div className="text-xs text-neutral-500">{t('orders.totalAmount')}:</div>
                <div className="font-bold">{money(row.total)}</div>
              </div>
              <PaymentChip status={row.payment_status} />
            </div>
          </div>
        )}
      />
      <ListPager page={page} pageSize={pageSize} total={total} onPage={setPage} onPageSize={setPageSize} />
      <OrderDetailsModal
        order={selected}
        items={items}
        loading={itemsLoading}
        currency={currency}
        organization={organization}
        printFormat={printFormat}
        onPrintFormat={setPrintFormat}
        mayEdit={mayEdit}
        statusBusy={selected ? press.isBusy(`status-${String(selected.id)}`) : false}
        printBusy={selected ? press.isBusy(`print-${String(selected.id)}`) : false}
        message={detailsMessage}
        onStatus={(status) => selected && void changeStatus(selected, status)}
        onSettle={() => selected && openSettlement(selected)}
        onPrint={() => selected && void print(selected, items)}
        onClose={() => setSelected(null)}
      />
      <SettleOrderModal
        order={settling}
        accounts={accounts}
        accountId={accountId}
        onAccount={setAccountId}
        currency={currency}
        busy={settling ? press.isBusy(`settle-${String(settling.id)}`) : false}
        message={settleMessage}
        onConfirm={() => void settle()}
        onClose={() => setSettling(null)}
      />
    </div>
  );
}
