import { Layers } from 'lucide-react';
import { Input, NumberInput } from '../../ui';
import { ImageUpload } from '../../ui/ImageUpload';
import { ProductThumbnail } from '../../ui/ProductThumbnail';
import { collectionsSpec, NEW_COLLECTION } from './attributeSpecs';
import { AttributeScreenFrame, AttributeTable, NameCell, Description, required, StatusField } from './AttributeScreenParts';
import { useAttributeCatalog } from './useAttributeCatalog';

export function CollectionsView() {
  const catalog = useAttributeCatalog(collectionsSpec);
  const { t, isPersian } = catalog;
  return (
    <AttributeScreenFrame
      catalog={catalog}
      texts={collectionsSpec.texts}
      newForm={() => ({ ...NEW_COLLECTION })}
      fields={(values, setField) => (
        <>
          <Input label={required(t('products.collectionName'))} required value={values.name} onChange={(e) => setField('name', e.target.value)} placeholder={isPersian ? 'مثال: کالکشن بهاره ۱۴۰۴ یا عیدانه' : 'Spring/Summer'} data-testid="field-name" />
          <Input label={t('products.collectionSlug')} dir="ltr" value={values.slug} onChange={(e) => setField('slug', e.target.value)} placeholder="spring-collection-2024" />
          <NumberInput label={t('products.sizeOrder')} grouped={false} value={values.sort} onValueChange={(value) => setField('sort', value === null ? '' : String(value))} />
          <ImageUpload mode="full" value={values.image} onChange={(id) => setField('image', id)} label={t('products.collectionCover')} helperText={t('products.collectionCoverHelper')} />
          <StatusField catalog={catalog} values={values} setField={setField} />
          <Description label={t('products.description')} value={values.description ?? ''} onChange={(v) => setField('description', v)} />
        </>
      )}
    >
      <AttributeTable
        catalog={catalog}
        columns={[
          {
            key: 'name',
            header: t('products.collectionNameHeader'),
            render: (row) => (
              <NameCell
                name={row.name}
                icon={row.image ? <ProductThumbnail src={row.image} fallbackText={String(row.name ?? '')} /> : <Layers className="h-5 w-5 text-indigo-500" />}
                detail={row.slug ? String(row.slug) : null}
                detailClassName="font-mono"
              />
            ),
          },
          { key: 'description', header: t('products.description'), render: (row) => <span className="line-clamp-2">{String(row.description || '-')}</span> },
        ]}
      />
    </AttributeScreenFrame>
  );
}
