import type { ReactElement } from 'react';
import { render } from '@testing-library/react';
import { I18nProvider } from '../../page/i18n';

// Draws a component inside the language provider, in the given interface language.
export function renderInLanguage(ui: ReactElement, locale: 'fa' | 'en' = 'fa') {
  localStorage.setItem('pelmora_locale', locale);
  return render(<I18nProvider>{ui}</I18nProvider>);
}
