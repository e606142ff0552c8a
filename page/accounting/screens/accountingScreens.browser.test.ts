// The expenses and ledger screens inside the shell on the device's own data (owner by the mode), in
// Persian and English, at 1280 and 1024 px: an expense paid from an account moves its withdrawal with
// it, and a receipt lowers a customer's balance in the list and in the ledger alike.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { nativeBoxes, shellPages, SHOTS, type Look } from '../../../tests/support/shellRoute';
import { answerQuestion } from '../../../tests/support/question';
import { rowActionsOutOfView } from '../../../tests/support/rowActions';

const LEDGER_FIXTURE = 'page/accounting/screens/LedgerScreens.fixture.tsx';

const openShell = shellPages();
// The screens ask through the in-app question; a box of the browser's own fails the test.
const native = nativeBoxes();

const openRoute = (route: string, look: Look, seed: Record<string, unknown[]> = {}, fixture?: string): Promise<Page> =>
  openShell(route, look, seed, { fixture, native });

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
    expect(await answerQuestion(page)).toBe('آیا از حذف این هزینه اطمینان دارید؟');
    await page.getByText('هنوز هیچ هزینه‌ای ثبت نشده است', { exact: false }).or(page.getByTestId('expense-total')).first().waitFor();
    await expect.poll(withdrawals).toEqual([]);
    await page.context().close();
  });

  it('shows one page and the total of every expense the search finds, not of the page', async () => {
    const expenses = Array.from({ length: 30 }, (_, i) => ({
      id: i + 1,
      organization_id: 1,
      title: i % 3 === 0 ? `Rent ${i}` : `Ink ${i}`,
      amount: 1000,
      category_id: 999,
      expense_date: `2026-04-${String((i % 28) + 1).padStart(2, '0')}`,
      payment_method: 'cash',
    }));
    const page = await openRoute('accounting/expenses', { locale: 'en', width: 1280 }, { expenses });
    await expect.poll(() => page.getByTestId('expense-row').count()).toBe(25);
    await expect.poll(() => page.getByTestId('expense-total').textContent()).toContain('30,000 Toman');
    await page.getByTestId('expense-search').fill('Rent');
    await expect.poll(() => page.getByTestId('expense-row').count()).toBe(10);
    await expect.poll(() => page.getByTestId('expense-total').textContent()).toContain('10,000 Toman');
    await page.context().close();
  });

  it.each([
    { locale: 'en', width: 1024, theme: 'dark' },
    { locale: 'fa', width: 1024, theme: 'dark' },
  ] as Look[])('shows at 1024 px with every row action in view, and the categories dialog ($locale)', async (look) => {
    const page = await openRoute('accounting/expenses', look, {
      expenses: [
        { id: 5, organization_id: 1, title: 'Packaging', amount: 120000, category_id: 999, expense_date: '2026-04-02', payment_method: 'cash', paid_to: 'Kaghaz Co.' },
        // A long title, note, payee and amount: the widest row the list draws.
        { id: 6, organization_id: 1, title: 'Shipping boxes for the winter season', description: 'Two hundred boxes, forty by thirty, from the Tehran warehouse', reference_code: 'INV-2026-000123', amount: 12500000, category_id: 999, expense_date: '2026-04-03', payment_method: 'card_transfer', paid_to: 'Kaghaz Packaging Company' },
      ],
    });
    await page.getByTestId('expense-row').nth(1).waitFor();
    expect(await page.getByTestId('expense-total').textContent()).toContain(look.locale === 'fa' ? '۱۲,۶۲۰,۰۰۰ تومان' : '12,620,000 Toman');
    expect(await rowActionsOutOfView(page)).toEqual([]);
    await page.screenshot({ path: `${SHOTS}/expenses-${look.locale}-1024-dark.png` });
    await page.getByTestId('expense-categories-open').click();
    await page.getByTestId('category-list').locator('li').first().waitFor();
    await page.screenshot({ path: `${SHOTS}/expense-categories-${look.locale}-1024.png` });
    await page.context().close();
  });
});

