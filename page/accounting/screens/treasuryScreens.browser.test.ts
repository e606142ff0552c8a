// The accounts, cheques and landed-cost pages inside the shell on the device's own data, in Persian and
// English, light and dark, at 1280 and 1024 px: balances are computed, opening a page only reads, a
// refused write is told in the interface language and a double press books once.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { shellPages, SHOTS, type Look } from '../../../tests/support/shellRoute';
import { answerQuestion } from '../../../tests/support/question';
import { rowActionsOutOfView } from '../../../tests/support/rowActions';
import { gregorianToJalali } from '../../i18n/jalali';

const openShell = shellPages();

async function openRoute(route: string, look: Look, seed: Record<string, unknown[]>): Promise<{ page: Page; native: string[] }> {
  const page = await openShell(route, look, seed);
  // The pages ask and tell through the in-app dialog; a box of the browser's own is a fault.
  const native: string[] = [];
  page.on('dialog', (dialog) => {
    native.push(dialog.message());
    void dialog.dismiss();
  });
  return { page, native };
}

/** The local day some days from today, as the page counts due days. */
const localDayAfter = (days: number) => {
  const d = new Date();
  d.setDate(d.getDate() + days);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};
/** The Jalali day 30 days from today as the date field shows it beside its name ("۱۴۰۵/۱۰/۲۷"). */
const dueIn30Fa = () => {
  const [y, m, d] = localDayAfter(30).split('-').map(Number) as [number, number, number];
  const j = gregorianToJalali(y, m, d);
  return `${j.jy}/${String(j.jm).padStart(2, '0')}/${String(j.jd).padStart(2, '0')}`.replace(/\d/g, (n) => '۰۱۲۳۴۵۶۷۸۹'[Number(n)]!);
};

const stored = (page: Page, collection: string) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(`pelmora_db_${key}`) ?? '[]') as Array<Record<string, unknown>>, collection);

const records = (page: Page) =>
  page.evaluate(() => Object.fromEntries(Object.keys(localStorage).filter((k) => k.startsWith('pelmora_db_')).sort().map((k) => [k, localStorage.getItem(k)])));

const accountsSeed = () => ({
  warehouses: [{ id: 1, organization_id: 1, name: 'انبار مرکزی' }],
  financial_accounts: [
    // The stored balance is a stale cache: the page shows the computed one.
    { id: 1, organization_id: 1, name: 'صندوق فروشگاه', type: 'cashbox', initial_balance: 1000, current_balance: 999999, is_default: true, status: 'active' },
    { id: 2, organization_id: 1, name: 'جاری ملت', type: 'bank', bank_name: 'ملت', initial_balance: 0, current_balance: 0, status: 'active', card_number: '۶۱۰۴-۳۳۷۹ ۱۲۳۴ ۵۶۷۸', shaba_number: 'IR12 0120 0000 0000 1234 5678 90' },
  ],
  treasury_transactions: [{ id: 1, organization_id: 1, type: 'deposit', destination_account_id: 1, amount: 500, transaction_date: '2026-12-01', tracking_code: 'TRX-1' }],
  // A paid order without its deposit: opening the page must not book it.
  orders: [{ id: 7, organization_id: 1, order_number: 'ORD-7', status: 'completed', payment_status: 'paid', total_amount: 4000, amount: 4000 }],
});

