// The sign-in says why it is shown after the service ended the session, in the interface's language.
import { screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { SessionEndedBanner } from './SessionEndedBanner';

const auth = vi.hoisted(() => ({ sessionEnded: true }));
vi.mock('./AuthProvider', () => ({ useAuth: () => auth }));

describe('the session-ended notice', () => {
  it.each([
    ['fa', 'نشست شما پایان یافت', 'برای همین حساب نگه داشته می‌شوند'],
    ['en', 'Your session has ended', 'kept for this account'],
  ] as const)('speaks %s', (locale, title, kept) => {
    auth.sessionEnded = true;
    renderInLanguage(<SessionEndedBanner />, locale);
    expect(screen.getByTestId('session-ended').textContent).toContain(title);
    expect(screen.getByTestId('session-ended').textContent).toContain(kept);
  });

  it('is not shown for an ordinary sign-in', () => {
    auth.sessionEnded = false;
    renderInLanguage(<SessionEndedBanner />);
    expect(screen.queryByTestId('session-ended')).toBeNull();
  });
});
