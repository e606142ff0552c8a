import { fireEvent, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { browserStorage } from '../../tests/support/account';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { startFakeCloud, type FakeCloud } from '../../tests/fake-cloud/server.mjs';
import { DirectusClient } from '../store/cloud/directusClient';
import { ThemeProvider } from '../i18n';
import { AppRoot } from '../shell/App';
import { AuthPage } from './AuthPage';
import { AuthProvider } from './AuthProvider';
import { REGISTRATION_MESSAGES as M } from './registrationChecks';

// Drawn and driven through many events: a busy machine must not fail these on the default time limit.
vi.setConfig({ testTimeout: 30_000 });

let fake: FakeCloud;

beforeAll(async () => {
  fake = await startFakeCloud();
});
afterAll(() => fake.stop());
beforeEach(() => {
  fake.control.clearRequests();
  fake.control.clearFaults();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

async function openRegistration(onSuccess: () => void) {
  const client = new DirectusClient(fake.url);
  renderInLanguage(
    <AuthProvider client={client} storage={browserStorage(client)}>
      <AuthPage onSuccess={onSuccess} />
    </AuthProvider>,
  );
  await screen.findByText('ورود به سامانه', {}, { timeout: 15_000 });
  fireEvent.click(screen.getByRole('tab', { name: 'ثبت‌نام کاربر جدید' }));
}

const fill = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const submit = () => fireEvent.click(screen.getByRole('button', { name: 'ثبت‌نام و ورود به سامانه' }));
const banner = () => screen.queryByRole('alert')?.textContent ?? '';

describe('AuthPage registration against the cloud service', () => {
  it('shows its messages in order, then registers with the shop named after the user', async () => {
    const onSuccess = vi.fn();
    await openRegistration(onSuccess);

    submit();
    expect(banner()).toContain(M.pageRequired);

    fill('نام *', 'Sara');
    fill('نام خانوادگی *', 'Ahmadi');
    fill('شماره موبایل *', '09120000000');
    fill('پست الکترونیک (ایمیل) *', ' new@shop.test ');
    fill('کلمه عبور *', '12345');
    submit();
    expect(banner()).toContain(M.passwordTooShort);

    fill('کلمه عبور *', ' 12345');
    fill('تکرار کلمه عبور *', '12345');
    submit();
    expect(banner()).toContain(M.passwordsDiffer);
    expect(fake.control.requestsTo('/auth/register')).toEqual([]);

    fill('تکرار کلمه عبور *', ' 12345');
    submit();
    await waitFor(() => expect(onSuccess).toHaveBeenCalled(), { timeout: 15_000 });
    const [request] = fake.control.requestsTo('/auth/register', 'POST');
    expect(request.body).toMatchObject({ email: 'new@shop.test', org_name: 'فروشگاه Sara Ahmadi', first_name: 'Sara' });
  });

  it('keeps a refused registration as typed, on its tab, with the refused field named in Persian', async () => {
    const client = new DirectusClient(fake.url);
    renderInLanguage(
      <ThemeProvider>
        <AuthProvider client={client} storage={browserStorage(client)}>
          <AppRoot />
        </AuthProvider>
      </ThemeProvider>,
    );
    await screen.findByText('ورود به سامانه', {}, { timeout: 15_000 });
    fireEvent.click(screen.getByRole('tab', { name: 'ثبت‌نام کاربر جدید' }));
    const typed: Array<[string, string]> = [
      ['نام *', 'Sara'],
      ['نام خانوادگی *', 'Ahmadi'],
      ['شماره موبایل *', '09120000000'],
      ['پست الکترونیک (ایمیل) *', 'sara@shop.test'],
      ['کلمه عبور *', '12345678'],
      ['تکرار کلمه عبور *', '12345678'],
    ];
    for (const [label, value] of typed) fill(label, value);
    // The service refuses the address at its registration and at the direct creation the page falls back to.
    const refusal = 'Value for field "email" in collection "directus_users" has to be a valid email address.';
    fake.control.fail({ path: '/auth/register', method: 'POST', status: 400, message: refusal });
    fake.control.fail({ path: '/users', method: 'POST', status: 400, message: refusal });
    submit();
    await waitFor(() => expect(banner()).toContain('«پست الکترونیک (ایمیل)» پذیرفته نشد'), { timeout: 15_000 });
    expect(banner()).not.toMatch(/[A-Za-z]{3}/);
    expect(screen.getByRole('tab', { name: 'ثبت‌نام کاربر جدید' }).getAttribute('aria-selected')).toBe('true');
    expect(typed.map(([label]) => (screen.getByLabelText(label) as HTMLInputElement).value)).toEqual(typed.map(([, value]) => value));
  });
});
