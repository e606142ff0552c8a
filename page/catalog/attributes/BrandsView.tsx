import { Award } from 'lucide-react';
import { DataTable, Input } from '../../ui';
import { ImageUpload } from '../../ui/ImageUpload';
import { ProductThumbnail } from '../../ui/ProductThumbnail';
import type { StoredRecord } from '../../store/records';
import { brandsSpec, NEW_BRAND } from './attributeSpecs';
import { AttributeScreenFrame, Description, required, RowActions, StatusBadge, StatusField } from './AttributeScreenParts';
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
      <DataTable<StoredRecord>
        data={catalog.shown}
        isLoading={catalog.isLoading}
        keyExtractor={(row) => String(row.id)}
        actions={(row) => <RowActions catalog={catalog} record={row} />}
        columns={[
          {
            key: 'name',
            header: t('products.brandNameHeader'),
            render: (row) => (
              <div className="flex items-center gap-3">
                {row.logo ? (
                  <ProductThumbnail src={row.logo} fallbackText={String(row.name ?? '')} imageClassName="h-full w-full object-contain" className="h-10 w-10 rounded-lg border border-neutral-200 bg-white" />
                ) : (
                  <Award className="h-5 w-5 text-amber-500" />
                )}
                <div>
                  <div className="font-semibold">{String(row.name ?? '')}</div>
                  {row.code ? <div className="text-xs text-neutral-500">{`${t('products.brandCode')}: ${String(row.code)}`}</div> : null}
                </div>
              </div>
            ),
          },
          { key: 'description', header: t('products.brandDescHeader'), render: (row) => <span className="line-clamp-2">{String(row.description || '-')}</span> },
          { key: 'status', header: t('products.productStatus'), render: (row) => <StatusBadge status={row.status} t={t} /> },
        ]}
      />
    </AttributeScreenFrame>
  );
}
