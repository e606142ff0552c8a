// The currency and time zone of an organization, as the create and edit dialogs ask for them.
import { useTranslation } from '../i18n';
import { Select } from '../ui';

const TIME_ZONES = ['Asia/Tehran', 'UTC', 'Asia/Dubai', 'Europe/Istanbul'];

interface FieldProps {
  value: string;
  disabled?: boolean;
  onChange: (event: { target: { value: string } }) => void;
}

export function OrganizationRegionFields({ currency, timezone }: { currency: FieldProps; timezone: FieldProps }) {
  const { t } = useTranslation();
  const currencies = [
    { value: 'TOMAN', label: t('settings.currencyToman', 'تومان ایران (TOMAN)') },
    { value: 'IRR', label: t('settings.currencyRial', 'ریال ایران (IRR)') },
    { value: 'USD', label: t('settings.currencyUsd', 'دلار آمریکا (USD $)') },
    { value: 'EUR', label: t('settings.currencyEur', 'یورو (EUR €)') },
  ];
  return (
    <div className="grid gap-3 sm:grid-cols-2">
      <Select label={t('settings.orgCurrency', 'واحد پول')} options={currencies} {...currency} />
      <Select label={t('settings.mainTimezone', 'منطقه زمانی')} options={TIME_ZONES.map((zone) => ({ value: zone, label: zone }))} dir="ltr" {...timezone} />
    </div>
  );
}
