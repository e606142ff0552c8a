import type { ReactNode } from 'react';
import { Button, Input, Modal, Select } from '../../ui';
import { useTranslation } from '../../i18n';
import { normalizeId, type StoredRecord } from '../../store/records';
import { pickerHex } from '../attributes/attributeForm';
import { categoryChoices } from './ProductGeneralSection';
import type { QuickCreate, QuickInputs, QuickKind } from './useQuickCreate';

export interface InlineCreateDialogsProps {
  quick: QuickCreate;
  categories: readonly StoredRecord[];
}

const TITLES: Record<QuickKind, [title: string, create: string]> = {
  color: ['products.createNewColorTitle', 'products.createAndSelectColor'],
  size: ['products.createNewSizeTitle', 'products.createAndSelectSize'],
  category: ['products.createNewCategoryTitle', 'products.createAndSelectCategory'],
  collection: ['products.createNewCollectionTitle', 'products.createAndSelectCollection'],
  season: ['products.createNewSeasonTitle', 'products.createAndSelectSeason'],
  brand: ['products.createNewBrandTitle', 'products.createAndSelectBrand'],
};

export function InlineCreateDialogs({ quick, categories }: InlineCreateDialogsProps) {
  const { t } = useTranslation();
  const { inputs, setInput } = quick;
  const text = (name: keyof QuickInputs, label: string, extra: { placeholder?: string; testId?: string; focus?: boolean } = {}) => (
    <Input
      label={label}
      value={String(inputs[name])}
      onChange={(e) => setInput(name, e.target.value as never)}
      placeholder={extra.placeholder}
      autoFocus={extra.focus}
      data-testid={extra.testId}
    />
  );
  const bodies: Record<QuickKind, ReactNode> = {
    color: (
      <>
        {text('colorName', `${t('products.colorName')} *`, { focus: true, testId: 'quick-color-name' })}
        <div>
          <span className="mb-1.5 block text-xs font-medium text-neutral-700 dark:text-neutral-300">{t('products.colorHexLabel')}</span>
          <div className="flex items-center gap-2">
            <input type="color" aria-label={t('products.colorHexLabel')} value={pickerHex(inputs.colorHex)} onChange={(e) => setInput('colorHex', e.target.value)} className="h-10 w-14 cursor-pointer rounded-lg border border-neutral-300 dark:border-neutral-700" />
            <Input dir="ltr" value={inputs.colorHex} onChange={(e) => setInput('colorHex', e.target.value)} placeholder="#000000" />
          </div>
        </div>
      </>
    ),
    size: text('sizeName', `${t('products.sizeName')} *`, { focus: true, testId: 'quick-size-name' }),
    category: (
      <>
        {text('categoryName', `${t('products.categoryName')} *`, { focus: true, placeholder: t('products.categoryNamePlaceholder', 'مثال: کت و کاپشن مردانه'), testId: 'quick-category-name' })}
        <Select
          label={t('products.parentCategory')}
          value={String(inputs.categoryParentId)}
          onChange={(e) => setInput('categoryParentId', normalizeId(e.target.value) ?? '')}
          options={[{ value: '', label: t('products.noParentCategory', 'دسته‌بندی اصلی (سطح اول)') }, ...categoryChoices(categories)]}
        />
      </>
    ),
    collection: text('collectionName', `${t('products.collectionName')} *`, { focus: true, testId: 'quick-collection-name' }),
    season: (
      <>
        {text('seasonName', `${t('products.seasonName')} *`, { focus: true, placeholder: t('products.seasonNamePlaceholder', 'مثال: بهاره ۱۴۰۴ یا تابستانه'), testId: 'quick-season-name' })}
        {text('seasonCode', t('products.seasonCode'), { placeholder: t('products.seasonCodePlaceholder') })}
      </>
    ),
    brand: text('brandName', `${t('products.brandName')} *`, { focus: true, testId: 'quick-brand-name' }),
  };
  const kind = quick.open;
  if (!kind) return null;
  const [title, create] = TITLES[kind];
  return (
    <Modal
      isOpen
      onClose={quick.close}
      title={t(title)}
      maxWidth="sm"
      footer={
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={quick.close}>
            {t('common.cancel')}
          </Button>
          <Button isLoading={quick.busy === kind} onClick={() => void quick.create(kind)} data-testid="quick-create">
            {t(create)}
          </Button>
        </div>
      }
    >
      <form
        className="space-y-4"
        onSubmit={(e) => {
          e.preventDefault();
          void quick.create(kind);
        }}
      >
        {bodies[kind]}
        {quick.failed && (
          <p role="alert" className="text-sm text-[#ee0000]">
            {quick.failed === 'denied' ? t('common.accessDenied') : t('common.errorOccurred')}
          </p>
        )}
      </form>
    </Modal>
  );
}
