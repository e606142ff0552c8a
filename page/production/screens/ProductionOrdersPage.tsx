// Work orders: issued for one product with the run split over its variants (every piece planned),
// followed through the seven stages with a contractor and a fee per piece, and completed. The store
// credits the contractors' fees when the order becomes completed, once; nothing here moves stock.
import { useCallback, useEffect, useRef, useState } from 'react';
import { CheckCircle2, ClipboardList, Plus, Trash2 } from 'lucide-react';
import { storageManager } from '../../store/storage';
import { useTranslation } from '../../i18n';
import { variantSpecs } from '../../catalog/variantPicker';
import { StoreProductPicker } from '../../catalog/StoreProductPicker';
import { confirmAction } from '../../shell/confirmAction';
import { normalizeId, type StoredRecord } from '../../store/records';
import { Button, Input, Modal, NumberInput, PageHeader, Select, useNumberProblems } from '../../ui';
import { cutNumberPrefix, newOrderStages, PRODUCTION_ORDER_STATUSES, splitRun, STAGE_STATUSES } from '../production-records';
import { DialogFooter, ListFilters, OrderStatusBadge, PagedTable, useMoney, WriteError } from './productionParts';
import { ORDER_STATUS_LABELS, SPECIALTY_LABELS, STAGE_LABELS, STAGE_STATUS_LABELS, useProductionTexts } from './productionTexts';
import { useProductionWrite } from './useProductionWrite';

type R = StoredRecord;
const TAG = '[ProductionOrdersPage]';
const FILTERED_STATUSES = PRODUCTION_ORDER_STATUSES.filter((s) => s !== 'draft');

interface IssueForm {
  order_number: string;
  product_id: number;
  bom_id: number;
  target_warehouse_id: number;
  total_quantity: number | null;
  notes: string;
}

interface Choices {
  /** The shop's first product (the dialog's default), or null. */
  product: R | null;
  warehouses: R[];
}
/** Bills of one product the dialog offers: a product has a few versions at most. */
const BILLS_OF_A_PRODUCT = 50;

const proposedNumber = () => `${cutNumberPrefix()}${100 + Math.floor(Math.random() * 900)}`;

