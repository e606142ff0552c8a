import { afterEach, describe, expect, it, vi } from 'vitest';
import { setBridgeTransport } from '../platform/bridge';
import { APP_VERSION, getAppVersion, isDesktopHost } from './host';

describe('version and host', () => {
  afterEach(() => {
    setBridgeTransport(null);
    vi.restoreAllMocks();
  });

  it('outside the desktop host reports the built-in version without asking or logging', async () => {
    const transport = vi.fn();
    setBridgeTransport(transport);
    const warn = vi.spyOn(console, 'warn');
    expect(isDesktopHost()).toBe(false);
    expect(await getAppVersion()).toBe('1.1.10');
    expect(APP_VERSION).toBe('1.1.10');
    expect(transport).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
  });
});

describe('version inside the desktop host', () => {
  const happy = () => (window as unknown as { happyDOM: { setURL(url: string): void } }).happyDOM;
  afterEach(() => {
    happy().setURL('http://localhost:3000/');
    setBridgeTransport(null);
    vi.restoreAllMocks();
  });

  it.each([
    ['the host\'s version', async () => '2.0.0', '2.0.0', false],
    ['an empty answer', async () => '', APP_VERSION, false],
    ['a failure', async () => Promise.reject('Command plugin:app|version not found'), APP_VERSION, true],
  ])('answers %s', async (_label, answer, expected, warns) => {
    happy().setURL('pelmora://app/index.html');
    setBridgeTransport(answer);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(isDesktopHost()).toBe(true);
    expect(await getAppVersion()).toBe(expected);
    expect(warn.mock.calls.some(([text]) => String(text).startsWith('[Version]'))).toBe(warns);
  });
});
