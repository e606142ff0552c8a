// The organization's customers, one page at a time searched in the store, each with the count and amount
// of its sales as the store sums them (drafts and cancelled orders left out). Creating, editing, deleting
// and importing need the right to manage customers; an import is one store write, all or nothing.
import { useCallback, useEffect, useRef, useState } from 'react';
import { Download, History, Mail, MapPin, Pencil, Phone, Plus, Search, Trash2, Upload } from 'lucide-react';
import { Button, Card, DataTable, Input, Modal, PageHeader, Pagination } from '../../ui';
import { dialledNumber, formatCurrency, formatDate, storedCode, toPersianDigits, useTranslation } from '../../i18n';
import { useOrganization } from '../../account/OrganizationProvider';
import { confirmAction, noticeAction } from '../../shell/confirmAction';
import { useNarrowWindow } from '../../shell/useNarrowWindow';
import { useMediaQuery } from '../../ui/useMediaQuery';
import { TABLE_MEDIA_QUERY } from '../../ui/DataTable';
import { normalizeId, type StoredRecord } from '../../store/records';
import { storageManager } from '../../store/storage';
import type { CustomerSaleFigures } from '../record-sales-storage';
import { customerSaleFigures, orderAmount } from '../order-rules';
import { exportCustomersToExcel, parseCustomersExcel, skippedTelephoneMessages, workbookSavedText } from '../../shared/workbook';
import { ListAlert } from '../../inventory/screens/recordListParts';
import { useLatestRequest } from '../../inventory/screens/useLatestRequest';
import { useOnePress } from '../../inventory/screens/useOnePress';
import { maySalesWrite, salesErrorText } from '../sales-write-guard';
import { customerWrites } from './salesWrites';
import { OrderStatusBadge } from './OrderBadges';
import { salesText } from './salesScreenTexts';
import { ListPager } from './ListPager';

type R = StoredRecord;
type Figures = Record<string, CustomerSaleFigures>;

const EMPTY_FORM = { name: '', phone: '', email: '', address: '', notes: '' };
type Form = typeof EMPTY_FORM;
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** Sale figures of the customers on the page: the store's sums, or, where the engine has none, its orders read once. */
async function saleFiguresOf(customers: readonly R[], organizationId: number | undefined): Promise<Figures> {
  const adapter = storageManager.getAdapter();
  const ids = customers.map((c) => normalizeId(c.id)).filter((id): id is number => id !== undefined);
  if (ids.length === 0) return {};
  try {
    if (adapter.getCustomerSaleFigures) return await adapter.getCustomerSaleFigures(ids, { organization_id: organizationId });
  } catch {
    // An engine without the sums answers below.
  }
  return customerSaleFigures(ids, await adapter.getOrders({ organization_id: organizationId }));
}