export function ProductionOrdersPage() {
  const text = useProductionTexts();
  const { t } = useTranslation();
  const captions = { size: t('orders.size'), color: t('orders.color') };
  const { money, digits, currencyWord } = useMoney();
  const writer = useProductionWrite(TAG);
  // A number field that refuses its text holds its dialog's save.
  const numbers = useNumberProblems();
  const [orders, setOrders] = useState<R[]>([]);
  const [total, setTotal] = useState(0);
  const [totalPages, setTotalPages] = useState(1);
  // The dialog's product, as the picker gave it.
  const [product, setProduct] = useState<R | null>(null);
  const [warehouses, setWarehouses] = useState<R[]>([]);
  const [bills, setBills] = useState<R[]>([]);
  const [contractors, setContractors] = useState<R[]>([]);
  const [loading, setLoading] = useState(true);
  const [loadFailed, setLoadFailed] = useState(false);
  const [search, setSearch] = useState('');
  const [status, setStatus] = useState('all');
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(25);
  const [issue, setIssue] = useState<IssueForm | null>(null);
  const [variants, setVariants] = useState<R[]>([]);
  const [split, setSplit] = useState<Map<number, number>>(new Map());
  const [selected, setSelected] = useState<R | null>(null);
  const [rows, setRows] = useState<R[]>([]);
  const latest = useRef(0);

  const loadOrders = useCallback(async () => {
    const request = ++latest.current;
    setLoading(true);
    try {
      const answer = await storageManager.getAdapter().getPaginatedProductionOrders({ page, limit: pageSize, search, status });
      if (request !== latest.current) return;
      setOrders(answer?.items ?? []);
      setTotal(answer?.totalCount ?? 0);
      setTotalPages(answer?.totalPages ?? 1);
      setLoadFailed(false);
    } catch (error) {
      console.error('Error loading production orders data:', error);
      if (request === latest.current) setLoadFailed(true);
    } finally {
      if (request === latest.current) setLoading(false);
    }
  }, [page, pageSize, search, status]);
  useEffect(() => void loadOrders(), [loadOrders]);

  // The dialog's defaults (first product, its formula, first warehouse) come from these lists, so opening
  // it waits for them rather than opening empty when pressed before they arrive.
  const choices = useRef<Promise<Choices> | null>(null);
  const loadChoices = useCallback(() => {
    const pending = (async (): Promise<Choices> => {
      try {
        const adapter = storageManager.getAdapter();
        const [p, w, c] = await Promise.all([adapter.getPaginatedProducts({ page: 1, limit: 1 }), adapter.getWarehouses(), adapter.getContractors()]);
        setWarehouses(w ?? []);
        setContractors(c ?? []);
        return { product: p?.items[0] ?? null, warehouses: w ?? [] };
      } catch (error) {
        console.error('Error loading production orders data:', error);
        return { product: null, warehouses: [] };
      }
    })();
    choices.current = pending;
    return pending;
  }, []);
  useEffect(() => void loadChoices(), [loadChoices]);

  // The product's own bills and variants are read when it is chosen; its first bill is proposed.
  const chooseProduct = async (chosen: R | null, run: number, form: IssueForm) => {
    const productId = normalizeId(chosen?.id) ?? 0;
    setProduct(chosen);
    setIssue({ ...form, product_id: productId, bom_id: 0 });
    const adapter = storageManager.getAdapter();
    const [found, ownBills] = productId
      ? await Promise.all([adapter.getVariantsByProductId(productId), adapter.getPaginatedBillOfMaterials({ product_id: productId, page: 1, limit: BILLS_OF_A_PRODUCT })])
      : [[], null];
    setBills(ownBills?.items ?? []);
    const firstBill = normalizeId(ownBills?.items[0]?.id) ?? 0;
    setIssue((now) => (now && now.product_id === productId ? { ...now, bom_id: firstBill } : now));
    setVariants(found ?? []);
    setSplit(splitRun(run, (found ?? []).map((v) => normalizeId(v.id) as number)));
  };

  const openIssue = async () => {
    writer.clearError();
    const loaded = await (choices.current ?? loadChoices());
    const form: IssueForm = { order_number: proposedNumber(), product_id: normalizeId(loaded.product?.id) ?? 0, bom_id: 0, target_warehouse_id: normalizeId(loaded.warehouses[0]?.id) ?? 0, total_quantity: 100, notes: '' };
    await chooseProduct(loaded.product, 100, form);
  };

  const issueOrder = async () => {
    if (!issue || !issue.product_id || !issue.order_number.trim()) return;
    const run = issue.total_quantity ?? 0;
    const order: R = {
      order_number: issue.order_number.trim(),
      product_id: issue.product_id,
      bom_id: issue.bom_id || null,
      target_warehouse_id: issue.target_warehouse_id || null,
      total_quantity: run,
      status: 'cutting',
      notes: issue.notes.trim(),
    };
    const items = [...split.entries()].sort((a, b) => a[0] - b[0]).map(([variant_id, quantity_planned]) => ({ variant_id, quantity_planned }));
    if (await writer.run('create production order', () => storageManager.getAdapter().saveProductionOrder(order, items, newOrderStages(run)))) {
      setIssue(null);
      await loadOrders();
    }
  };

  const openStages = (order: R) => {
    writer.clearError();
    setSelected(order);
    const stored = (order.stages as R[] | undefined) ?? [];
    setRows(stored.length > 0 ? stored.map((s) => ({ ...s })) : newOrderStages(order.total_quantity, false));
  };

  const setRow = (index: number, change: R) =>
    setRows(rows.map((row, i) => {
      if (i !== index) return row;
      const next = { ...row, ...change };
      if ('unit_fee' in change || 'quantity_received' in change) next.total_fee = (Number(next.unit_fee) || 0) * (Number(next.quantity_received) || 0);
      return next;
    }));

  const saveStages = async (complete: boolean) => {
    if (!selected) return;
    const header: R = { id: selected.id, ...(complete ? { status: 'completed' } : {}) };
    const stages = rows.map(({ contractor_name: _name, ...row }) => row);
    if (await writer.run(complete ? 'complete production order' : 'update production stages', () => storageManager.getAdapter().saveProductionOrder(header, undefined, stages))) {
      setSelected(null);
      await Promise.all([loadOrders(), loadChoices()]);
    }
  };

  const remove = async (order: R) => {
    const question = order.status === 'completed' ? text('deleteCompletedOrderQuestion') : text('deleteOrderQuestion');
    if (!(await confirmAction(question))) return;
    if (await writer.run('delete production order', () => storageManager.getAdapter().deleteProductionOrder(order.id), { failure: 'deleteFailed' })) await loadOrders();
  };

  const productText = (o: R) => String(o.product_name || text('productCode', { id: String(o.product_id ?? '') }));
  const splitSum = [...split.values()].reduce((s, n) => s + n, 0);

  return (
    <div data-testid="production-orders-page">
      <PageHeader title={text('ordersTitle')} action={<Button disabled={!writer.allowed()} icon={<Plus className="h-4 w-4" />} onClick={() => void openIssue()}>{text('addOrder')}</Button>} />
      <ListFilters
        search={search}
        onSearch={(s) => { setSearch(s); setPage(1); }}
        placeholder={text('searchOrders')}
        filter={status}
        onFilter={(s) => { setStatus(s); setPage(1); }}
        filterLabel={text('colStatus')}
        filterOptions={[{ value: 'all', label: text('allStatuses') }, ...FILTERED_STATUSES.map((s) => ({ value: s, label: text.label(ORDER_STATUS_LABELS, s) }))]}
      />
      <WriteError message={loadFailed ? text('loadFailed') : !issue && !selected ? writer.error : null} />
      <PagedTable
        loading={loading && orders.length === 0}
        loadingText={text('loadingOrders')}
        page={page}
        totalPages={totalPages}
        totalItems={total}
        pageSize={pageSize}
        onPage={setPage}
        onPageSize={setPageSize}
        data={orders}
        keyExtractor={(o) => String(o.id)}
        emptyMessage={text('noOrders')}
        actions={(o) => (
          <div className="flex flex-wrap gap-1">
            <Button size="sm" variant="outline" icon={<ClipboardList className="h-4 w-4" />} onClick={() => openStages(o)}>{text('follow')}</Button>
            <Button size="sm" variant="ghost" icon={<Trash2 className="h-4 w-4" />} onClick={() => void remove(o)} disabled={writer.busy || !writer.allowed()}>{text('delete')}</Button>
          </div>
        )}
        columns={[
          { key: 'number', header: text('colOrderNumber'), render: (o) => <span dir="ltr">{String(o.order_number ?? '')}</span> },
          { key: 'product', header: text('colProductTitle'), render: productText },
          { key: 'run', header: text('colRun'), render: (o) => digits(o.total_quantity) },
          { key: 'warehouse', header: text('colTargetWarehouse'), render: (o) => String(o.target_warehouse_name || text('mainWarehouse')) },
          { key: 'status', header: text('colStatus'), render: (o) => <OrderStatusBadge status={o.status} /> },
        ]}
      />

      <Modal
        isOpen={issue !== null}
        onClose={() => setIssue(null)}
        title={text('issueTitle')}
        maxWidth="2xl"
        footer={<DialogFooter onCancel={() => setIssue(null)} onSubmit={() => void issueOrder()} busy={writer.busy} disabled={numbers.anyRefused || !issue?.product_id || !issue?.order_number.trim()} submitLabel={text('issueSubmit')} />}
      >
        {issue && (
          <div className="grid gap-3 sm:grid-cols-2">
            <Input label={text('fieldOrderNumber')} dir="ltr" value={issue.order_number} onChange={(e) => setIssue({ ...issue, order_number: e.target.value })} required />
            <StoreProductPicker
              label={text('fieldOrderProduct')}
              value={issue.product_id || null}
              chosen={product}
              emptyLabel={text('chooseProduct')}
              onChange={(picked) => void chooseProduct(picked, issue.total_quantity ?? 0, issue)}
            />
            <Select label={text('fieldBom')} value={issue.bom_id} onChange={(e) => setIssue({ ...issue, bom_id: Number(e.target.value) })} options={bills.map((b) => ({ value: normalizeId(b.id) ?? 0, label: `${String(b.name ?? '')} (${String(b.version ?? '')})` }))}>
              <option value={0}>{text('noBom')}</option>
            </Select>
            <Select label={text('fieldWarehouse')} value={issue.target_warehouse_id} onChange={(e) => setIssue({ ...issue, target_warehouse_id: Number(e.target.value) })} options={warehouses.map((w) => ({ value: normalizeId(w.id) ?? 0, label: String(w.name ?? '') }))}>
              {warehouses.length === 0 && <option value={0}>{text('noWarehouse')}</option>}
            </Select>
            <NumberInput
              label={text('fieldTotal')}
              whole
              notNegative
              value={issue.total_quantity}
              onProblemChange={numbers.watch('total')}
              onValueChange={(v) => {
                setIssue({ ...issue, total_quantity: v });
                setSplit(splitRun(v ?? 0, variants.map((x) => normalizeId(x.id) as number)));
              }}
            />
            {variants.length > 0 && (
              <div className="sm:col-span-2">
                <h4 className="mb-2 text-sm font-semibold">{text('splitHeading')}</h4>
                <div className="grid grid-cols-2 gap-2 md:grid-cols-4">
                  {variants.map((v) => {
                    const id = normalizeId(v.id) as number;
                    return (
                      <NumberInput key={id} id={`split-${id}`} label={variantSpecs(v, captions)} whole notNegative value={split.get(id) ?? 0} onValueChange={(q) => setSplit(new Map(split).set(id, q ?? 0))} onProblemChange={numbers.watch(`split-${id}`)} />
                    );
                  })}
                </div>
                <p className={`mt-2 text-xs ${splitSum === (issue.total_quantity ?? 0) ? 'text-neutral-500' : 'text-amber-700 dark:text-amber-300'}`}>
                  {text('splitSum', { sum: splitSum, total: issue.total_quantity ?? 0 })}
                </p>
              </div>
            )}
            <Input className="sm:col-span-2" label={text('fieldWorkshopNotes')} placeholder={text('fieldWorkshopNotesHint')} value={issue.notes} onChange={(e) => setIssue({ ...issue, notes: e.target.value })} />
            <div className="sm:col-span-2"><WriteError message={writer.error} /></div>
          </div>
        )}
      </Modal>

      <Modal
        isOpen={selected !== null}
        onClose={() => setSelected(null)}
        // The document number is isolated left to right, so a Persian title never reverses it.
        title={text('stagesTitle', { number: `\u2066${String(selected?.order_number ?? '')}\u2069` })}
        maxWidth="4xl"
        footer={<DialogFooter onCancel={() => setSelected(null)} onSubmit={() => void saveStages(false)} busy={writer.busy} disabled={numbers.anyRefused || !writer.allowed()} submitLabel={text('saveStages')} />}
      >
        {selected && (
          <div className="flex flex-col gap-4">
            <div className="flex flex-wrap items-center justify-between gap-3 rounded-lg bg-neutral-50 px-4 py-3 text-sm dark:bg-neutral-900">
              <span>{text('productPrefix')}<strong>{productText(selected)}</strong></span>
              <span>{text('runPrefix')}<strong>{text('pieces', { count: Number(selected.total_quantity) || 0 })}</strong></span>
              {selected.status === 'completed' ? (
                <span className="flex items-center gap-1 text-emerald-700 dark:text-emerald-300"><CheckCircle2 className="h-4 w-4" />{text('completedNote')}</span>
              ) : (
                <Button variant="primary" icon={<CheckCircle2 className="h-4 w-4" />} disabled={writer.busy || !writer.allowed()} onClick={() => void saveStages(true)}>{text('completeOrder')}</Button>
              )}
            </div>
            <h4 className="text-sm font-semibold">{text('stagesHeading')}</h4>
            {rows.map((row, index) => (
              <div key={String(row.id ?? index)} data-testid={`stage-${String(row.stage_type)}`} className="grid gap-2 rounded-lg border border-neutral-200 p-3 sm:grid-cols-2 lg:grid-cols-4 dark:border-neutral-800">
                <div className="font-semibold sm:col-span-2 lg:col-span-4">{text('stageCaption', { n: index + 1, label: text.label(STAGE_LABELS, row.stage_type) })}</div>
                <Select id={`stage-${index}-status`} label={text('fieldStageStatus')} value={String(row.status ?? 'pending')} onChange={(e) => setRow(index, { status: e.target.value })} options={STAGE_STATUSES.map((s) => ({ value: s, label: text.label(STAGE_STATUS_LABELS, s) }))} />
                <Select id={`stage-${index}-contractor`} label={text('fieldContractor')} value={normalizeId(row.contractor_id) ?? 0} onChange={(e) => setRow(index, { contractor_id: Number(e.target.value) || null })} options={contractors.map((c) => ({ value: normalizeId(c.id) ?? 0, label: `${String(c.name ?? '')} (${text.label(SPECIALTY_LABELS, c.specialty)})` }))}>
                  <option value={0}>{text('inHouse')}</option>
                </Select>
                <NumberInput id={`stage-${index}-fee`} label={text('fieldUnitFee', { currency: currencyWord })} notNegative value={Number(row.unit_fee) || 0} onValueChange={(v) => setRow(index, { unit_fee: v ?? 0 })} onProblemChange={numbers.watch(`fee-${index}`)} />
                <NumberInput id={`stage-${index}-received`} label={text('fieldReceived')} whole notNegative value={Number(row.quantity_received) || 0} onValueChange={(v) => setRow(index, { quantity_received: v ?? 0 })} onProblemChange={numbers.watch(`received-${index}`)} />
                <div className="text-sm text-neutral-600 sm:col-span-2 lg:col-span-4 dark:text-neutral-300">
                  {text('stageFee')} <strong>{money(row.total_fee)}</strong>
                </div>
              </div>
            ))}
            <WriteError message={writer.error} />
          </div>
        )}
      </Modal>
    </div>
  );
}
