// The tax report's invoice list draws one page of the quarter's invoices, whatever their number, and each
// tab and each new report starts on its first page.
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../../tests/support/renderInLanguage';
import type { StoredRecord } from '../../store/records';

const invoice = (prefix: string, n: number): StoredRecord => ({ id: n, [prefix === 'ORD' ? 'orderNumber' : 'purchaseNumber']: `${prefix}-${n}`, date: '2026-04-01', subtotal: 100, vatAmount: 10, total: 110 });
const report = (sales: number, purchases: number): StoredRecord => ({
  salesInvoices: Array.from({ length: sales }, (_, i) => invoice('ORD', i + 1)),
  purchaseInvoices: Array.from({ length: purchases }, (_, i) => invoice('PO', i + 1)),
  netVatPayable: 0,
});
const adapter = vi.hoisted(() => ({ getVatReport: vi.fn() }));
vi.mock('../../store/storage', () => ({ storageManager: { getAdapter: () => adapter } }));
vi.mock('../../account/OrganizationProvider', () => ({ useOrganization: () => ({ activeOrganization: { id: 1, currency: 'TOMAN' } }) }));
vi.mock('../../ui/useMediaQuery', () => ({ useMediaQuery: () => true }));

const { VatReportPage } = await import('./VatReportPage');

const listed = () => within(screen.getByTestId('tax-list')).queryAllByRole('row').slice(1).map((row) => row.firstElementChild?.textContent);
const numbers = (prefix: string, from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => `${prefix}-${from + i}`);

beforeEach(() => {
  vi.clearAllMocks();
  adapter.getVatReport.mockResolvedValue(report(60, 30));
});

describe('the tax report\'s invoice list', () => {
  it('draws one page at a time, and each tab and each new report from its first page', async () => {
    renderInLanguage(<VatReportPage />, 'en');
    await waitFor(() => expect(listed()).toEqual(numbers('ORD', 1, 25)));
    expect(screen.getByTestId('tax-tab-sales').textContent).toContain('60');
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    expect(listed()).toEqual(numbers('ORD', 51, 60));

    fireEvent.click(screen.getByTestId('tax-tab-purchases'));
    expect(listed()).toEqual(numbers('PO', 1, 25));

    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    adapter.getVatReport.mockResolvedValue(report(3, 40));
    // Another quarter than the one it opened on (today's).
    const other = (screen.getByTestId('tax-quarter') as HTMLSelectElement).value === '2' ? '3' : '2';
    fireEvent.change(screen.getByTestId('tax-quarter'), { target: { value: other } });
    await waitFor(() => expect(listed()).toEqual(numbers('PO', 1, 25)));
  });
});

describe('the tax report on opening', () => {
  afterEach(() => vi.useRealTimers());
  // Local noon, so no time zone moves the day.
  it.each([
    ['fa', '2026-12-19', 1405, 3],
    ['fa', '2026-03-21', 1405, 1],
    ['fa', '2026-03-20', 1404, 4],
    ['en', '2026-12-19', 2026, 4],
    ['en', '2026-04-01', 2026, 2],
  ] as const)('in %s on %s covers %d, quarter %d', async (locale, day, year, quarter) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(`${day}T12:00:00`));
    renderInLanguage(<VatReportPage />, locale);
    await waitFor(() => expect(adapter.getVatReport).toHaveBeenCalled());
    expect(adapter.getVatReport.mock.calls[0]![0]).toMatchObject({ year, quarter });
    expect((screen.getByTestId('tax-quarter') as HTMLSelectElement).value).toBe(String(quarter));
  });
});
