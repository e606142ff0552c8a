import { Award } from 'lucide-react';
import { Input } from '../../ui';
import { ImageUpload } from '../../ui/ImageUpload';
import { ProductThumbnail } from '../../ui/ProductThumbnail';
import { brandsSpec, NEW_BRAND } from './attributeSpecs';
import { AttributeScreenFrame, AttributeTable, NameCell, Description, required, StatusField } from './AttributeScreenParts';
import { useAttributeCatalog } from './useAttributeCatalog';

export function BrandsView() {
  const catalog = useAttributeCatalog(brandsSpec);
  const { t, isPersian } = catalog;
  return (
    <AttributeScreenFrame
      catalog={catalog}
      texts={brandsSpec.texts}
      newForm={() => ({ ...NEW_BRAND })}
      fields={(values, setField) => (
        <>
          <Input label={required(t('products.brandName'))} required value={values.name} onChange={(e) => setField('name', e.target.value)} placeholder={isPersian ? 'مثال: زارا' : 'e.g. Zara'} data-testid="field-name" />
          <Input label={t('products.brandCode')} dir="ltr" value={values.code} onChange={(e) => setField('code', e.target.value)} placeholder="PLM" />
          <StatusField catalog={catalog} values={values} setField={setField} />
          <ImageUpload mode="full" value={values.logo} onChange={(id) => setField('logo', id)} label={t('products.brandLogo')} helperText={t('products.brandLogoHelper')} />
          <Description label={t('products.brandDescLabel')} value={values.description ?? ''} onChange={(v) => setField('description', v)} />
        </>
      )}
    >
      <AttributeTable
        catalog={catalog}
        columns={[
          {
            key: 'name',
            header: t('products.brandNameHeader'),
            render: (row) => (
              <NameCell
                name={row.name}
                icon={row.logo ? <ProductThumbnail src={row.logo} fallbackText={String(row.name ?? '')} imageClassName="h-full w-full object-contain" className="h-10 w-10 rounded-lg border border-neutral-200 bg-white" /> : <Award className="h-5 w-5 text-amber-500" />}
                detail={row.code ? `${t('products.brandCode')}: ${String(row.code)}` : null}
              />
            ),
          },
          { key: 'description', header: t('products.brandDescHeader'), render: (row) => <span className="line-clamp-2">{String(row.description || '-')}</span> },
        ]}
      />
    </AttributeScreenFrame>
  );
}