export function CustomersView() {
  const { t, isPersian, locale } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const organizationId = normalizeId(activeOrganization?.id);
  const currency = String(activeOrganization?.currency || 'TOMAN');
  const language = isPersian ? 'fa' : 'en';
  const mayManage = maySalesWrite(permissions, 'customer');
  const narrow = useNarrowWindow();
  const wide = useMediaQuery(TABLE_MEDIA_QUERY);

  const [customers, setCustomers] = useState<R[]>([]);
  const [figures, setFigures] = useState<Figures>({});
  const [total, setTotal] = useState(0);
  const [isLoading, setLoading] = useState(true);
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(25);
  const [message, setMessage] = useState('');
  const [editing, setEditing] = useState<R | null>(null);
  const [formOpen, setFormOpen] = useState(false);
  const [form, setForm] = useState<Form>(EMPTY_FORM);
  const [formMessage, setFormMessage] = useState('');
  const [history, setHistory] = useState<{ customer: R; orders: R[]; total: number; page: number; loading: boolean } | null>(null);
  const press = useOnePress();
  const request = useLatestRequest();
  const fileInput = useRef<HTMLInputElement>(null);

  const money = (value: unknown) => formatCurrency(value, currency, isPersian);
  const digits = (value: unknown) => (isPersian ? toPersianDigits(String(value), true) : String(value));

  const load = useCallback(async () => {
    const ticket = request.start();
    setLoading(true);
    try {
      const answer = await storageManager.getAdapter().getPaginatedCustomers({ organization_id: organizationId, page, limit: pageSize, ...(search ? { search } : {}) });
      const sums = await saleFiguresOf(answer.items, organizationId);
      if (!request.isLatest(ticket)) return;
      setCustomers(answer.items);
      setTotal(answer.totalCount);
      setFigures(sums);
    } catch (error) {
      console.error('[CustomersView] Error loading customers:', error);
    } finally {
      if (request.isLatest(ticket)) setLoading(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [organizationId, page, pageSize, search]);

  useEffect(() => void load(), [load]);

  const openForm = (customer?: R) => {
    setEditing(customer ?? null);
    setForm(
      customer
        ? { name: String(customer.name ?? ''), phone: String(customer.phone ?? ''), email: String(customer.email ?? ''), address: String(customer.address ?? ''), notes: String(customer.notes ?? '') }
        : EMPTY_FORM,
    );
    setFormMessage('');
    setFormOpen(true);
  };

  const save = () =>
    press.run('form', async () => {
      if (!form.name.trim()) return;
      if (form.email.trim() && !EMAIL.test(form.email.trim())) return setFormMessage(salesText('invalidEmail', locale));
      setFormMessage('');
      try {
        await customerWrites(permissions).save({
            // An edit names the shop the customer is kept in, so a change queued offline lands there.
            ...(editing ? { id: editing.id, organization_id: editing.organization_id ?? organizationId } : { organization_id: organizationId }),
            name: form.name,
            phone: storedCode(form.phone),
            email: form.email.trim(),
            address: form.address,
            notes: form.notes,
            status: 'active',
          });
        setFormOpen(false);
      } catch (error) {
        console.error('[CustomersView] Error saving customer:', error);
        setFormMessage(salesErrorText(error, language));
        return;
      }
      await load();
    });

  const remove = (customer: R) =>
    press.run(`delete-${String(customer.id)}`, async () => {
      if (normalizeId(customer.id) === undefined) return;
      if (!(await confirmAction(`${t('customers.confirmDeleteCustomer')} (${String(customer.name ?? '')})`))) return;
      setMessage('');
      try {
        await customerWrites(permissions).remove(customer.id);
      } catch (error) {
        console.error('[CustomersView] Error deleting customer:', error);
        setMessage(salesErrorText(error, language));
      }
      await load();
    });

  const exportList = () =>
    press.run('export', async () => {
      const adapter = storageManager.getAdapter();
      let list = search ? await adapter.getCustomers({ organization_id: organizationId, search }) : [];
      if (list.length === 0) list = await adapter.getCustomers({ organization_id: organizationId });
      if (list.length === 0) return void noticeAction(salesText('nothingToExport', locale));
      const where = workbookSavedText(await exportCustomersToExcel(list), locale !== 'en');
      if (where) void noticeAction(where);
    });

  const importFile = (file: File | undefined) =>
    file &&
    press.run('import', async () => {
      setMessage('');
      try {
        const parsed = await parseCustomersExcel(new Uint8Array(await file.arrayBuffer()), { fileName: file.name });
        if (!parsed.success || parsed.items.length === 0) {
          void noticeAction(parsed.errors.length ? parsed.errors.join('\n') : t('customers.importError'));
          return;
        }
        const answer = await customerWrites(permissions).importAll(parsed.items as unknown as R[], organizationId);
        await load();
        const skipped = skippedTelephoneMessages(parsed.rows, answer.skipped);
        void noticeAction(
          [t('customers.importSuccess', { count: digits(answer.imported.length) }), ...(skipped.length ? [salesText('skippedRows', locale), ...skipped] : [])].join('\n'),
        );
      } catch (error) {
        console.error('[CustomersView] Excel import error:', error);
        void noticeAction(`${t('customers.importError')}\n${salesErrorText(error, language)}`);
      } finally {
        if (fileInput.current) fileInput.current.value = '';
      }
    });

  const HISTORY_PAGE = 50;
  const showHistory = async (customer: R, historyPage = 1) => {
    setHistory({ customer, orders: [], total: 0, page: historyPage, loading: true });
    try {
      const answer = await storageManager.getAdapter().getPaginatedOrders({ organization_id: organizationId, customer_id: customer.id, page: historyPage, limit: HISTORY_PAGE });
      setHistory({ customer, orders: answer.items, total: answer.totalCount, page: historyPage, loading: false });
    } catch (error) {
      console.error('[CustomersView] Error loading customers:', error);
      setHistory({ customer, orders: [], total: 0, page: historyPage, loading: false });
    }
  };

  const figureOf = (customer: R) => figures[String(normalizeId(customer.id))] ?? { count: 0, total: 0 };
  const importing = press.isBusy('import');

  // The table keeps its row on one line with icon buttons for edit and delete; the cards spell edit out.
  const rowActions = (customer: R, inCard = false) => {
    const deleting = press.isBusy(`delete-${String(customer.id)}`);
    return (
      <div className={`flex items-center gap-1 ${inCard ? 'flex-wrap' : 'flex-nowrap'}`}>
        <Button size="sm" variant="outline" icon={<History className="h-4 w-4" />} title={t('customers.history')} aria-label={t('customers.history')} onClick={() => void showHistory(customer)} data-testid="customer-history">
          {/* Below the wide layout the table shows the icon only, so the row's actions stay in view. */}
          <span className={inCard ? undefined : 'hidden xl:inline'}>{t('customers.history')}</span>
        </Button>
        {mayManage && (
          <>
            <Button size="sm" variant="outline" icon={<Pencil className="h-4 w-4" />} title={t('common.edit')} aria-label={t('common.edit')} onClick={() => openForm(customer)} data-testid="customer-edit">
              {inCard ? t('common.edit') : null}
            </Button>
            <Button size="sm" variant="danger" icon={<Trash2 className="h-4 w-4" />} title={t('common.delete')} aria-label={t('common.delete')} disabled={deleting} isLoading={deleting} onClick={() => void remove(customer)} data-testid="customer-delete">
              {null}
            </Button>
          </>
        )}
      </div>
    );
  };

  const field = (key: keyof Form) => ({ value: form[key], onChange: (e: { target: { value: string } }) => setForm((f) => ({ ...f, [key]: e.target.value })) });
  const textArea = 'w-full rounded-lg border border-neutral-300 bg-white p-2 text-sm dark:border-neutral-700 dark:bg-neutral-900';

  return (
    <div className="space-y-6" data-testid="customers-view">
      <input ref={fileInput} type="file" accept=".xlsx,.xls" className="hidden" data-testid="customers-import-file" onChange={(e) => void importFile(e.target.files?.[0])} />
      <PageHeader
        title={t('customers.title')}
        subtitle={t('customers.subtitle')}
        actions={
          <div className="flex flex-wrap gap-2">
            <Button variant="outline" icon={<Download className="h-4 w-4" />} onClick={() => void exportList()}>
              {narrow ? salesText('exportShort', locale) : t('customers.exportExcel')}
            </Button>
            {mayManage && (
              <>
                <Button
                  variant="outline"
                  icon={<Upload className={`h-4 w-4 ${importing ? 'animate-bounce' : ''}`} />}
                  disabled={importing}
                  onClick={() => fileInput.current?.click()}
                  data-testid="customers-import"
                >
                  {importing ? (narrow ? '...' : salesText('importing', locale)) : narrow ? salesText('importShort', locale) : t('customers.importExcel')}
                </Button>
                <Button icon={<Plus className="h-4 w-4" />} onClick={() => openForm()} data-testid="customer-add">
                  {t('customers.addNewCustomer')}
                </Button>
              </>
            )}
          </div>
        }
      />
      <Card>
        <Input
          type="search"
          icon={<Search className="h-4 w-4" />}
          placeholder={t('customers.searchPlaceholder')}
          value={search}
          onChange={(e) => {
            setSearch(e.target.value);
            setPage(1);
          }}
          data-testid="customers-search"
        />
      </Card>
      <ListAlert message={message} />
      <DataTable<R>
        data={customers}
        isLoading={isLoading}
        emptyMessage={t('customers.emptyMessage')}
        keyExtractor={(row) => String(row.id)}
        columns={[
          {
            key: 'name',
            header: t('customers.customerName'),
            render: (row) => (
              <div data-testid="customer-row">
                <div className="font-bold">{String(row.name ?? '')}</div>
                {row.date_created ? (
                  <div className="text-xs text-neutral-500">
                    {t('customers.membership')}: {formatDate(row.date_created, isPersian)}
                  </div>
                ) : null}
              </div>
            ),
          },
          {
            key: 'phone',
            header: t('customers.phone'),
            render: (row) => (
              <span className="inline-flex items-center gap-1">
                <Phone className="h-4 w-4 text-neutral-400" />
                <bdi dir="ltr">{String(row.phone || '-')}</bdi>
              </span>
            ),
          },
          {
            key: 'contact',
            header: t('customers.emailOrAddress'),
            render: (row) =>
              row.email || row.address ? (
                <div className="max-w-40 space-y-0.5 text-sm xl:max-w-xs">
                  {row.email ? (
                    <div className="flex items-center gap-1" title={String(row.email)}>
                      <Mail className="h-4 w-4 shrink-0 text-neutral-400" />
                      <bdi className="truncate">{String(row.email)}</bdi>
                    </div>
                  ) : null}
                  {row.address ? (
                    <div className="flex items-center gap-1 truncate" title={String(row.address)}>
                      <MapPin className="h-4 w-4 shrink-0 text-neutral-400" />
                      <span className="truncate">{String(row.address)}</span>
                    </div>
                  ) : null}
                </div>
              ) : (
                '-'
              ),
          },
          {
            key: 'sales',
            header: t('customers.ordersCountAndTotal'),
            render: (row) => (
              <div data-testid="customer-figures">
                <div className="whitespace-nowrap font-bold">{money(figureOf(row).total)}</div>
                <div className="text-xs text-neutral-500">
                  {digits(figureOf(row).count)} {t('customers.ordersCountLabel', { count: figureOf(row).count })}
                </div>
              </div>
            ),
          },
        ]}
        actions={(row) => rowActions(row, !wide)}
        card={(row) => (
          <div className="space-y-2" data-testid="customer-row">
            <div className="flex items-start justify-between gap-2">
              <span className="font-bold">{String(row.name ?? '')}</span>
              {row.date_created ? <span className="text-xs text-neutral-500">{formatDate(row.date_created, isPersian)}</span> : null}
            </div>
            {row.phone ? (
              <a href={`tel:${dialledNumber(row.phone)}`} className="block text-sm text-blue-700 dark:text-blue-300" dir="ltr">
                {String(row.phone)}
              </a>
            ) : null}
            {row.email ? <div className="text-sm">{String(row.email)}</div> : null}
            {row.address ? <div className="line-clamp-2 text-sm text-neutral-600 dark:text-neutral-400">{String(row.address)}</div> : null}
            <div className="flex items-center justify-between rounded-lg bg-neutral-50 p-2 text-sm dark:bg-neutral-900" data-testid="customer-figures">
              <span>
                {t('customers.totalSpent')}: <b>{money(figureOf(row).total)}</b>
              </span>
              <span>
                {digits(figureOf(row).count)} {t('customers.ordersCountLabel', { count: figureOf(row).count })}
              </span>
            </div>
          </div>
        )}
      />
      <ListPager page={page} pageSize={pageSize} total={total} onPage={setPage} onPageSize={setPageSize} />
      <Modal isOpen={formOpen} onClose={() => setFormOpen(false)} closeOnBackdrop={false} maxWidth="lg" title={editing ? t('customers.editCustomerTitle') : t('customers.addNewCustomer')}>
        <form
          className="space-y-3"
          data-testid="customer-form"
          onSubmit={(e) => {
            e.preventDefault();
            void save();
          }}
        >
          <Input label={t('customers.customerName')} placeholder={t('customers.namePlaceholder')} required {...field('name')} data-testid="customer-name" />
          <Input label={t('customers.phoneLabel')} placeholder="09123456789" dir="ltr" {...field('phone')} data-testid="customer-phone" />
          <Input label={t('customers.email')} type="email" placeholder="name@example.com" dir="ltr" {...field('email')} data-testid="customer-email" />
          <label className="block space-y-1 text-sm">
            <span className="font-medium">{t('customers.deliveryAddressLabel')}</span>
            <textarea rows={2} className={textArea} placeholder={t('customers.addressPlaceholder')} {...field('address')} />
          </label>
          <label className="block space-y-1 text-sm">
            <span className="font-medium">{t('customers.notesLabel')}</span>
            <textarea rows={2} className={textArea} placeholder={t('customers.notesPlaceholder')} {...field('notes')} />
          </label>
          <ListAlert message={formMessage} />
          <div className="flex justify-end gap-2">
            <Button type="button" variant="outline" onClick={() => setFormOpen(false)}>
              {t('common.cancel')}
            </Button>
            <Button type="submit" disabled={press.isBusy('form')} isLoading={press.isBusy('form')} data-testid="customer-save">
              {editing ? t('customers.saveChanges') : t('customers.submitCustomer')}
            </Button>
          </div>
        </form>
      </Modal>
      <Modal isOpen={!!history} onClose={() => setHistory(null)} maxWidth="lg" title={history ? `${t('customers.historyTitle')} ${String(history.customer.name ?? '')}` : ''}>
        {history && (
          <div className="space-y-3" data-testid="customer-history-dialog">
            {history.loading ? (
              <p className="text-sm text-neutral-500">{t('common.loading')}</p>
            ) : history.orders.length === 0 ? (
              <p className="text-sm text-neutral-500">{t('customers.noOrdersForCustomer')}</p>
            ) : (
              <ul className="max-h-[400px] space-y-2 overflow-y-auto">
                {history.orders.map((order) => (
                  <li key={String(order.id)} className="flex items-center justify-between gap-3 rounded-lg border border-neutral-200 p-2 text-sm dark:border-neutral-800">
                    <div>
                      <div className="font-mono font-bold">{String(order.order_number ?? '')}</div>
                      <div className="text-xs text-neutral-500">{formatDate(order.date_created, isPersian)}</div>
                    </div>
                    <div className="flex items-center gap-2">
                      <span className="font-medium">{money(orderAmount(order))}</span>
                      <OrderStatusBadge status={order.status} />
                    </div>
                  </li>
                ))}
              </ul>
            )}
            {history.total > HISTORY_PAGE && (
              <Pagination
                currentPage={history.page}
                totalPages={Math.ceil(history.total / HISTORY_PAGE)}
                totalItems={history.total}
                pageSize={HISTORY_PAGE}
                pageSizeOptions={[HISTORY_PAGE]}
                onPageChange={(next) => void showHistory(history.customer, next)}
                onPageSizeChange={() => undefined}
              />
            )}
            <div className="flex justify-end">
              <Button variant="outline" onClick={() => setHistory(null)}>
                {t('common.close')}
              </Button>
            </div>
          </div>
        )}
      </Modal>
    </div>
  );
}
