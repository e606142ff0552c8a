import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { I18nProvider } from '../i18n';
import { CreateOrganizationModal } from './CreateOrganizationModal';
import { FeedbackModal } from './FeedbackModal';
import { feedbackRecord } from './feedbackRecord';
import { organizationSlug } from './organizationSlug';
import { UserProfileModal } from './UserProfileModal';

// Drawn and driven through many events: a busy machine must not fail these on the default time limit.
vi.setConfig({ testTimeout: 30_000 });

const session = vi.hoisted(() => ({
  user: { id: 'u1', email: 'sara@shop.test', first_name: 'Sara', last_name: 'Ahmadi', avatar: 'media_1_aaaaaa.webp' } as Record<string, unknown> | null,
  isCloudAuthenticated: false,
  updateUserProfile: vi.fn(async (_changes: Record<string, unknown>) => ({ success: true }) as { success: boolean; error?: string }),
}));
const organization = vi.hoisted(() => ({ userRole: 'owner', createOrganization: vi.fn(async (fields: unknown) => fields) }));
const storage = vi.hoisted(() => ({ submitFeedback: vi.fn(async (record: unknown) => record) }));

vi.mock('./AuthProvider', () => ({ useAuth: () => session }));
vi.mock('./OrganizationProvider', () => ({ useOrganization: () => organization }));
vi.mock('../store/storage', () => ({ storageManager: storage }));
vi.mock('../store/media/MediaManager', () => ({
  mediaManager: {
    getDisplayUrlSync: (ref: string) => (ref === 'media_1_aaaaaa.webp' ? 'data:image/webp;base64,AA' : ''),
    getDisplayUrl: async () => '',
    saveImage: vi.fn(),
  },
}));

beforeEach(() => {
  session.isCloudAuthenticated = false;
  session.updateUserProfile.mockClear();
  organization.createOrganization.mockClear();
  storage.submitFeedback.mockClear();
});

const fill = (label: string | RegExp, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const banner = () => screen.queryByRole('alert')?.textContent ?? '';

describe('new organization', () => {
  it.each([
    ['My  Shop 2', 'my-shop-2'],
    ['  Boutique\tNova ', 'boutique-nova'],
    ['   ', `org-${(1_700_000_000_000).toString(36)}`],
  ])('slug field %j gives %s', (typed, slug) => {
    expect(organizationSlug(typed, 1_700_000_000_000)).toBe(slug);
  });

  it('needs a name, then creates the organization and starts empty again', async () => {
    const onSuccess = vi.fn();
    const onClose = vi.fn();
    const { rerender } = renderInLanguage(<CreateOrganizationModal isOpen onClose={onClose} onSuccess={onSuccess} />);
    const create = () => act(async () => void fireEvent.click(screen.getByRole('button', { name: /ایجاد و فعال‌سازی/ })));
    await create();
    expect(banner()).toBe('نام سازمان الزامی است.');

    fill(/^نام سازمان/, ' Nova ');
    fill(/Slug/, 'My  Shop 2');
    fill('منطقه زمانی', 'UTC');
    await create();
    expect(organization.createOrganization).toHaveBeenCalledWith({ name: 'Nova', slug: 'my-shop-2', currency: 'TOMAN', timezone: 'UTC', status: 'active' });
    expect([onClose.mock.calls.length, onSuccess.mock.calls.length]).toEqual([1, 1]);
    rerender(
      <I18nProvider>
        <CreateOrganizationModal isOpen onClose={onClose} />
      </I18nProvider>,
    );
    expect((screen.getByLabelText('منطقه زمانی') as HTMLSelectElement).value).toBe('Asia/Tehran');
  });

  it.each([
    ['fa', /ایجاد و فعال‌سازی/, /^نام سازمان/, 'سازمان ساخته نشد. اتصال را بررسی کنید و دوباره تلاش کنید.'],
    ['en', /Create & Activate/, /^Organization \/ Store Name/, 'The organization was not created. Check the connection and try again.'],
  ] as const)('in %s shows the translated message, not the storage error, when the write fails', async (locale, button, nameLabel, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    organization.createOrganization.mockRejectedValueOnce(new Error('Could not save to organizations: disk full'));
    const onClose = vi.fn();
    renderInLanguage(<CreateOrganizationModal isOpen onClose={onClose} />, locale);
    fill(nameLabel, 'Nova');
    await act(async () => void fireEvent.click(screen.getAllByRole('button', { name: button }).at(-1)!));
    expect(banner()).toBe(message);
    expect(onClose).not.toHaveBeenCalled();
    expect((screen.getByLabelText(nameLabel) as HTMLInputElement).value).toBe('Nova');
  });
});

describe('new organization refused by the service', () => {
  it.each([
    ['fa', 'This slug is already taken by another organization', 400, 'سازمان ساخته نشد: این شناسهٔ یکتا را سازمان دیگری دارد. شناسهٔ دیگری بنویسید یا آن را خالی بگذارید.'],
    ['en', 'This slug is already taken by another organization', 400, 'The organization was not created: another organization has this slug. Type another one or leave it empty.'],
    ['fa', "You don't have permission to access this.", 403, "سازمان ساخته نشد: سرور ابری اجازهٔ این کار را به شما نمی‌دهد. (You don't have permission to access this.)"],
    ['en', "You don't have permission to access this.", 403, "The organization was not created: The cloud service does not allow you to do this. (You don't have permission to access this.)"],
  ] as const)('in %s says what the service refused (%s)', async (locale, text, status, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { CloudRequestError } = await import('../store/cloud/cloudFailure');
    organization.createOrganization.mockRejectedValueOnce(new CloudRequestError(text, status));
    renderInLanguage(<CreateOrganizationModal isOpen onClose={() => {}} />, locale);
    fill(locale === 'fa' ? /^نام سازمان/ : /^Organization \/ Store Name/, 'Nova');
    await act(async () => void fireEvent.click(screen.getAllByRole('button', { name: locale === 'fa' ? /ایجاد و فعال‌سازی/ : /Create & Activate/ }).at(-1)!));
    expect(banner()).toBe(message);
  });
});

describe('feedback', () => {
  it('puts the type prefix before the subject and the version and sender under the message', () => {
    expect(feedbackRecord('ux', ' menu ', 'too deep', { id: 7, email: '' , first_name: 'Sara' }, '1.1.10')).toEqual({
      subject: '[تجربه کاربری] menu',
      message: 'too deep\n\n---\n[اطلاعات سیستم: نسخه 1.1.10 | کاربر: Sara]',
      user_id: 7,
      status: 'unread',
    });
    expect(feedbackRecord('bug', 'x', 'y', null, '1').user_id).toBeNull();
  });

  it('is sent only with subject and message, then thanks the user', async () => {
    renderInLanguage(<FeedbackModal isOpen onClose={() => {}} />);
    const send = () => act(async () => void fireEvent.click(screen.getByRole('button', { name: /ارسال بازخورد/ })));
    await send();
    expect(banner()).toBe('لطفاً موضوع و متن پیام را وارد کنید.');
    expect(storage.submitFeedback).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole('button', { name: /تجربه کاربری/ }));
    fill(/^موضوع/, 'menu');
    fill(/^متن پیام/, 'hard to find');
    expect((screen.getByLabelText(/^موضوع/) as HTMLInputElement).maxLength).toBe(150);
    await send();
    expect(storage.submitFeedback).toHaveBeenCalledWith(
      expect.objectContaining({ subject: '[تجربه کاربری] menu', user_id: 'u1', status: 'unread' }),
    );
    expect(screen.getByText('بازخورد شما با موفقیت ارسال شد')).toBeTruthy();
  });
});

