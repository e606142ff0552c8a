import { useState } from 'react';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import type { StoredRecord } from '../store/records';
import { exactCodesFirst, PICKER_PAGE, StoreVariantPicker } from './StoreVariantPicker';

vi.setConfig({ testTimeout: 30_000 });

type Answer = { items: StoredRecord[]; totalCount: number; page: number; pageSize: number; totalPages: number };
const adapter = vi.hoisted(() => ({ getPaginatedVariants: vi.fn() }));
vi.mock('../store/storage', () => ({ storageManager: { getAdapter: () => adapter } }));

const variant = (id: number) => ({ id, sku: `SKU-${id}`, product_title: `Coat ${id}` });
const answer = (ids: number[], total: number): Answer => ({ items: ids.map(variant), totalCount: total, page: 1, pageSize: PICKER_PAGE, totalPages: 1 });

function Form({ onPick }: { onPick: (v: StoredRecord) => void }) {
  const [chosen, setChosen] = useState<StoredRecord | null>(null);
  return <StoreVariantPicker organizationId={7} value={chosen} onChange={(v) => { setChosen(v); onPick(v); }} label="Variant" />;
}

beforeEach(() => {
  adapter.getPaginatedVariants.mockReset();
});

describe('StoreVariantPicker', () => {
  it('shows one page of the store with the store total, and asks the store again at each keystroke', async () => {
    adapter.getPaginatedVariants.mockImplementation(async (options: { search?: string }) =>
      options.search ? answer([12, 120], 2) : answer(Array.from({ length: PICKER_PAGE }, (_, i) => i + 1), 100_000),
    );
    renderInLanguage(<Form onPick={() => {}} />, 'en');
    await userEvent.click(screen.getByTestId('variant-picker'));
    await waitFor(() => expect(screen.getByTestId('variant-picker-count').textContent).toContain('100000 items'));
    expect(adapter.getPaginatedVariants).toHaveBeenCalledWith({ organization_id: 7, page: 1, limit: PICKER_PAGE });

    await userEvent.type(screen.getByTestId('variant-picker-search'), '۱۲');
    await waitFor(() => expect(screen.getByTestId('variant-picker-count').textContent).toContain('2 items'));
    // The store folds the digits; the picker filters nothing itself ("SKU-120" has no "۱۲" in its text).
    expect(screen.getAllByTestId('variant-picker-option').map((o) => o.textContent)).toEqual([expect.stringContaining('SKU-12'), expect.stringContaining('SKU-120')]);
    expect(adapter.getPaginatedVariants.mock.calls.map(([o]) => (o as { search?: string }).search)).toEqual([undefined, '۱', '۱۲']);
  });

  it('shows only the answer to the latest keystroke, and gives the caller the record picked', async () => {
    const pending: Array<(a: Answer) => void> = [];
    adapter.getPaginatedVariants.mockImplementation(() => new Promise<Answer>((resolve) => pending.push(resolve)));
    const onPick = vi.fn();
    renderInLanguage(<Form onPick={onPick} />, 'en');
    await userEvent.click(screen.getByTestId('variant-picker'));
    await userEvent.type(screen.getByTestId('variant-picker-search'), 'ab');
    expect(pending).toHaveLength(3);
    pending[2]!(answer([5], 1));
    pending[1]!(answer([1, 2, 3], 3)); // the answer to "a" comes last and is dropped
    pending[0]!(answer([9], 1));
    await waitFor(() => expect(screen.getByTestId('variant-picker-count').textContent).toContain('1 item'));
    await userEvent.click(screen.getByTestId('variant-picker-option'));
    expect(onPick).toHaveBeenCalledWith(variant(5));
    expect(screen.getByTestId('variant-picker-chosen').textContent).toContain('SKU-5');
  });

  it.each<[string, string, number[]]>([
    ['a SKU typed whole comes first', 'sh-s', [2, 1, 3]],
    ['a barcode in Persian digits comes first', '۶۲۶۰۰۳', [3, 1, 2]],
    ['part of a code keeps the store order', 'sh', [1, 2, 3]],
  ])('%s', (_case, typed, ids) => {
    const page = [
      { id: 1, sku: 'SH-M' },
      { id: 2, sku: 'SH-S' },
      { id: 3, sku: 'SH-L', barcode: '626003' },
    ];
    expect(exactCodesFirst(page, typed).map((v) => v.id)).toEqual(ids);
  });
});
