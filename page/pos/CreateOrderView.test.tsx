// The till against a real local store: one press is one sale whatever keys and clicks arrive while it is
// being written, and a scanned code finds its variant (exactly, in either digit set, or not at all), also
// while the last sale's dialog is open.
import { act, fireEvent, renderHook, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { useTillShop } from '../../tests/support/tillShop';
import { I18nProvider } from '../i18n';
import { CreateOrderView } from './CreateOrderView';
import { SEARCH_AND_STOCK } from './drawnOnChange';
import { useSaleEntry } from './useSaleEntry';

vi.setConfig({ testTimeout: 30_000 });

const current = vi.hoisted(() => ({ engine: null as null | { adapter: unknown } }));
vi.mock('../account/OrganizationProvider', async () => {
  const { ROLES: roles } = await import('../account/roles');
  return { useOrganization: () => ({ activeOrganization: { id: 1, name: 'Blue shop' }, organizationUsers: [], permissions: roles.owner.permissions }) };
});
vi.mock('../account/AuthProvider', () => {
  // One signed-in user for the whole run, as the provider keeps it.
  const auth = { user: { id: 'u-1', email: 'cashier@shop.test' } };
  return { useAuth: () => auth };
});
vi.mock('../store/storage', () => ({ storageManager: { getMode: () => 'local_offline', getAdapter: () => current.engine!.adapter, getActivePosShift: async () => null } }));

const persian = (text: string) => text.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));

const till = useTillShop(current);

async function openTill(locale: 'fa' | 'en' = 'en') {
  renderInLanguage(<CreateOrderView />, locale);
  // The first open also loads the stores' code, which a busy machine can take seconds over.
  await waitFor(() => expect(screen.getAllByTestId('pos-card').length).toBe(3), { timeout: 15_000 });
  await waitFor(() => expect(screen.getAllByTestId('pos-card').filter((c) => !(c as HTMLButtonElement).disabled).length).toBe(2));
}

async function scanInField(code: string) {
  const field = screen.getByTestId('pos-scan') as HTMLInputElement;
  fireEvent.change(field, { target: { value: code } });
  fireEvent.submit(field.form!);
}

/** Records the till's own stock reads (of the variants `which` picks), whichever read the store offers. */
function watchStockReads(which: (variantId: string) => boolean = () => true): unknown[][] {
  const reads: unknown[][] = [];
  const adapter = till.engine.adapter as unknown as Record<string, unknown>;
  current.engine = {
    adapter: new Proxy(adapter, {
      get: (target, name) => {
        const member = Reflect.get(target, name) as unknown;
        if ((name !== 'getInventoryItem' && name !== 'getInventoryItems') || typeof member !== 'function') return member;
        return (...args: unknown[]) => {
          if (which(String(name === 'getInventoryItem' ? args[0] : (args[0] as { variant_id?: unknown })?.variant_id))) reads.push(args);
          return (member as (...a: unknown[]) => unknown).apply(target, args);
        };
      },
    }),
  };
  return reads;
}

const card = (sku: string) => screen.getAllByTestId('pos-card').find((c) => c.dataset.sku === sku)!;
const cartSkus = () => screen.queryAllByTestId('pos-line').map((l) => `${l.dataset.sku}×${(within(l).getByTestId('pos-qty') as HTMLInputElement).value}`);

describe('the cart\'s account', () => {
  it('shows the balance as the last sale left it, not as it stood when the till opened', async () => {
    await till.engine.seed('financial_accounts', [{ id: 1, organization_id: 1, name: 'Till cash', type: 'cashbox', initial_balance: 1000, current_balance: 1000, is_default: true, status: 'active' }]);
    await openTill();
    const balance = () => screen.getByText(/^Balance:/).parentElement?.textContent ?? '';
    await waitFor(() => expect(balance()).toContain('1,000'));
    fireEvent.click(card('SH-101'));
    fireEvent.click(screen.getByTestId('pos-submit'));
    await screen.findByTestId('pos-success');
    await waitFor(() => expect(balance()).toContain('151,000'));
  });
});

