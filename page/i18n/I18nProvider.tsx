import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';
import { applyDocumentLanguage, directionOf, readStoredLocale, type Direction } from './documentLanguage';
import { resources } from './resources';
import { translate, type TranslationParams, type TranslationTable } from './translate';

/** t(key), t(key, default), t(key, params), t(key, params, default). */
export type TranslateFn = (key: string, second?: string | TranslationParams, third?: string) => string;

export interface I18nContextValue {
  locale: string;
  direction: Direction;
  isRtl: boolean;
  isPersian: boolean;
  setLocale: (locale: string) => void;
  t: TranslateFn;
}

const I18nContext = createContext<I18nContextValue | null>(null);

const table: TranslationTable = resources;

function startingLocale(): string {
  const locale = readStoredLocale();
  applyDocumentLanguage(locale);
  return locale;
}

/**
 * The page's language. Components that show formatted digits or dates read `useTranslation` (even when
 * they only need the language), so a switch redraws them together with the texts.
 */
export function I18nProvider({ children }: { children: ReactNode }) {
  const [locale, setLocaleState] = useState(startingLocale);

  const setLocale = useCallback((next: string) => {
    applyDocumentLanguage(next);
    setLocaleState(next);
  }, []);

  const t = useCallback<TranslateFn>(
    (key, second, third) => translate(table, locale, key, second, third),
    [locale],
  );

  const value = useMemo<I18nContextValue>(() => {
    const direction = directionOf(locale);
    return { locale, direction, isRtl: direction === 'rtl', isPersian: locale === 'fa', setLocale, t };
  }, [locale, setLocale, t]);

  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

export function useTranslation(): I18nContextValue {
  const value = useContext(I18nContext);
  if (!value) throw new Error('useTranslation must be used within an I18nProvider');
  return value;
}
