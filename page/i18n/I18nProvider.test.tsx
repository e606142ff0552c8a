import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, render, renderHook, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { formatCurrency, formatDate } from './formatting';
import { I18nProvider, useTranslation } from './I18nProvider';

function resetDocument() {
  document.documentElement.removeAttribute('lang');
  document.documentElement.removeAttribute('dir');
  document.body.className = '';
}

beforeEach(resetDocument);
afterEach(resetDocument);

const wrapper = ({ children }: { children: ReactNode }) => <I18nProvider>{children}</I18nProvider>;

function marks() {
  return {
    lang: document.documentElement.getAttribute('lang'),
    dir: document.documentElement.getAttribute('dir'),
    body: [...document.body.classList].filter((c) => c.startsWith('font-')).sort(),
    stored: localStorage.getItem('pelmora_locale'),
  };
}

describe('I18nProvider', () => {
  it.each([
    [null, 'fa', 'rtl', ['font-vazir'], true],
    ['', 'fa', 'rtl', ['font-vazir'], true],
    ['en', 'en', 'ltr', ['font-sans-en'], false],
    ['de', 'de', 'ltr', ['font-sans-en'], false],
  ])('stored locale %j starts as %j', (stored, locale, dir, body, isPersian) => {
    if (stored !== null) localStorage.setItem('pelmora_locale', stored);
    const { result } = renderHook(() => useTranslation(), { wrapper });
    expect(result.current).toMatchObject({ locale, direction: dir, isRtl: dir === 'rtl', isPersian });
    expect(marks()).toEqual({ lang: locale, dir, body, stored: locale });
  });

  it('marks the document before the first render', () => {
    localStorage.setItem('pelmora_locale', 'en');
    let seenAtFirstRender: string | null = null;
    function Probe() {
      seenAtFirstRender ??= document.documentElement.getAttribute('lang');
      return <span>{formatCurrency(1000)}</span>;
    }
    render(<I18nProvider><Probe /></I18nProvider>);
    expect(seenAtFirstRender).toBe('en');
    expect(screen.getByText('1,000 Toman')).toBeTruthy();
  });

  it('switches the language, digits and dates in one redraw and back', () => {
    let renders = 0;
    function Screen() {
      const { t, setLocale, locale } = useTranslation();
      renders += 1;
      return (
        <div>
          <p data-testid="amount">{formatCurrency(1250000)}</p>
          <p data-testid="date">{formatDate('2024-03-20')}</p>
          <p data-testid="text">{t('nowhere.key', 'Fallback')}</p>
          <button onClick={() => setLocale(locale === 'fa' ? 'en' : 'fa')}>switch</button>
        </div>
      );
    }
    render(<I18nProvider><Screen /></I18nProvider>);
    const shown = () => ({ amount: screen.getByTestId('amount').textContent, date: screen.getByTestId('date').textContent });
    expect(shown()).toEqual({ amount: '۱,۲۵۰,۰۰۰ تومان', date: '۱ فروردین ۱۴۰۳' });

    const before = renders;
    act(() => screen.getByText('switch').click());
    expect(renders - before).toBe(1);
    expect(shown()).toEqual({ amount: '1,250,000 Toman', date: 'Mar 20, 2024' });
    expect(marks()).toEqual({ lang: 'en', dir: 'ltr', body: ['font-sans-en'], stored: 'en' });

    act(() => screen.getByText('switch').click());
    expect(shown()).toEqual({ amount: '۱,۲۵۰,۰۰۰ تومان', date: '۱ فروردین ۱۴۰۳' });
    expect(marks()).toEqual({ lang: 'fa', dir: 'rtl', body: ['font-vazir'], stored: 'fa' });
  });

  it('keeps working when local storage fails', () => {
    const storage = Object.getOwnPropertyDescriptor(window, 'localStorage')!;
    Object.defineProperty(window, 'localStorage', {
      configurable: true,
      get() {
        throw new Error('denied');
      },
    });
    try {
      const { result } = renderHook(() => useTranslation(), { wrapper });
      expect(result.current.locale).toBe('fa');
      act(() => result.current.setLocale('en'));
      expect(result.current.locale).toBe('en');
      expect(document.documentElement.getAttribute('dir')).toBe('ltr');
    } finally {
      Object.defineProperty(window, 'localStorage', storage);
    }
  });

  it('looks texts up in the page dictionaries', () => {
    localStorage.setItem('pelmora_locale', 'en');
    const { result } = renderHook(() => useTranslation(), { wrapper });
    expect(result.current.t('onboarding.stepOf', { current: 2, total: 9 })).toBe('Step 2 of 9');
    expect(result.current.t('onboarding.dashboard')).toBe('onboarding.dashboard');
    act(() => result.current.setLocale('fa'));
    expect(result.current.t('onboarding.stepOf', { current: 2, total: 9 })).toBe('مرحله ۲ از ۹');
  });

  it('refuses use outside the provider', () => {
    expect(() => renderHook(() => useTranslation())).toThrow('useTranslation must be used within an I18nProvider');
  });
});
