import { Input } from '../../ui';
import { ColorSwatch } from '../ColorSwatch';
import { pickerHex } from './attributeForm';
import { colorsSpec, NEW_COLOR } from './attributeSpecs';
import { AttributeScreenFrame, AttributeTable, NameCell, required, StatusField } from './AttributeScreenParts';
import { useAttributeCatalog } from './useAttributeCatalog';

export function ColorsView() {
  const catalog = useAttributeCatalog(colorsSpec);
  const { t, isPersian } = catalog;
  return (
    <AttributeScreenFrame
      catalog={catalog}
      texts={colorsSpec.texts}
      newForm={() => ({ ...NEW_COLOR })}
      fields={(values, setField) => (
        <>
          <Input label={required(t('products.colorName'))} required value={values.name} onChange={(e) => setField('name', e.target.value)} placeholder={isPersian ? 'مثال: مشکی ذغالی، سرمه‌ای یا سفید' : 'Black, Navy, White...'} data-testid="field-name" />
          <Input label={t('products.colorCode')} dir="ltr" value={values.code} onChange={(e) => setField('code', e.target.value)} placeholder="BLK" />
          <StatusField catalog={catalog} values={values} setField={setField} />
          <div className="space-y-1 text-sm">
            <span className="block font-medium text-neutral-700 dark:text-neutral-300">{t('products.chooseHex')}</span>
            <div className="flex items-center gap-2">
              <input type="color" aria-label={t('products.chooseHex')} value={pickerHex(values.hex)} onChange={(e) => setField('hex', e.target.value)} className="h-10 w-14 cursor-pointer rounded-lg border border-neutral-300 dark:border-neutral-700" />
              <div className="flex-1">
                <Input dir="ltr" value={values.hex} onChange={(e) => setField('hex', e.target.value)} placeholder="#000000" data-testid="field-hex" />
              </div>
            </div>
          </div>
        </>
      )}
    >
      <AttributeTable
        catalog={catalog}
        columns={[
          {
            key: 'name',
            header: t('products.colorSampleHeader'),
            render: (row) => <NameCell name={row.name} icon={<ColorSwatch hex={row.hex} large />} detail={`${t('products.colorCode')}: ${String(row.code ?? '')}`} />,
          },
          { key: 'hex', header: t('products.hexCodeHeader'), render: (row) => <span className="font-mono" dir="ltr">{String(row.hex || '-')}</span> },
        ]}
      />
    </AttributeScreenFrame>
  );
}
