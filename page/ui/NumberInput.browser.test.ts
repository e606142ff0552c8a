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
  ['price', '۲۴۵۰۰۰۰', 2_450_000, '۲,۴۵۰,۰۰۰', '2,450,000'],
  ['price', '٢٤٥٠٠٠٠', 2_450_000, '۲,۴۵۰,۰۰۰', '2,450,000'],
  ['price', '1,300,000', 1_300_000, '۱,۳۰۰,۰۰۰', '1,300,000'],
  ['price', '۱٬۳۰۰٬۰۰۰', 1_300_000, '۱,۳۰۰,۰۰۰', '1,300,000'],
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
