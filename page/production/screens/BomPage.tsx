// Bills of materials: for each product, the materials one garment takes with a waste allowance, and the
// material cost of one piece by the one cost rule (waste included) in the list, the detail and the editor.
import { useState } from 'react';
import { Eye, Pencil, Plus, Search, Trash2, X } from 'lucide-react';
import { storageManager } from '../../store/storage';
import { confirmAction } from '../../shell/confirmAction';
import { formatNumber } from '../../i18n';
import { normalizeId, type StoredRecord } from '../../store/records';
import { Badge, Button, Input, Modal, NumberInput, PageHeader, useNumberProblems } from '../../ui';
import { bomUnitCost } from '../production-records';
import { DialogFooter, StorePagedTable, useMoney, useStorePaging, WriteError } from './productionParts';
import { useProductionTexts } from './productionTexts';
import { useProductionWrite } from './useProductionWrite';
import { StoreProductPicker } from '../../catalog/StoreProductPicker';
import { RawMaterialPicker } from '../../purchasing/screens/RawMaterialPicker';

type R = StoredRecord;
const TAG = '[BomPage]';

interface BillForm {
  product_id: number;
  name: string;
  version: string;
  waste_percentage: number | null;
  notes: string;
}
interface Line {
  raw_material_id: number;
  quantity_required: number | null;
  notes: string;
}

