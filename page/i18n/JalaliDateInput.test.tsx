import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { I18nProvider } from './I18nProvider';
import { JalaliDateInput, type JalaliDateInputProps } from './JalaliDateInput';
import { latinDigits } from './numberEntry';

/** A form that owns the value, as every screen does, and records what the field reported. */
function renderField(initial: string, props: Partial<JalaliDateInputProps> = {}) {
  const changes: string[] = [];
  function Form() {
    const [value, setValue] = useState(initial);
    return (
      <JalaliDateInput
        label="تاریخ ثبت"
        value={value}
        onChange={(next) => {
          changes.push(next);
          setValue(next);
        }}
        {...props}
      />
    );
  }
  render(<I18nProvider><Form /></I18nProvider>);
  return changes;
}

const field = () => screen.getByRole('button', { name: /تاریخ ثبت|انتخاب تاریخ/, expanded: false });
const panel = () => screen.getByRole('dialog');
const openPanel = () => act(() => field().click());
const typedBox = () => within(panel()).getByTestId('jalali-typed') as HTMLInputElement;
/** The typed box shows Persian digits; compared in Latin ones. */
const typedText = () => latinDigits(typedBox().value);
const type = (text: string) => fireEvent.change(typedBox(), { target: { value: text } });
const monthOnView = () => {
  const [month, year] = within(panel()).getAllByRole('combobox') as HTMLSelectElement[];
  return [Number(year.value), Number(month.value)];
};

beforeEach(() => {
  vi.useFakeTimers({ now: new Date(2025, 6, 10, 10, 0), toFake: ['Date'] }); // 19 Tir 1404
});
afterEach(() => {
  vi.useRealTimers();
  document.body.style.overflow = '';
});

