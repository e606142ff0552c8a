import { Calendar } from 'lucide-react';
import { Input } from '../../ui';
import { formatDate, JalaliDateInput } from '../../i18n';
import { NEW_SEASON, seasonsSpec } from './attributeSpecs';
import { AttributeScreenFrame, AttributeTable, NameCell, required, StatusField } from './AttributeScreenParts';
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
      <AttributeTable
        catalog={catalog}
        columns={[
          {
            key: 'name',
            header: t('products.seasonNameHeader'),
            render: (row) => <NameCell name={row.name} detail={row.code ? `${t('products.seasonCode')}: ${String(row.code)}` : null} />,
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
        ]}
      />
    </AttributeScreenFrame>
  );
}
