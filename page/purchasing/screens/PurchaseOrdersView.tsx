// Purchase orders: the list with receive, details and delete, and the editor that composes an order of
// finished goods or of raw materials and sends it to the supplier or receives it at once. Each action is
// one store operation, pressed once; the store books stock, material and the supplier's invoice.
import { useCallback, useEffect, useState } from 'react';
import { Eye, PackageCheck, Plus, Trash2, X } from 'lucide-react';
import { storageManager } from '../../store/storage';
import { useOrganization } from '../../account/OrganizationProvider';
import { confirmAction } from '../../shell/confirmAction';
import { formatDate, useTranslation } from '../../i18n';
import { normalizeId, type StoredRecord } from '../../store/records';
import { StoreVariantPicker } from '../../catalog/StoreVariantPicker';
import { useDebouncedValue } from '../../catalog/products/useDebouncedValue';
import { usePagedRows } from '../../inventory/screens/usePagedRows';
import { Badge, Button, Input, Modal, NumberInput, PageHeader, Select, useNumberProblems } from '../../ui';
import { PagedTable, useMoney, WriteError } from '../../production/screens/productionParts';
import { randomDigits } from '../../store/document-numbers';
import type { PurchaseOrdersViewProps } from '../../shell/screen-contracts';
import { type PurchaseType, variantLabel as labelOf } from '../purchasing-records';
import { usePurchasingTexts } from './purchasingTexts';
import { usePurchasingWrite } from './usePurchasingWrite';
import { RawMaterialPicker } from './RawMaterialPicker';

type R = StoredRecord;
const TAG = '[PurchaseOrdersView]';

interface EditorLine {
  variant_id: number | null;
  raw_material_id: number | null;
  name: string;
  unit: string;
  quantity: number;
  unit_cost: number;
}

const STATUS_BADGE: Record<string, [string, string]> = {
  received: ['purchasing.poStatusReceivedBadge', 'success'],
  ordered: ['purchasing.poStatusOrderedBadge', 'info'],
  partially_received: ['purchasing.poStatusPartialBadge', 'warning'],
  draft: ['purchasing.poStatusDraftBadge', 'neutral'],
  cancelled: ['purchasing.poStatusCancelledBadge', 'danger'],
};

const textOf = (v: unknown) => (v === undefined || v === null ? '' : String(v));
const drawNumber = () => `PO-${randomDigits(6)}`;

/** "Product - colour / size (SKU)" of a variant as a page of the variants list gives it. */
const variantLabel = (variant: R) => labelOf({ id: variant.id, sku: variant.sku, title: variant.product_title, color: variant.color_name, size: variant.size_name });

