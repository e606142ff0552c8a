// A day at the till against a real local store: open a shift with cash typed in Persian digits, sell,
// close with the counted cash and print the Z-report, which shows the figures of the stamped sale only.
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { localInventory, type InventoryEngine } from '../../tests/support/inventory-engines';
import { CreateOrderView } from './CreateOrderView';
import { zReportHtml } from './shift-report';

vi.setConfig({ testTimeout: 30_000 });

const current = vi.hoisted(() => ({ engine: null as null | { adapter: Record<string, (...args: unknown[]) => unknown> }, printed: [] as string[], members: [] as Array<Record<string, unknown>> }));
vi.mock('../account/OrganizationProvider', async () => {
  const { ROLES: roles } = await import('../account/roles');
  return { useOrganization: () => ({ activeOrganization: { id: 1, name: 'Blue <b>shop</b>' }, organizationUsers: current.members, permissions: roles.owner.permissions }) };
});
vi.mock('../account/AuthProvider', () => ({ useAuth: () => ({ user: { id: 'u-1', email: 'cashier@shop.test', first_name: 'Sara' } }) }));
vi.mock('../store/storage', () => {
  const forward = (name: string) => (...args: unknown[]) => current.engine!.adapter[name]!(...args);
  return {
    storageManager: {
      getMode: () => 'local_offline',
      getAdapter: () => current.engine!.adapter,
      getActivePosShift: forward('getActivePosShift'),
      getPosShifts: forward('getPosShifts'),
      getPosShiftPage: forward('getPosShiftPage'),
      savePosShift: forward('savePosShift'),
      closePosShift: forward('closePosShift'),
    },
  };
});
vi.mock('../printing/printService', () => ({ printHtml: async (html: string) => void current.printed.push(html) }));

let engine: InventoryEngine;

beforeEach(async () => {
  localStorage.clear();
  current.printed = [];
  current.members = [];
  engine = await localInventory(1);
  current.engine = engine as never;
  await engine.seed('warehouses', [{ id: 2, organization_id: 1, name: 'Vanak', code: 'VNK', status: 'active' }]);
  await engine.seed('products', [{ id: 10, organization_id: 1, title: 'Linen shirt', status: 'published' }]);
  await engine.seed('product_variants', [{ id: 11, organization_id: 1, product_id: 10, sku: 'SH-101', barcode: '6261234567890', price: 150000 }]);
  await engine.seed('inventory_items', [{ id: 1, organization_id: 1, variant_id: 11, warehouse_id: 2, quantity: 10 }]);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  engine.dispose();
  vi.restoreAllMocks();
});

describe('a day at the till', () => {
  it('opens, stamps the sale, closes with the count typed in Persian digits and prints the report', async () => {
    // A sale of another shift in the same warehouse must not reach this one's figures.
    await engine.seed('orders', [{ id: 900, organization_id: 1, warehouse_id: 2, status: 'completed', total: 777000, payment_method: 'cash', user_created: 'u-1', pos_shift_id: 99 }]);
    renderInLanguage(<CreateOrderView />, 'fa');
    await waitFor(() => expect(screen.getAllByTestId('pos-card').length).toBe(1), { timeout: 15_000 });

    fireEvent.click(screen.getByTestId('pos-shift'));
    await screen.findByTestId('shift-open-form');
    fireEvent.change(screen.getByTestId('shift-opening'), { target: { value: '۵۰۰٬۰۰۰' } });
    fireEvent.click(screen.getByTestId('shift-open'));
    await screen.findByTestId('shift-panel');
    const [shift] = await engine.all('pos_shifts');
    expect(shift).toMatchObject({ user_id: 'u-1', warehouse_id: 2, status: 'open', opening_balance: 500000 });
    const persianId = String(shift!.id).replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));
    await waitFor(() => expect(screen.getByTestId('pos-shift').textContent).toBe(`شیفت #${persianId}`));
    fireEvent.click(within(screen.getByTestId('shift-dialog').closest('[role="dialog"]')!).getAllByRole('button', { name: 'بستن' })[0]!);
    fireEvent.click(screen.getAllByTestId('pos-card')[0]!);
    fireEvent.click(screen.getByTestId('pos-pay-cash'));
    fireEvent.click(screen.getByTestId('pos-submit'));
    await screen.findByTestId('pos-success');
    const sold = (await engine.all('orders')).find((o) => o.id !== 900)!;
    expect(sold).toMatchObject({ pos_shift_id: shift!.id, total: 150000 });

    fireEvent.click(screen.getByTestId('pos-shift'));
    const panel = await screen.findByTestId('shift-panel');
    fireEvent.change(within(panel).getByTestId('shift-counted'), { target: { value: '۶۰۰۰۰۰' } });
    expect(within(panel).getByTestId('shift-difference').textContent).toContain('کسری');
    fireEvent.click(within(panel).getByTestId('shift-close'));
    fireEvent.click(await within(panel).findByTestId('shift-close-confirm'));
    await screen.findByTestId('shift-open-form');
    const [closed] = await engine.all('pos_shifts');
    expect(closed).toMatchObject({ status: 'closed', total_sales_amount: 150000, total_cash_amount: 150000, total_orders_count: 1 });
    expect(Number(closed!.closing_balance)).toBe(600000);
    await waitFor(() => expect(screen.getByTestId('pos-shift').textContent).not.toContain('#'));

    fireEvent.click(screen.getByRole('tab', { name: 'تاریخچه شیفت‌ها' }));
    const history = await screen.findByTestId('shift-history');
    // The history is filtered in the store: no open shift is left, the closed one is.
    fireEvent.change(within(history).getByTestId('shift-filter-status'), { target: { value: 'open' } });
    await waitFor(() => expect(within(history).queryAllByTestId('shift-history-row')).toHaveLength(0));
    fireEvent.change(within(history).getByTestId('shift-filter-status'), { target: { value: 'closed' } });
    await waitFor(() => expect(within(history).queryAllByTestId('shift-history-row')).toHaveLength(1));
    fireEvent.click(within(history).getAllByTitle('چاپ')[0]!);
    await waitFor(() => expect(current.printed).toHaveLength(1));
    const report = current.printed[0]!;
    expect(report).toContain('Blue &lt;b&gt;shop&lt;/b&gt;');
    expect(report).toContain('کسری نقد: ');
    expect(report).toContain('۶۵۰,۰۰۰ تومان');
    expect(report).toContain('۵۰,۰۰۰ تومان');
  });
});

