// The sidebar's storage label names the mode the records come from, not whether a cloud session is open, and
// never says "in step" while changes wait, are stuck or the service does not answer.
import { act, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n';
import { noteCloudAnswer } from '../store/cloud/connection';
import { storageManager } from '../store/storage';
import { MemoryQueueStore } from '../store/sync/queueStore';
import { QUEUE_EVENT, SyncManager, type SyncEntry } from '../store/sync/SyncManager';
import { SidebarFooter } from './SidebarFooter';

vi.mock('../account/AuthProvider', () => ({ useAuth: () => ({ user: { first_name: 'سارا', last_name: 'احمدی' }, isCloudAuthenticated: true }) }));
vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const noop = () => undefined;
const drawFooter = () => render(<I18nProvider><SidebarFooter rail={false} onOpenProfile={noop} onSignOut={noop} onSignOutHover={noop} onHoverEnd={noop} /></I18nProvider>);
const entry = (id: string, stuck: boolean): SyncEntry => ({ id, seq: Number(id.slice(1)), collection: 'colors', action: 'UPDATE', payload: { id: Number(id.slice(1)), name: 'x' }, timestamp: '', ...(stuck ? { stuck: true } : {}) });

afterEach(() => {
  noteCloudAnswer(true);
  SyncManager.useStore(new MemoryQueueStore());
});

describe('the sidebar footer', () => {
  it('follows the active mode while a cloud session stays open', () => {
    storageManager.setMode('cloud_synced');
    drawFooter();
    expect(screen.getAllByText('همگام با سرور ابری').length).toBeGreaterThan(0);
    act(() => storageManager.setMode('local_offline'));
    expect(screen.queryByText('همگام با سرور ابری')).toBeNull();
    expect(screen.getAllByText('ذخیره‌سازی محلی (آفلاین)').length).toBeGreaterThan(0);
  });

  it.each<[string, SyncEntry[], boolean, string, string]>([
    ['changes wait', [entry('e1', false), entry('e2', false)], true, 'waiting', '۲ تغییر در انتظار ارسال'],
    ['a change is stuck', [entry('e1', false), entry('e2', true)], true, 'stuck', '۱ تغییر ارسال نشد'],
    ['the service does not answer', [], false, 'offline', 'آفلاین؛ تغییرها روی همین دستگاه می‌مانند'],
  ])('never says in step while %s', async (_name, entries, reachable, state, label) => {
    const store = new MemoryQueueStore();
    store.entries = entries;
    SyncManager.useStore(store);
    storageManager.setMode('cloud_synced');
    drawFooter();
    act(() => {
      noteCloudAnswer(reachable);
      window.dispatchEvent(new CustomEvent(QUEUE_EVENT, { detail: entries.length }));
    });
    await waitFor(() => expect(screen.getByTestId('storage-label').getAttribute('data-state')).toBe(state));
    expect(screen.getByTestId('storage-label').textContent).toBe(label);
    expect(screen.queryByText('همگام با سرور ابری')).toBeNull();
  });
});
