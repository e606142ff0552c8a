import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ProductThumbnail } from './ProductThumbnail';

const media = vi.hoisted(() => ({
  getDisplayUrlSync: vi.fn((_ref: unknown) => ''),
  getDisplayUrl: vi.fn(async (_ref: unknown) => ''),
}));
vi.mock('../store/media/MediaManager', () => ({ mediaManager: media }));

beforeEach(() => {
  media.getDisplayUrlSync.mockReset().mockReturnValue('');
  media.getDisplayUrl.mockReset().mockResolvedValue('');
});

describe('ProductThumbnail', () => {
  it.each([
    ['several Latin letters', 'linen shirt', 'LI'],
    ['a Persian title', 'پیراهن', 'پی'],
  ])('without a picture shows the first two letters of %s', (_case, fallbackText, letters) => {
    render(<ProductThumbnail fallbackText={fallbackText} />);
    expect(screen.getByText(letters)).toBeTruthy();
  });

  it('without a picture or fallback text shows the shirt icon', () => {
    const { container } = render(<ProductThumbnail src="" />);
    expect(container.querySelector('svg')).toBeTruthy();
  });

  it('shows a known picture at once, lazily loaded, and the fallback when it fails to load', () => {
    media.getDisplayUrlSync.mockImplementation((ref) => (ref === '7' ? 'https://cdn.example/7.webp' : ''));
    render(<ProductThumbnail src={{ id: 7 }} alt="Coat" fallbackText="coat" />);
    const picture = screen.getByRole('img', { name: 'Coat' });
    expect([picture.getAttribute('src'), picture.getAttribute('loading')]).toEqual(['https://cdn.example/7.webp', 'lazy']);
    fireEvent.error(picture);
    expect(screen.getByText('CO')).toBeTruthy();
  });

  it('drops a late address for a reference that is no longer shown', async () => {
    let answerFirst: (url: string) => void = () => {};
    media.getDisplayUrl.mockImplementation((ref) =>
      ref === 'first' ? new Promise<string>((resolve) => (answerFirst = resolve)) : Promise.resolve('data:image/png;base64,BB'),
    );
    const { rerender } = render(<ProductThumbnail src="first" alt="p" />);
    rerender(<ProductThumbnail src="second" alt="p" />);
    await act(async () => answerFirst('data:image/png;base64,AA'));
    expect(screen.getByRole('img', { name: 'p' }).getAttribute('src')).toBe('data:image/png;base64,BB');
  });
});
