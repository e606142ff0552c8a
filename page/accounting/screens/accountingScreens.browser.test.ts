// The expenses and ledger screens inside the shell on the device's own data (owner by the mode), in
// Persian and English, at 1280 and 1024 px: an expense paid from an account moves its withdrawal with
// it, and a receipt lowers a customer's balance in the list and in the ledger alike.
import { mkdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, seedLocalShop, startComponentPages, type ComponentPages } from '../../../tests/support/componentPage';

const FIXTURE = 'page/catalog/attributes/AttributeScreens.fixture.tsx';
const LEDGER_FIXTURE = 'page/accounting/screens/LedgerScreens.fixture.tsx';
const SHOTS = 'test-results/screenshots';

let pages: ComponentPages;
let browser: Browser;

beforeAll(async () => {
  pages = await startComponentPages(['driver.js']);
  browser = await launchChromium();
  mkdirSync(SHOTS, { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await pages?.close();
});

interface Look {
  locale: 'fa' | 'en';
  width: number;
  theme?: 'light' | 'dark';
}

async function openRoute(route: string, look: Look, seed: Record<string, unknown[]> = {}, fixture = FIXTURE): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: look.width, height: 900 } });
  const page = await context.newPage();
  page.on('dialog', (dialog) => void dialog.accept());
  await page.goto(pages.fixturePage(fixture));
  await seedLocalShop(page, seed, { currency: 'TOMAN' });
  await page.evaluate(([locale, theme]) => {
    localStorage.setItem('pelmora_locale', locale);
    localStorage.setItem('pelmora_theme_mode', theme);
  }, [look.locale, look.theme ?? 'light'] as const);
  await page.reload();
  await page.waitForFunction(() => typeof window.__pelmoraShell?.navigate === 'function');
  await page.evaluate((key) => window.__pelmoraShell!.navigate(key), route);
  return page;
}

const stored = (page: Page, collection: string) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(`pelmora_db_${key}`) ?? '[]') as Array<Record<string, unknown>>, collection);

describe('the expenses screen', () => {
  it('records an expense typed in Persian digits, moves its withdrawal on edit and removes it with the expense', async () => {
    const page = await openRoute('accounting/expenses', { locale: 'fa', width: 1280 });
    await page.getByTestId('expense-create').click();
    await page.getByTestId('expense-title').fill('اجاره مغازه');
    await page.getByTestId('expense-amount-input').fill('۲۵۰۰۰۰');
    await page.getByTestId('expense-amount-input-words').waitFor();
    const cashbox = await page.getByTestId('expense-account').locator('option').nth(1).getAttribute('value');
    await page.getByTestId('expense-account').selectOption(cashbox!);
    await page.screenshot({ path: `${SHOTS}/expense-dialog-fa-1280.png` });
    await page.getByTestId('expense-save').click();
    await page.getByTestId('expense-row').first().waitFor();
    expect(await page.getByTestId('expense-amount').first().textContent()).toBe('۲۵۰,۰۰۰ تومان');
    await page.screenshot({ path: `${SHOTS}/expenses-fa-1280.png` });

    const withdrawals = async () => (await stored(page, 'treasury_transactions')).map((t) => [t.type, t.amount, t.reference_type]);
    expect(await withdrawals()).toEqual([['withdrawal', 250000, 'expense']]);

    await page.getByTestId('expense-edit').first().click();
    await page.getByTestId('expense-amount-input').fill('300000');
    await page.getByTestId('expense-save').click();
    await expect.poll(withdrawals).toEqual([['withdrawal', 300000, 'expense']]);
    const accounts = await stored(page, 'financial_accounts');
    expect(accounts.find((a) => String(a.id) === cashbox)?.current_balance).toBe(-300000);

    await page.getByTestId('expense-delete').first().click();
    await page.getByText('هنوز هیچ هزینه‌ای ثبت نشده است', { exact: false }).or(page.getByTestId('expense-total')).first().waitFor();
    await expect.poll(withdrawals).toEqual([]);
    await page.context().close();
  });

  it('shows in English at 1024 px, dark, with the categories dialog', async () => {
    const page = await openRoute('accounting/expenses', { locale: 'en', width: 1024, theme: 'dark' }, {
      expenses: [{ id: 5, organization_id: 1, title: 'Packaging', amount: 120000, category_id: 999, expense_date: '2026-04-02', payment_method: 'cash', paid_to: 'Kaghaz Co.' }],
    });
    await page.getByTestId('expense-row').first().waitFor();
    expect(await page.getByTestId('expense-total').textContent()).toContain('120,000 Toman');
    await page.screenshot({ path: `${SHOTS}/expenses-en-1024-dark.png` });
    await page.getByTestId('expense-categories-open').click();
    await page.getByTestId('category-list').locator('li').first().waitFor();
    await page.screenshot({ path: `${SHOTS}/expense-categories-en-1024.png` });
    await page.context().close();
  });
});

describe('the person ledgers screen', () => {
  const seed = {
    customers: [{ id: 7, organization_id: 1, name: 'مریم رضایی', phone: '09121234567', balance: 0 }],
    suppliers: [{ id: 8, organization_id: 1, name: 'پارچه البرز', balance: 0 }],
    person_transactions: [
      { id: 1, organization_id: 1, party_type: 'customer', customer_id: 7, transaction_type: 'sale_invoice', type: 'debtor', amount: 1000000, status: 'pending', order_id: 3, order_number: 'ORD-100200', transaction_date: '2026-03-01T09:00:00Z' },
      { id: 2, organization_id: 1, party_type: 'customer', customer_id: 7, transaction_type: 'sale_invoice', type: 'debtor', amount: 500000, status: 'cancelled', transaction_date: '2026-03-02T09:00:00Z' },
    ],
  };

  it.each([
    ['fa', 1280],
    ['en', 1024],
  ] as const)('records a receipt and an adjustment, and the list and the ledger agree (%s, %i px)', async (locale, width) => {
    const page = await openRoute('accounting/persons', { locale, width }, seed, LEDGER_FIXTURE);
    await page.getByTestId('ledger-row').first().waitFor();
    await page.getByTestId('entry-create').click();
    await page.getByTestId('entry-party').selectOption('7');
    await page.getByTestId('entry-amount').fill(locale === 'fa' ? '۴۰۰۰۰۰' : '400000');
    await page.getByTestId('entry-save').click();
    await page.getByTestId('entry-form').waitFor({ state: 'detached' });
    await page.getByTestId('entry-create').click();
    await page.getByTestId('entry-party').selectOption('7');
    await page.getByTestId('entry-kind').selectOption('adjust_up');
    await page.getByTestId('entry-amount').fill('50000');
    await page.getByTestId('entry-save').click();
    await page.getByTestId('entry-form').waitFor({ state: 'detached' });

    const expected = locale === 'fa' ? '۶۵۰,۰۰۰ تومان' : '650,000 Toman';
    await expect.poll(() => page.getByTestId('ledger-running').first().textContent()).toBe(expected);
    expect(await page.getByTestId('ledger-final-balance').textContent()).toContain(expected);
    expect(await page.getByTestId('party-balance').first().textContent()).toBe(expected);
    expect((await stored(page, 'customers'))[0]?.balance).toBe(650000);
    await page.screenshot({ path: `${SHOTS}/ledgers-${locale}-${width}.png` });
    await page.context().close();
  });
});
