// The tax report's invoice list draws one page of the quarter's invoices, whatever their number, and each
// tab and each new report starts on its first page.
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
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
    fireEvent.change(screen.getByTestId('tax-quarter'), { target: { value: '2' } });
    await waitFor(() => expect(listed()).toEqual(numbers('PO', 1, 25)));
  });
});