describe('the opening form', () => {
  it.each([
    ['a member with an account opens on it', { financial_account_id: 4 }, '4'],
    // The till picks the cashbox for a cash sale; the shift is not bound to it.
    ['a member without one opens on none', {}, ''],
    ['a signed-in user the member list does not know opens on none', null, ''],
  ])('%s', async (_case, member, account) => {
    await engine.seed('financial_accounts', [
      { id: 3, organization_id: 1, name: 'Drawer', type: 'cashbox', warehouse_id: 2, is_active: true },
      { id: 4, organization_id: 1, name: 'Card reader', type: 'pos', warehouse_id: 2, is_active: true },
    ]);
    if (member) current.members = [{ id: 1, organization_id: 1, user_id: 'u-1', email: 'cashier@shop.test', role: 'manager', status: 'active', ...member }];
    renderInLanguage(<CreateOrderView />, 'en');
    await waitFor(() => expect(screen.getAllByTestId('pos-card').length).toBe(1), { timeout: 15_000 });
    fireEvent.click(screen.getByTestId('pos-shift'));
    const form = await screen.findByTestId('shift-open-form');
    await waitFor(() => expect((within(form).getByTestId('shift-account') as HTMLSelectElement).value).toBe(account));
    fireEvent.click(screen.getByTestId('shift-open'));
    await screen.findByTestId('shift-panel');
    const [shift] = await engine.all('pos_shifts');
    expect(shift?.financial_account_id ?? null).toBe(account ? Number(account) : null);
  });
});

describe('the Z-report', () => {
  const closed = (counted: number) => ({ id: 3, status: 'closed', opening_balance: '500000', closing_balance: String(counted), total_cash_amount: 1200000, total_sales_amount: 1200000, closed_at: '2026-05-01T18:00:00Z' });
  it.each([
    ['a shortage in red', 1650000, 'کسری نقد: ', '#b91c1c'],
    ['a surplus in blue', 1750000, 'مازاد نقد: +', '#0369a1'],
    ['a balanced drawer in green', 1700000, 'تراز دقیق (بدون مغایرت)', '#15803d'],
  ])('%s', (_case, counted, words, colour) => {
    const html = zReportHtml(closed(counted), { name: 'Shop' }, false);
    expect(html).toContain('1,700,000');
    expect(html).toContain(words);
    expect(html).toContain(colour);
  });

  it('an open shift prints no count and no difference; missing names take their defaults and markup is escaped', () => {
    const html = zReportHtml({ id: 4, status: 'open', user_name: '<img src=x onerror=alert(1)>', total_pos_amount: 200000, total_card_amount: 200000, total_sales_amount: 200000 }, null, false);
    expect(html).toContain('شیفت هنوز باز است');
    expect(html).not.toContain('مغایرت صندوق');
    expect(html).toContain('همه انبارها');
    expect(html).toContain('فروشگاه');
    expect(html).not.toContain('<img');
    expect(html).not.toContain('صندوق / حساب');
    expect(html).toContain('فروش کارت‌به‌کارت');
    expect(html).not.toContain('فروش نسیه');
  });
});
