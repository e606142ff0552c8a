import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startIn, useComponentBrowser } from '../../tests/support/componentPage';

const FIXTURE = 'page/ui/NumberInput.fixture.tsx';
const SCREENSHOTS = 'test-results/screenshots';

const run = useComponentBrowser({ screenshots: SCREENSHOTS });

async function openFixture(locale: 'fa' | 'en', theme = 'light'): Promise<Page> {
  const page = await run.context.newPage();
  await page.setViewportSize({ width: 700, height: 500 });
  await startIn(page, locale, theme);
  await page.goto(run.pages.fixturePage(FIXTURE));
  await page.getByTestId('values').waitFor();
  return page;
}

const values = async (page: Page) => JSON.parse((await page.getByTestId('values').textContent()) ?? '{}') as { price: number | null; stock: number | null };

/** Types into a field key by key as a keyboard does (or pastes the text at once), then leaves it. */
async function typeInto(page: Page, field: 'price' | 'stock', text: string, paste = false): Promise<void> {
  const input = page.getByTestId(field);
  if (paste) {
    await input.fill(text);
  } else {
    await input.fill('');
    await input.pressSequentially(text);
  }
  await input.blur();
}

const READINGS = [
  // field, typed key by key, stored, shown after leaving the field in Persian and in English
  ['price', '۲۴۵۰۰۰۰', 2_450_000, '۲٬۴۵۰٬۰۰۰', '2,450,000'],
  ['price', '٢٤٥٠٠٠٠', 2_450_000, '۲٬۴۵۰٬۰۰۰', '2,450,000'],
  ['price', '1,300,000', 1_300_000, '۱٬۳۰۰٬۰۰۰', '1,300,000'],
  ['price', '۱٬۳۰۰٬۰۰۰', 1_300_000, '۱٬۳۰۰٬۰۰۰', '1,300,000'],
  ['price', '۱۲٫۵', 12.5, '۱۲٫۵', '12.5'],
  ['stock', '۳۶', 36, '۳۶', '36'],
  ['price', '', null, '', ''],
] as const;

const REFUSALS = [
  // field, pasted text, message
  ['price', '12,5', 'This number cannot be read'],
  ['price', '۱۲abc', 'This number cannot be read'],
  ['price', '-۵۰۰', 'A negative number is not accepted'],
  ['stock', '۲٫۵', 'Only a whole number is accepted'],
] as const;

describe('number fields in chromium', () => {
  it.each([
    ['fa', 3],
    ['en', 4],
  ] as const)('read Persian, Arabic and Latin digits and separators and show them in %s digits', async (locale, shownColumn) => {
    const page = await openFixture(locale);
    for (const row of READINGS) {
      const [field, typed, stored] = row;
      await typeInto(page, field, typed);
      expect((await values(page))[field], `stored from "${typed}"`).toBe(stored);
      expect(await page.getByTestId(field).inputValue(), `shown for "${typed}"`).toBe(row[shownColumn]);
      expect(await page.getByTestId(field).getAttribute('aria-invalid')).toBeNull();
    }
    await page.close();
  });

  it('refuse what they cannot read with a message, keeping the text and the value they had', async () => {
    const page = await openFixture('en');
    for (const [field, typed, message] of REFUSALS) {
      await typeInto(page, field, '7', true);
      await typeInto(page, field, typed, true);
      expect((await values(page))[field], `value after "${typed}"`).toBe(7);
      const input = page.getByTestId(field);
      expect(await input.inputValue()).toBe(typed);
      expect(await input.getAttribute('aria-invalid')).toBe('true');
      const describedBy = await input.getAttribute('aria-describedby');
      expect(await page.locator(`[id="${describedBy}"]`).textContent()).toContain(message);
      expect(await input.evaluate((element: HTMLInputElement) => element.validity.valid)).toBe(false);
    }
    await page.close();
  });

  it.each([
    ['fa', ['۴', '۴۵', '۴۵۰', '۴٬۵۰۰', '۴۵٬۰۰۰', '۴۵۰٬۰۰۰', '۴٬۵۰۰٬۰۰۰', '۴۵٬۰۰۰٬۰۰۰'], '۴۵٬۰۰۰٬۰۰۰', '۴۹۵٬۰۰۰٬۰۰۰', '۴٬۹۱۵٬۰۰۰٬۰۰۰', '۱٬۳۰۰٬۰۰۰'],
    ['en', ['4', '45', '450', '4,500', '45,000', '450,000', '4,500,000', '45,000,000'], '45,000,000', '495,000,000', '4,915,000,000', '1,300,000'],
  ] as const)('group thousands while Persian digits are typed in %s, the caret staying put', async (locale, steps, typed, withNine, withOne, pasted) => {
    for (const width of [1024, 1280]) {
      const page = await openFixture(locale);
      await page.setViewportSize({ width, height: 500 });
      const price = page.getByTestId('price');
      await price.fill('');
      for (const [i, key] of [...'۴۵۰۰۰۰۰۰'].entries()) {
        await price.pressSequentially(key);
        expect(await price.inputValue(), `after key ${i + 1}`).toBe(steps[i]);
      }
      expect((await values(page)).price).toBe(45_000_000);
      if (width === 1024) await page.screenshot({ path: `${SCREENSHOTS}/number-field-typing-${locale}-${width}.png` });
      // A digit typed after the first lands there, and the next key follows it across the new mark.
      await price.evaluate((input: HTMLInputElement) => input.setSelectionRange(1, 1));
      await price.pressSequentially('۹');
      expect(await price.inputValue()).toBe(withNine);
      expect(await price.evaluate((input: HTMLInputElement) => input.selectionStart)).toBe(2);
      await price.pressSequentially('۱');
      expect(await price.inputValue()).toBe(withOne);
      expect(await price.evaluate((input: HTMLInputElement) => input.selectionStart)).toBe(4);
      expect((await values(page)).price).toBe(4_915_000_000);
      // Backspace right after a thousands mark takes the digit before it.
      await price.fill(typed);
      await price.evaluate((input: HTMLInputElement) => input.setSelectionRange(3, 3));
      await price.press('Backspace');
      expect(await price.inputValue()).toBe(locale === 'fa' ? '۴٬۰۰۰٬۰۰۰' : '4,000,000');
      expect((await values(page)).price).toBe(4_000_000);
      // A pasted amount in Arabic digits with spaces is grouped the field's way.
      await price.fill('');
      await price.evaluate((input: HTMLInputElement) => input.focus());
      await page.evaluate(() => document.execCommand('insertText', false, '١ ٣٠٠ ٠٠٠'));
      expect(await price.inputValue()).toBe(pasted);
      expect((await values(page)).price).toBe(1_300_000);
      await price.blur();
      expect(await price.inputValue()).toBe(pasted);
      if (width === 1280) await page.screenshot({ path: `${SCREENSHOTS}/number-field-typing-${locale}-${width}.png` });
      await page.close();
    }
  });

  it('show the refusal in Persian, in both themes', async () => {
    for (const theme of ['light', 'dark']) {
      const page = await openFixture('fa', theme);
      await typeInto(page, 'price', '۱۲ب');
      expect(await page.getByText('این عدد خوانده نمی‌شود').count()).toBe(1);
      await page.screenshot({ path: `${SCREENSHOTS}/number-field-fa-${theme}.png` });
      await page.close();
    }
  });
});
