// An amount typed in Persian, Arabic or English digits, with its value shown as money under the field.
import { useEffect, useState } from 'react';
import { formatCurrency, toPersianDigits, useTranslation } from '../../i18n';
import { Input } from '../../ui';
import { cleanAmountText, parseAmount } from '../amount-text';

/** The currency's word for field labels (toman when the organization names none). */
export function currencyLabel(currency: string, persian: boolean): string {
  if (currency === 'TOMAN' || currency === 'IRT') return persian ? 'تومان' : 'Toman';
  if (currency === 'IRR') return persian ? 'ریال' : 'Rial';
  return currency;
}

export interface AmountFieldProps {
  label: string;
  value: number | null;
  onChange: (value: number | null) => void;
  currency: string;
  testId?: string;
}

export function AmountField({ label, value, onChange, currency, testId }: AmountFieldProps) {
  const { isPersian } = useTranslation();
  const [text, setText] = useState(value ? String(value) : '');
  useEffect(() => {
    if (parseAmount(text) !== value) setText(value ? String(value) : '');
    // Only an outside change of the value rewrites the text being typed.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [value]);
  const shownText = isPersian ? toPersianDigits(text) : text;
  return (
    <div>
      <Input
        label={label}
        required
        inputMode="decimal"
        dir="ltr"
        placeholder="0"
        value={shownText}
        onChange={(e) => {
          const clean = cleanAmountText(e.target.value);
          setText(clean);
          onChange(parseAmount(clean));
        }}
        data-testid={testId}
      />
      {value !== null && value > 0 && <div className="mt-1 text-xs text-emerald-700 dark:text-emerald-400" data-testid={testId ? `${testId}-words` : undefined}>{formatCurrency(value, currency, isPersian)}</div>}
    </div>
  );
}
