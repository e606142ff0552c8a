import { act, render, screen, fireEvent, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n';
import { useTranslation } from '../i18n';
import { confirmAction, noticeAction, registerConfirmHandler } from './confirmAction';
import { GlobalConfirmDialog } from './GlobalConfirmDialog';

function LanguageSwitch() {
  const { setLocale } = useTranslation();
  return <button onClick={() => setLocale('en')}>english</button>;
}

function mount() {
  return render(
    <I18nProvider>
      <GlobalConfirmDialog />
      <LanguageSwitch />
    </I18nProvider>,
  );
}

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('confirmAction', () => {
  it('answers with the dialog: cancel false, confirm true', async () => {
    mount();
    let answer = confirmAction('حذف شود؟');
    fireEvent.click(await screen.findByRole('button', { name: 'انصراف' }));
    await expect(answer).resolves.toBe(false);

    answer = confirmAction('حذف شود؟');
    expect(await screen.findByText('تایید عملیات')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /بله، حذف شود/ }));
    await expect(answer).resolves.toBe(true);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('stays open on Escape and on a press of the overlay', async () => {
    mount();
    void confirmAction('پاک شود؟');
    const dialog = await screen.findByRole('alertdialog');
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.mouseDown(screen.getByTestId('confirm-dialog'));
    fireEvent.click(screen.getByTestId('confirm-dialog'));
    expect(dialog.isConnected).toBe(true);
  });

  it('gives an empty title the dictionary title and asks in the new language after a switch', async () => {
    mount();
    fireEvent.click(screen.getByText('english'));
    const answer = confirmAction('Delete?', '');
    expect(await screen.findByText('Confirm Deletion')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Cancel' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Yes, Delete/ }));
    await expect(answer).resolves.toBe(true);
  });

  it('answers an earlier open question "no" when a second one replaces it', async () => {
    mount();
    const first = confirmAction('اول؟');
    await screen.findByText('اول؟');
    const second = confirmAction('دوم؟');
    await expect(first).resolves.toBe(false);
    expect(await screen.findByText('دوم؟')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /بله، حذف شود/ }));
    await expect(second).resolves.toBe(true);
  });

  it('asks with its own yes label in plain colours, and tells a notice with one button that closes it', async () => {
    mount();
    const asked = confirmAction('قیمت‌ها به‌روز شود؟', 'به‌روزرسانی', { yesLabel: 'به‌روزرسانی قیمت‌ها' });
    const yes = await screen.findByRole('button', { name: 'به‌روزرسانی قیمت‌ها' });
    expect(yes.className).not.toContain('bg-red');
    expect(screen.queryByRole('button', { name: /بله، حذف شود/ })).toBeNull();
    fireEvent.click(yes);
    await expect(asked).resolves.toBe(true);

    let closed = false;
    const told = noticeAction('حساب وصول را انتخاب کنید.').then(() => (closed = true));
    await screen.findByText('حساب وصول را انتخاب کنید.');
    expect(within(screen.getByRole('alertdialog')).getAllByRole('button').map((b) => b.textContent)).toEqual(['بستن']);
    expect(closed).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'بستن' }));
    await told;
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('falls back to the browser box when the handler fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const box = vi.fn(() => true);
    vi.stubGlobal('confirm', box);
    window.confirm = box;
    registerConfirmHandler(() => Promise.reject(new Error('broken')));
    await act(async () => {
      await expect(confirmAction('ok?')).resolves.toBe(true);
    });
    expect(box).toHaveBeenCalledWith('ok?');
    expect(warn).toHaveBeenCalledWith('[confirmAction] UI confirm handler error:', expect.any(Error));
  });
});
