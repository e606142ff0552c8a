import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { I18nProvider } from '../i18n';

const context = vi.hoisted(() => ({
  activeOrganization: null as Record<string, unknown> | null,
  permissions: { canManageOrgSettings: true } as Record<string, boolean>,
  updateActiveOrganization: vi.fn(),
}));
vi.mock('../account/OrganizationProvider', () => ({ useOrganization: () => context }));
vi.stubEnv('VITE_PELMORA_PUBLIC_SITE_URL', 'https://shop.example');

const { StorefrontAddressCard } = await import('./StorefrontAddressCard');

const renderCard = (locale = 'en') => {
  localStorage.setItem('pelmora_locale', locale);
  return render(<I18nProvider><StorefrontAddressCard /></I18nProvider>);
};
const field = () => screen.getByRole('textbox') as HTMLInputElement;
const submit = () => fireEvent.submit(screen.getByTestId('storefront-address'));

beforeEach(() => {
  context.activeOrganization = { id: 4, slug: 'aria', settings: { bio: 'Hand-made', catalog_enabled: true, public_site_url: 'https://old.example' } };
  context.permissions = { canManageOrgSettings: true };
  context.updateActiveOrganization.mockReset().mockImplementation(async (changes: Record<string, unknown>) => {
    context.activeOrganization = { ...context.activeOrganization, ...changes };
    return context.activeOrganization;
  });
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  localStorage.clear();
});

describe('the storefront public address in the settings', () => {
  it.each([
    ['a new site, made plain', 'https://aria.shop/ ', { bio: 'Hand-made', catalog_enabled: true, public_site_url: 'https://aria.shop' }],
    ['an emptied field, back to the build setting', '', { bio: 'Hand-made', catalog_enabled: true }],
  ])('saves %s with the other storefront settings', async (_case, typed, settings) => {
    renderCard();
    expect(field().value).toBe('https://old.example');
    fireEvent.change(field(), { target: { value: typed } });
    submit();
    expect((await screen.findByRole('status')).textContent).toBe('The storefront public address was saved.');
    expect(context.updateActiveOrganization).toHaveBeenCalledTimes(1);
    expect(context.updateActiveOrganization).toHaveBeenCalledWith({ settings });
  });

  it.each([
    ['en', 'ftp://aria.shop', /must be a web address with http or https/, 0],
    ['fa', 'javascript:alert(1)', /باید یک آدرس وب با http یا https باشد/, 0],
    ['en', 'https://aria.shop', /not saved: Network down/, 1],
  ])('in %s, refuses or reports %s and keeps what was typed', async (locale, typed, message, calls) => {
    context.updateActiveOrganization.mockRejectedValue(new Error('Network down'));
    renderCard(locale);
    fireEvent.change(field(), { target: { value: typed } });
    submit();
    expect((await screen.findByRole('alert')).textContent).toMatch(message);
    expect(context.updateActiveOrganization).toHaveBeenCalledTimes(calls);
    expect(field().value).toBe(typed);
  });

  it('is read-only for a member without the right to change settings', () => {
    context.permissions = { canManageOrgSettings: false };
    renderCard();
    expect(field().disabled).toBe(true);
    expect(screen.getByRole('button', { name: 'Save address' })).toHaveProperty('disabled', true);
    submit();
    expect(context.updateActiveOrganization).not.toHaveBeenCalled();
  });

  it('shows the public link built on the stored site', () => {
    renderCard();
    expect(screen.getByTestId('storefront-address-link').textContent).toContain('https://old.example/c/aria');
  });
});
