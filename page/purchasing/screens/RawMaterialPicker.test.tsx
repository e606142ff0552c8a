import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { renderInLanguage } from '../../../tests/support/renderInLanguage';
import { I18nProvider } from '../../i18n';
import type { Page } from '../../store/record-store';
import type { StoredRecord } from '../../store/records';

const store = vi.hoisted(() => ({ getPaginatedRawMaterials: vi.fn() }));
vi.mock('../../store/storage', () => ({ storageManager: { getAdapter: () => store } }));
vi.mock('../../account/OrganizationProvider', () => ({ useOrganization: () => ({ activeOrganization: { id: 1, currency: 'TOMAN' } }) }));

const { RawMaterialPicker } = await import('./RawMaterialPicker');

const CREPE = { id: 1, name: 'پارچه كرپ', code: 'MAT-101', unit: 'متر', current_stock: 4, unit_cost: 200000 };
const BUTTON = { id: 2, name: 'دکمه', code: 'MAT-102', unit: 'عدد', current_stock: 500, unit_cost: 0 };
const pageOf = (items: StoredRecord[], totalCount = items.length): Page => ({ items, totalCount, page: 1, pageSize: 50, totalPages: 1 });

/** Answers the store's reads one by one, when the test says. */
function heldAnswers() {
  const held: Array<(page: Page) => void> = [];
  store.getPaginatedRawMaterials.mockImplementation(() => new Promise<Page>((resolve) => held.push(resolve)));
  return held;
}

const options = () => screen.queryAllByTestId('material-picker-option').map((o) => o.textContent);
const type = (text: string) => fireEvent.change(screen.getByTestId('material-picker-search'), { target: { value: text } });

beforeEach(() => {
  store.getPaginatedRawMaterials.mockReset().mockResolvedValue(pageOf([CREPE, BUTTON]));
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(cleanup);

describe('the raw material picker', () => {
  it('asks the store for the typed text and shows only the answer to the latest search', async () => {
    const held = heldAnswers();
    renderInLanguage(<RawMaterialPicker onChange={() => {}} />, 'en');
    fireEvent.click(screen.getByTestId('material-picker'));
    await waitFor(() => expect(held).toHaveLength(1));
    type('ك');
    await waitFor(() => expect(held).toHaveLength(2));
    type('كرپ');
    await waitFor(() => expect(held).toHaveLength(3));
    expect(store.getPaginatedRawMaterials.mock.calls.map(([o]) => o)).toEqual([
      { search: '', page: 1, limit: 50 },
      { search: 'ك', page: 1, limit: 50 },
      { search: 'كرپ', page: 1, limit: 50 },
    ]);
    // The latest answer comes first; an older one arriving later changes nothing.
    await act(async () => held[2]!(pageOf([CREPE])));
    await act(async () => held[1]!(pageOf([CREPE, BUTTON])));
    expect(options()).toEqual([expect.stringMatching(/پارچه كرپ.*MAT-101.*Unit: متر.*Stock: 4.*Unit cost: 200,000/)]);
  });

  it.each([
    ['more matches than the page', () => store.getPaginatedRawMaterials.mockResolvedValue(pageOf([CREPE, BUTTON], 60)), 'material-picker-more', /More materials match \(58\)/],
    ['no match', () => store.getPaginatedRawMaterials.mockResolvedValue(pageOf([])), 'material-picker-empty', /No raw material found/],
    ['a search the store cannot answer', () => store.getPaginatedRawMaterials.mockRejectedValue(new Error('disk')), 'material-picker-empty', /Could not search the materials/],
  ])('says so for %s', async (_case, arrange, testId, shown) => {
    arrange();
    renderInLanguage(<RawMaterialPicker onChange={() => {}} />, 'en');
    fireEvent.click(screen.getByTestId('material-picker'));
    expect((await screen.findByTestId(testId)).textContent).toMatch(shown);
  });

  it('hands over the chosen material by click or keys, closes, and shows the choice in Persian', async () => {
    const onChange = vi.fn();
    const { rerender } = renderInLanguage(<RawMaterialPicker onChange={onChange} />, 'fa');
    fireEvent.click(screen.getByTestId('material-picker'));
    await waitFor(() => expect(options()).toHaveLength(2));
    fireEvent.keyDown(screen.getByTestId('material-picker-search'), { key: 'ArrowDown' });
    fireEvent.keyDown(screen.getByTestId('material-picker-search'), { key: 'Enter' });
    expect(onChange).toHaveBeenCalledWith(2, BUTTON);
    expect(screen.queryByTestId('material-picker-panel')).toBeNull();
    rerender(<I18nProvider><RawMaterialPicker value={1} chosen={CREPE} onChange={onChange} /></I18nProvider>);
    expect(screen.getByTestId('material-picker-chosen').textContent).toMatch(/پارچه كرپ.*MAT-101.*واحد: متر.*فی: ۲۰۰,۰۰۰/);
    fireEvent.click(screen.getByTestId('material-picker'));
    await waitFor(() => expect(options()).toHaveLength(2));
    expect(screen.getAllByRole('option')[0]!.getAttribute('aria-selected')).toBe('true');
    fireEvent.mouseDown(document.body);
    expect(screen.queryByTestId('material-picker-panel')).toBeNull();
  });
});