/** A sale with a long amount and a payment with a reference and a long note: the widest ledger rows. */
const wideRows = (note: string) => [
  { id: 1, organization_id: 1, party_type: 'customer', customer_id: 7, transaction_type: 'sale_invoice', type: 'debtor', amount: 12500000, status: 'pending', order_id: 3, order_number: 'ORD-100200', transaction_date: '2026-03-01T09:00:00Z' },
  { id: 2, organization_id: 1, party_type: 'customer', customer_id: 7, transaction_type: 'receive_money', type: 'creditor', amount: 12400000, status: 'completed', reference_code: 'REF-2026-000999', description: note, transaction_date: '2026-03-02T09:00:00Z' },
];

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

  it.each([
    { locale: 'en', width: 1024, theme: 'dark' },
    { locale: 'fa', width: 1024, theme: 'dark' },
    { locale: 'en', width: 1280, theme: 'light' },
  ] as Look[])('keeps the balances and every delete in view beside a long note and large amounts ($locale, $width px)', async (look) => {
    const wide = {
      ...seed,
      person_transactions: [
        ...wideRows('Paid by card at the till, the second of three instalments'),
        { id: 3, organization_id: 1, party_type: 'customer', customer_id: 7, transaction_type: 'adjust_up', type: 'debtor', amount: 50000, status: 'cancelled', transaction_date: '2026-03-03T09:00:00Z' },
      ],
    };
    const page = await openRoute('accounting/persons', look, wide, LEDGER_FIXTURE);
    await page.getByTestId('ledger-row').nth(2).waitFor();
    expect(await rowActionsOutOfView(page)).toEqual([]);
    // Nothing pushes the page wider than the window: the balances show whole.
    for (const balance of [page.getByTestId('ledger-final-balance'), page.getByTestId('party-balance').first()]) {
      const box = (await balance.boundingBox())!;
      expect([box.x >= 0, box.x + box.width <= look.width]).toEqual([true, true]);
    }
    expect(await page.getByTestId('ledger-row').getByText('REF-2026-000999').isVisible()).toBe(true);
    await page.screenshot({ path: `${SHOTS}/ledgers-wide-${look.locale}-${look.width}-${look.theme}.png` });
    await page.context().close();
  });
});

describe('the printed party ledger', () => {
  const ledger = {
    customers: [{ id: 7, organization_id: 1, name: 'مریم رضایی', phone: '09121234567', balance: 0 }],
    person_transactions: wideRows('پرداخت با کارت در صندوق، قسط دوم از سه قسط'),
  };

  it.each([
    { locale: 'fa', width: 1280 },
    { locale: 'en', width: 1024 },
  ] as Look[])('shows each reference once, in its own column, on A4 ($locale)', async (look) => {
    const page = await openRoute('accounting/persons', look, ledger, LEDGER_FIXTURE);
    await page.getByTestId('ledger-row').nth(1).waitFor();
    await page.evaluate(() => {
      window.print = () => undefined;
    });
    await page.getByTestId('ledger-print').click();
    const portal = page.locator('#pelmora-active-print-portal');
    await portal.locator('table').waitFor({ state: 'attached' });
    await page.emulateMedia({ media: 'print' });
    await page.setViewportSize({ width: 794, height: 1123 });
    // Every cell of a row on one line with its header; the reference only in its column.
    const table = await portal.locator('table').evaluate((t: HTMLTableElement) => {
      const headers = [...t.tHead!.rows[0]!.cells].filter((c) => getComputedStyle(c).display !== 'none');
      const rows = [...t.tBodies[0]!.rows].map((row) => [...row.cells].filter((c) => getComputedStyle(c).display !== 'none'));
      const top = (c: Element) => Math.round(c.getBoundingClientRect().top);
      return {
        headers: headers.map((c) => c.textContent?.trim()),
        displays: [...headers, ...rows.flat()].map((c) => getComputedStyle(c).display).filter((d, i, all) => all.indexOf(d) === i),
        oneLine: rows.map((cells) => cells.every((c) => top(c) === top(cells[0]!))),
        references: rows.map((cells) => cells.map((c) => (c.innerText.match(/ORD-100200|REF-2026-000999/g) ?? []).length)),
        fits: t.parentElement!.scrollWidth <= t.parentElement!.clientWidth && t.getBoundingClientRect().right <= document.documentElement.clientWidth,
      };
    });
    await page.pdf({ path: `${SHOTS}/ledger-print-${look.locale}.pdf`, format: 'A4' });
    await page.screenshot({ path: `${SHOTS}/ledger-print-${look.locale}.png`, fullPage: true });
    const column = table.headers.indexOf(look.locale === 'fa' ? 'شماره پیگیری / فاکتور' : 'Reference / invoice');
    expect(column).toBeGreaterThanOrEqual(0);
    expect(table).toMatchObject({ displays: ['table-cell'], oneLine: [true, true], fits: true });
    expect(table.references).toEqual(table.references.map((cells) => cells.map((_n, i) => (i === column ? 1 : 0))));
    await page.context().close();
  });
});