describe('the accounts page', () => {
  const looks: Look[] = [
    { locale: 'fa', width: 1280, theme: 'light' },
    { locale: 'en', width: 1024, theme: 'dark' },
  ];
  it.each(looks)('shows computed balances and writes nothing on opening ($locale, $width, $theme)', async (look) => {
    const { page } = await openRoute('accounting/accounts', look, accountsSeed());
    const before = await records(page);
    await page.getByTestId('account-card').nth(1).waitFor();
    const balances = await page.getByTestId('account-balance').allTextContents();
    expect(balances).toEqual(look.locale === 'fa' ? ['۱,۵۰۰ تومان', '۰ تومان'] : [expect.stringContaining('1,500'), expect.stringContaining('0')]);
    expect(await page.getByTestId('total-totalLiquidity').textContent()).toContain(look.locale === 'fa' ? '۱,۵۰۰' : '1,500');
    // Card and Shaba numbers go to the clipboard as a bank form takes them, and the page says so.
    await page.evaluate(() => {
      const copied: string[] = ((window as unknown as { copied: string[] }).copied = []);
      navigator.clipboard.writeText = async (text: string) => void copied.push(text);
    });
    await page.getByTestId('copy-card').click();
    await page.getByTestId('copy-shaba').click();
    await page.getByText(look.locale === 'fa' ? 'کپی شد' : 'Copied').first().waitFor();
    expect(await page.evaluate(() => (window as unknown as { copied: string[] }).copied)).toEqual(['6104337912345678', 'IR120120000000001234567890']);
    await page.screenshot({ path: `${SHOTS}/accounts-${look.locale}-${look.width}-${look.theme}.png` });
    expect(await records(page)).toEqual(before);
    await page.context().close();
  });

  it('refuses to delete an account with transactions and books a double-pressed deposit once', async () => {
    const { page, native } = await openRoute('accounting/accounts', { locale: 'fa', width: 1280, theme: 'light' }, accountsSeed());
    await page.getByTestId('account-card').nth(1).waitFor();
    await page.getByTestId('account-delete').first().click();
    expect(await answerQuestion(page)).toBe('آیا از حذف این حساب مالی اطمینان دارید؟');
    expect(await answerQuestion(page)).toContain('تراکنش');
    expect((await stored(page, 'financial_accounts')).map((a) => a.id)).toEqual([1, 2]);

    await page.getByTestId('account-deposit').nth(1).click();
    await page.getByTestId('movement-amount').fill('۲۵۰۰');
    await page.screenshot({ path: `${SHOTS}/accounts-deposit-fa-1280.png` });
    await page.getByTestId('movement-save').dblclick();
    await expect.poll(async () => page.getByTestId('account-balance').nth(1).textContent()).toBe('۲,۵۰۰ تومان');
    const deposits = (await stored(page, 'treasury_transactions')).filter((t) => t.destination_account_id === 2);
    expect(deposits.map((t) => [t.type, t.amount])).toEqual([['deposit', 2500]]);
    expect(native).toEqual([]);
    await page.context().close();
  });
});

