// Browser-test fixture: the variant picker over a large list (?count= variants), reporting the chosen id.
import { useMemo, useState } from 'react';
import { I18nProvider } from '../i18n';
import { VariantSearchPicker } from './VariantSearchPicker';

const COLOURS = ['مشکی', 'سفید', 'سرمه‌ای', 'قرمز'];
const SIZES = ['S', 'M', 'L', 'XL', 'XXL'];

function StockForm() {
  const count = Number(new URLSearchParams(location.search).get('count') ?? '2000');
  const variants = useMemo(
    () =>
      Array.from({ length: count }, (_, i) => ({
        id: i + 1,
        sku: `PLM-${String(Math.floor(i / 20) + 1).padStart(4, '0')}-${(i % 20) + 1}`,
        product_title: `پیراهن ${Math.floor(i / 20) + 1}`,
        barcode: `626${String(i + 1).padStart(10, '0')}`,
        color_name: COLOURS[i % COLOURS.length],
        size_name: SIZES[i % SIZES.length],
        stock_quantity: i % 7,
      })),
    [count],
  );
  const [value, setValue] = useState<number | null>(null);
  return (
    <main className="mx-auto mt-10 max-w-lg space-y-4 p-4">
      <VariantSearchPicker variants={variants} value={value} onChange={setValue} label="تنوع کالا" required />
      <output data-testid="value" className="block font-mono text-sm">
        {value ?? ''}
      </output>
    </main>
  );
}

export default function VariantSearchPickerFixture() {
  return (
    <I18nProvider>
      <StockForm />
    </I18nProvider>
  );
}
