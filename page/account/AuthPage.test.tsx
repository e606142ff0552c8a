import { fireEvent, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { browserStorage } from '../../tests/support/account';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { startFakeCloud, type FakeCloud } from '../../tests/fake-cloud/server.mjs';
import { DirectusClient } from '../store/cloud/directusClient';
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
});