describe('the cheques page', () => {
  const chequeMoves = async (page: Page) =>
    (await stored(page, 'treasury_transactions')).filter((t) => t.reference_type === 'cheque').map((t) => [t.type, t.amount, t.destination_account_id ?? t.source_account_id]);
  /** Moves a cheque through the state dialog; the account is chosen only when given. */
  const changeState = async (page: Page, row: ReturnType<Page['locator']>, state: string, account?: string, press: 'click' | 'dblclick' = 'click') => {
    await row.getByTestId('cheque-change-status').click();
    await page.getByTestId(`cheque-state-${state}`).click();
    if (account) await page.getByTestId('cheque-clear-account').selectOption(account);
    await page.getByTestId('cheque-state-apply')[press]();
    await page.getByTestId('cheque-state-form').waitFor({ state: 'detached' });
  };

  it('books a double-pressed cleared cheque once and keeps the account right through its states', async () => {
    const { page } = await openRoute('accounting/cheques', { locale: 'fa', width: 1280, theme: 'light' }, accountsSeed());
    await page.getByTestId('cheque-create').click();
    await page.getByTestId('cheque-amount').fill('۷۰۰۰');
    await page.getByTestId('cheque-sayad').fill('۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵۶');
    await page.getByTestId('cheque-drawer').fill('پوشاک آریا');
    // Without its serial number and bank the cheque is refused, and nothing is lost.
    await page.getByTestId('cheque-save').click();
    expect(await answerQuestion(page)).toBe('شناسه صیاد، شماره سریال، صادرکننده، بانک و مبلغ چک را وارد کنید.');
    expect(await stored(page, 'cheques')).toEqual([]);
    await page.getByTestId('cheque-number').fill('۴۴۱۲');
    await page.getByTestId('cheque-bank').fill('ملت');
    // A new cheque falls due 30 local days ahead.
    expect(await page.getByTestId('cheque-form').textContent()).toContain(dueIn30Fa());
    await page.screenshot({ path: `${SHOTS}/cheque-dialog-fa-1280.png` });
    await page.getByTestId('cheque-save').dblclick();
    await page.getByTestId('cheque-row').first().waitFor();
    expect((await stored(page, 'cheques')).map((c) => [c.sayad_id, c.amount, c.status])).toEqual([['1234567890123456', 7000, 'registered']]);
    const row = page.locator('tr', { hasText: '1234-5678-9012-3456' });
    await changeState(page, row, 'cleared', '2', 'dblclick');
    await expect.poll(() => chequeMoves(page)).toEqual([['deposit', 7000, 2]]);
    expect((await stored(page, 'cheques')).map((c) => [c.status, c.target_account_id])).toEqual([['cleared', 2]]);

    // Leaving "cleared", clearing again and deleting each leave the account as the cheque calls for.
    const steps: Array<[string, unknown[]]> = [
      ['bounced', []],
      ['cleared', [['deposit', 7000, 2]]],
      ['in_bank', []],
      ['cleared', [['deposit', 7000, 2]]],
    ];
    for (const [status, moves] of steps) {
      // Cleared again, the dialog offers the cheque's own account.
      await changeState(page, row, status);
      await expect.poll(() => chequeMoves(page)).toEqual(moves);
    }
    await page.screenshot({ path: `${SHOTS}/cheques-fa-1280.png` });
    await page.getByTestId('cheque-delete').click();
    expect(await answerQuestion(page)).toBe('آیا از حذف این چک اطمینان دارید؟');
    await expect.poll(() => chequeMoves(page)).toEqual([]);
    await page.context().close();
  });

  it.each([
    { locale: 'en', width: 1024, theme: 'dark' },
    { locale: 'fa', width: 1024, theme: 'dark' },
  ] as Look[])('warns of cheques due soon or overdue, names their party and clears one into the proposed default account ($locale)', async (look) => {
    const seed = {
      ...accountsSeed(),
      customers: [{ id: 4, organization_id: 1, name: 'Sara Tehrani', phone: '09120000000' }],
      cheques: [
        { id: 1, organization_id: 1, type: 'received', sayad_id: '1111222233334444', cheque_number: '11', bank_name: 'Melli', drawer_name: 'Arya', customer_id: 4, amount: 3000, status: 'registered', due_date: localDayAfter(3), target_account_id: null },
        // Issued, long overdue, with a long amount and its account: the widest row the list draws.
        { id: 2, organization_id: 1, type: 'issued', sayad_id: '5555666677778888', drawer_name: 'Alborz Textile Trading', bank_name: 'Mellat', amount: 12500000, status: 'in_bank', due_date: '2025-01-05', target_account_id: 2 },
        { id: 3, organization_id: 1, type: 'received', sayad_id: '9999000011112222', drawer_name: 'Later', bank_name: 'Saderat', amount: 100, status: 'registered', due_date: localDayAfter(10), target_account_id: null },
      ],
    };
    const { page, native } = await openRoute('accounting/cheques', look, seed);
    await page.getByTestId('cheque-row').nth(2).waitFor();
    expect(await rowActionsOutOfView(page)).toEqual([]);
    expect(await page.getByTestId('cheque-alert-banner').textContent()).toContain(look.locale === 'fa' ? '۲' : '2');
    expect(await page.getByTestId('cheques-received').textContent()).toContain(look.locale === 'fa' ? '۳,۱۰۰' : '3,100');
    await page.getByTestId('cheque-show-alerts').click();
    await expect.poll(() => page.getByTestId('cheque-row').count()).toBe(2);
    const soon = page.getByTestId('cheque-row').filter({ hasText: 'Arya' });
    expect(await soon.getAttribute('data-due')).toBe('soon');
    expect(await page.locator('tr', { hasText: 'Arya' }).textContent()).toContain(look.locale === 'fa' ? '۳ روز تا سررسید' : '3 days to due');
    expect(await soon.getByTestId('cheque-party').textContent()).toContain('Sara Tehrani');
    expect(await page.getByTestId('cheque-row').filter({ hasText: 'Alborz' }).getAttribute('data-due')).toBe('overdue');
    await page.screenshot({ path: `${SHOTS}/cheque-alerts-${look.locale}-1024-dark.png` });

    // The Sayad id is shown in groups of four and copied as stored.
    const arya = page.locator('tr', { hasText: 'Arya' });
    expect(await arya.getByTestId('cheque-sayad-shown').textContent()).toBe('1111-2222-3333-4444');
    await page.evaluate(() => {
      const copied: string[] = ((window as unknown as { copied: string[] }).copied = []);
      navigator.clipboard.writeText = async (text: string) => void copied.push(text);
    });
    await arya.getByTestId('sayad-1').click();
    await arya.getByText(look.locale === 'fa' ? 'کپی شد' : 'Copied').waitFor();
    expect(await page.evaluate(() => (window as unknown as { copied: string[] }).copied)).toEqual(['1111222233334444']);

    // The state dialog proposes a deposit for a cheque in the safe; cleared without an account, it offers the default account.
    await arya.getByTestId('cheque-change-status').click();
    expect(await page.getByTestId('cheque-state-in_bank').getAttribute('aria-checked')).toBe('true');
    expect(await page.getByTestId('cheque-clear-account').count()).toBe(0);
    await page.getByTestId('cheque-state-cleared').click();
    expect(await page.getByTestId('cheque-clear-account').inputValue()).toBe('1');
    await page.screenshot({ path: `${SHOTS}/cheque-clear-${look.locale}-1024-dark.png` });
    await page.getByTestId('cheque-state-apply').click();
    await expect.poll(() => chequeMoves(page)).toEqual([['deposit', 3000, 1]]);

    // Another state through the same dialog leaves the account alone and moves no money.
    await page.getByTestId('cheque-tab-all').click();
    await changeState(page, page.locator('tr', { hasText: '9999-0000-1111-2222' }), 'bounced');
    expect((await stored(page, 'cheques')).find((c) => c.id === 3)).toMatchObject({ status: 'bounced', target_account_id: null });
    expect(await chequeMoves(page)).toEqual([['deposit', 3000, 1]]);
    expect(native).toEqual([]);
    await page.context().close();
  });
});

