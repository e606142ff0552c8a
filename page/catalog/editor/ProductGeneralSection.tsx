import type { ReactNode } from 'react';
import { Card, Input, NumberInput, Select } from '../../ui';
import { ImageUpload } from '../../ui/ImageUpload';
import { FieldLabel } from '../../ui/FieldParts';
import { useTranslation, type NumberProblem } from '../../i18n';
import { normalizeId, type StoredRecord } from '../../store/records';
import { buildCategoryTree, parentOptions } from '../attributes/categoryTree';
import { PRODUCT_STATUSES } from '../catalog-records';
import { templateLabel, type ProductForm, type RefId } from './productForm';
import type { EditorLists } from './useProductEditor';
import type { QuickKind } from './useQuickCreate';

export interface ProductGeneralSectionProps {
  form: ProductForm;
  setField: <K extends keyof ProductForm>(name: K, value: ProductForm[K]) => void;
  lists: EditorLists;
  productId?: number;
  onOpenCreate: (kind: QuickKind) => void;
  /** Tells the save which number fields refuse their text. */
  watchNumber?: (name: string) => (problem: NumberProblem | null) => void;
}

/** A select's value as a reference: a number, or empty for the empty choice. */
export const refFromSelect = (value: string): RefId => normalizeId(value) ?? '';

const byName = (records: readonly StoredRecord[]) => records.map((r) => ({ value: String(r.id), label: String(r.name ?? '') }));

/** The flattened tree, children in the loaded list's order, each labelled by its path ("Men > Coats"). */
export function categoryChoices(categories: readonly StoredRecord[]) {
  return parentOptions(buildCategoryTree(categories, { inListOrder: true })).map((o) => ({ value: String(o.value), label: o.label }));
}

const textArea =
  'w-full rounded-lg border border-neutral-300 bg-white px-3 py-2 text-sm text-neutral-900 outline-none placeholder:text-neutral-400 focus:border-neutral-500 dark:border-neutral-700 dark:bg-neutral-950 dark:text-neutral-100';

export function ProductGeneralSection({ form, setField, lists, productId, onOpenCreate, watchNumber }: ProductGeneralSectionProps) {
  const { t, isPersian } = useTranslation();
  const newLink = (kind: QuickKind) => (
    <button type="button" className="text-xs font-medium text-sky-700 hover:underline dark:text-sky-400" onClick={() => onOpenCreate(kind)} data-testid={`quick-${kind}`}>
      + {t('products.newBadge')}
    </button>
  );
  const labelled = (label: string, link: ReactNode) => (
    <span className="flex items-center justify-between gap-2">
      <span>{label}</span>
      {link}
    </span>
  );
  const refSelect = (field: 'categoryId' | 'collectionId' | 'seasonId' | 'brandId' | 'sizeGuideTemplateId', label: ReactNode, empty: string, options: Array<{ value: string; label: string }>, testId: string) => (
    <Select label={label} value={String(form[field])} onChange={(e) => setField(field, refFromSelect(e.target.value))} options={[{ value: '', label: empty }, ...options]} data-testid={testId} />
  );

  return (
    <Card title={t('products.productGeneralSpecs')}>
      <div className="grid gap-4 md:grid-cols-2">
        <Input label={`${t('products.productTitle')} *`} value={form.title} onChange={(e) => setField('title', e.target.value)} placeholder={t('products.productTitlePlaceholder')} data-testid="product-title" />
        {/* A slug is Latin and reads left to right; the empty field's Persian example reads right to left. */}
        <Input label={`${t('products.slugHeader')} *`} dir={form.slug === '' && isPersian ? 'rtl' : 'ltr'} value={form.slug} onChange={(e) => setField('slug', e.target.value)} placeholder={t('products.slugPlaceholder')} data-testid="product-slug" />
        {refSelect('categoryId', labelled(t('products.category'), newLink('category')), t('products.selectOption'), categoryChoices(lists.categories), 'product-category')}
        {refSelect('collectionId', labelled(t('products.collection'), newLink('collection')), t('products.noCollection'), byName(lists.collections), 'product-collection')}
        {refSelect('seasonId', labelled(t('products.season'), newLink('season')), t('products.allSeasonsLabel'), byName(lists.seasons), 'product-season')}
        {refSelect('brandId', labelled(t('products.brand'), newLink('brand')), t('products.noBrand'), byName(lists.brands), 'product-brand')}
        {refSelect('sizeGuideTemplateId', t('products.sizeGuide'), t('products.noSizeGuide'), lists.templates.map((tpl) => ({ value: String(tpl.id), label: templateLabel(tpl, isPersian) })), 'product-size-guide')}
        <Select
          label={t('products.productStatus')}
          value={form.status}
          onChange={(e) => setField('status', e.target.value as ProductForm['status'])}
          options={PRODUCT_STATUSES.map((s) => ({ value: s, label: t(`products.status${s[0]!.toUpperCase()}${s.slice(1)}`) }))}
          data-testid="product-status"
        />
        <Input label={t('products.tags')} value={form.tags} onChange={(e) => setField('tags', e.target.value)} placeholder={t('products.tagsPlaceholder')} />
        <NumberInput label={t('products.sortOrderLabel')} grouped={false} value={form.sort} onValueChange={(value) => setField('sort', value ?? '')} onProblemChange={watchNumber?.('sort')} />
        <div className="md:col-span-2">
          <FieldLabel htmlFor="product-description">{t('products.descriptionLabel')}</FieldLabel>
          <textarea id="product-description" rows={3} className={textArea} value={form.description} onChange={(e) => setField('description', e.target.value)} placeholder={t('products.descriptionPlaceholder')} />
        </div>
        <div className="md:col-span-2">
          <ImageUpload value={form.mainImage} onChange={(ref) => setField('mainImage', ref)} label={t('products.mainImageCatalog')} helperText={t('products.mainImageCatalogHelper')} productId={productId} />
        </div>
      </div>
    </Card>
  );
}
