// Signing out with changes still waiting for the cloud: the question names them and sends, keeps or
// discards them on the user's word; with nothing waiting it asks as before.
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n';
import type { SyncEntry } from '../store/sync/SyncManager';
import { registerConfirmHandler } from './confirmAction';
import { SignOutQuestion, type SignOutQueue } from './SignOutQuestion';

const logout = vi.fn(async () => undefined);
vi.mock('../account/AuthProvider', () => ({ useAuth: () => ({ logout }) }));

const entry = (id: string, action: SyncEntry['action'], collection: string, record: SyncEntry['record'], payload: SyncEntry['payload'] = { id: Number(id.slice(1)) }): SyncEntry => ({
  id, seq: Number(id.slice(1)), action, collection, payload, record, timestamp: '',
});

/** A queue holding the given entries; `send` lands those the test lets through. */
function queueOf(entries: SyncEntry[], lands: (e: SyncEntry) => boolean = () => true) {
  const held = [...entries];
  const queue: SignOutQueue & { held: SyncEntry[] } = {
    held,
    getQueue: async () => [...held],
    discard: vi.fn(async (id: string) => void held.splice(held.findIndex((e) => e.id === id), 1)),
    send: vi.fn(async () => {
      for (const e of [...held]) if (lands(e)) held.splice(held.indexOf(e), 1);
    }),
  };
  return queue;
}

const WAITING = [
  entry('e1', 'CREATE', 'customers', { id: 1_000_000_001, name: 'مریم رضایی' }),
  // An edit carries only its fields; the list names it by the whole record it changes.
  entry('e2', 'UPDATE', 'colors', { id: 4, name: 'سرمه‌ای', hex: '#112233' }, { id: 4, hex: '#112233' }),
  entry('e3', 'DELETE', 'brands', { id: 9, name: 'برند قدیمی' }),
];

function open(queue: SignOutQueue) {
  const onSignedOut = vi.fn();
  const onClose = vi.fn();
  render(<I18nProvider><SignOutQuestion isOpen onClose={onClose} onSignedOut={onSignedOut} queue={queue} /></I18nProvider>);
  return { onSignedOut, onClose };
}

beforeEach(() => logout.mockClear());

describe('signing out with changes waiting', () => {
  it('names every waiting change by its record, and keeps them for this account on the word', async () => {
    const queue = queueOf(WAITING);
    const { onSignedOut } = open(queue);
    const list = await screen.findByTestId('sign-out-waiting-list');
    expect([...list.querySelectorAll('li')].map((li) => li.textContent)).toEqual([
      expect.stringMatching(/^ایجاد · .* · مریم رضایی$/),
      expect.stringMatching(/^ویرایش · .* · سرمه‌ای$/),
      expect.stringMatching(/^حذف · .* · برند قدیمی$/),
    ]);
    expect(screen.getByTestId('sign-out-waiting').textContent).toContain('۳');
    fireEvent.click(screen.getByTestId('sign-out-keep'));
    await waitFor(() => expect(onSignedOut).toHaveBeenCalled());
    expect(logout).toHaveBeenCalledTimes(1);
    expect(queue.held).toHaveLength(3);
  });

  it('sends them first and signs out once none is left; one that does not land stays listed and nobody is signed out', async () => {
    const queue = queueOf(WAITING, (e) => e.id !== 'e2');
    const { onSignedOut } = open(queue);
    fireEvent.click(await screen.findByTestId('sign-out-send'));
    await waitFor(() => expect(screen.getByText('همهٔ تغییرها ارسال نشدند؛ آنچه مانده در فهرست است.')).toBeTruthy());
    expect(screen.getByTestId('sign-out-waiting-list').textContent).toContain('سرمه‌ای');
    expect(screen.getByTestId('sign-out-waiting-list').textContent).not.toContain('مریم');
    expect(logout).not.toHaveBeenCalled();
    queue.held.splice(0);
    fireEvent.click(screen.getByTestId('sign-out-send'));
    await waitFor(() => expect(onSignedOut).toHaveBeenCalled());
  });

  it('discards them only on a yes, then signs out', async () => {
    const queue = queueOf(WAITING);
    let answer = false;
    registerConfirmHandler(async () => answer);
    const { onSignedOut } = open(queue);
    fireEvent.click(await screen.findByTestId('sign-out-discard'));
    await waitFor(() => expect(screen.getByTestId('sign-out-discard').hasAttribute('disabled')).toBe(false));
    expect(queue.held).toHaveLength(3);
    expect(logout).not.toHaveBeenCalled();
    answer = true;
    fireEvent.click(screen.getByTestId('sign-out-discard'));
    await waitFor(() => expect(onSignedOut).toHaveBeenCalled());
    expect(queue.held).toEqual([]);
  });

  it('asks as before when nothing waits', async () => {
    const { onSignedOut } = open(queueOf([]));
    fireEvent.click(await screen.findByTestId('confirm-sign-out'));
    await waitFor(() => expect(onSignedOut).toHaveBeenCalled());
    expect(screen.queryByTestId('sign-out-waiting-list')).toBeNull();
  });
});
