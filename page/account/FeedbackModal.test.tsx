import { act, fireEvent, screen } from '@testing-library/react';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { browserStorage } from '../../tests/support/account';
import { seedShop, signedInClient } from '../../tests/support/cloud';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { startFakeCloud, type FakeCloud } from '../../tests/fake-cloud/server.mjs';
import type { StorageManager } from '../store/storage-manager';
import { FeedbackModal } from './FeedbackModal';

// Drawn and driven through many events: a busy machine must not fail these on the default time limit.
vi.setConfig({ testTimeout: 30_000 });

// The dialog talks to the page's one storage manager; here that is one on a client signed in to the fake.
const holder = vi.hoisted(() => ({ storage: null as StorageManager | null }));
vi.mock('../store/storage', () => ({
  storageManager: { submitFeedback: (record: Parameters<StorageManager['submitFeedback']>[0]) => holder.storage!.submitFeedback(record) },
}));
const session = vi.hoisted(() => ({ user: null as Record<string, unknown> | null }));
vi.mock('./AuthProvider', () => ({ useAuth: () => session }));

let fake: FakeCloud;

beforeAll(async () => {
  fake = await startFakeCloud();
  const { user } = seedShop(fake);
  session.user = { id: user.id, email: user.email, first_name: 'Sara' };
  holder.storage = browserStorage(signedInClient(fake));
  holder.storage.setMode('cloud_synced');
});
afterAll(() => fake.stop());

describe('FeedbackModal against the cloud service', () => {
  it('delivers the message with its type prefix, the version and the sender', async () => {
    renderInLanguage(<FeedbackModal isOpen onClose={() => {}} />);
    fireEvent.click(screen.getByRole('button', { name: /گزارش خطا/ }));
    fireEvent.change(screen.getByLabelText(/^موضوع/), { target: { value: ' print fails ' } });
    fireEvent.change(screen.getByLabelText(/^متن پیام/), { target: { value: 'label printer' } });
    await act(async () => void fireEvent.click(screen.getByRole('button', { name: /ارسال بازخورد/ })));
    // A loaded machine may take a while to answer; nothing here depends on the time it takes.
    await screen.findByText('بازخورد شما با موفقیت ارسال شد', {}, { timeout: 15_000 });

    const [stored] = fake.control.items('feedbacks');
    expect(stored).toMatchObject({ subject: '[گزارش خطا] print fails', status: 'unread', user_id: session.user!.id });
    expect(stored.message).toMatch(/^label printer\n\n---\n\[اطلاعات سیستم: نسخه \d+\.\d+\.\d+ \| کاربر: owner@shop\.test\]$/);
  });

  it.each([
    ['fa', /^نسخه فعلی پلمورا: [۰-۹]+\.[۰-۹]+\.[۰-۹]+ارسال با حساب: owner@shop\.test$/],
    ['en', /^Current Pelmora version: \d+\.\d+\.\d+Sent from the account: owner@shop\.test$/],
  ] as const)('in %s names the version and the sender in the language shown', (locale, about) => {
    renderInLanguage(<FeedbackModal isOpen onClose={() => {}} />, locale);
    expect(screen.getByTestId('feedback-about').textContent).toMatch(about);
  });

  it.each([
    ['fa', /گزارش خطا/, /^موضوع/, /^متن پیام/, /ارسال بازخورد/, 'پیام شما فرستاده نشد. اتصال را بررسی کنید و دوباره تلاش کنید.'],
    ['en', /Bug Report|Bug/, /^Subject/, /^Message/, /Send Feedback|Send/, 'Your message was not sent. Check the connection and try again.'],
  ] as const)('in %s shows the translated message, not the storage error, when sending fails, keeping what was typed', async (locale, kind, subject, body, send, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const real = holder.storage;
    holder.storage = { submitFeedback: async () => Promise.reject(new Error('Could not save to feedbacks: Invalid payload')) } as unknown as StorageManager;
    try {
      renderInLanguage(<FeedbackModal isOpen onClose={() => {}} />, locale);
      fireEvent.click(screen.getAllByRole('button', { name: kind })[0]!);
      fireEvent.change(screen.getByLabelText(subject), { target: { value: 'printer' } });
      fireEvent.change(screen.getByLabelText(body), { target: { value: 'jams' } });
      await act(async () => void fireEvent.click(screen.getAllByRole('button', { name: send }).at(-1)!));
      expect(await screen.findByText(message, {}, { timeout: 15_000 })).toBeTruthy();
      expect((screen.getByLabelText(subject) as HTMLInputElement).value).toBe('printer');
    } finally {
      holder.storage = real;
    }
  });
});