describe('the dashboard, tax report and export', () => {
  const today = new Date();
  const todayIso = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, '0')}-${String(today.getDate()).padStart(2, '0')}`;
  const at = `${todayIso}T09:30:00`;
  const seed = {
    orders: [
      { id: 1, organization_id: 1, order_number: 'ORD-000101', status: 'completed', payment_status: 'paid', payment_method: 'cash', subtotal: 1000000, discount: 0, tax: 100000, total: 1100000, customer_id: 7, date_created: at },
      { id: 2, organization_id: 1, order_number: 'ORD-000102', status: 'cancelled', payment_status: 'paid', subtotal: 500000, tax: 0, total: 500000, date_created: at },
      { id: 3, organization_id: 1, order_number: 'ORD-000103', status: 'confirmed', payment_status: 'pending', payment_method: 'credit', subtotal: 200000, tax: 0, total: 200000, date_created: at },
      { id: 4, organization_id: 1, order_number: 'ORD-000104', status: 'draft', subtotal: 900000, tax: 0, total: 900000, date_created: at },
    ],
    order_items: [{ id: 1, order_id: 1, variant_id: 5, quantity: 2, price: 500000 }],
    product_variants: [{ id: 5, organization_id: 1, sku: 'SH-1', cost: 300000 }],
    customers: [{ id: 7, organization_id: 1, name: 'مریم رضایی' }],
    expenses: [{ id: 9, organization_id: 1, title: '=cmd|calc', amount: 150000, category_id: 1, expense_date: todayIso }],
    financial_accounts: [{ id: 1, organization_id: 1, title: 'صندوق', type: 'cashbox', opening_balance: 0, current_balance: 0 }],
    person_transactions: [
      { id: 1, organization_id: 1, party_type: 'customer', customer_id: 7, party_name: 'مریم رضایی', transaction_type: 'receive_money', type: 'creditor', amount: 50000, status: 'completed', transaction_date: at },
    ],
  };

  it.each([
    [{ locale: 'fa', width: 1280 }],
    [{ locale: 'en', width: 1024, theme: 'dark' }],
  ] as const)('shows the books and matches paid sales with the treasury once (%j)', async (look) => {
    const page = await openRoute('accounting/dashboard', look, seed);
    // 1,000,000 of the paid sale and 200,000 of the credit sale, net of tax; cost 600,000; expenses 150,000.
    await expect.poll(() => page.getByTestId('figure-net').textContent()).toBe(look.locale === 'fa' ? '۴۵۰,۰۰۰ تومان' : '450,000 Toman');
    expect(await page.getByTestId('figure-revenue').textContent()).toBe(look.locale === 'fa' ? '۱,۲۰۰,۰۰۰ تومان' : '1,200,000 Toman');
    await page.getByTestId('period-month').click();
    await expect.poll(() => page.getByTestId('figure-cogs').textContent()).toBe(look.locale === 'fa' ? '۶۰۰,۰۰۰ تومان' : '600,000 Toman');
    expect(await page.getByTestId('recent-entries').locator('li').count()).toBe(1);
    // Opening the dashboard booked nothing.
    expect(await stored(page, 'treasury_transactions')).toEqual([]);
    await page.screenshot({ path: `${SHOTS}/dashboard-${look.locale}-${look.width}.png`, fullPage: true });

    const deposits = async () => (await stored(page, 'treasury_transactions')).map((t) => [t.type, t.amount, t.reference_id]);
    for (let run = 0; run < 2; run++) {
      await page.getByTestId('reconcile').click();
      await page.getByTestId('reconcile-notice').waitFor();
      await expect.poll(deposits).toEqual([['deposit', 1100000, '1']]);
    }
    await page.context().close();
  });

  it.each([
    [{ locale: 'fa', width: 1280 }],
    [{ locale: 'en', width: 1024, theme: 'dark' }],
  ] as const)('tax report of this quarter: tiles equal to the list, printed (%j)', async (look) => {
    const page = await openRoute('accounting/tax', look, seed);
    await page.evaluate(() => {
      window.print = () => {
        (window as unknown as { printed: number }).printed = ((window as unknown as { printed?: number }).printed ?? 0) + 1;
        window.dispatchEvent(new Event('afterprint'));
      };
    });
    const quarterNow = async () => {
      const { gregorianToJalali } = await import('../../i18n/jalali');
      const month = look.locale === 'fa' ? gregorianToJalali(today.getFullYear(), today.getMonth() + 1, today.getDate()).jm : today.getMonth() + 1;
      return String(Math.ceil(month / 3));
    };
    await page.getByTestId('tax-quarter').selectOption(await quarterNow());
    await expect.poll(() => page.getByTestId('tax-list').locator('tbody tr').count()).toBe(2);
    const fa = look.locale === 'fa';
    expect(await page.getByTestId('tile-sales-vat').textContent()).toBe(fa ? '۱۰۰,۰۰۰ تومان' : '100,000 Toman');
    expect(await page.getByTestId('tile-sales-taxable').textContent()).toBe(fa ? '۱,۲۰۰,۰۰۰ تومان' : '1,200,000 Toman');
    expect(await page.getByTestId('tax-net-amount').textContent()).toBe(fa ? '۱۰۰,۰۰۰ تومان' : '100,000 Toman');
    expect(await page.getByTestId('tax-list').textContent()).not.toContain('ORD-000102');
    await page.screenshot({ path: `${SHOTS}/tax-${look.locale}-${look.width}.png`, fullPage: true });
    await page.getByTestId('tax-print').click();
    await expect.poll(() => page.evaluate(() => (window as unknown as { printed?: number }).printed)).toBe(1);
    await page.context().close();
  });

  it.each([
    [{ locale: 'fa', width: 1280 }],
    [{ locale: 'en', width: 1024, theme: 'dark' }],
  ] as const)('export: a balanced journal of the sales, downloaded with formula-like texts guarded (%j)', async (look) => {
    const page = await openRoute('accounting/export', look, seed);
    await page.getByTestId('export-period').selectOption('all');
    // Two sales (three and two lines), the paid sale's cost of goods (two lines: 2 × 300,000) and one
    // expense (two lines); cancelled and draft sales left out.
    await expect.poll(() => page.getByTestId('journal-count').textContent()).toContain(look.locale === 'fa' ? '۹' : '9');
    expect(await page.getByTestId('journal-banner').getAttribute('data-balanced')).toBe('true');
    await page.screenshot({ path: `${SHOTS}/export-${look.locale}-${look.width}.png`, fullPage: true });
    await page.getByTestId('layout-journal').click();
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('export-download').click()]);
    expect(download.suggestedFilename()).toMatch(/^general_journal_double_entry_\d{4}-\d{2}-\d{2}\.csv$/);
    const { readFile } = await import('node:fs/promises');
    const text = await readFile((await download.path())!, 'utf8');
    expect(text.startsWith('\uFEFF"شناسه سند"')).toBe(true);
    expect(text.split('\n').filter(Boolean)).toHaveLength(10);
    expect(text.split('\n').filter((line) => line.includes('510101') && line.includes('600000'))).toHaveLength(1);
    expect(text).toContain(`"'=cmd|calc"`);
    expect(text).not.toContain('ACC-ORD-2');
    await page.context().close();
  });
});
