import { useState } from 'react';
import { act, fireEvent, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { Modal } from '../ui';
import { VariantSearchPicker } from './VariantSearchPicker';

vi.setConfig({ testTimeout: 30_000 });

const many = (count: number) =>
  Array.from({ length: count }, (_, i) => ({ id: i + 1, sku: `SKU-${i + 1}`, product_title: `Coat ${i + 1}`, barcode: `626${String(i + 1).padStart(9, '0')}`, stock_quantity: i % 3 }));

function Form({ variants, onPick }: { variants: ReturnType<typeof many>; onPick: (id: number) => void }) {
  const [value, setValue] = useState<number | null>(null);
  return (
    <div>
      <VariantSearchPicker variants={variants} value={value} onChange={(id) => { setValue(id); onPick(id); }} label="Variant" required />
      <button type="button">elsewhere</button>
    </div>
  );
}

describe('VariantSearchPicker', () => {
  it('counts every one of 2,000 variants while drawing only the rows in view', async () => {
    renderInLanguage(<Form variants={many(2000)} onPick={() => {}} />);
    await userEvent.click(screen.getByTestId('variant-picker'));
    expect(screen.getByTestId('variant-picker-count').textContent).toContain('۲۰۰۰ کالا');
    const drawn = screen.getAllByTestId('variant-picker-option').length;
    expect(drawn).toBeGreaterThan(0);
    expect(drawn).toBeLessThan(30);
    expect(document.activeElement).toBe(screen.getByTestId('variant-picker-search'));
  });

  it('picks with the keyboard, shows the choice, and empties the search when it closes', async () => {
    const onPick = vi.fn();
    renderInLanguage(<Form variants={many(50)} onPick={onPick} />, 'en');
    await userEvent.click(screen.getByTestId('variant-picker'));
    await userEvent.type(screen.getByTestId('variant-picker-search'), 'coat 1');
    expect(screen.getByTestId('variant-picker-count').textContent).toContain('11 items');
    await userEvent.keyboard('{ArrowDown}{ArrowDown}{Enter}');
    expect(onPick).toHaveBeenCalledWith(11);
    expect(screen.queryByTestId('variant-picker-panel')).toBeNull();
    expect(screen.getByTestId('variant-picker-chosen').textContent).toContain('SKU-11');

    await userEvent.click(screen.getByTestId('variant-picker'));
    expect((screen.getByTestId('variant-picker-search') as HTMLInputElement).value).toBe('');
    await userEvent.type(screen.getByTestId('variant-picker-search'), 'nothing like it');
    expect(screen.getByTestId('variant-picker-empty')).toBeTruthy();
    await userEvent.click(screen.getByText('elsewhere'));
    expect(screen.queryByTestId('variant-picker-panel')).toBeNull();
  });

  it('inside a dialog, Escape closes the list and leaves the dialog open', async () => {
    const onClose = vi.fn();
    renderInLanguage(
      <Modal isOpen onClose={onClose} title="Stock">
        <VariantSearchPicker variants={many(5)} value="" onChange={() => {}} />
      </Modal>,
    );
    await userEvent.click(screen.getByTestId('variant-picker'));
    act(() => void fireEvent.keyDown(screen.getByTestId('variant-picker-search'), { key: 'Escape' }));
    expect(screen.queryByTestId('variant-picker-panel')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    act(() => void fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('does not open when disabled', async () => {
    renderInLanguage(<VariantSearchPicker variants={many(3)} value={2} onChange={() => {}} disabled error="Choose a variant" />);
    await userEvent.click(screen.getByTestId('variant-picker'));
    expect(screen.queryByTestId('variant-picker-panel')).toBeNull();
    expect(screen.getByText('Choose a variant')).toBeTruthy();
    expect(screen.getByTestId('variant-picker-chosen').textContent).toContain('SKU-2');
  });
});
