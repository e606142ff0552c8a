import { Calendar } from 'lucide-react';
import { DataTable, Input } from '../../ui';
import { formatDate, JalaliDateInput } from '../../i18n';
import type { StoredRecord } from '../../store/records';
import { NEW_SEASON, seasonsSpec } from './attributeSpecs';
import { AttributeScreenFrame, required, RowActions, StatusBadge, StatusField } from './AttributeScreenParts';
import { useAttributeCatalog } from './useAttributeCatalog';

export function SeasonsView() {
  const catalog = useAttributeCatalog(seasonsSpec);
  const { t, isPersian } = catalog;
  const dateText = (value: unknown) => (typeof value === 'string' && value !== '' ? formatDate(value, isPersian) : t('products.undefinedDate'));
  return (
    <AttributeScreenFrame
      catalog={catalog}
      texts={seasonsSpec.texts}
      newForm={() => ({ ...NEW_SEASON })}
      fields={(values, setField) => (
        <>
          <Input label={required(t('products.seasonName'))} required value={values.name} onChange={(e) => setField('name', e.target.value)} placeholder={isPersian ? 'مثال: بهاره ۱۴۰۴ یا تابستانه' : 'e.g. Spring 2025, FW25...'} data-testid="field-name" />
          <Input label={t('products.seasonCode')} dir="ltr" value={values.code} onChange={(e) => setField('code', e.target.value)} placeholder={isPersian ? 'مثال: SS25 یا FW24' : 'e.g. SS25 or FW24'} />
          <StatusField catalog={catalog} values={values} setField={setField} />
          <JalaliDateInput label={t('products.startDate')} value={values.start_date} onChange={(v) => setField('start_date', v)} placeholder={isPersian ? 'انتخاب تاریخ شروع...' : 'Select start date...'} />
          <JalaliDateInput label={t('products.endDate')} value={values.end_date} onChange={(v) => setField('end_date', v)} placeholder={isPersian ? 'انتخاب تاریخ پایان...' : 'Select end date...'} />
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
            header: t('products.seasonNameHeader'),
            render: (row) => (
              <div>
                <div className="font-semibold">{String(row.name ?? '')}</div>
                {row.code ? <div className="text-xs text-neutral-500">{`${t('products.seasonCode')}: ${String(row.code)}`}</div> : null}
              </div>
            ),
          },
          {
            key: 'dates',
            header: t('products.seasonDateRange'),
            render: (row) => (
              <span className="inline-flex items-center gap-1.5">
                <Calendar className="h-4 w-4 text-neutral-400" />
                {dateText(row.start_date)} {t('products.dateTo')} {dateText(row.end_date)}
              </span>
            ),
          },
          { key: 'status', header: t('products.productStatus'), render: (row) => <StatusBadge status={row.status} t={t} /> },
        ]}
      />
    </AttributeScreenFrame>
  );
}