describe('a cheque whole', () => {
  // Each look types in its own digits; the branch and alert days come back on the card and in the form.
  it.each([
    { look: { locale: 'fa', width: 1280, theme: 'light' }, pasted: '۱۲۳۴-۵۶۷۸ ۹۰۱۲ ۳۴۵۶', branch: 'ونک', days: '۱۰', refused: 'روز هشدار سررسید باید از ۱ تا ۳۰ باشد.' },
    { look: { locale: 'en', width: 1024, theme: 'dark' }, pasted: '1234 5678-9012 3456', branch: 'Vanak', days: '10', refused: 'The alert days must be from 1 to 30.' },
  ] as Array<{ look: Look; pasted: string; branch: string; days: string; refused: string }>)(
    'keeps a pasted Sayad id, its branch and its own alert window ($look.locale, $look.width)',
    async ({ look, pasted, branch, days, refused }) => {
      const seed = {
        ...accountsSeed(),
        // Both due in 8 days: only the one that asks for 10 alert days is an alert; the other keeps the 3 days.
        cheques: [
          { id: 1, organization_id: 1, type: 'received', sayad_id: '1111222233334444', cheque_number: '1', bank_name: 'Melli', drawer_name: 'Wide', amount: 100, status: 'registered', due_date: localDayAfter(8), alert_days_before: 10 },
          { id: 2, organization_id: 1, type: 'received', sayad_id: '5555666677778888', cheque_number: '2', bank_name: 'Saderat', drawer_name: 'Narrow', amount: 100, status: 'registered', due_date: localDayAfter(8) },
        ],
      };
      const { page, native } = await openRoute('accounting/cheques', look, seed);
      await page.getByTestId('cheque-row').nth(1).waitFor();
      expect(await page.getByTestId('cheque-row').filter({ hasText: 'Wide' }).getAttribute('data-due')).toBe('soon');
      expect(await page.getByTestId('cheque-row').filter({ hasText: 'Narrow' }).getAttribute('data-due')).toBe('none');
      expect(await page.getByTestId('cheque-alert-banner').textContent()).toContain(look.locale === 'fa' ? '۱ فقره' : '1 cheque');

      await page.getByTestId('cheque-create').click();
      await page.getByTestId('cheque-sayad').fill(pasted);
      expect(await page.getByTestId('cheque-sayad').inputValue()).toBe('1234567890123456');
      await page.getByTestId('cheque-amount').fill(look.locale === 'fa' ? '۵۰۰۰' : '5000');
      await page.getByTestId('cheque-number').fill('91');
      await page.getByTestId('cheque-drawer').fill('Arya');
      await page.getByTestId('cheque-bank').fill('Mellat');
      await page.getByTestId('cheque-branch').fill(branch);
      // Past 30 days the window is refused and nothing is saved.
      await page.getByTestId('cheque-alert-days').fill(look.locale === 'fa' ? '۴۵' : '45');
      await page.getByTestId('cheque-save').click();
      expect(await answerQuestion(page)).toBe(refused);
      expect((await stored(page, 'cheques')).length).toBe(2);
      await page.getByTestId('cheque-alert-days').fill(days);
      await page.screenshot({ path: `${SHOTS}/cheque-form-whole-${look.locale}-${look.width}.png` });
      await page.getByTestId('cheque-save').click();
      await page.getByTestId('cheque-form').waitFor({ state: 'detached' });
      const saved = (await stored(page, 'cheques')).find((c) => c.drawer_name === 'Arya');
      expect(saved).toMatchObject({ sayad_id: '1234567890123456', branch_name: branch, alert_days_before: 10 });

      const row = page.locator('tr', { hasText: 'Arya' });
      expect(await row.getByTestId('cheque-bank-shown').textContent()).toBe(`Mellat (${branch})`);
      await page.screenshot({ path: `${SHOTS}/cheques-whole-${look.locale}-${look.width}.png` });
      await row.getByTestId('cheque-edit').click();
      expect(await page.getByTestId('cheque-branch').inputValue()).toBe(branch);
      expect(await page.getByTestId('cheque-alert-days').inputValue()).toBe(days);
      expect(native).toEqual([]);
      await page.context().close();
    },
  );
});

