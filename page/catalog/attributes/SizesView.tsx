import { useMemo, useState } from 'react';
import { Input, NumberInput, Select } from '../../ui';
import { toPersianDigits } from '../../i18n';
import { normalizeId, type StoredRecord } from '../../store/records';
import { newSize, sizesSpec } from './attributeSpecs';
import { AttributeScreenFrame, AttributeTable, NameCell, required, StatusField } from './AttributeScreenParts';
import { useAttributeCatalog } from './useAttributeCatalog';

/** The group a new size starts in: the filtered group, else the first group, else none. */
export function preselectedGroup(filter: string, groups: readonly StoredRecord[]): string {
  if (filter !== '') return filter;
  const first = normalizeId(groups[0]?.id);
  return first === undefined ? '' : String(first);
}

export function SizesView() {
  const catalog = useAttributeCatalog(sizesSpec);
  const { t, isPersian, related: groups } = catalog;
  const [groupFilter, setGroupFilter] = useState('');
  const groupOptions = groups.map((group) => ({ value: String(group.id), label: String(group.name ?? '') }));
  const groupName = (value: unknown) => {
    const id = normalizeId(value);
    const group = groups.find((g) => normalizeId(g.id) === id);
    return group ? String(group.name ?? '') : '-';
  };
  const shown = useMemo(
    () => (groupFilter === '' ? catalog.shown : catalog.shown.filter((size) => String(normalizeId(size.size_group_id)) === groupFilter)),
    [catalog.shown, groupFilter],
  );
  const sortShown = (value: unknown) => {
    const text = String(Number.isFinite(Number(value)) && value !== null && value !== '' ? Number(value) : 0);
    return isPersian ? toPersianDigits(text) : text;
  };
  return (
    <AttributeScreenFrame
      catalog={catalog}
      texts={sizesSpec.texts}
      newForm={() => newSize(preselectedGroup(groupFilter, groups))}
      toolbar={
        <div className="sm:w-64">
          <Select value={groupFilter} onChange={(e) => setGroupFilter(e.target.value)} options={[{ value: '', label: t('products.allSizeGroups') }, ...groupOptions]} data-testid="size-group-filter" />
        </div>
      }
      fields={(values, setField) => (
        <>
          <Input label={required(t('products.sizeName'))} required value={values.name} onChange={(e) => setField('name', e.target.value)} placeholder={isPersian ? 'مثال: مدیوم، XL یا ۴۲' : 'Medium, 42, XL...'} data-testid="field-name" />
          <Input label={t('products.sizeCode')} dir="ltr" value={values.code} onChange={(e) => setField('code', e.target.value)} placeholder="M" />
          <Select
            label={required(t('products.sizeGroupHeader'))}
            required
            value={values.size_group_id}
            onChange={(e) => setField('size_group_id', e.target.value)}
            options={[{ value: '', label: t('products.selectSizeGroup') }, ...groupOptions]}
            data-testid="field-size-group"
          />
          <NumberInput label={t('products.sizeOrder')} grouped={false} value={values.sort} onValueChange={(value) => setField('sort', value === null ? '' : String(value))} />
          <StatusField catalog={catalog} values={values} setField={setField} />
        </>
      )}
    >
      <AttributeTable
        catalog={catalog}
        rows={shown}
        columns={[
          {
            key: 'name',
            header: t('products.sizeNameHeader'),
            render: (row) => <NameCell name={row.name} detail={`${t('products.sizeCode')}: ${String(row.code ?? '')}`} />,
          },
          { key: 'group', header: t('products.sizeGroupHeader'), render: (row) => groupName(row.size_group_id) },
          { key: 'sort', header: t('products.sizeOrder'), render: (row) => sortShown(row.sort) },
        ]}
      />
    </AttributeScreenFrame>
  );
}
