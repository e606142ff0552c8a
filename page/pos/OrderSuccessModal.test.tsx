// The close of a sale says what became of it: taken by the service, or kept on the device and waiting to be sent.
import { screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { OrderSuccessModal } from './OrderSuccessModal';

const sale = (id: number) => ({
  order: { id, order_number: 'ORD-000123', total: 150000, subtotal: 150000, status: 'completed' },
  customerName: 'مشتری عمومی',
  warehouseName: 'انبار ونک',
  items: [],
});

describe('the close of a sale', () => {
  it.each([
    ['fa', 12, 'موجودی انبار و حساب صندوق به‌روزرسانی شد.', false],
    ['fa', 1_000_000_007, 'فروش روی همین دستگاه ثبت شد و در صف ارسال است.', true],
    ['en', 12, 'Stock levels and the cash account have been updated.', false],
    ['en', 1_000_000_007, 'The sale is kept on this device and waits to be sent.', true],
  ] as const)('in %s, order %d says "%s"', (locale, id, text, waits) => {
    renderInLanguage(<OrderSuccessModal isOpen onClose={() => undefined} lastSavedOrder={sale(id)} receiptType="standard" setReceiptType={() => undefined} organization={null} organizationName="پوشاک آریا" />, locale);
    expect(screen.getByTestId('pos-success').textContent).toContain(text);
    expect(screen.queryByTestId('pos-success-waits') !== null).toBe(waits);
  });
});
