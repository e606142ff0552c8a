// Browser-test fixture: a price and a stock count as a catalog form holds them, in the stored language.
import { useState } from 'react';
import { I18nProvider, ThemeProvider } from '../i18n';
import { NumberInput } from '.';

function Form() {
  const [price, setPrice] = useState<number | null>(1_300_000);
  const [stock, setStock] = useState<number | null>(5);
  return (
    <main className="mx-auto mt-10 max-w-sm space-y-4 p-4">
      <NumberInput label="Price" notNegative value={price} onValueChange={setPrice} data-testid="price" />
      <NumberInput label="Stock" whole notNegative value={stock} onValueChange={setStock} data-testid="stock" />
      <output data-testid="values" className="block font-mono text-sm">
        {JSON.stringify({ price, stock })}
      </output>
    </main>
  );
}

export default function NumberInputFixture() {
  return (
    <ThemeProvider>
      <I18nProvider>
        <Form />
      </I18nProvider>
    </ThemeProvider>
  );
}