describe('one press, one sale', () => {
  const presses: Array<[string, () => void]> = [
    ['a double click', () => {
      fireEvent.click(screen.getByTestId('pos-submit'));
      fireEvent.click(screen.getByTestId('pos-submit'));
    }],
    ['Enter in the cash field with a click', () => {
      fireEvent.click(screen.getByTestId('pos-pay-cash'));
      fireEvent.submit(screen.getByTestId('pos-sale-form'));
      fireEvent.click(screen.getByTestId('pos-submit'));
    }],
    ['F9 twice', () => {
      fireEvent.keyDown(window, { key: 'F9' });
      fireEvent.keyDown(window, { key: 'F9' });
    }],
    ['F9 with a click', () => {
      fireEvent.keyDown(window, { key: 'F9' });
      fireEvent.click(screen.getByTestId('pos-submit'));
    }],
  ];

  it.each(presses)('%s stores one order and books its stock once', async (_case, press) => {
    const submit = vi.spyOn(till.engine.adapter, 'submitSale');
    await openTill();
    fireEvent.click(card('SH-101'));
    fireEvent.click(card('SH-101'));
    act(press);
    await screen.findByTestId('pos-success');
    await waitFor(() => expect((screen.getByTestId('pos-submit') as HTMLButtonElement).disabled).toBe(true));
    expect(submit).toHaveBeenCalledTimes(1);
    const orders = await till.engine.all('orders');
    expect(orders).toHaveLength(1);
    expect(orders[0]).toMatchObject({ status: 'completed', payment_status: 'paid', subtotal: 300000, total: 300000 });
    const sales = (await till.engine.all('inventory_movements')).filter((m) => m.type === 'sale');
    expect(sales.map((m) => [m.variant_id, Math.abs(Number(m.quantity))])).toEqual([[11, 2]]);
    expect(cartSkus()).toEqual([]);
  });

  it.each([
    ['a quantity typed "1.5"', 'pos-qty', '1.5'],
    ['a unit price typed "150,00"', 'pos-price', '150,00'],
  ])('%s in the cart holds the sale by F9 and by the button', async (_case, testId, typed) => {
    const submit = vi.spyOn(till.engine.adapter, 'submitSale');
    await openTill();
    fireEvent.click(card('SH-101'));
    const line = screen.getByTestId('pos-line');
    const field = testId === 'pos-qty' ? within(line).getByTestId('pos-qty') : within(line).getByTitle('Edit Unit Price');
    // Typed anew: an edit of the field's own grouped text would be regrouped instead.
    fireEvent.change(field, { target: { value: '' } });
    fireEvent.change(field, { target: { value: typed } });
    act(() => {
      fireEvent.keyDown(window, { key: 'F9' });
    });
    await screen.findByText('A number in the cart cannot be read; correct the field marked red.');
    fireEvent.click(screen.getByTestId('pos-submit'));
    expect(submit).not.toHaveBeenCalled();
    expect(await till.engine.all('orders')).toEqual([]);
  });

  it('a retry after a failed write completes the same sale, never a second one', async () => {
    const real = till.engine.adapter.submitSale.bind(till.engine.adapter);
    const keys: string[] = [];
    const submit = vi.spyOn(till.engine.adapter, 'submitSale').mockImplementation(async (sale) => {
      keys.push(sale.sale_key);
      if (keys.length === 1) {
        await real(sale);
        throw new Error('connection lost after the write');
      }
      return real(sale);
    });
    await openTill();
    fireEvent.click(card('SH-101'));
    fireEvent.click(screen.getByTestId('pos-submit'));
    await screen.findByTestId('pos-error');
    expect(cartSkus()).toEqual(['SH-101×1']);
    fireEvent.click(screen.getByTestId('pos-submit'));
    await screen.findByTestId('pos-success');
    expect(submit).toHaveBeenCalledTimes(2);
    expect(keys[0]).toBe(keys[1]);
    expect(await till.engine.all('orders')).toHaveLength(1);
  });
});

