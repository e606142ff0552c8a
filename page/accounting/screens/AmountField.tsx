// An amount typed in Persian, Arabic or English digits, with its value shown as money under the field.
import { formatCurrency, formatNumber, useTranslation } from '../../i18n';
import { NumberInput } from '../../ui';

/** The currency's word for field labels (toman when the organization names none). */
export function currencyLabel(currency: string, persian: boolean): string {
  if (currency === 'TOMAN' || currency === 'IRT') return persian ? 'تومان' : 'Toman';
  if (currency === 'IRR') return persian ? 'ریال' : 'Rial';
  return currency;
}

export interface AmountFieldProps {
  label: string;
  value: number | null;
  /** The amount typed; null while the field is empty or holds a text that is refused. */
  onChange: (value: number | null) => void;
  currency: string;
  testId?: string;
}

export function AmountField({ label, value, onChange, currency, testId }: AmountFieldProps) {
  const { isPersian } = useTranslation();
  return (
    <div>
      <NumberInput
        label={label}
        required
        notNegative
        placeholder={formatNumber(0, isPersian)}
        value={value}
        onValueChange={onChange}
        // A refused text leaves no amount behind, so the form's own check holds the save.
        onProblemChange={(problem) => problem && onChange(null)}
        data-testid={testId}
      />
      {value !== null && value > 0 && <div className="mt-1 text-xs text-emerald-700 dark:text-emerald-400" data-testid={testId ? `${testId}-words` : undefined}>{formatCurrency(value, currency, isPersian)}</div>}
    </div>
  );
}