describe('the party of a cheque', () => {
  it('is found by a search the store answers a page at a time, and named on the card', async () => {
    const customers = Array.from({ length: 30 }, (_, i) => ({ id: i + 1, organization_id: 1, name: i === 0 ? 'مریم کاظمی' : `مشتری ${i + 1}`, phone: `0912000${String(i).padStart(4, '0')}` }));
    const { page, native } = await openRoute('accounting/cheques', { locale: 'fa', width: 1280, theme: 'light' }, { ...accountsSeed(), customers });
    await page.getByTestId('cheque-create').click();
    const party = page.getByTestId('cheque-form').getByTestId('cheque-party');
    // The first page only (newest first): the first customer is not offered until searched for.
    await expect.poll(() => party.locator('option').count()).toBe(21);
    expect(await party.textContent()).not.toContain('مریم کاظمی');
    await page.getByTestId('cheque-party-search').fill('کاظمی');
    await expect.poll(() => party.locator('option').count()).toBe(2);
    await party.selectOption('1');
    await page.getByTestId('cheque-amount').fill('۵۰۰۰');
    await page.getByTestId('cheque-sayad').fill('1234567890123456');
    await page.getByTestId('cheque-number').fill('77');
    await page.getByTestId('cheque-drawer').fill('مریم کاظمی');
    await page.getByTestId('cheque-bank').fill('ملی');
    await page.getByTestId('cheque-save').click();
    await page.getByTestId('cheque-row').first().waitFor();
    expect((await stored(page, 'cheques')).map((c) => c.customer_id)).toEqual([1]);
    expect(await page.getByTestId('cheque-row').getByTestId('cheque-party').textContent()).toContain('مریم کاظمی');
    expect(native).toEqual([]);
    await page.context().close();
  });
});

