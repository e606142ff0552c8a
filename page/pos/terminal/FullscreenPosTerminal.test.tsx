// The full-screen terminal on a real local store: its key table, a sale made there by scanner and F9, the
// dialogs over it, the page it locks and puts back, and the cash presets.
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../../tests/support/renderInLanguage';
import { useTillShop } from '../../../tests/support/tillShop';
import { CreateOrderView } from '../CreateOrderView';
import { cashPresets, terminalKeyEffect } from './terminal-keys';

vi.setConfig({ testTimeout: 30_000 });

const current = vi.hoisted(() => ({ engine: null as null | { adapter: unknown } }));
vi.mock('../../account/OrganizationProvider', async () => {
  const { ROLES: roles } = await import('../../account/roles');
  return { useOrganization: () => ({ activeOrganization: { id: 1, name: 'Blue shop' }, organizationUsers: [], permissions: roles.owner.permissions }) };
});
vi.mock('../../account/AuthProvider', () => ({ useAuth: () => ({ user: { id: 'u-1', email: 'cashier@shop.test', first_name: 'Sara', last_name: 'Karimi' } }) }));
vi.mock('../../store/storage', () => ({ storageManager: { getMode: () => 'local_offline', getAdapter: () => current.engine!.adapter, getActivePosShift: async () => ({ id: 7, status: 'open' }) } }));

describe('key table', () => {
  const idle = { dialogOpen: false, cartLines: 2, isSaving: false };
  it.each<[string, string, Partial<typeof idle>, { prevent: boolean; action: 'close' | 'submit' | null }]>([
    ['Escape closes the terminal', 'Escape', {}, { prevent: true, action: 'close' }],
    ['Escape under an open dialog is the dialog’s', 'Escape', { dialogOpen: true }, { prevent: false, action: null }],
    ['F9 submits', 'F9', {}, { prevent: true, action: 'submit' }],
    ['F9 submits behind an open dialog', 'F9', { dialogOpen: true }, { prevent: true, action: 'submit' }],
    ['F9 with an empty cart only keeps the key from the platform', 'F9', { cartLines: 0 }, { prevent: true, action: null }],
    ['F9 while a sale is being written does nothing more', 'F9', { isSaving: true }, { prevent: true, action: null }],
    ['other keys pass', 'Enter', {}, { prevent: false, action: null }],
  ])('%s', (_case, key, state, effect) => {
    expect(terminalKeyEffect(key, { ...idle, ...state })).toEqual(effect);
  });
});

describe('cash presets', () => {
  it.each<[number, number[]]>([
    [1_234_000, [1_234_000, 1_250_000, 1_300_000, 1_500_000, 2_000_000]],
    [1_500_000, [1_500_000, 1_500_000, 1_500_000, 1_500_000, 2_000_000]],
    [0, [0, 0, 0, 0, 0]],
    // The 9% tax gives fractions: only the exact preset carries one.
    [163_500.5, [163_500.5, 200_000, 200_000, 500_000, 1_000_000]],
  ])('for a total of %d', (total, amounts) => {
    expect(cashPresets(total).map((p) => p.amount)).toEqual(amounts);
  });
});