describe('scanning', () => {
  it.each<[string, string, 'fa' | 'en', string[], RegExp]>([
    ['an exact SKU in another case', 'sh-101', 'en', ['SH-101×1'], /Linen shirt/],
    ['a barcode typed in Persian digits', persian('6261234567891'), 'fa', ['SH-102×۱'], /Linen shirt/],
    ['a code no variant carries keeps the text', 'NOPE-1', 'en', [], /NOPE-1/],
    ['a variant with no stock is refused', 'KT-201', 'en', [], /Out of stock/],
    ['a text matching one variant by search adds it', 'Blue', 'en', ['SH-101×1'], /Linen shirt/],
    ['a text matching two variants adds nothing', 'Linen', 'en', [], /Linen/],
  ])('%s', async (_case, code, locale, cart, message) => {
    await openTill(locale);
    await scanInField(code);
    await waitFor(() => expect(screen.getByTestId('pos-toast').textContent).toMatch(message));
    expect(cartSkus()).toEqual(cart);
    expect((screen.getByTestId('pos-scan') as HTMLInputElement).value).toBe(cart.length ? '' : code);
  });

  it('a burst under the success dialog fills the new cart and leaves the dialog open', async () => {
    await openTill();
    fireEvent.click(card('SH-101'));
    fireEvent.click(screen.getByTestId('pos-submit'));
    await screen.findByTestId('pos-success');
    const focused = screen.getByTestId('pos-next-order');
    focused.focus();
    for (const key of 'SH-102') fireEvent.keyDown(focused, { key });
    fireEvent.keyDown(focused, { key: 'Enter' });
    await waitFor(() => expect(cartSkus()).toEqual(['SH-102×1']));
    expect(screen.queryByTestId('pos-success')).not.toBeNull();
    expect(await till.engine.all('orders')).toHaveLength(1);
  });

  // Fifty scans through a whole till take a while on a busy machine, hence the longer limit.
  it('50 codes typed key by key into the field, 10 ms apart: each its own line, and no search for a part of a code', async () => {
    const codes = Array.from({ length: 50 }, (_, i) => `B${100 + i}`);
    const searched = vi.spyOn(till.engine.adapter, 'getPaginatedVariants');
    await openTill();
    // One unit each: a second scan of a code would be refused, not merged unseen.
    await till.engine.seed('product_variants', codes.map((sku, i) => ({ id: 3000 + i, organization_id: 1, product_id: 10, sku, price: 1000 })));
    await till.engine.seed('inventory_items', codes.map((_, i) => ({ id: 3000 + i, organization_id: 1, variant_id: 3000 + i, warehouse_id: 2, quantity: 1 })));
    const field = screen.getByTestId('pos-scan') as HTMLInputElement;
    for (const code of codes) {
      for (let end = 1; end <= code.length; end++) fireEvent.change(field, { target: { value: code.slice(0, end) } });
      fireEvent.submit(field.form!);
      await act(() => new Promise((r) => setTimeout(r, 10)));
    }
    await waitFor(() => expect(cartSkus()).toHaveLength(50), { timeout: 30_000 });
    expect(cartSkus().sort()).toEqual(codes.map((code) => `${code}×1`).sort());
    expect(searched.mock.calls.map(([options]) => options.search).filter(Boolean)).toEqual([]);
  }, 90_000);

  it('bursts 10 ms apart are each their own line, none lost or merged', async () => {
    await openTill();
    const codes = ['SH-101', 'SH-102', 'SH-101', 'SH-101', 'SH-102'];
    for (const code of codes) {
      for (const key of code) fireEvent.keyDown(document.body, { key });
      fireEvent.keyDown(document.body, { key: 'Enter' });
      await new Promise((r) => setTimeout(r, 10));
    }
    await waitFor(() => expect(cartSkus().sort()).toEqual(['SH-101×3', 'SH-102×2']));
  });
});

