import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../../tests/support/renderInLanguage';
import { setBridgeTransport, type BridgeRequest } from '../../platform/bridge';
import { AutoUpdateCheck } from './AutoUpdateCheck';
import { checkForUpdate, resetUpdateServiceForTests } from './updateService';

const desktop = vi.hoisted(() => ({ on: true }));
vi.mock('../../store/host', async (original) => ({ ...(await original<object>()), isDesktopHost: () => desktop.on }));

const FOUND = { rid: 3, currentVersion: '1.1.10', version: '1.2.0', body: 'یک\nدو', rawJson: {} };

function host(install: (request: BridgeRequest) => unknown, restart: () => unknown = () => null) {
  const sent: string[] = [];
  setBridgeTransport(async (request) => {
    sent.push(request.command);
    if (request.command === 'plugin:updater|check') return FOUND;
    if (request.command === 'plugin:updater|download_and_install') return install(request);
    if (request.command === 'plugin:process|restart') return restart();
    return '1.1.10';
  });
  return sent;
}

beforeEach(() => {
  desktop.on = true;
  resetUpdateServiceForTests();
  for (const level of ['info', 'warn', 'error'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  setBridgeTransport(null);
  vi.restoreAllMocks();
});

describe('the start-up update card', () => {
  it('checks once three seconds after start and shows the release notes', async () => {
    vi.useFakeTimers();
    const sent = host(() => null);
    renderInLanguage(<AutoUpdateCheck />, 'en');
    await act(async () => vi.advanceTimersByTimeAsync(2_900));
    expect(sent.filter((command) => command === 'plugin:updater|check')).toEqual([]);
    await act(async () => vi.advanceTimersByTimeAsync(200));
    vi.useRealTimers();
    await screen.findByText('A new version of PELMORA is ready to install');
    expect(screen.getByText(/یک\s+دو/)).toBeTruthy();
    expect(sent.filter((command) => command === 'plugin:updater|check')).toHaveLength(1);
  });

  it('never checks in a plain browser', async () => {
    desktop.on = false;
    vi.useFakeTimers();
    const sent = host(() => null);
    renderInLanguage(<AutoUpdateCheck />, 'fa');
    await act(async () => vi.advanceTimersByTimeAsync(10_000));
    expect(sent).toEqual([]);
    expect(screen.queryByTestId('update-card')).toBeNull();
  });

  it('comes back with a later check after "remind me later"', async () => {
    host(() => null);
    renderInLanguage(<AutoUpdateCheck />, 'fa');
    await act(async () => void (await checkForUpdate()));
    fireEvent.click(await screen.findByRole('button', { name: 'بعداً یادآوری کن' }));
    expect(screen.queryByTestId('update-card')).toBeNull();
    await act(async () => void (await checkForUpdate()));
    expect(await screen.findByTestId('update-card')).toBeTruthy();
  });

  it('shows the kind of a failed install with the manual download link, and lets the user try again', async () => {
    host(() => {
      throw { message: 'could not fetch https://u/p: Could not resolve host', kind: 'network' };
    });
    renderInLanguage(<AutoUpdateCheck />, 'en');
    await act(async () => void (await checkForUpdate()));
    fireEvent.click(await screen.findByTestId('update-install'));
    const error = await screen.findByTestId('update-error');
    expect(error.textContent).toContain('The update was not installed: Could not reach the update server.');
    expect(error.querySelector('a')?.getAttribute('target')).toBe('_blank');
    expect(screen.getByTestId('update-install')).toBeTruthy();
  });

  it('stays in its installing state with the completion line when only the restart fails', async () => {
    host(
      () => null,
      () => {
        throw 'failed to restart';
      },
    );
    renderInLanguage(<AutoUpdateCheck />, 'fa');
    await act(async () => void (await checkForUpdate()));
    fireEvent.click(await screen.findByTestId('update-install'));
    await waitFor(() => expect(screen.getByTestId('update-progress').textContent).toContain('دریافت تکمیل شد.'));
    expect(screen.queryByTestId('update-install')).toBeNull();
    expect(screen.queryByRole('button', { name: 'بستن' })).toBeNull();
  });
});