export function BomPage() {
  const text = useProductionTexts();
  const { money, digits } = useMoney();
  const writer = useProductionWrite(TAG);
  // A number field that refuses its text holds its dialog's save.
  const numbers = useNumberProblems();
  // The materials the open editor's lines name, as the bill or the picker gave them (for units and cost).
  const [materialById, setMaterialById] = useState<Map<number, R>>(new Map());
  // The shop's first material (a new bill's first line), or null when the shop has none.
  const [firstMaterial, setFirstMaterial] = useState<R | null>(null);
  // The product of the open editor, as the picker gave it (or as the bill names it).
  const [product, setProduct] = useState<R | null>(null);
  const [search, setSearch] = useState('');
  const [editing, setEditing] = useState<R | null>(null);
  const [form, setForm] = useState<BillForm | null>(null);
  const [lines, setLines] = useState<Line[]>([]);
  const [detail, setDetail] = useState<R | null>(null);

  // One page, searched in the store; each bill comes with its lines, product title and cost.
  const list = useStorePaging(
    [search.trim()],
    (page, limit) => storageManager.getAdapter().getPaginatedBillOfMaterials({ page, limit, ...(search.trim() ? { search: search.trim() } : {}) }),
    'Error loading BOMs:',
  );
  const load = list.reload;

  const productText = (b: R) => String(b.product_name || text('productCode', { id: String(b.product_id ?? '') }));
  const firstMaterialId = normalizeId(firstMaterial?.id) ?? 0;

  const openEditor = async (bill: R | null) => {
    writer.clearError();
    let first: R | null = null;
    try {
      first = (await storageManager.getAdapter().getPaginatedRawMaterials({ page: 1, limit: 1 })).items[0] ?? null;
    } catch (error) {
      console.error('Error loading materials:', error);
    }
    setFirstMaterial(first);
    const stored = (bill?.items as R[] | undefined) ?? [];
    const named = [first, ...stored.map((l) => l.raw_material as R | undefined)].filter((m): m is R => !!m);
    setMaterialById(new Map(named.map((m) => [normalizeId(m.id) as number, m])));
    setEditing(bill);
    const firstId = normalizeId(first?.id) ?? 0;
    if (!bill) {
      setProduct(null);
      setForm({ product_id: 0, name: text('newBomNameEmpty'), version: 'v1.0', waste_percentage: 5, notes: '' });
      setLines([{ raw_material_id: firstId, quantity_required: 1.5, notes: text('mainFabric') }]);
      return;
    }
    setProduct({ id: bill.product_id, title: bill.product_name ?? productText(bill) });
    setForm({
      product_id: normalizeId(bill.product_id) ?? 0,
      name: String(bill.name ?? ''),
      version: String(bill.version || 'v1.0'),
      waste_percentage: Number(bill.waste_percentage) || 0,
      notes: String(bill.notes ?? ''),
    });
    setLines(
      stored.length > 0
        ? stored.map((l) => ({ raw_material_id: normalizeId(l.raw_material_id) ?? 0, quantity_required: Number(l.quantity_required) || 0, notes: String(l.notes ?? '') }))
        : [{ raw_material_id: firstId, quantity_required: 1, notes: '' }],
    );
  };

  const estimate = form ? bomUnitCost(lines as unknown as R[], materialById, form.waste_percentage ?? 0) : 0;
  const linesValid = lines.every((l) => l.raw_material_id > 0 && (l.quantity_required ?? 0) >= 0);
  const canSave = !!form && form.product_id > 0 && !!form.name.trim() && linesValid && !writer.busy;

  const save = async () => {
    if (!form || !canSave) return;
    const bill: R = {
      ...(editing ? { id: editing.id } : {}),
      product_id: form.product_id,
      name: form.name.trim(),
      version: form.version.trim(),
      waste_percentage: form.waste_percentage ?? 0,
      notes: form.notes.trim(),
      status: 'active',
    };
    const given = lines.map((l) => ({ raw_material_id: l.raw_material_id, quantity_required: l.quantity_required ?? 0, notes: l.notes }));
    if (await writer.run('save BOM', () => storageManager.getAdapter().saveBillOfMaterials(bill, given))) {
      setForm(null);
      await load();
    }
  };

  const remove = async (bill: R) => {
    if (!(await confirmAction(text('deleteBomQuestion')))) return;
    if (await writer.run('delete BOM', () => storageManager.getAdapter().deleteBillOfMaterials(bill.id), { failure: 'deleteFailed' })) await load();
  };

  const setLine = (index: number, change: Partial<Line>) => setLines(lines.map((l, i) => (i === index ? { ...l, ...change } : l)));
  const pickMaterial = (index: number, material: R) => {
    setMaterialById(new Map(materialById).set(normalizeId(material.id) as number, material));
    setLine(index, { raw_material_id: normalizeId(material.id) ?? 0 });
  };

  return (
    <div data-testid="bom-page">
      <PageHeader
        title={text('bomsTitle')}
        subtitle={text('bomsSubtitle')}
        action={<Button disabled={!writer.allowed()} icon={<Plus className="h-4 w-4" />} onClick={() => void openEditor(null)}>{text('addBom')}</Button>}
      />
      <div className="mb-4 rounded-xl border border-neutral-200 bg-white p-4 dark:border-neutral-800 dark:bg-neutral-950">
        <Input aria-label={text('searchBoms')} placeholder={text('searchBoms')} value={search} onChange={(e) => setSearch(e.target.value)} icon={<Search className="h-4 w-4" />} />
      </div>
      <WriteError message={list.loadFailed ? text('loadFailed') : !form ? writer.error : null} />
      <StorePagedTable
        list={list}
        loadingText={text('loadingBoms')}
        keyExtractor={(b) => String(b.id)}
        emptyMessage={text('noBoms')}
        actions={(b) => (
          <div className="flex flex-wrap gap-1">
            <Button size="sm" variant="ghost" icon={<Eye className="h-4 w-4" />} onClick={() => setDetail(b)}>{text('details')}</Button>
            <Button size="sm" variant="ghost" disabled={!writer.allowed()} icon={<Pencil className="h-4 w-4" />} onClick={() => void openEditor(b)}>{text('edit')}</Button>
            <Button size="sm" variant="ghost" icon={<Trash2 className="h-4 w-4" />} onClick={() => void remove(b)} disabled={writer.busy || !writer.allowed()}>{text('delete')}</Button>
          </div>
        )}
        columns={[
          { key: 'version', header: text('colVersion'), render: (b) => <Badge>{String(b.version || 'v1.0')}</Badge> },
          { key: 'name', header: text('colBomName'), render: (b) => String(b.name ?? '') },
          { key: 'product', header: text('colLinkedProduct'), render: productText },
          { key: 'lines', header: text('colLineCount'), render: (b) => text('lineCount', { count: ((b.items as R[] | undefined) ?? []).length }) },
          { key: 'waste', header: text('colWaste'), render: (b) => `${digits(b.waste_percentage ?? 0)}٪` },
          { key: 'cost', header: text('colPieceCost'), render: (b) => money(b.estimated_cost) },
        ]}
      />

      <Modal
        isOpen={form !== null}
        onClose={() => setForm(null)}
        title={editing ? text('editBomTitle') : text('newBomTitle')}
        maxWidth="2xl"
        footer={<DialogFooter onCancel={() => setForm(null)} onSubmit={() => void save()} busy={writer.busy} disabled={numbers.anyRefused || !canSave} submitLabel={text('saveBom')} />}
      >
        {form && (
          <div className="flex flex-col gap-4">
            <div className="grid gap-3 sm:grid-cols-2">
              <StoreProductPicker
                label={text('fieldProduct')}
                value={form.product_id || null}
                chosen={product}
                emptyLabel={text('chooseProduct')}
                onChange={(picked) => {
                  if (!picked) return;
                  setProduct(picked);
                  setForm({ ...form, product_id: normalizeId(picked.id) ?? 0, name: text('newBomName', { title: String(picked.title ?? '') }) });
                }}
              />
              <Input label={text('fieldBomName')} value={form.name} onChange={(e) => setForm({ ...form, name: e.target.value })} required />
              <Input label={text('fieldVersion')} placeholder="v1.0" dir="ltr" value={form.version} onChange={(e) => setForm({ ...form, version: e.target.value })} />
              <NumberInput label={text('fieldWaste')} placeholder={formatNumber(5)} notNegative value={form.waste_percentage} onValueChange={(v) => setForm({ ...form, waste_percentage: v })} onProblemChange={numbers.watch('waste')} />
            </div>
            <div className="flex items-center justify-between">
              <h4 className="text-sm font-semibold">{text('linesHeading')}</h4>
              <Button size="sm" variant="outline" icon={<Plus className="h-4 w-4" />} onClick={() => setLines([...lines, { raw_material_id: firstMaterialId, quantity_required: 1, notes: '' }])}>
                {text('addLine')}
              </Button>
            </div>
            {!firstMaterial && <p className="text-sm text-amber-700 dark:text-amber-300">{text('noMaterialsYet')}</p>}
            {lines.map((line, index) => {
              const unit = String(materialById.get(line.raw_material_id)?.unit ?? text('unitWord'));
              return (
                <div key={index} className="grid items-end gap-2 rounded-lg border border-neutral-200 p-3 sm:grid-cols-[2fr_1fr_1.5fr_auto] dark:border-neutral-800">
                  <RawMaterialPicker
                    id={`line-${index}-material`}
                    label={text('fieldLineMaterial')}
                    value={line.raw_material_id || null}
                    chosen={materialById.get(line.raw_material_id) ?? null}
                    placeholder={text('chooseMaterial')}
                    onChange={(_id, material) => pickMaterial(index, material)}
                    error={line.raw_material_id > 0 ? undefined : text('refused_badBomLine')}
                  />
                  <NumberInput id={`line-${index}-quantity`} label={text('fieldLineQuantity', { unit })} notNegative value={line.quantity_required} onValueChange={(v) => setLine(index, { quantity_required: v })} onProblemChange={numbers.watch(`line-${index}`)} />
                  <Input id={`line-${index}-note`} label={text('fieldLineNote')} placeholder={text('fieldLineNoteHint')} value={line.notes} onChange={(e) => setLine(index, { notes: e.target.value })} />
                  <Button size="sm" variant="ghost" aria-label={text('removeLine')} title={text('removeLine')} disabled={lines.length <= 1} onClick={() => setLines(lines.filter((_, i) => i !== index))} icon={<X className="h-4 w-4" />} />
                </div>
              );
            })}
            <div className="flex flex-wrap items-center justify-between gap-2 rounded-lg border border-emerald-200 bg-emerald-50 px-4 py-3 text-sm text-emerald-900 dark:border-emerald-900 dark:bg-emerald-950 dark:text-emerald-200">
              <div>
                <div className="font-semibold">{text('estimateHeading')}</div>
                <div className="text-xs">{text('estimateWaste', { waste: form.waste_percentage ?? 0 })}</div>
              </div>
              <div className="text-lg font-bold" data-testid="bom-estimate">{money(estimate)}</div>
            </div>
            <WriteError message={writer.error} />
          </div>
        )}
      </Modal>

      <Modal isOpen={detail !== null} onClose={() => setDetail(null)} title={text('bomDetailTitle', { name: String(detail?.name ?? '') })} maxWidth="lg" footer={<div className="flex justify-end"><Button variant="outline" onClick={() => setDetail(null)}>{text('close')}</Button></div>}>
        {detail && (
          <div className="flex flex-col gap-3 text-sm">
            <p>{text('productLabel')} <strong>{productText(detail)}</strong></p>
            <p>{text('wasteLabel')} {digits(detail.waste_percentage ?? 0)}٪ — {text('estimatedCostLabel')} <strong>{money(detail.estimated_cost)}</strong></p>
            <h4 className="font-semibold">{text('detailLines')}</h4>
            <ul className="flex flex-col gap-2">
              {((detail.items as R[] | undefined) ?? []).map((l) => {
                const material = l.raw_material as R | undefined;
                return (
                  <li key={String(l.id)} className="flex justify-between rounded-lg border border-neutral-200 px-3 py-2 dark:border-neutral-800">
                    <span>
                      {material ? String(material.name ?? '') : text('materialCode', { id: String(l.raw_material_id ?? '') })}
                      {l.notes ? <span className="block text-xs text-neutral-500">{String(l.notes)}</span> : null}
                    </span>
                    <span>{digits(l.quantity_required)} {String(material?.unit ?? text('unitWord'))}</span>
                  </li>
                );
              })}
            </ul>
          </div>
        )}
      </Modal>
    </div>
  );
}