describe('the landed costs page', () => {
  const seed = () => ({
    ...accountsSeed(),
    suppliers: [{ id: 5, organization_id: 1, name: 'نساجی البرز' }],
    purchase_orders: [{ id: 9, organization_id: 1, purchase_number: 'PO-0009', supplier_id: 5, supplier_name: 'نساجی البرز', status: 'received', total: 3000 }],
    purchase_order_items: [11, 12, 13].map((variant, i) => ({ id: 90 + i, purchase_order_id: 9, variant_id: variant, quantity_ordered: 1, unit_cost: 1000, total: 1000 })),
    product_variants: [11, 12, 13].map((id) => ({ id, organization_id: 1, product_id: 1, sku: `SH-${id}`, buy_price: 1000, cost: 1000 })),
  });
  const variantCosts = async (page: Page) =>
    (await stored(page, 'product_variants')).sort((a, b) => Number(a.id) - Number(b.id)).map((v) => [v.cost, v.buy_price]);

  it('spreads 100 over three equal lines as 34/33/33, books a double-pressed save once and adds a second cost', async () => {
    const { page } = await openRoute('accounting/landed-costs', { locale: 'fa', width: 1280, theme: 'light' }, seed());
    await page.getByTestId('landed-create').click();
    await page.getByTestId('landed-order').selectOption('9');
    await page.getByTestId('landed-title').fill('کرایه حمل');
    await page.getByTestId('landed-amount').fill('۱۰۰');
    await expect.poll(() => page.getByTestId('allocation-share').allTextContents()).toEqual(['+۳۴ تومان', '+۳۳ تومان', '+۳۳ تومان']);
    await page.screenshot({ path: `${SHOTS}/landed-dialog-fa-1280.png` });
    await page.getByTestId('landed-save').dblclick();
    await page.getByTestId('landed-row').waitFor();
    expect((await stored(page, 'landed_costs')).length).toBe(1);
    const shares = (await stored(page, 'landed_cost_allocations')).map((a) => [a.purchase_order_item_id, a.allocated_amount]);
    expect(shares.sort()).toEqual([[90, 34], [91, 33], [92, 33]]);
    await expect.poll(() => variantCosts(page)).toEqual([[1034, 1034], [1033, 1033], [1033, 1033]]);

    // Manual shares that do not add up keep the save closed and show the difference.
    await page.getByTestId('landed-create').click();
    await page.getByTestId('landed-order').selectOption('9');
    await page.getByTestId('landed-title').fill('گمرک');
    await page.getByTestId('landed-amount').fill('100');
    await page.getByTestId('landed-method').selectOption('manual');
    const manual = page.getByTestId('allocation-manual');
    await manual.nth(0).fill('30');
    await manual.nth(1).fill('30');
    await expect.poll(() => page.getByTestId('allocation-difference').textContent()).toContain('۴۰');
    expect(await page.getByTestId('landed-save').isDisabled()).toBe(true);
    await manual.nth(2).fill('40');
    await page.getByTestId('allocation-difference').waitFor({ state: 'detached' });
    await page.getByTestId('landed-save').click();
    await expect.poll(() => variantCosts(page)).toEqual([[1064, 1064], [1063, 1063], [1073, 1073]]);
    await page.screenshot({ path: `${SHOTS}/landed-fa-1280.png` });
    await page.context().close();
  });

  it('records the cost as an expense paid from an account with the save, and takes both away with the delete', async () => {
    const { page } = await openRoute('accounting/landed-costs', { locale: 'en', width: 1280, theme: 'light' }, seed());
    await page.getByTestId('landed-create').click();
    await page.getByTestId('landed-order').selectOption('9');
    await page.getByTestId('landed-title').fill('Port storage');
    await page.getByTestId('landed-amount').fill('300');
    await page.getByTestId('landed-expense').check();
    await page.getByTestId('landed-expense-account').locator('option[value="2"]').waitFor({ state: 'attached' });
    await page.getByTestId('landed-expense-account').selectOption('2');
    await page.screenshot({ path: `${SHOTS}/landed-expense-en-1280.png` });
    await page.getByTestId('landed-save').dblclick();
    await page.getByTestId('landed-row').waitFor();
    const [cost] = await stored(page, 'landed_costs');
    const expenses = await stored(page, 'expenses');
    expect(expenses.map((e) => [e.id, e.amount, e.account_id, e.title])).toEqual([[cost!.expense_id, 300, 2, 'Landed cost Freight & Shipping: Port storage (purchase order #9)']]);
    const moves = async () => (await stored(page, 'treasury_transactions')).filter((t) => t.reference_type === 'expense').map((t) => [t.type, t.amount, t.source_account_id]);
    expect(await moves()).toEqual([['withdrawal', 300, 2]]);

    await page.getByTestId('landed-delete').click();
    expect(await answerQuestion(page)).toBe('Are you sure you want to delete this landed cost record?');
    await expect.poll(() => stored(page, 'landed_costs')).toEqual([]);
    expect([await stored(page, 'expenses'), await moves()]).toEqual([[], []]);
    await page.context().close();
  });

  it.each([
    { locale: 'fa', width: 1280, theme: 'light' },
    { locale: 'en', width: 1024, theme: 'dark' },
  ] as Look[])('asks from inside the allocation window on top of it, with the focus, and applies on yes ($locale)', async (look) => {
    const withCost = {
      ...seed(),
      landed_costs: [{ id: 1, organization_id: 1, purchase_order_id: 9, title: 'Freight', cost_type: 'freight', amount: 300, allocation_method: 'manual', date_applied: '2026-12-01' }],
      landed_cost_allocations: [{ id: 1, landed_cost_id: 1, purchase_order_item_id: 90, allocated_amount: 300, effective_unit_cost: 1300 }],
    };
    const { page, native } = await openRoute('accounting/landed-costs', look, withCost);
    await page.getByTestId('landed-row').waitFor();
    await page.getByRole('button', { name: look.locale === 'fa' ? 'جدول تسهیم' : 'Allocation' }).click();
    await page.getByTestId('landed-detail-apply').click();
    const question = page.getByTestId('confirm-dialog');
    await question.waitFor();
    const onTop = () =>
      page.evaluate(() => {
        const dialog = document.querySelector('[data-testid="confirm-dialog"] [role="alertdialog"]')!;
        const box = dialog.getBoundingClientRect();
        return [dialog.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2)), dialog.contains(document.activeElement)];
      });
    expect(await onTop()).toEqual([true, true]);
    // Escape reaches neither the question nor the window under it.
    await page.keyboard.press('Escape');
    expect(await onTop()).toEqual([true, true]);
    await page.screenshot({ path: `${SHOTS}/landed-question-${look.locale}-${look.width}-${look.theme}.png` });
    await answerQuestion(page);
    await page.getByTestId('landed-banner').waitFor();
    expect((await variantCosts(page))[0]).toEqual([1300, 1300]);
    expect(native).toEqual([]);
    await page.context().close();
  });

  it.each([
    { locale: 'en', width: 1024, theme: 'dark' },
    { locale: 'fa', width: 1024, theme: 'dark' },
    { locale: 'en', width: 1280, theme: 'light' },
  ] as Look[])('opens without writing, lists what is stored and keeps every row action in view ($locale, $width px)', async (look) => {
    const withCost = {
      ...seed(),
      landed_costs: [
        // A long note wraps rather than widening the title.
        { id: 1, organization_id: 1, purchase_order_id: 9, title: 'Freight', notes: 'Two hundred boxes, forty by thirty, from the port to the warehouse', cost_type: 'other', amount: 2500, allocation_method: 'by_value', date_applied: '2026-12-01' },
        // Applied, with a long amount: the widest row the list draws.
        { id: 2, organization_id: 1, purchase_order_id: 9, title: 'Customs clearance', cost_type: 'commission', amount: 12500000, allocation_method: 'by_quantity', date_applied: '2026-12-02', applied_at: '2026-12-02T10:00:00Z' },
      ],
    };
    const { page } = await openRoute('accounting/landed-costs', look, withCost);
    const before = await records(page);
    await page.getByTestId('landed-row').nth(1).waitFor();
    expect(await page.getByTestId('landed-row').first().locator('..').locator('..').textContent()).toContain(look.locale === 'fa' ? 'سایر هزینه‌های مستقیم' : 'Other Direct Costs');
    // Every row action shows whole inside the table's box, with no sideways scroll to reach it.
    expect(await rowActionsOutOfView(page)).toEqual([]);
    await page.screenshot({ path: `${SHOTS}/landed-${look.locale}-${look.width}-${look.theme}.png` });
    expect(await records(page)).toEqual(before);
    await page.context().close();
  });
});
