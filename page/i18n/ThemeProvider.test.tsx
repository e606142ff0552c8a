import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { ThemeProvider, useTheme } from './ThemeProvider';

/** A stand-in for the operating system's dark-mode preference that the test can flip. */
function fakeSystemPreference(initiallyDark: boolean) {
  const listeners = new Set<(event: MediaQueryListEvent) => void>();
  const query = {
    matches: initiallyDark,
    media: '(prefers-color-scheme: dark)',
    addEventListener: (_: string, listener: (event: MediaQueryListEvent) => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: (event: MediaQueryListEvent) => void) => listeners.delete(listener),
  };
  vi.stubGlobal('matchMedia', vi.fn(() => query));
  return {
    listeners,
    set(dark: boolean) {
      query.matches = dark;
      act(() => listeners.forEach((listener) => listener({ matches: dark } as MediaQueryListEvent)));
    },
  };
}

const wrapper = ({ children }: { children: ReactNode }) => <ThemeProvider>{children}</ThemeProvider>;
const root = document.documentElement;
const rootMarks = () => ({
  dark: root.classList.contains('dark'),
  dataTheme: root.getAttribute('data-theme'),
  colorScheme: root.style.colorScheme,
});

beforeEach(() => {
  root.className = '';
  root.removeAttribute('data-theme');
  root.style.colorScheme = '';
});
afterEach(() => vi.unstubAllGlobals());

describe('ThemeProvider', () => {
  it.each([
    [null, false, 'system', false],
    [null, true, 'system', true],
    ['dark', false, 'dark', true],
    ['light', true, 'light', false],
    ['Dark', true, 'system', true], // letter case matters: not a mode
    ['blue', false, 'system', false],
  ])('stored %j with a dark system %j starts as %j, dark %j', (stored, systemDark, theme, isDark) => {
    fakeSystemPreference(systemDark);
    if (stored !== null) localStorage.setItem('pelmora_theme_mode', stored);
    const { result } = renderHook(() => useTheme(), { wrapper });
    expect(result.current).toMatchObject({ theme, isDark });
    expect(rootMarks()).toEqual({ dark: isDark, dataTheme: isDark ? 'dark' : 'light', colorScheme: isDark ? 'dark' : 'light' });
    expect(localStorage.getItem('pelmora_theme_mode')).toBe(stored);
  });

  it('follows the system live under "system" and ignores it after an explicit choice', () => {
    const system = fakeSystemPreference(false);
    const { result, unmount } = renderHook(() => useTheme(), { wrapper });
    system.set(true);
    expect(result.current.isDark).toBe(true);
    expect(rootMarks()).toMatchObject({ dark: true, dataTheme: 'dark' });

    act(() => result.current.setTheme('light'));
    expect(localStorage.getItem('pelmora_theme_mode')).toBe('light');
    system.set(false);
    system.set(true);
    expect(rootMarks()).toMatchObject({ dark: false, dataTheme: 'light' });

    unmount();
    expect(system.listeners.size).toBe(0);
  });

  it('toggles away from "system" to the opposite of what is shown', () => {
    fakeSystemPreference(true);
    const { result } = renderHook(() => useTheme(), { wrapper });
    act(() => result.current.toggleTheme());
    expect(result.current).toMatchObject({ theme: 'light', isDark: false });
    expect(localStorage.getItem('pelmora_theme_mode')).toBe('light');
    act(() => result.current.toggleTheme());
    expect(result.current).toMatchObject({ theme: 'dark', isDark: true });
  });

  it('works without media queries', () => {
    vi.stubGlobal('matchMedia', undefined);
    const { result } = renderHook(() => useTheme(), { wrapper });
    expect(result.current).toMatchObject({ theme: 'system', isDark: false });
  });

  it('refuses use outside the provider', () => {
    expect(() => renderHook(() => useTheme())).toThrow('useTheme must be used within a ThemeProvider');
  });
});
