// The stock book of fabrics and trimmings, a page at a time searched and filtered in the store: listed with stock, reorder point and unit cost, the short ones
// marked; materials added, edited and deleted, and stock changed by a quantity (never by a total read
// from a list that may be stale).
import { useState } from 'react';
import { AlertTriangle, Pencil, Plus, Trash2 } from 'lucide-react';
import { storageManager } from '../../store/storage';
import { confirmAction } from '../../shell/confirmAction';
import type { StoredRecord } from '../../store/records';
import { Badge, Button, Input, Modal, NumberInput, PageHeader, Select, useNumberProblems } from '../../ui';
import { drawKey, isShortOfMaterial, MATERIAL_CATEGORIES } from '../production-records';
import { DialogFooter, ListFilters, StorePagedTable, useMoney, useStorePaging, WriteError } from './productionParts';
import { MATERIAL_CATEGORY_LABELS, MATERIAL_CATEGORY_SHORT, useProductionTexts } from './productionTexts';
import { useProductionWrite } from './useProductionWrite';

type R = StoredRecord;
const TAG = '[RawMaterialsPage]';

interface MaterialForm {
  name: string;
  code: string;
  unit: string;
  category: string;
  current_stock: number | null;
  min_stock: number | null;
  unit_cost: number | null;
  description: string;
}

