import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n';
import { isDesktopHost } from '../store/host';
import { MemoryQueueStore } from '../store/sync/queueStore';
import { SyncManager, type SyncEntry } from '../store/sync/SyncManager';
import { registerConfirmHandler } from './confirmAction';
import { StuckChanges } from './StuckChanges';
import { renderInLanguage } from '../../tests/support/renderInLanguage';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const entry = (id: string, name: string, stuck = true, failure: Partial<SyncEntry> = { lastError: 'Invalid payload.', lastStatus: 400, retries: 1 }): SyncEntry => ({
  id,
  seq: Number(id.slice(1)),
  collection: 'colors',
  action: 'UPDATE',
  payload: { id: Number(id.slice(1)), name },
  timestamp: '',
  retries: stuck ? 5 : 1,
  ...(stuck ? { stuck: true, ...failure } : {}),
});

let store: MemoryQueueStore;
beforeEach(() => {
  vi.mocked(isDesktopHost).mockReturnValue(true);
  store = new MemoryQueueStore();
  // An older entry kept no status: the browser's own words of a lost connection.
  store.entries = [entry('s1', 'سرمه‌ای'), entry('s2', 'قرمز', true, { lastError: "Failed to execute fetch() on 'Window': socket hang up" }), entry('s3', 'سبز', false)];
  SyncManager.useStore(store);
});

describe('stuck changes', () => {
  it('shows nothing while no change is stuck', () => {
    render(<I18nProvider><StuckChanges count={0} /></I18nProvider>);
    expect(screen.queryByTestId('sync-stuck')).toBeNull();
  });

  it.each([
    ['fa', ['سرور ابری این اطلاعات را نپذیرفت.', 'این تغییر ۵ بار فرستاده شد و نرسید. سرور ابری در دسترس نیست. اتصال اینترنت را بررسی کنید و دوباره تلاش کنید.']],
    ['en', ['The cloud service did not accept this data.', 'This change was sent 5 times and did not arrive. The cloud service cannot be reached. Check the internet connection and try again.']],
  ])('tells what happened to each entry, one direction per sentence (%s)', async (locale, outcomes) => {
    renderInLanguage(<StuckChanges count={2} />, locale as 'fa' | 'en');
    fireEvent.click(screen.getByTestId('sync-stuck'));
    expect(await screen.findByText('سرمه‌ای')).toBeTruthy();
    // A refusal was answered once; an unanswered change says how often it went. The service's words stand apart, left to right.
    expect(screen.getAllByTestId('sync-stuck-outcome').map((e) => e.textContent)).toEqual(outcomes);
    expect(screen.getAllByTestId('sync-stuck-detail').map((e) => [e.textContent, e.getAttribute('dir')])).toEqual([['Invalid payload.', 'ltr']]);
    expect(document.body.textContent).not.toMatch(/five|پنج/);
  });

  it('lists the stuck changes; one is retried, one discarded on a yes', async () => {
    registerConfirmHandler(async () => true);
    render(<I18nProvider><StuckChanges count={2} /></I18nProvider>);
    fireEvent.click(screen.getByTestId('sync-stuck'));
    expect(await screen.findByText('سرمه‌ای')).toBeTruthy();
    expect(screen.queryByText('سبز')).toBeNull();

    fireEvent.click(screen.getAllByRole('button', { name: 'تلاش دوباره' })[0]!);
    await waitFor(() => expect(screen.queryByText('سرمه‌ای')).toBeNull());
    expect(store.entries.find((e) => e.id === 's1')).toMatchObject({ retries: 0 });
    expect(store.entries.find((e) => e.id === 's1')?.stuck).toBeUndefined();

    fireEvent.click(screen.getByRole('button', { name: 'کنار گذاشتن' }));
    await waitFor(() => expect(store.entries.map((e) => e.id)).toEqual(['s1', 's3']));
  });
});