describe('a sale in the terminal', () => {
  const till = useTillShop(current);

  const terminalSkus = () => screen.queryAllByTestId('terminal-line').map((l) => l.dataset.sku);
  const key = (name: string) => fireEvent.keyDown(document.activeElement ?? window, { key: name });

  it('scans, sells by F9 under its dialog, leaves by Escape and puts the page back', async () => {
    document.body.style.overflow = 'clip';
    renderInLanguage(<CreateOrderView />, 'en');
    await waitFor(() => expect(screen.getAllByTestId('pos-card').length).toBe(3), { timeout: 15_000 });
    fireEvent.click(screen.getByTestId('pos-fullscreen'));

    const terminal = await screen.findByTestId('pos-terminal');
    expect(terminal.parentElement).toBe(document.body);
    expect(document.body.classList.contains('pos-fullscreen-active')).toBe(true);
    expect(document.documentElement.classList.contains('pos-fullscreen-active')).toBe(true);
    expect(terminal.textContent).toContain('Sara Karimi');
    await waitFor(() => expect(screen.getByTestId('terminal-shift-tag').textContent).toBe('Shift #7'));
    const scanner = screen.getByTestId('terminal-scan') as HTMLInputElement;
    await waitFor(() => expect(document.activeElement).toBe(scanner));

    // The scanner field scans whatever the search field holds; the search keeps its text.
    fireEvent.change(screen.getByTestId('terminal-search'), { target: { value: 'Linen' } });
    fireEvent.change(scanner, { target: { value: 'sh-101' } });
    fireEvent.submit(scanner.form!);
    await waitFor(() => expect(terminalSkus()).toEqual(['SH-101']));
    expect(scanner.value).toBe('');
    expect((screen.getByTestId('terminal-search') as HTMLInputElement).value).toBe('Linen');

    key('F9');
    await screen.findByTestId('pos-success');
    const orders = await till.engine.all('orders');
    expect(orders).toHaveLength(1);
    expect(orders[0]).toMatchObject({ total: 150000 });
    expect(terminalSkus()).toEqual([]);

    // Escape closes only the dialog over the terminal; the next Escape leaves the terminal.
    key('Escape');
    await waitFor(() => expect(screen.queryByTestId('pos-success')).toBeNull());
    expect(screen.queryByTestId('pos-terminal')).not.toBeNull();
    expect(document.body.style.overflow).toBe('hidden');

    fireEvent.change(scanner, { target: { value: 'SH-1' } });
    key('F9');
    key('Escape');
    await waitFor(() => expect(screen.queryByTestId('pos-terminal')).toBeNull());
    expect(await till.engine.all('orders')).toHaveLength(1);
    expect(document.body.classList.contains('pos-fullscreen-active')).toBe(false);
    expect(document.body.style.overflow).toBe('clip');

    // The scanner text is the sale entry's: it is there again when the terminal reopens.
    fireEvent.click(screen.getByTestId('pos-fullscreen'));
    expect(((await screen.findByTestId('terminal-scan')) as HTMLInputElement).value).toBe('SH-1');
  });

  it('draws a scan made as it opens before its tiles, which wait for the lookup and then come', async () => {
    renderInLanguage(<CreateOrderView />, 'en');
    await waitFor(() => expect(screen.getAllByTestId('pos-card').length).toBe(3), { timeout: 15_000 });
    // The lookup answers only when the test lets it.
    const adapter = till.engine.adapter as { findVariantsByCode: (...args: unknown[]) => Promise<unknown> };
    const lookup = adapter.findVariantsByCode.bind(adapter);
    let answer = () => {};
    const held = new Promise<void>((done) => (answer = done));
    vi.spyOn(adapter, 'findVariantsByCode').mockImplementation(async (...args) => {
      await held;
      return lookup(...args);
    });
    // The order in which the line and the first tile reach the page.
    const arrived: string[] = [];
    const watcher = new MutationObserver(() => {
      for (const id of ['terminal-line', 'terminal-tile']) if (!arrived.includes(id) && screen.queryAllByTestId(id).length > 0) arrived.push(id);
    });
    watcher.observe(document.body, { childList: true, subtree: true });

    fireEvent.click(screen.getByTestId('pos-fullscreen'));
    const scanner = (await screen.findByTestId('terminal-scan')) as HTMLInputElement;
    expect(screen.queryAllByTestId('terminal-tile')).toEqual([]);
    fireEvent.change(scanner, { target: { value: 'SH-101' } });
    fireEvent.submit(scanner.form!);
    // Frames go by while the lookup is out: no tile is drawn meanwhile.
    for (let frame = 0; frame < 5; frame++) await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    expect(screen.queryAllByTestId('terminal-tile')).toEqual([]);

    answer();
    await waitFor(() => expect(screen.getAllByTestId('terminal-tile').length).toBe(3));
    watcher.disconnect();
    expect(terminalSkus()).toEqual(['SH-101']);
    expect(arrived).toEqual(['terminal-line', 'terminal-tile']);
  });

  it('draws its tiles a frame after it opens when nothing is scanned', async () => {
    renderInLanguage(<CreateOrderView />, 'en');
    await waitFor(() => expect(screen.getAllByTestId('pos-card').length).toBe(3), { timeout: 15_000 });
    fireEvent.click(screen.getByTestId('pos-fullscreen'));
    await screen.findByTestId('terminal-scan');
    expect(screen.queryAllByTestId('terminal-tile')).toEqual([]);
    await waitFor(() => expect(screen.getAllByTestId('terminal-tile').map((t) => t.dataset.sku).sort()).toEqual(['KT-201', 'SH-101', 'SH-102']));
  });

  it('sells to the account chosen in the terminal without remembering it; the till remembers its choice', async () => {
    await till.engine.seed('financial_accounts', [
      { id: 1, organization_id: 1, name: 'Front till', type: 'cashbox', warehouse_id: 2, status: 'active', opening_balance: 0 },
      { id: 2, organization_id: 1, name: 'Card reader', type: 'pos', warehouse_id: 2, status: 'active', opening_balance: 0 },
    ]);
    const remembered = () => Object.keys(localStorage).filter((k) => k.startsWith('pelmora_pos_account_'));
    renderInLanguage(<CreateOrderView />, 'en');
    await waitFor(() => expect(screen.getAllByTestId('pos-card').length).toBe(3), { timeout: 15_000 });
    fireEvent.click(screen.getByTestId('pos-fullscreen'));
    const terminal = await screen.findByTestId('pos-terminal');
    const account = await waitFor(() => within(terminal).getByRole('combobox', { name: 'Settlement Account' }) as HTMLSelectElement);
    const other = account.value === '1' ? '2' : '1';
    fireEvent.change(account, { target: { value: other } });
    expect(account.value).toBe(other);
    expect(remembered()).toEqual([]);

    const scanner = screen.getByTestId('terminal-scan');
    fireEvent.change(scanner, { target: { value: 'SH-101' } });
    fireEvent.submit((scanner as HTMLInputElement).form!);
    await waitFor(() => expect(terminalSkus()).toEqual(['SH-101']));
    key('F9');
    await screen.findByTestId('pos-success');
    const [order] = await till.engine.all('orders');
    expect(Number(order!.financial_account_id ?? order!.account_id)).toBe(Number(other));
    expect(remembered()).toEqual([]);

    key('Escape');
    key('Escape');
    await waitFor(() => expect(screen.queryByTestId('pos-terminal')).toBeNull());
    fireEvent.change(document.getElementById('pos-account')!, { target: { value: '1' } });
    expect(remembered()).toHaveLength(1);
  });
});