describe('profile and password', () => {
  const save = () => act(async () => void fireEvent.click(screen.getByRole('button', { name: /ذخیره تغییرات/ })));

  it.each([
    ['12345', '12345', 'رمز عبور جدید باید حداقل ۶ کاراکتر باشد.'],
    ['123456', '12345x', 'رمز عبور جدید با تکرار آن یکسان نیست.'],
  ])('refuses the new password %s repeated as %s', async (next, repeat, message) => {
    renderInLanguage(<UserProfileModal isOpen onClose={() => {}} />);
    fireEvent.click(screen.getByRole('tab', { name: /تغییر رمز عبور/ }));
    fill(/^رمز عبور جدید/, next);
    fill(/^تکرار رمز عبور جدید/, repeat);
    await save();
    expect(banner()).toBe(message);
    expect(session.updateUserProfile).not.toHaveBeenCalled();
  });

  it('without a cloud session asks no current password and sends none', async () => {
    session.updateUserProfile.mockResolvedValueOnce({ success: false, error: 'تغییر کلمه عبور فقط پس از ورود به حساب آنلاین ممکن است.' });
    renderInLanguage(<UserProfileModal isOpen onClose={() => {}} />);
    fireEvent.click(screen.getByRole('tab', { name: /تغییر رمز عبور/ }));
    expect(screen.queryByLabelText('رمز عبور فعلی')).toBeNull();
    fill(/^رمز عبور جدید/, 'secret1');
    fill(/^تکرار رمز عبور جدید/, 'secret1');
    await save();
    expect(session.updateUserProfile).toHaveBeenCalledWith({ password: 'secret1' });
    expect(banner()).toBe('تغییر کلمه عبور فقط پس از ورود به حساب آنلاین ممکن است.');
  });

  it('keeps the stored picture when it was removed in the form', async () => {
    renderInLanguage(<UserProfileModal isOpen onClose={() => {}} />);
    fill(/^سمت/, ' Manager ');
    fireEvent.click(screen.getByText('حذف'));
    await save();
    expect(session.updateUserProfile).toHaveBeenCalledWith({ first_name: 'Sara', last_name: 'Ahmadi', title: 'Manager' });
    await waitFor(() => expect(screen.getByRole('status').textContent).toBe('مشخصات حساب با موفقیت ذخیره شد.'));
  });
});