describe('JalaliDateInput in Persian', () => {
  it('shows the date in the long form with the slash form beside it', () => {
    renderField('2024-03-20');
    expect(screen.getByTestId('jalali-date-text').textContent).toBe('۱ فروردین ۱۴۰۳ (۱۴۰۳/۰۱/۰۱)');
    expect(screen.getByText('تاریخ ثبت').getAttribute('for')).toBe('date-input-تاریخ-ثبت');
  });

  it.each([
    ['1403/12/30', '2025-03-20', '1403/12/30', [1403, 12]],
    ['1404-12-30', '2026-03-21', '1405/01/01', [1405, 1]], // Esfand 1404 has 29 days
    ['1402/7/5', '2023-09-27', '1402/07/05', [1402, 7]],
    ['1402/07/31', '2023-10-23', '1402/08/01', [1402, 8]],
    [' 1403\\1\\1 ', '2024-03-20', '1403/01/01', [1403, 1]],
    ['۱۴۰۳/۱۲/۳۰', '2025-03-20', '1403/12/30', [1403, 12]],
    ['١٤٠٣/١٢/٣٠', '2025-03-20', '1403/12/30', [1403, 12]],
  ])('typing %j stores %j and rewrites the box as %j', (text, stored, rewritten, view) => {
    const changes = renderField('');
    openPanel();
    type(text);
    expect(changes).toEqual([stored]);
    expect(typedText()).toBe(rewritten);
    expect(typedBox().value).not.toMatch(/[0-9]/);
    expect(monthOnView()).toEqual(view);
    expect(screen.getByRole('dialog')).toBeTruthy(); // stays open
  });

  it.each([
    ['1299/12/29', true],
    ['1500/01/01', true],
    ['1403/13/01', true],
    ['1403/12/00', true],
    ['۱۴۰۳/۱۲/۳۲', true],
    ['1403/1e1/01', true],
    ['1403/12', false], // still being typed
    ['', false],
  ])('typing %j changes nothing, keeps the text and says it cannot be read: %s', (text, refused) => {
    const changes = renderField('2024-03-20');
    openPanel();
    type(text);
    expect(changes).toEqual([]);
    expect(typedText()).toBe(latinDigits(text));
    expect(within(panel()).queryByRole('alert')?.textContent ?? null).toBe(refused ? 'این تاریخ خوانده نمی‌شود؛ به شکل ۱۴۰۳/۰۱/۰۵ بنویسید.' : null);
  });

  it('picks a day of the month on view and closes', () => {
    const changes = renderField('2024-03-20');
    openPanel();
    expect(document.body.style.overflow).toBe('hidden');
    act(() => within(panel()).getByRole('button', { name: '۱۵' }).click());
    expect(changes).toEqual(['2024-04-03']);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.body.style.overflow).toBe('');
  });

  it('lays out Farvardin 1403 from Wednesday and marks the chosen day', () => {
    renderField('2024-03-20');
    openPanel();
    const grid = within(panel()).getByRole('group', { name: 'روزهای ماه' });
    expect(grid.children[7 + 4].getAttribute('data-day')).toBe('1');
    expect(within(grid).getByRole('button', { name: '۱', pressed: true })).toBeTruthy();
    expect(within(grid).getAllByRole('button')).toHaveLength(31);
  });

  it('browses months across years without changing the value', () => {
    const changes = renderField('2024-03-20');
    openPanel();
    act(() => within(panel()).getByTitle('ماه قبل').click());
    expect(monthOnView()).toEqual([1402, 12]);
    expect(within(panel()).getAllByRole('button', { name: /^[۰-۹]+$/ })).toHaveLength(29);
    act(() => within(panel()).getByTitle('ماه بعد').click());
    act(() => within(panel()).getByTitle('ماه بعد').click());
    expect(monthOnView()).toEqual([1403, 2]);
    fireEvent.change(within(panel()).getAllByRole('combobox')[0], { target: { value: '12' } });
    act(() => within(panel()).getByTitle('ماه بعد').click());
    expect(monthOnView()).toEqual([1404, 1]);
    expect(changes).toEqual([]);
  });

  it('offers today plus five down to today minus fifteen, and the year on view', () => {
    renderField('1990-01-01');
    openPanel();
    const years = within(within(panel()).getAllByRole('combobox')[1]).getAllByRole('option').map((o) => o.textContent);
    expect(years.slice(0, 2)).toEqual(['۱۴۰۹', '۱۴۰۸']);
    expect(years.slice(-2)).toEqual(['۱۳۸۹', '۱۳۶۸']);
    expect(years).toHaveLength(22);
  });

  it('"امروز" stores today and shows its month', () => {
    const changes = renderField('2024-03-20');
    openPanel();
    act(() => within(panel()).getByText('امروز').click());
    expect(changes).toEqual(['2025-07-10']);
    openPanel();
    expect(monthOnView()).toEqual([1404, 4]);
    expect(typedText()).toBe('1404/04/19');
  });

  it('closes without a change from "بستن", the backdrop and a press outside', () => {
    const changes = renderField('2024-03-20');
    openPanel();
    act(() => within(panel()).getByText('بستن').click());
    expect(screen.queryByRole('dialog')).toBeNull();
    openPanel();
    act(() => {
      fireEvent.mouseDown(panel().parentElement!);
    });
    expect(screen.queryByRole('dialog')).toBeNull();
    openPanel();
    act(() => {
      fireEvent.mouseDown(panel());
    });
    expect(screen.getByRole('dialog')).toBeTruthy();
    expect(changes).toEqual([]);
  });

  it('clears to the placeholder and then opens on today', () => {
    const changes = renderField('2024-03-20');
    act(() => screen.getByTitle('پاک کردن تاریخ').click());
    expect(changes).toEqual(['']);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('انتخاب تاریخ...')).toBeTruthy();
    expect(screen.queryByTitle('پاک کردن تاریخ')).toBeNull();
    openPanel();
    expect(monthOnView()).toEqual([1404, 4]);
    expect(typedText()).toBe('');
    expect(within(panel()).getByRole('button', { name: '۱۹', pressed: true })).toBeTruthy();
  });

  it('neither opens nor clears when disabled, and shows the error in red', () => {
    renderField('2024-03-20', { disabled: true, error: 'تاریخ لازم است', required: true });
    act(() => screen.getByRole('button', { name: /تاریخ ثبت/ }).click());
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByTitle('پاک کردن تاریخ')).toBeNull();
    expect(screen.getByText('تاریخ لازم است').getAttribute('style')).toContain('color');
    expect(screen.getByText('*')).toBeTruthy();
  });
});

describe('JalaliDateInput in English', () => {
  it('is the platform date field and passes its text unchanged', () => {
    localStorage.setItem('pelmora_locale', 'en');
    const changes = renderField('2024-03-20T10:00:00', { label: 'Start date' });
    const input = screen.getByLabelText('Start date') as HTMLInputElement;
    expect(input.type).toBe('date');
    expect(input.id).toBe('date-input-Start-date');
    expect(input.value).toBe('2024-03-20');
    fireEvent.change(input, { target: { value: '2025-01-31' } });
    fireEvent.change(input, { target: { value: '' } });
    expect(changes).toEqual(['2025-01-31', '']);
  });

  it('can be forced into the Jalali calendar', () => {
    localStorage.setItem('pelmora_locale', 'en');
    renderField('2024-03-20', { isPersian: true });
    expect(screen.getByTestId('jalali-date-text').textContent).toContain('۱ فروردین ۱۴۰۳');
  });
});
