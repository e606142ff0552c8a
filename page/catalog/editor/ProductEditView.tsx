import { useEffect, useRef, type FormEvent } from 'react';
import { ArrowRight, Save } from 'lucide-react';
import { Badge, Button, Card, Spinner } from '../../ui';
import { useTranslation } from '../../i18n';
import { InlineCreateDialogs } from './InlineCreateDialogs';
import { ProductGeneralSection } from './ProductGeneralSection';
import { useProductEditor } from './useProductEditor';
import { useQuickCreate } from './useQuickCreate';
import { VariantSelectionPanel } from './VariantSelectionPanel';
import { VariantStockTable } from './VariantStockTable';

export interface ProductEditViewProps {
  productId?: unknown;
  onBack: () => void;
  onSaved: () => void;
}

export function ProductEditView({ productId, onBack, onSaved }: ProductEditViewProps) {
  const { t, isPersian } = useTranslation();
  const editor = useProductEditor({ productId, onBack, onSaved });
  const quick = useQuickCreate(editor.addCreated);
  const errorRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (editor.saveError) errorRef.current?.scrollIntoView?.({ block: 'center' });
  }, [editor.saveError]);

  if (editor.isLoading) {
    return (
      <div className="flex flex-col items-center justify-center gap-3 py-24 text-neutral-500" data-testid="product-editor-loading">
        <Spinner />
        <span>{t('products.fetchingProductData')}</span>
      </div>
    );
  }

  const { form, matrix, lists } = editor;
  const status = form.status;
  const statusBadge =
    status === 'published' ? <Badge variant="success">{t('products.statusPublished')}</Badge> : status === 'archived' ? <Badge variant="neutral">{t('products.statusArchived')}</Badge> : <Badge variant="warning">{t('products.statusDraft')}</Badge>;
  const title = editor.editedId !== undefined ? `${t('products.editProductTitle')} ${form.title || (isPersian ? 'بدون نام' : 'Untitled')}` : t('products.newProductTitle');
  const submit = (event?: FormEvent) => {
    event?.preventDefault();
    void editor.save();
  };
  const saveButton = editor.mayEdit && (
    <Button type="submit" form="product-editor-form" isLoading={editor.isSaving} icon={<Save className="h-4 w-4" />} data-testid="product-save">
      {t('products.saveFullProductAndVariants')}
    </Button>
  );
  const cancelButton = (
    <Button type="button" variant="outline" onClick={onBack}>
      {t('common.cancel')}
    </Button>
  );

  return (
    <div className="space-y-6" data-testid="product-editor">
      <div className="flex flex-wrap items-center justify-between gap-3 rounded-xl border border-neutral-200 bg-white p-4 dark:border-neutral-800 dark:bg-neutral-950">
        <div className="flex items-center gap-3">
          <Button type="button" variant="ghost" icon={<ArrowRight className="h-4 w-4 ltr:rotate-180" />} onClick={onBack} data-testid="product-editor-back">
            {t('common.back')}
          </Button>
          <div>
            <div className="flex items-center gap-2">
              <h1 className="text-lg font-bold text-neutral-900 dark:text-neutral-100">{title}</h1>
              {statusBadge}
            </div>
            <p className="text-sm text-neutral-500 dark:text-neutral-400">{t('products.productManagementSubtitle')}</p>
          </div>
        </div>
        <div className="flex gap-2">
          {cancelButton}
          {saveButton}
        </div>
      </div>
      {editor.saveError && (
        <div ref={errorRef} role="alert" className="rounded-lg border border-red-200 bg-red-50 p-3 text-sm text-red-700 dark:border-red-900 dark:bg-red-950 dark:text-red-300" data-testid="product-editor-error">
          {editor.saveError}
        </div>
      )}
      <form id="product-editor-form" className="space-y-6" onSubmit={submit} noValidate>
        <ProductGeneralSection form={form} setField={editor.setField} watchNumber={editor.watchNumber} lists={lists} productId={editor.editedId} onOpenCreate={(kind) => quick.openDialog(kind)} />
        <Card>
          <div className="space-y-8">
            <VariantSelectionPanel
              colors={lists.colors}
              sizes={lists.sizes}
              selectedColorIds={matrix.colorIds}
              selectedSizeIds={matrix.sizeIds}
              colorSearch={editor.colorSearch}
              setColorSearch={editor.setColorSearch}
              sizeSearch={editor.sizeSearch}
              setSizeSearch={editor.setSizeSearch}
              onToggleColor={(id) => void editor.selection.toggleColor(id)}
              onToggleSize={(id) => void editor.selection.toggleSize(id)}
              onSelectAllColors={() => void editor.selection.selectAllColors()}
              onDeselectAllColors={() => void editor.selection.deselectAllColors()}
              onSelectAllSizes={() => void editor.selection.selectAllSizes()}
              onDeselectAllSizes={() => void editor.selection.deselectAllSizes()}
              onOpenAddColor={(name) => quick.openDialog('color', name)}
              onOpenAddSize={(name) => quick.openDialog('size', name)}
            />
            <VariantStockTable
              productId={editor.editedId}
              rows={matrix.rows}
              colors={lists.colors}
              sizes={lists.sizes}
              warehouses={lists.warehouses}
              locations={editor.locations}
              warehouseId={editor.warehouseId}
              setWarehouseId={editor.chooseWarehouse}
              locationId={editor.locationId}
              setLocationId={editor.setLocationId}
              currency={editor.currency}
              onUpdateVariantRow={editor.updateRow}
              onDeleteVariantRow={editor.deleteRow}
              onApplyBulkValues={editor.applyBulk}
              watchNumber={editor.watchNumber}
            />
          </div>
        </Card>
        <div className="flex justify-end gap-2">
          {cancelButton}
          {saveButton}
        </div>
      </form>
      <InlineCreateDialogs quick={quick} categories={lists.categories} />
    </div>
  );
}
