import { createRef } from 'react';
import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { Input } from './Input';
import { Select } from './Select';

describe('Input and Select ids', () => {
  it.each([
    [{ label: 'Product  name' }, 'input-Product-name'],
    [{ label: 'نام کالا' }, 'input-نام-کالا'],
    [{ label: 'SKU', id: 'sku-field' }, 'sku-field'],
  ])('an input with %j gets the id %s, tied to its label', (props, id) => {
    renderInLanguage(<Input {...props} />);
    expect(screen.getByLabelText(props.label.replace(/\s+/g, ' ')).id).toBe(id);
  });

  it('gives no id without label and id', () => {
    renderInLanguage(<Input placeholder="search" />);
    expect(screen.getByPlaceholderText('search').hasAttribute('id')).toBe(false);
  });

  it('ties a select to its label and skips empty options, after the extra ones', () => {
    renderInLanguage(
      <Select label="Warehouse  type" options={[{ value: 'main', label: 'Main' }, null, { value: 2, label: 'Shop' }]}>
        <option value="">Choose</option>
      </Select>,
    );
    const select = screen.getByLabelText('Warehouse type');
    expect(select.id).toBe('select-Warehouse-type');
    expect([...select.querySelectorAll('option')].map((option) => option.textContent)).toEqual(['Choose', 'Main', 'Shop']);
  });
});

describe('Input', () => {
  it('shows its error under the field and describes the field with it', () => {
    renderInLanguage(<Input label="Price" error="Price must be positive" />);
    const input = screen.getByLabelText('Price');
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(document.getElementById(input.getAttribute('aria-describedby')!)?.textContent).toBe('Price must be positive');
  });

  it('hands native properties and its reference to the input', async () => {
    const onChange = vi.fn();
    const ref = createRef<HTMLInputElement>();
    renderInLanguage(<Input ref={ref} label="Qty" type="number" required onChange={onChange} />);
    await userEvent.type(screen.getByLabelText('Qty'), '4');
    expect(onChange).toHaveBeenCalled();
    expect(ref.current).toBe(screen.getByLabelText('Qty'));
    expect(ref.current?.type).toBe('number');
    expect(ref.current?.required).toBe(true);
  });
});