export function PurchaseOrdersView({ initialCreateMode }: PurchaseOrdersViewProps) {
  const { t, isPersian } = useTranslation();
  const text = usePurchasingTexts();
  const { money, digits, currency } = useMoney();
  const { activeOrganization } = useOrganization();
  const writer = usePurchasingWrite(TAG);
  const [suppliers, setSuppliers] = useState<R[]>([]);
  const [warehouses, setWarehouses] = useState<R[]>([]);
  const [materials, setMaterials] = useState<R[]>([]);
  const [loadFailed, setLoadFailed] = useState(false);
  const [searchText, setSearch] = useState('');
  const search = useDebouncedValue(searchText, 150).trim();
  const organizationId = normalizeId(activeOrganization?.id);
  const [shown, setShown] = useState<R | null>(null);
  const [shownLines, setShownLines] = useState<R[] | null>(null);

  // Editor state lives as long as the page; a successful save empties the lines and notes.
  const [editorOpen, setEditorOpen] = useState(initialCreateMode === true);
  const [type, setType] = useState<PurchaseType>('product');
  const [supplierId, setSupplierId] = useState(0);
  const [warehouseId, setWarehouseId] = useState(0);
  const [chosen, setChosen] = useState<number | null>(null);
  // The variant or material chosen in its picker, as the store's page gave it.
  const [pickedVariant, setPickedVariant] = useState<R | null>(null);
  const [pickedMaterial, setPickedMaterial] = useState<R | null>(null);
  const [quantity, setQuantity] = useState<number | null>(10);
  // A refused quantity or cost keeps the line from being added with the last readable value.
  const lineNumbers = useNumberProblems();
  const [unitCost, setUnitCost] = useState<number | null>(0);
  const [lines, setLines] = useState<EditorLine[]>([]);
  const [notes, setNotes] = useState('');
  const [number, setNumber] = useState(drawNumber);
  const [notice, setNotice] = useState<string | null>(null);
  const [quick, setQuick] = useState<{ name: string; contact: string; phone: string } | null>(null);

  // The editor's choices: few records each. The orders come a page at a time, searched in the store.
  const loadChoices = useCallback(async () => {
    try {
      const adapter = storageManager.getAdapter();
      const [s, w, m] = await Promise.all([adapter.getSuppliers(), adapter.getWarehouses(), adapter.getRawMaterials()]);
      setSuppliers(s ?? []);
      setWarehouses(w ?? []);
      setMaterials(m ?? []);
      setSupplierId((current) => current || normalizeId(s?.[0]?.id) || 0);
      setWarehouseId((current) => current || normalizeId(w?.[0]?.id) || 0);
      setLoadFailed(false);
    } catch (error) {
      console.error(`${TAG} Error loading suppliers and warehouses:`, error);
      setLoadFailed(true);
    }
  }, []);
  useEffect(() => void loadChoices(), [loadChoices, organizationId]);

  const list = usePagedRows(
    [organizationId, search],
    (page, limit) => storageManager.getAdapter().getPaginatedPurchaseOrders({ organization_id: organizationId, page, limit, ...(search ? { search } : {}) }),
    `${TAG} Error loading POs:`,
  );
  // After a write: the page, and the materials' stock the editor shows.
  const load = async () => {
    await Promise.all([list.reload(), loadChoices()]);
  };
  const paging = {
    items: list.rows,
    pager: { page: list.page, totalPages: Math.max(1, Math.ceil(list.total / list.pageSize)), totalItems: list.total, pageSize: list.pageSize, onPage: list.setPage, onPageSize: list.setPageSize },
  };

  const supplierName = (order: R) => textOf(order.supplier_name) || t('purchasing.generalSupplier');

  const typeBadge = (o: R) => <Badge variant={o.purchase_type === 'raw_material' ? 'warning' : 'info'} size="sm">{o.purchase_type === 'raw_material' ? text('typeRawMaterial') : text('typeProduct')}</Badge>;
  const statusBadge = (o: R) => {
    const [key, tone] = STATUS_BADGE[textOf(o.status)] ?? [null, 'neutral'];
    return <Badge variant={tone}>{key ? t(key) : textOf(o.status)}</Badge>;
  };

  const receive = async (order: R) => {
    if (await writer.run('updating status', () => storageManager.getAdapter().receivePurchaseOrder(order.id), 'receiveFailed')) await load();
  };

  const remove = async (order: R) => {
    if (!(await confirmAction(`${t('purchasing.confirmDeletePO')} (${textOf(order.purchase_number)})`))) return;
    if (await writer.run('deleting PO', () => storageManager.getAdapter().deletePurchaseOrder(order.id), 'deleteFailed')) {
      if (normalizeId(shown?.id) === normalizeId(order.id)) setShown(null);
      await load();
    }
  };

  const openDetails = async (order: R) => {
    setShown(order);
    setShownLines(null);
    try {
      setShownLines((await storageManager.getAdapter().getPurchaseOrderItems(order.id)) ?? []);
    } catch (error) {
      console.error(`${TAG} Error loading PO details:`, error);
      setShownLines([]);
    }
  };

  const materialOf = (id: unknown) => materials.find((m) => normalizeId(m.id) === normalizeId(id));
  const lineName = (line: R) => {
    if (normalizeId(line.raw_material_id) !== undefined) {
      const m = materialOf(line.raw_material_id);
      return m ? `${textOf(m.name)}${m.code ? ` (${textOf(m.code)})` : ''}` : `#${textOf(line.id)}`;
    }
    return textOf(line.variant_label) || (line.variant_sku ? `(${textOf(line.variant_sku)})` : `#${textOf(line.id)}`);
  };

  // ----- editor

  const chooseType = (next: PurchaseType) => {
    setType(next);
    setLines([]);
    setChosen(null);
    setPickedMaterial(null);
  };

  const choose = (id: number, variant?: R) => {
    setChosen(id);
    setPickedVariant(variant ?? null);
    setUnitCost(Number(variant?.cost ?? variant?.cost_price ?? variant?.buy_price ?? 0) || 0);
  };

  // The picker answers the material it found in the store; the line is made from that record.
  const chooseMaterial = (id: number, material: R) => {
    setChosen(id);
    setPickedMaterial(material);
    setUnitCost(Number(material.unit_cost) || 0);
  };

  const addLine = () => {
    setNotice(null);
    if (chosen === null) {
      setNotice(type === 'product' ? t('purchasing.pleaseSelectVariant') : text('needMaterial'));
      return;
    }
    // Pieces are whole; a material is bought by its unit (metres of fabric), any amount above zero.
    const raw = Number(quantity);
    const q = type === 'product' ? Math.max(1, Math.floor(raw) || 1) : raw > 0 ? raw : 1;
    const c = Math.max(0, Number(unitCost) || 0);
    const material = type === 'raw_material' && normalizeId(pickedMaterial?.id) === chosen ? pickedMaterial! : undefined;
    if (type === 'raw_material' && !material) return;
    const key = (l: EditorLine) => (type === 'product' ? l.variant_id : l.raw_material_id) === chosen;
    setLines((current) =>
      current.some(key)
        ? current.map((l) => (key(l) ? { ...l, quantity: l.quantity + q, unit_cost: c } : l))
        : [
            ...current,
            type === 'product'
              ? { variant_id: chosen, raw_material_id: null, name: pickedVariant && normalizeId(pickedVariant.id) === chosen ? variantLabel(pickedVariant) : `#${chosen}`, unit: '', quantity: q, unit_cost: c }
              : { variant_id: null, raw_material_id: chosen, name: `${textOf(material?.name)}${material?.code ? ` (${textOf(material.code)})` : ''}`, unit: textOf(material?.unit), quantity: q, unit_cost: c },
          ],
    );
    setChosen(null);
    setPickedVariant(null);
    setPickedMaterial(null);
    setQuantity(10);
    setUnitCost(0);
  };

  const sum = lines.reduce((s, l) => s + l.quantity * l.unit_cost, 0);

  const saveOrder = async (status: 'ordered' | 'received') => {
    setNotice(null);
    if (!supplierId) return setNotice(text('needSupplier'));
    if (!warehouseId) return setNotice(text('needWarehouse'));
    if (lines.length === 0) return;
    const order: R = { supplier_id: supplierId, warehouse_id: warehouseId, purchase_number: number, purchase_type: type, status, currency, subtotal: sum, discount: 0, tax: 0, total: sum, notes };
    const items = lines.map((l) => ({ variant_id: l.variant_id, raw_material_id: l.raw_material_id, quantity_ordered: l.quantity, quantity_received: status === 'received' ? l.quantity : 0, unit_cost: l.unit_cost, total: l.quantity * l.unit_cost }));
    if (await writer.run('creating PO', () => storageManager.getAdapter().savePurchaseOrder(order, items))) {
      setEditorOpen(false);
      setLines([]);
      setNotes('');
      setNumber(drawNumber());
      await load();
    }
  };

  const saveQuick = async () => {
    if (!quick) return;
    if (!quick.name.trim()) return setNotice(text('needSupplierName'));
    const record: R = { name: quick.name.trim(), ...(quick.contact.trim() ? { contact_name: quick.contact.trim() } : {}), ...(quick.phone.trim() ? { phone: quick.phone.trim() } : {}), status: 'active' };
    let saved: R | null = null;
    const done = await writer.run('creating quick supplier', async () => {
      saved = await storageManager.getAdapter().saveSupplier(record);
    });
    if (done && saved) {
      const made: R = saved;
      setSuppliers((current) => [...current, made]);
      setSupplierId(normalizeId(made.id) ?? 0);
      setQuick(null);
    }
  };

  const lineUnit = (l: { unit?: unknown }) => textOf(l.unit) || text('pieceWord');
  const chosenMaterial = type === 'raw_material' && chosen !== null && normalizeId(pickedMaterial?.id) === chosen ? pickedMaterial : undefined;

  return (
    <div data-testid="purchase-orders-view">
      <PageHeader
        title={t('purchasing.poViewTitle')}
        subtitle={t('purchasing.poViewSubtitle')}
        action={<Button disabled={!writer.allowed} icon={<Plus className="h-4 w-4" />} onClick={() => { writer.clearError(); setNotice(null); setEditorOpen(true); }}>{t('purchasing.createPOBtn')}</Button>}
      />
      <div className="mb-4 rounded-xl border border-neutral-200 bg-white p-4 dark:border-neutral-800 dark:bg-neutral-950">
        <Input aria-label={t('purchasing.searchPOPlaceholder')} placeholder={t('purchasing.searchPOPlaceholder')} value={searchText} onChange={(e) => setSearch(e.target.value)} />
      </div>
      <WriteError message={loadFailed ? text('loadFailed') : !editorOpen ? writer.error : null} />
      <PagedTable
        loading={list.isLoading && list.rows.length === 0}
        loadingText={t('common.loading')}
        {...paging.pager}
        data={paging.items}
        keyExtractor={(o) => String(o.id)}
        emptyMessage={t('purchasing.noPOsFound')}
        actions={(o) => (
          // Below the wide layout the buttons show their icons only, so the column fits beside the others.
          <div className="flex gap-1">
            {o.status === 'ordered' ? (
              <Button size="sm" variant="outline" aria-label={t('purchasing.poReceiveStock')} title={t('purchasing.poReceiveStock')} disabled={writer.busy || !writer.allowed} icon={<PackageCheck className="h-4 w-4" />} onClick={() => void receive(o)}><span className="hidden xl:inline">{t('purchasing.poReceiveStock')}</span></Button>
            ) : null}
            <Button size="sm" variant="ghost" aria-label={t('purchasing.poDetails')} title={t('purchasing.poDetails')} icon={<Eye className="h-4 w-4" />} onClick={() => void openDetails(o)}><span className="hidden xl:inline">{t('purchasing.poDetails')}</span></Button>
            <Button size="sm" variant="ghost" aria-label={t('common.delete')} title={t('common.delete')} disabled={writer.busy || !writer.allowed} icon={<Trash2 className="h-4 w-4" />} onClick={() => void remove(o)} />
          </div>
        )}
        card={(o) => (
          <div className="flex flex-col gap-2">
            <div className="flex items-center justify-between gap-2">
              <span className="font-semibold" dir="ltr">{textOf(o.purchase_number)}</span>
              {statusBadge(o)}
            </div>
            <span className="text-sm">{supplierName(o)} {typeBadge(o)}</span>
            <span className="text-sm font-medium">{money(o.total)}</span>
          </div>
        )}
        columns={[
          {
            key: 'number',
            header: t('purchasing.poNumber'),
            render: (o) => (
              <span className="flex flex-col gap-1">
                <span className="flex items-center gap-2"><span dir="ltr" className="whitespace-nowrap font-medium">{textOf(o.purchase_number)}</span>{typeBadge(o)}</span>
                <span className="text-xs text-neutral-500">{o.date_created ? formatDate(o.date_created, isPersian) : ''}</span>
                {/* Narrower windows show the status here, in place of its own column. */}
                <span className="xl:hidden">{statusBadge(o)}</span>
              </span>
            ),
          },
          { key: 'supplier', header: t('purchasing.supplier'), render: (o) => supplierName(o) },
          { key: 'total', header: t('purchasing.poTotalInvoice'), render: (o) => <span className="whitespace-nowrap">{money(o.total)}</span> },
          { key: 'status', header: t('purchasing.poStatus'), className: 'hidden xl:table-cell', render: (o) => statusBadge(o) },
        ]}
      />

      <Modal isOpen={shown !== null} onClose={() => setShown(null)} title={`${t('purchasing.poDetailsTitle')} ${textOf(shown?.purchase_number)}`} maxWidth="lg" footer={<Button variant="outline" onClick={() => setShown(null)}>{t('common.close')}</Button>}>
        {shown && (
          <div className="flex flex-col gap-3 text-sm" data-testid="po-details">
            <div className="grid gap-2 sm:grid-cols-2">
              <span>{t('purchasing.supplier')}: <strong>{supplierName(shown)}</strong></span>
              <span>{text('orderType')} {typeBadge(shown)}</span>
              <span>{t('purchasing.poStatus')}: {statusBadge(shown)}</span>
              <span>{t('purchasing.totalCost')}: <strong>{money(shown.total)}</strong></span>
            </div>
            <h3 className="font-semibold">{text('itemsHeading')}</h3>
            {shownLines === null ? <p>{text('itemsLoading')}</p> : shownLines.length === 0 ? <p>{text('noItems')}</p> : (
              <ul className="divide-y divide-neutral-200 dark:divide-neutral-800">
                {shownLines.map((l) => (
                  <li key={String(l.id)} className="flex items-center justify-between gap-2 py-2">
                    <span>{lineName(l)}</span>
                    <span className="text-neutral-500"><bdi>{digits(l.quantity_ordered ?? l.quantity_received)} {lineUnit({ unit: materialOf(l.raw_material_id)?.unit })}</bdi> × <bdi>{money(l.unit_cost)}</bdi></span>
                    <strong>{money(l.total)}</strong>
                  </li>
                ))}
              </ul>
            )}
          </div>
        )}
      </Modal>

      <Modal
        isOpen={editorOpen}
        onClose={() => setEditorOpen(false)}
        title={t('purchasing.createPOModalTitle')}
        maxWidth="3xl"
        footer={
          <div className="flex flex-wrap justify-end gap-2">
            <Button variant="outline" onClick={() => setEditorOpen(false)}>{t('common.cancel')}</Button>
            <Button variant="outline" disabled={lines.length === 0 || writer.busy || !writer.allowed} isLoading={writer.busy} onClick={() => void saveOrder('ordered')}>{t('purchasing.submitPOToSupplier')}</Button>
            <Button disabled={lines.length === 0 || writer.busy || !writer.allowed} isLoading={writer.busy} icon={<PackageCheck className="h-4 w-4" />} onClick={() => void saveOrder('received')}>{t('purchasing.instantReceive')}</Button>
          </div>
        }
      >
        <div className="flex flex-col gap-4" data-testid="po-editor">
          <div className="grid grid-cols-2 gap-2">
            {(['product', 'raw_material'] as const).map((kind) => (
              <Button key={kind} variant={type === kind ? 'primary' : 'outline'} onClick={() => chooseType(kind)}>{kind === 'product' ? text('typeProductToggle') : text('typeRawToggle')}</Button>
            ))}
          </div>
          <div className="grid gap-3 sm:grid-cols-2">
            <div className="grid gap-1">
              <Select label={t('purchasing.selectSupplierLabel')} value={supplierId} onChange={(e) => setSupplierId(Number(e.target.value))} options={[{ value: 0, label: suppliers.length === 0 ? text('noSupplierYet') : text('chooseSupplier') }, ...suppliers.map((s) => ({ value: normalizeId(s.id) ?? 0, label: textOf(s.name) }))]} />
              <button type="button" className="self-start text-xs font-medium text-blue-700 hover:underline dark:text-blue-300" onClick={() => setQuick({ name: '', contact: '', phone: '' })}>+ {text('newSupplierLink')}</button>
            </div>
            <Select label={type === 'raw_material' ? text('rawWarehouseLabel') : t('purchasing.selectWarehouseLabel')} value={warehouseId} onChange={(e) => setWarehouseId(Number(e.target.value))} options={warehouses.map((w) => ({ value: normalizeId(w.id) ?? 0, label: textOf(w.name) }))} />
          </div>
          <fieldset className="grid gap-3 rounded-xl border border-neutral-200 p-3 dark:border-neutral-800">
            <legend className="px-1 text-sm font-semibold">{type === 'raw_material' ? text('rawItemsTitle') : t('purchasing.selectItemsBoxTitle')}</legend>
            {type === 'product' ? (
              <StoreVariantPicker organizationId={organizationId} value={chosen !== null && pickedVariant && normalizeId(pickedVariant.id) === chosen ? pickedVariant : null} onChange={(v) => choose(normalizeId(v.id) ?? 0, v)} label={t('purchasing.selectVariantLabel')} placeholder={t('purchasing.selectVariantPlaceholder')} />
            ) : (
              <RawMaterialPicker value={chosen} chosen={pickedMaterial} onChange={chooseMaterial} label={text('rawPickerLabel')} placeholder={text('rawPickerSearchHint')} />
            )}
            <div className="grid gap-3 sm:grid-cols-[1fr_1fr_auto] sm:items-end">
              <NumberInput label={chosenMaterial ? text('rawQuantity', { unit: textOf(chosenMaterial.unit) || text('unitWord') }) : t('purchasing.quantityLabel')} notNegative whole={type === 'product'} value={quantity} onValueChange={setQuantity} onProblemChange={lineNumbers.watch('quantity')} />
              <NumberInput label={t('purchasing.unitCostLabel')} notNegative value={unitCost} onValueChange={setUnitCost} onProblemChange={lineNumbers.watch('cost')} />
              <Button variant="outline" disabled={chosen === null || lineNumbers.anyRefused} icon={<Plus className="h-4 w-4" />} onClick={addLine}>{t('purchasing.addBtn')}</Button>
            </div>
          </fieldset>
          {lines.length === 0 ? <p className="text-sm text-neutral-500">{t('purchasing.noItemsAdded')}</p> : (
            <div className="flex flex-col gap-1">
              <ul className="divide-y divide-neutral-200 dark:divide-neutral-800">
                {lines.map((l) => (
                  <li key={`${l.variant_id ?? ''}-${l.raw_material_id ?? ''}`} className="flex items-center justify-between gap-2 py-2 text-sm">
                    <span className="font-medium">{l.name}</span>
                    <span className="text-neutral-500"><bdi>{digits(l.quantity)} {lineUnit(l)}</bdi> × <bdi>{money(l.unit_cost)}</bdi></span>
                    <strong>{money(l.quantity * l.unit_cost)}</strong>
                    <Button size="sm" variant="ghost" aria-label={t('purchasing.deleteItem')} title={t('purchasing.deleteItem')} icon={<X className="h-4 w-4" />} onClick={() => setLines((current) => current.filter((x) => x !== l))} />
                  </li>
                ))}
              </ul>
              <p className="text-end text-sm">{t('purchasing.poTotalSum')} <strong>{money(sum)}</strong></p>
            </div>
          )}
          <label className="grid gap-1 text-sm">
            <span className="font-medium">{t('purchasing.poNotesOptional')}</span>
            <textarea rows={2} className="rounded-lg border border-neutral-300 bg-white px-3 py-2 dark:border-neutral-700 dark:bg-neutral-900" placeholder={t('purchasing.poNotesPlaceholder')} value={notes} onChange={(e) => setNotes(e.target.value)} />
          </label>
          <WriteError message={notice ?? writer.error} />
        </div>
      </Modal>

      <Modal
        isOpen={quick !== null}
        onClose={() => setQuick(null)}
        title={text('quickSupplierTitle')}
        maxWidth="md"
        footer={
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={() => setQuick(null)}>{t('common.cancel')}</Button>
            <Button disabled={writer.busy || !writer.allowed} isLoading={writer.busy} onClick={() => void saveQuick()}>{text('quickSave')}</Button>
          </div>
        }
      >
        {quick && (
          <div className="grid gap-3">
            <Input label={text('quickName')} placeholder={text('quickNameHint')} value={quick.name} onChange={(e) => setQuick({ ...quick, name: e.target.value })} required autoFocus />
            <Input label={text('quickContact')} placeholder={text('quickContactHint')} value={quick.contact} onChange={(e) => setQuick({ ...quick, contact: e.target.value })} />
            <Input label={text('quickPhone')} placeholder="09121234567" dir="ltr" value={quick.phone} onChange={(e) => setQuick({ ...quick, phone: e.target.value })} />
            <WriteError message={notice ?? writer.error} />
          </div>
        )}
      </Modal>
    </div>
  );
}
