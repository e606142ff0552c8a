import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ErrorBoundary } from './ErrorBoundary';

let failing = true;
function Page() {
  if (failing) throw new Error('page exploded');
  return <p>page drawn</p>;
}

afterEach(() => vi.restoreAllMocks());

describe('ErrorBoundary', () => {
  it('shows the failure with its message and logs it', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    failing = true;
    render(
      <ErrorBoundary fallbackTitle="صفحه خراب شد">
        <Page />
      </ErrorBoundary>,
    );
    expect(screen.getByText('صفحه خراب شد')).toBeTruthy();
    expect(screen.getByText('page exploded')).toBeTruthy();
    expect(error).toHaveBeenCalledWith('[ErrorBoundary caught an error]:', expect.any(Error), expect.anything());
  });

  it.each([['تلاش مجدد'], ['بازگشت به پیشخوان']])('"%s" clears the failure and calls onReset', (button) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    failing = true;
    const onReset = vi.fn(() => {
      failing = false;
    });
    render(
      <ErrorBoundary onReset={onReset}>
        <Page />
      </ErrorBoundary>,
    );
    fireEvent.click(screen.getByText(button));
    expect(onReset).toHaveBeenCalledOnce();
    expect(screen.getByText('page drawn')).toBeTruthy();
  });
});