describe('the invoice customer', () => {
  it('is searched in the store as the cashier types; Enter picks it without selling, and the sale names it', async () => {
    await till.engine.seed('customers', [
      { id: 5, organization_id: 1, name: 'Ola Rad', phone: '09121112233' },
      { id: 6, organization_id: 1, name: 'Omid Rad', phone: '09124445566' },
      { id: 7, organization_id: 1, name: 'Sara Nik', phone: '09127778899' },
    ]);
    const whole = vi.spyOn(till.engine.adapter, 'getCustomers');
    const searched = vi.spyOn(till.engine.adapter, 'getPaginatedCustomers');
    await openTill('fa');
    fireEvent.click(card('SH-101'));
    fireEvent.click(screen.getByTestId('pos-customer'));
    await waitFor(() => expect(screen.getAllByTestId('pos-customer-option')).toHaveLength(4));
    const field = screen.getByTestId('pos-customer-search');
    fireEvent.change(field, { target: { value: persian('444') } });
    await waitFor(() => expect(screen.getAllByTestId('pos-customer-option').slice(1).map((o) => o.textContent)).toEqual([`Omid Rad${persian('09124445566')}`]));
    fireEvent.keyDown(field, { key: 'ArrowDown' });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(screen.getByTestId('pos-customer').textContent).toMatch(/Omid Rad/);
    expect(screen.queryByTestId('pos-success')).toBeNull();
    expect(whole).not.toHaveBeenCalled();
    expect(searched.mock.calls.every(([options]) => options.limit === 20)).toBe(true);
    fireEvent.click(screen.getByTestId('pos-pay-credit'));
    fireEvent.click(screen.getByTestId('pos-submit'));
    await screen.findByTestId('pos-success');
    expect((await till.engine.all('orders')).map((o) => [o.customer_id, o.payment_status])).toEqual([[6, 'pending']]);
  });
});

describe("the grid's stock", () => {
  it.each<['fa' | 'en', string, RegExp]>([
    ['en', 'linen', /Stock: 10 pcs/],
    ['fa', 'Linen', /۱۰/],
  ])('comes with each search page in %s: the till makes no stock read of its own', async (locale, typed, inStock) => {
    const reads = watchStockReads();
    await openTill(locale);
    fireEvent.change(screen.getByTestId('pos-scan'), { target: { value: typed } });
    await waitFor(() => expect(screen.getByTestId('pos-count').dataset.search).toBe(typed));
    expect(screen.getAllByTestId('pos-card').map((c) => [c.dataset.sku, (c as HTMLButtonElement).disabled])).toEqual([
      ['SH-102', false],
      ['SH-101', false],
    ]);
    expect(card('SH-101').textContent).toMatch(inStock);
    expect(reads).toEqual([]);
  });
});

describe('the grid of a catalog larger than its count goes', () => {
  it.each<['fa' | 'en', RegExp, RegExp]>([
    ['en', /more than 240 items/, /Catalog items: 303 items/],
    ['fa', /بیش از ۲۴۰ قلم/, /۳۰۳ قلم/],
  ])('says "more than" in %s, and grows to the exact count as it is scrolled past the cap', async (locale, more, exact) => {
    await till.engine.seed('product_variants', Array.from({ length: 300 }, (_, i) => ({ id: 1001 + i, organization_id: 1, product_id: 10, sku: `BULK-${1001 + i}`, price: 1000 })));
    renderInLanguage(<CreateOrderView />, locale);
    const count = () => screen.getByTestId('pos-count').textContent ?? '';
    await waitFor(() => expect(count()).toMatch(more), { timeout: 15_000 });
    // Scrolled to the end of the counted rows (cards in rows of three): their last page is read, and with it the rest is counted.
    const list = await screen.findByLabelText(more);
    const toEnd = (rows: number) => {
      Object.defineProperty(list, 'scrollTop', { value: rows * 156 - list.clientHeight, writable: true, configurable: true });
      fireEvent.scroll(list);
    };
    toEnd(80);
    await waitFor(() => expect(count()).toMatch(exact));
    expect(list.scrollTop).toBeGreaterThan(0);
    toEnd(101);
    await waitFor(() => expect(card('SH-101')).toBeDefined());
  });

  it("a scan of a variant not in view takes its stock from the lookup's own read", async () => {
    await till.engine.seed('product_variants', Array.from({ length: 300 }, (_, i) => ({ id: 1001 + i, organization_id: 1, product_id: 10, sku: `BULK-${1001 + i}`, price: 1000 })));
    // Stock reads of the scanned variant (id 11) on their own.
    const stockReads = watchStockReads((id) => id === '11');
    renderInLanguage(<CreateOrderView />, 'en');
    await waitFor(() => expect(screen.getByTestId('pos-count').textContent).toMatch(/more than/), { timeout: 15_000 });
    await scanInField('SH-101');
    await waitFor(() => expect(cartSkus()).toEqual(['SH-101×1']));
    expect(stockReads).toEqual([]);
  });
});

