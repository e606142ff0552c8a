import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { I18nProvider } from '../i18n';

const context = vi.hoisted(() => ({
  activeOrganization: null as Record<string, unknown> | null,
  permissions: { canManageOrgSettings: true } as Record<string, boolean>,
  updateActiveOrganization: vi.fn(),
}));
const adapter = {
  getProducts: vi.fn(async () => [
    { id: 1, title: 'Linen shirt', status: 'published' },
    { id: 2, title: 'Secret draft', status: 'draft' },
  ]),
  // Newest first, as the store lists them.
  getVariants: vi.fn(async () => [{ id: 15, product_id: 1, sku: 'LS-XL', price: 1500 }, { id: 9, product_id: 1, sku: 'LS-M', price: 1200 }]),
  getPaginatedProducts: vi.fn(async () => ({ items: [{ id: 1 }], totalCount: 2, page: 1, pageSize: 1, totalPages: 2 })),
  getSizeGuideTemplates: vi.fn(async () => [{ id: 3, name: 'Shirt guide' }]),
  getSizes: vi.fn(async () => [{ id: 1, name: 'S' }, { id: 2, name: 'M' }, { id: 4, name: 'L' }]),
  getSizeGuideMeasurements: vi.fn(async () => [{ id: 10, template_id: 3, name: 'Chest', code: 'chest', unit: 'cm' }]),
  getSizeGuideValues: vi.fn(async () => [
    { template_id: 3, measurement_id: 10, size_id: 1, value: 96 },
    { template_id: 3, measurement_id: 10, size_id: 2, value: 104 },
    { template_id: 3, measurement_id: 10, size_id: 4, value: 112 },
  ]),
};
vi.mock('../account/OrganizationProvider', () => ({ useOrganization: () => context }));
vi.mock('../store/storage', () => ({ storageManager: { getAdapter: () => adapter, getMode: () => 'local_offline' } }));
vi.stubEnv('VITE_PELMORA_PUBLIC_SITE_URL', 'https://shop.example/');

const { OnlineCatalogAdminView } = await import('./OnlineCatalogAdminView');

const renderPage = (tab?: 'overview' | 'products' | 'size-engine') => render(<I18nProvider><OnlineCatalogAdminView initialTab={tab} /></I18nProvider>);

beforeEach(() => {
  localStorage.setItem('pelmora_locale', 'en');
  context.activeOrganization = { id: 4, name: 'Aria', slug: 'aria', phone: '021-555', settings: { theme: 'dark' } };
  context.permissions = { canManageOrgSettings: true };
  context.updateActiveOrganization.mockReset().mockImplementation(async (changes: Record<string, unknown>) => changes);
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  localStorage.clear();
});

describe('storefront administration', () => {
  it('builds the public link on the configured site, not on the page origin', async () => {
    renderPage();
    expect((await screen.findByTestId('catalog-link')).textContent).toBe('https://shop.example/c/aria');
    // A new shop's storefront is open before any settings were saved.
    expect(screen.getByTestId('catalog-state').textContent).toContain('فعال است');
  });

  it('says a switched-off storefront is closed until the settings are saved', async () => {
    context.activeOrganization = { ...context.activeOrganization, settings: { catalog_enabled: false } };
    renderPage();
    expect((await screen.findByTestId('catalog-state')).textContent).toContain('خاموش است');
  });

  it('builds the public link on the site the shop set in the settings, over the build setting', async () => {
    context.activeOrganization = { ...context.activeOrganization, settings: { public_site_url: 'https://aria.shop' } };
    renderPage();
    expect((await screen.findByTestId('catalog-link')).textContent).toBe('https://aria.shop/c/aria');
    expect(await screen.findByTestId('catalog-qr')).toBeTruthy();
  });

  it('saves the settings with the phone as WhatsApp number, keeps other settings and switches the catalog on', async () => {
    renderPage();
    fireEvent.change(screen.getByRole('textbox', { name: /بیوگرافی/ }), { target: { value: 'Hand-made <b>shirts</b>' } });
    fireEvent.submit(screen.getByTestId('catalog-settings'));
    await screen.findByRole('status');
    expect(context.updateActiveOrganization).toHaveBeenCalledWith(expect.objectContaining({
      id: 4,
      settings: { theme: 'dark', bio: 'Hand-made <b>shirts</b>', whatsapp_number: '021-555', instagram: '', catalog_enabled: true },
    }));
  });

  it.each([
    ['a member without the right to change settings', () => (context.permissions = { canManageOrgSettings: false }), /only permitted for the Organization Owner/, 0],
    ['a save the store refuses', () => context.updateActiveOrganization.mockRejectedValue(new Error('Network down')), /ذخیره نشد: Network down/, 1],
  ])('tells %s and keeps what was typed', async (_case, arrange, shown, calls) => {
    arrange();
    renderPage();
    const bio = screen.getByRole('textbox', { name: /بیوگرافی/ });
    fireEvent.change(bio, { target: { value: 'New bio' } });
    fireEvent.submit(screen.getByTestId('catalog-settings'));
    expect((await screen.findByTestId('catalog-message')).textContent).toMatch(shown);
    expect(context.updateActiveOrganization).toHaveBeenCalledTimes(calls);
    expect((bio as HTMLTextAreaElement).value).toBe('New bio');
  });

  it('counts the products on the overview from one page, and reads every product only when their tab opens', async () => {
    for (const read of [adapter.getProducts, adapter.getVariants, adapter.getPaginatedProducts]) read.mockClear();
    renderPage();
    await waitFor(() => expect(screen.getByRole('tab', { name: /کالاهای ویترین/ }).textContent).toMatch(/\((2|۲)\)/));
    expect(adapter.getPaginatedProducts).toHaveBeenCalledWith({ organization_id: 4, page: 1, limit: 1 });
    expect(adapter.getProducts).not.toHaveBeenCalled();
    expect(adapter.getVariants).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('tab', { name: /کالاهای ویترین/ }));
    await waitFor(() => expect(screen.getByTestId('catalog-products').textContent).toContain('Secret draft'));
    expect(adapter.getVariants).toHaveBeenCalledTimes(1);
  });

  it('says which products customers do not see', async () => {
    renderPage('products');
    await waitFor(() => expect(screen.getByTestId('catalog-products').textContent).toContain('Secret draft'));
    const rows = screen.getByTestId('catalog-products').querySelectorAll('tbody tr');
    expect(rows[0]!.textContent).toContain('فعال در ویترین');
    expect(rows[1]!.textContent).toContain('پنهان از ویترین');
    // A product's code and price are its first variant's by creation.
    expect(rows[0]!.textContent).toContain('LS-M');
    expect(rows[0]!.textContent).not.toContain('LS-XL');
  });

  it('simulates the size engine on the first template, its sliders starting under the middle garment value', async () => {
    renderPage('size-engine');
    const slider = await screen.findByRole('slider');
    expect((slider as HTMLInputElement).value).toBe('100');
    expect((await screen.findByTestId('simulator-result')).textContent).toContain('سایز');
    fireEvent.change(slider, { target: { value: '104' } });
    fireEvent.click(screen.getByRole('button', { name: 'آزاد' }));
    await waitFor(() => expect(screen.getByTestId('simulator-result').textContent).toMatch(/سایز (M|L)/));
  });
});
