import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { I18nProvider } from '../i18n';
import { FIT_TEXTS } from './fitEngine';
import { SizeAdvisorDialog } from './SizeAdvisorDialog';

const template = { id: 1 };
const measurements = [{ id: 10, template_id: '1', name: 'دور سینه', code: 'chest', unit: 'cm' }, { id: 20, template_id: 2, name: 'other' }];
const sizes = [{ id: 1, name: 'S' }, { id: 2, name: 'M' }];

function advisor(values: { template_id: number; size_id: number; measurement_id: number; value: number }[], availableSizes = sizes) {
  const onSelectSize = vi.fn();
  const onClose = vi.fn();
  render(
    <I18nProvider>
      <SizeAdvisorDialog isOpen onClose={onClose} productTitle="Oxford" template={template} measurements={measurements}
        values={values} availableSizes={availableSizes} onSelectSize={onSelectSize} />
    </I18nProvider>,
  );
  return { onSelectSize, onClose };
}

afterEach(cleanup);

describe('the size advisor dialog', () => {
  it('shows only the template’s own measurements and hands the recommended size back, then closes', () => {
    const { onSelectSize, onClose } = advisor([
      { template_id: 1, size_id: 1, measurement_id: 10, value: 96 },
      { template_id: 1, size_id: 2, measurement_id: 10, value: 104 },
    ]);
    expect(screen.getAllByRole('slider').map((s) => s.getAttribute('aria-label'))).toEqual(['دور سینه']);
    expect(screen.getByTestId('size-advisor-size').textContent).toBe('سایز M');
    fireEvent.click(screen.getByRole('button', { name: 'انتخاب این سایز' }));
    expect(onSelectSize).toHaveBeenCalledWith(sizes[1]);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('without values offers the first size at 65 and says the chart is being completed', () => {
    advisor([]);
    expect(screen.getByTestId('size-advisor-size').textContent).toBe('سایز S');
    expect(screen.getByTestId('size-advisor-result').textContent).toContain('۶۵٪ تطابق');
    expect(screen.getByText(FIT_TEXTS.chartIncomplete)).toBeTruthy();
  });

  it('without sizes shows no result', () => {
    advisor([], []);
    expect(screen.queryByTestId('size-advisor-result')).toBeNull();
  });

  it('in the estimate mode sets the chest from height and weight', () => {
    advisor([]);
    fireEvent.click(screen.getByRole('button', { name: 'تخمین با قد و وزن' }));
    fireEvent.click(screen.getByRole('button', { name: 'اندازه‌های دقیق لباس' }));
    expect((screen.getByRole('slider', { name: 'دور سینه' }) as HTMLInputElement).value).toBe('110');
  });
});
