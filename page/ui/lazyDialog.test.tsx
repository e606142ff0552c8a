import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { lazyDialog } from './lazyDialog';

describe('a dialog loaded when it first opens', () => {
  it('fetches nothing while closed, draws once opened and stays mounted when closed again', async () => {
    const Dialog = ({ isOpen, note }: { isOpen: boolean; note: string }) => <p>{isOpen ? `open ${note}` : 'closed'}</p>;
    const load = vi.fn(async () => Dialog);
    const Lazy = lazyDialog(load);
    const { rerender, container } = render(<Lazy isOpen={false} note="a" />);
    expect([load.mock.calls.length, container.textContent]).toEqual([0, '']);
    rerender(<Lazy isOpen note="b" />);
    expect(await screen.findByText('open b')).toBeTruthy();
    rerender(<Lazy isOpen={false} note="c" />);
    expect([load.mock.calls.length, container.textContent]).toEqual([1, 'closed']);
  });
});
