import { useState } from 'react';
import { act, fireEvent, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { Modal, modalWidthClass } from './Modal';

// Drawn and driven through many events: a busy machine must not fail these on the default time limit.
vi.setConfig({ testTimeout: 30_000 });

function NestedDialogs({ onOuterClose, onInnerClose }: { onOuterClose: () => void; onInnerClose: () => void }) {
  const [outer, setOuter] = useState(true);
  const [inner, setInner] = useState(false);
  return (
    <Modal isOpen={outer} onClose={() => { onOuterClose(); setOuter(false); }} title="Order">
      <input aria-label="note" />
      <button type="button" onClick={() => setInner(true)}>details</button>
      <Modal isOpen={inner} onClose={() => { onInnerClose(); setInner(false); }} title="Line" footer={<button type="button">save</button>}>
        <input aria-label="quantity" />
      </Modal>
    </Modal>
  );
}

const pressEscape = () => act(() => void fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' }));

describe('Modal', () => {
  afterEach(() => document.getElementById('fullscreen-pos-terminal')?.remove());

  it('closes only the innermost dialog on Escape, which no other listener sees', async () => {
    const onOuterClose = vi.fn();
    const onInnerClose = vi.fn();
    const pageListener = vi.fn();
    window.addEventListener('keydown', pageListener);
    document.addEventListener('keydown', pageListener, true);
    renderInLanguage(<NestedDialogs onOuterClose={onOuterClose} onInnerClose={onInnerClose} />);
    await userEvent.click(screen.getByText('details'));
    expect(screen.getAllByRole('dialog')).toHaveLength(2);

    pressEscape();
    expect(onInnerClose).toHaveBeenCalledTimes(1);
    expect(onOuterClose).not.toHaveBeenCalled();
    expect(screen.getAllByRole('dialog')).toHaveLength(1);

    pressEscape();
    expect(onOuterClose).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(pageListener).not.toHaveBeenCalled();

    // With every dialog gone, Escape belongs to the page again.
    pressEscape();
    expect(pageListener).toHaveBeenCalled();
    window.removeEventListener('keydown', pageListener);
    document.removeEventListener('keydown', pageListener, true);
  });

  it('keeps the page locked until the last dialog closes', async () => {
    renderInLanguage(<NestedDialogs onOuterClose={() => {}} onInnerClose={() => {}} />);
    const locked = () => [document.body.style.overflow, document.documentElement.style.overflow];
    expect(locked()).toEqual(['hidden', 'hidden']);
    await userEvent.click(screen.getByText('details'));
    pressEscape();
    expect(locked()).toEqual(['hidden', 'hidden']);
    pressEscape();
    expect(locked()).toEqual(['', '']);
  });

  it('leaves the page locked when it closes over the full-screen sales terminal', () => {
    const terminal = Object.assign(document.createElement('div'), { id: 'fullscreen-pos-terminal' });
    document.body.appendChild(terminal);
    const { unmount } = renderInLanguage(<Modal isOpen onClose={() => {}} title="Payment" />);
    unmount();
    expect(document.body.style.overflow).toBe('hidden');
  });

  it('is drawn on the document body, closes on a press on the backdrop but not inside the panel', async () => {
    const onClose = vi.fn();
    const { container } = renderInLanguage(
      <Modal isOpen onClose={onClose} title="Product">
        <p>body text</p>
      </Modal>,
    );
    const backdrop = document.querySelector('.pelmora-modal-backdrop')!;
    expect(container.contains(backdrop)).toBe(false);
    expect(screen.getByRole('dialog', { name: 'Product' })).toBeTruthy();
    await userEvent.click(screen.getByText('body text'));
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.click(backdrop);
    expect(onClose).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole('button', { name: 'بستن' }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('keeps Tab inside the innermost dialog', async () => {
    renderInLanguage(<NestedDialogs onOuterClose={() => {}} onInnerClose={() => {}} />);
    await userEvent.click(screen.getByText('details'));
    const inner = screen.getAllByRole('dialog')[1];
    const focusable = [...inner.querySelectorAll<HTMLElement>('button, input')];
    focusable[focusable.length - 1].focus();
    await userEvent.tab();
    expect(document.activeElement).toBe(focusable[0]);
    await userEvent.tab({ shift: true });
    expect(document.activeElement).toBe(focusable[focusable.length - 1]);
  });

  it.each([
    ['max-w-lg', 'max-w-lg'],
    ['lg', 'sm:max-w-lg'],
    ['full', 'sm:max-w-full'],
    ['huge', 'sm:max-w-md'],
    [undefined, 'sm:max-w-md'],
  ])('width %s gives %s', (maxWidth, widthClass) => {
    expect(modalWidthClass(maxWidth)).toBe(widthClass);
  });
});
