import { act, fireEvent, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { CloudAuthModal } from './CloudAuthModal';
import { REGISTRATION_MESSAGES as M } from './registrationChecks';

// Drawn and driven through many events: a busy machine must not fail these on the default time limit.
vi.setConfig({ testTimeout: 30_000 });

const session = vi.hoisted(() => ({
  login: vi.fn(async () => true),
  register: vi.fn(async (_details: Record<string, unknown>) => false),
  loginError: null,
  isLoading: false,
  isCloudAuthenticated: false,
  isLoginModalOpen: true,
  closeLoginModal: vi.fn(),
}));
vi.mock('./AuthProvider', () => ({ useAuth: () => session }));

beforeEach(() => {
  session.login.mockClear();
  session.register.mockClear();
});

const fill = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const press = (name: string | RegExp) => act(async () => void fireEvent.click(screen.getByRole('button', { name })));
const banner = () => screen.queryByRole('alert')?.textContent ?? '';

describe('CloudAuthModal', () => {
  it('signs in with the e-mail trimmed and the password as typed', async () => {
    renderInLanguage(<CloudAuthModal />);
    // Both fields are required by the form itself: an empty one sends nothing.
    await press('ورود به پنل مدیریت');
    expect(session.login).not.toHaveBeenCalled();
    fill('پست الکترونیک (ایمیل) *', ' owner@shop.test ');
    fill('رمز عبور *', ' pass with space');
    await press('ورود به پنل مدیریت');
    expect(session.login).toHaveBeenCalledWith('owner@shop.test', ' pass with space');
  });

  it('registers in two steps: defaults the shop name, keeps fields on the way back, needs a shop name', async () => {
    renderInLanguage(<CloudAuthModal />);
    fireEvent.click(screen.getByRole('tab', { name: 'ثبت‌نام و افتتاح فروشگاه' }));
    expect(screen.getByRole('dialog', { name: 'ثبت‌نام (مرحله ۱ از ۲: اطلاعات حساب)' })).toBeTruthy();
    fill('نام *', 'Sara');
    fill('نام خانوادگی *', 'Ahmadi');
    fill('شماره موبایل *', '09120000000');
    fill('پست الکترونیک (ایمیل) *', 'sara@shop.test');
    fill('رمز عبور *', '12345');
    await press(/مرحله بعد/);
    expect(banner()).toContain(M.passwordTooShort);

    fill('رمز عبور *', '123456');
    await press(/مرحله بعد/);
    expect(screen.getByRole('dialog', { name: 'راه‌اندازی فروشگاه (مرحله ۲ از ۲: مشخصات سازمان)' })).toBeTruthy();
    expect((screen.getByLabelText('نام برند / سازمان / فروشگاه *') as HTMLInputElement).value).toBe('فروشگاه Sara Ahmadi');

    await press('بازگشت');
    expect((screen.getByLabelText('نام *') as HTMLInputElement).value).toBe('Sara');
    await press(/مرحله بعد/);
    fill('نام برند / سازمان / فروشگاه *', ' ');
    await press(/تکمیل ثبت‌نام/);
    expect(banner()).toContain(M.organizationRequired);

    fill('نام برند / سازمان / فروشگاه *', 'Nova');
    fill('عنوان دسته‌بندی اولیه محصولات:', '');
    await press(/تکمیل ثبت‌نام/);
    expect(session.register).toHaveBeenCalledWith({
      firstName: 'Sara',
      lastName: 'Ahmadi',
      userPhone: '09120000000',
      email: 'sara@shop.test',
      pass: '123456',
      orgName: 'Nova',
      currency: 'TOMAN',
      initialCategoryName: '',
      initialWarehouseName: 'انبار مرکزی فروشگاه',
    });
    // A refused registration starts again at step 1.
    expect(screen.getByRole('dialog', { name: 'ثبت‌نام (مرحله ۱ از ۲: اطلاعات حساب)' })).toBeTruthy();
  });
});
