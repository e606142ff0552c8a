// Browser-test fixture: a form that owns one date, in the stored language (?value= sets the first date).
import { useState } from 'react';
import { I18nProvider, useTranslation } from './I18nProvider';
import { JalaliDateInput } from './JalaliDateInput';
import { ThemeProvider } from './ThemeProvider';

function DateForm() {
  const { isPersian } = useTranslation();
  const [value, setValue] = useState(() => new URLSearchParams(location.search).get('value') ?? '');
  return (
    <main className="mx-auto mt-10 max-w-sm space-y-4 p-4">
      <JalaliDateInput label={isPersian ? 'تاریخ ثبت' : 'Entry date'} value={value} onChange={setValue} required />
      <output data-testid="value" className="block font-mono text-sm">
        {value}
      </output>
    </main>
  );
}

export default function JalaliDateInputFixture() {
  return (
    <ThemeProvider>
      <I18nProvider>
        <DateForm />
      </I18nProvider>
    </ThemeProvider>
  );
}