describe('a new search', () => {
  /** The store's search pages wait for `answer` (a failure when `fails`); `asked` turns true at the first. */
  function holdSearches(fails = false) {
    const adapter = till.engine.adapter as unknown as Record<string, unknown>;
    const read = adapter.getPaginatedVariants as (...args: unknown[]) => Promise<unknown>;
    const held = { asked: false, answer: () => undefined as void };
    const gate = new Promise<void>((done) => (held.answer = done));
    current.engine = {
      adapter: new Proxy(adapter, {
        get: (target, name) =>
          name === 'getPaginatedVariants'
            ? async (...args: unknown[]) => {
                held.asked = true;
                await gate;
                if (fails) throw new Error('store unreachable');
                return read.apply(target, args);
              }
            : Reflect.get(target, name),
      }),
    };
    return held;
  }
  const skus = () => screen.getAllByTestId('pos-card').map((c) => c.dataset.sku);

  it.each<['fa' | 'en', string]>([
    ['en', 'linen'],
    ['fa', 'Linen'],
  ])('in %s keeps the last cards while it is read, then draws its own into the same cards', async (locale, typed) => {
    await openTill(locale);
    const before = skus();
    const first = screen.getAllByTestId('pos-card')[0];
    const held = holdSearches();
    fireEvent.change(screen.getByTestId('pos-scan'), { target: { value: typed } });
    await waitFor(() => expect(held.asked).toBe(true));
    // No loading line in between: the cards stay as they were.
    expect(skus()).toEqual(before);
    expect(screen.getByTestId('pos-count').dataset.search).toBe('');
    act(() => held.answer());
    await waitFor(() => expect(screen.getByTestId('pos-count').dataset.search).toBe(typed));
    expect(skus()).toEqual(['SH-102', 'SH-101']);
    expect(screen.getAllByTestId('pos-card')[0]).toBe(first);
  });

  it('that cannot be read shows no cards of the last one', async () => {
    await openTill('en');
    const held = holdSearches(true);
    fireEvent.change(screen.getByTestId('pos-scan'), { target: { value: 'linen' } });
    await waitFor(() => expect(held.asked).toBe(true));
    act(() => held.answer());
    await screen.findByText('No products found.');
    expect(screen.queryAllByTestId('pos-card')).toEqual([]);
  });
});

describe('a keystroke in the search field', () => {
  it('changes nothing of the sale entry but the text, so the header, cart and checkout are not drawn again', async () => {
    const { result } = renderHook(() => useSaleEntry(), { wrapper: I18nProvider });
    await waitFor(() => expect(result.current.isLoading).toBe(false));
    const before = result.current as unknown as Record<string, unknown>;
    act(() => result.current.setProductSearch('lin'));
    const after = result.current as unknown as Record<string, unknown>;
    expect(after.productSearch).toBe('lin');
    expect(Object.keys(after).filter((key) => !SEARCH_AND_STOCK.includes(key as never) && after[key] !== before[key])).toEqual([]);
  });
});