export function RawMaterialsPage() {
  const text = useProductionTexts();
  const { money, digits, currencyWord } = useMoney();
  const writer = useProductionWrite(TAG);
  // A number field that refuses its text holds its dialog's save.
  const numbers = useNumberProblems();
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState('all');
  const [editing, setEditing] = useState<R | null>(null);
  const [form, setForm] = useState<MaterialForm | null>(null);
  const [stockOf, setStockOf] = useState<R | null>(null);
  // Drawn as the stock dialog opens: pressing save again after a lost answer moves the stock once.
  const [stockKey, setStockKey] = useState('');
  const [stockChange, setStockChange] = useState<number | null>(10);

  // One page, filtered and searched in the store.
  const list = useStorePaging(
    [search.trim(), category],
    (page, limit) => storageManager.getAdapter().getPaginatedRawMaterials({ page, limit, ...(search.trim() ? { search: search.trim() } : {}), ...(category === 'all' ? {} : { category }) }),
    'Error loading raw materials:',
  );
  const load = list.reload;

  const openForm = (material: R | null) => {
    writer.clearError();
    setEditing(material);
    setForm({
      name: String(material?.name ?? ''),
      code: String(material?.code ?? ''),
      unit: String(material?.unit ?? text('defaultUnit')),
      category: String(material?.category ?? 'fabric'),
      current_stock: material ? Number(material.current_stock) || 0 : 0,
      min_stock: material ? (material.min_stock === null || material.min_stock === undefined ? null : Number(material.min_stock)) : 10,
      unit_cost: material ? Number(material.unit_cost) || 0 : 0,
      description: String(material?.description ?? ''),
    });
  };

  const save = async () => {
    if (!form) return;
    if (!form.name.trim()) return;
    const record: R = {
      ...(editing ? { id: editing.id } : { current_stock: form.current_stock ?? 0 }),
      name: form.name.trim(),
      code: form.code.trim(),
      unit: form.unit.trim(),
      category: form.category,
      min_stock: form.min_stock,
      unit_cost: form.unit_cost ?? 0,
      description: form.description.trim() || null,
      status: 'active',
    };
    if (await writer.run('save raw material', () => storageManager.getAdapter().saveRawMaterial(record))) {
      setForm(null);
      await load();
    }
  };

  const changeStock = async () => {
    if (!stockOf || !stockChange) return;
    if (await writer.run('update stock', () => storageManager.getAdapter().adjustRawMaterialStock(stockOf.id, stockChange, stockKey))) {
      setStockOf(null);
      await load();
    }
  };

  const remove = async (material: R) => {
    if (!(await confirmAction(text('deleteMaterialQuestion')))) return;
    if (await writer.run('delete material', () => storageManager.getAdapter().deleteRawMaterial(material.id), { failure: 'deleteFailed' })) await load();
  };

  const stockText = (m: R) => `${digits(m.current_stock)} ${String(m.unit ?? '')}`;
  const categoryOptions = MATERIAL_CATEGORIES.map((key) => ({ value: key, label: text.label(MATERIAL_CATEGORY_LABELS, key) }));
  const actions = (m: R) => (
    <div className="flex flex-wrap gap-1">
      <Button size="sm" variant="outline" disabled={!writer.allowed()} onClick={() => { writer.clearError(); setStockOf(m); setStockKey(drawKey()); setStockChange(10); }}>
        {text('addStock')}
      </Button>
      <Button size="sm" variant="ghost" disabled={!writer.allowed()} icon={<Pencil className="h-4 w-4" />} onClick={() => openForm(m)}>
        {text('edit')}
      </Button>
      <Button size="sm" variant="ghost" icon={<Trash2 className="h-4 w-4" />} onClick={() => void remove(m)} disabled={writer.busy}>
        {text('delete')}
      </Button>
    </div>
  );

  return (
    <div data-testid="raw-materials-page">
      <PageHeader
        title={text('materialsTitle')}
        subtitle={text('materialsSubtitle')}
        action={<Button disabled={!writer.allowed()} icon={<Plus className="h-4 w-4" />} onClick={() => openForm(null)}>{text('addMaterial')}</Button>}
      />
      <ListFilters
        search={search}
        onSearch={setSearch}
        placeholder={text('searchMaterials')}
        filter={category}
        onFilter={setCategory}
        filterLabel={text('colCategory')}
        filterOptions={[{ value: 'all', label: text('allCategories') }, ...categoryOptions]}
      />
      <WriteError message={list.loadFailed ? text('loadFailed') : !form && !stockOf ? writer.error : null} />
      <StorePagedTable
        list={list}
        loadingText={text('loadingMaterials')}
        keyExtractor={(m) => String(m.id)}
        emptyMessage={text('noMaterials')}
        actions={actions}
        card={(m) => (
          <div className={`flex flex-col gap-2 ${isShortOfMaterial(m) ? 'rounded-lg border border-red-300 bg-red-50/50 p-2 dark:border-red-900 dark:bg-red-950/30' : ''}`}>
            <div className="flex items-center justify-between gap-2">
              <Badge>{String(m.code ?? '')}</Badge>
              <span className="text-xs text-neutral-500">{text.label(MATERIAL_CATEGORY_SHORT, m.category)}</span>
            </div>
            <div className="font-semibold">{String(m.name ?? '')}</div>
            <div className="flex justify-between text-sm">
              <span>{text('stockLabel')} <span className={isShortOfMaterial(m) ? 'font-bold text-red-600' : ''}>{stockText(m)}</span></span>
              <span>{text('unitCostLabel')} {money(m.unit_cost)}</span>
            </div>
          </div>
        )}
        columns={[
          { key: 'code', header: text('colMaterialCode'), render: (m) => <span dir="ltr">{String(m.code ?? '')}</span> },
          {
            key: 'name',
            header: text('colMaterialName'),
            render: (m) => (
              <span className="flex items-center gap-2">
                {String(m.name ?? '')}
                {isShortOfMaterial(m) && (
                  <Badge variant="danger">
                    <AlertTriangle className="me-1 inline h-3 w-3" />
                    {text('short')}
                  </Badge>
                )}
              </span>
            ),
          },
          { key: 'category', header: text('colCategory'), render: (m) => text.label(MATERIAL_CATEGORY_SHORT, m.category) },
          { key: 'stock', header: text('colStock'), render: (m) => <span className={isShortOfMaterial(m) ? 'font-bold text-red-600 dark:text-red-400' : ''}>{stockText(m)}</span> },
          { key: 'min', header: text('colMinStock'), render: (m) => `${digits(m.min_stock ?? 0)} ${String(m.unit ?? '')}` },
          { key: 'cost', header: text('colUnitCost'), render: (m) => money(m.unit_cost) },
        ]}
      />

      <Modal
        isOpen={form !== null}
        onClose={() => setForm(null)}
        title={editing ? text('editMaterialTitle') : text('newMaterialTitle')}
        maxWidth="lg"
        footer={<DialogFooter onCancel={() => setForm(null)} onSubmit={() => void save()} busy={writer.busy} disabled={numbers.anyRefused || !form?.name.trim()} submitLabel={text('save')} />}
      >
        {form && (
          <form className="grid gap-3 sm:grid-cols-2" onSubmit={(e) => { e.preventDefault(); void save(); }}>
            <Input className="sm:col-span-2" label={text('fieldMaterialName')} placeholder={text('fieldMaterialNameHint')} value={form.name} onChange={(e) => setForm({ ...form, name: e.target.value })} required autoFocus />
            <Input label={text('fieldMaterialCode')} placeholder={text('fieldMaterialCodeHint')} dir="ltr" value={form.code} onChange={(e) => setForm({ ...form, code: e.target.value })} />
            <Select label={text('colCategory')} value={form.category} onChange={(e) => setForm({ ...form, category: e.target.value })} options={categoryOptions} />
            <Input label={text('fieldUnit')} placeholder={text('fieldUnitHint')} value={form.unit} onChange={(e) => setForm({ ...form, unit: e.target.value })} />
            {!editing && <NumberInput label={text('fieldOpeningStock')} notNegative value={form.current_stock} onValueChange={(v) => setForm({ ...form, current_stock: v })} onProblemChange={numbers.watch('opening')} />}
            <NumberInput label={text('fieldMinStock')} notNegative value={form.min_stock} onValueChange={(v) => setForm({ ...form, min_stock: v })} onProblemChange={numbers.watch('min')} />
            <NumberInput label={text('fieldUnitCost', { currency: currencyWord })} notNegative value={form.unit_cost} onValueChange={(v) => setForm({ ...form, unit_cost: v })} onProblemChange={numbers.watch('cost')} />
            <Input className="sm:col-span-2" label={text('fieldDescription')} placeholder={text('fieldDescriptionHint')} value={form.description} onChange={(e) => setForm({ ...form, description: e.target.value })} />
            <div className="sm:col-span-2"><WriteError message={writer.error} /></div>
          </form>
        )}
      </Modal>

      <Modal
        isOpen={stockOf !== null}
        onClose={() => setStockOf(null)}
        title={text('stockTitle', { name: String(stockOf?.name ?? '') })}
        maxWidth="md"
        footer={<DialogFooter onCancel={() => setStockOf(null)} onSubmit={() => void changeStock()} busy={writer.busy} disabled={numbers.anyRefused || !stockChange} submitLabel={text('stockSubmit')} />}
      >
        {stockOf && (
          <div className="flex flex-col gap-3">
            <p className="text-sm">{text('stockLabel')} <strong>{stockText(stockOf)}</strong></p>
            <NumberInput label={text('stockChange', { unit: String(stockOf.unit ?? '') })} value={stockChange} onValueChange={setStockChange} onProblemChange={numbers.watch('change')} autoFocus />
            <p className="rounded-lg border border-green-200 bg-green-50 px-3 py-2 text-sm text-green-800 dark:border-green-900 dark:bg-green-950 dark:text-green-300">
              {text('stockAfter')} <strong>{digits(Math.max(0, (Number(stockOf.current_stock) || 0) + (stockChange ?? 0)))} {String(stockOf.unit ?? '')}</strong>
            </p>
            <WriteError message={writer.error} />
          </div>
        )}
      </Modal>
    </div>
  );
}
