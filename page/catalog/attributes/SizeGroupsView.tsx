import { Input, Select } from '../../ui';
import { SIZE_GROUP_CATEGORIES } from '../catalog-records';
import { NEW_SIZE_GROUP, sizeGroupsSpec } from './attributeSpecs';
import { AttributeScreenFrame, AttributeTable, required, StatusField } from './AttributeScreenParts';
import { useAttributeCatalog, type AttributeCatalog } from './useAttributeCatalog';

/** The text of a size-group kind; a kind outside the four is shown as stored. */
export function sizeGroupKindText(kind: unknown, t: AttributeCatalog['t']): string {
  const known = SIZE_GROUP_CATEGORIES.find((k) => k === kind);
  return known ? t(`products.${known}Category`) : String(kind ?? '');
}

export function SizeGroupsView() {
  const catalog = useAttributeCatalog(sizeGroupsSpec);
  const { t } = catalog;
  return (
    <AttributeScreenFrame
      catalog={catalog}
      texts={sizeGroupsSpec.texts}
      newForm={() => ({ ...NEW_SIZE_GROUP })}
      fields={(values, setField) => (
        <>
          <Input label={required(t('products.groupName'))} required value={values.name} onChange={(e) => setField('name', e.target.value)} placeholder="Men Clothing, EU Shoes..." data-testid="field-name" />
          <Select
            label={required(t('products.generalCategory'))}
            required
            value={values.category}
            onChange={(e) => setField('category', e.target.value)}
            options={[
              ...SIZE_GROUP_CATEGORIES.map((kind) => ({ value: kind, label: t(`products.${kind}Category`) })),
              // A stored kind outside the four stays choosable, so editing the name does not change it.
              !(SIZE_GROUP_CATEGORIES as readonly string[]).includes(values.category ?? '') && { value: values.category ?? '', label: values.category },
            ]}
          />
          <StatusField catalog={catalog} values={values} setField={setField} />
        </>
      )}
    >
      <AttributeTable
        catalog={catalog}
        columns={[
          { key: 'name', header: t('products.groupName'), render: (row) => <span className="font-semibold">{String(row.name ?? '')}</span> },
          { key: 'category', header: t('products.generalCategory'), render: (row) => sizeGroupKindText(row.category, t) },
        ]}
      />
    </AttributeScreenFrame>
  );
}
