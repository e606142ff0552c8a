// The close of every sale (and the preview before one): the order's number and total, the print format,
// and printing through the print service. The lines printed add up to the subtotal.
import { memo, useEffect, useState } from 'react';
import { CheckCircle2, CloudOff, Printer } from 'lucide-react';
import { Button, Modal } from '../ui';
import { formatCurrency, useTranslation } from '../i18n';
import { renderInvoiceHtml, type InvoiceLine } from '../printing/invoiceLayout';
import { printInvoice } from '../printing/printInvoice';
import { lineAmounts } from '../sales/sale-arithmetic';
import { mediaManager } from '../store/media/MediaManager';
import { isTemporaryId } from '../store/cloud/CloudStorageBase';
import { localText } from '../i18n/localTexts';
import { POS_TEXTS } from './posTexts';
import type { StoredRecord } from '../store/records';
import type { CartLine } from './sale-cart';
import type { ReceiptType, SavedSale } from './useSaleEntry';

/** The invoice lines of a sale, in cart order: gross amounts sum to the subtotal, totals carry the line rule. */
export function printLines(items: readonly CartLine[]): InvoiceLine[] {
  return items.map((line) => ({
    productTitle: line.productTitle,
    sku: String(line.variant.sku ?? ''),
    ...(line.variant.color_name && line.variant.color_name !== '-' ? { colorName: String(line.variant.color_name) } : {}),
    ...(line.variant.size_name && line.variant.size_name !== '-' ? { sizeName: String(line.variant.size_name) } : {}),
    quantity: line.quantity,
    unitPrice: line.unitPrice,
    discount: line.discount,
    total: lineAmounts({ quantity: line.quantity, unit_price: line.unitPrice, discount: line.discount }).total,
  }));
}

interface OrderSuccessModalProps {
  isOpen: boolean;
  onClose: () => void;
  lastSavedOrder: SavedSale | null;
  receiptType: ReceiptType;
  setReceiptType: (type: ReceiptType) => void;
  organization: StoredRecord | null;
  organizationName: string;
}

export function OrderSuccessModal({ isOpen, onClose, lastSavedOrder, receiptType, setReceiptType, organization, organizationName }: OrderSuccessModalProps) {
  const { t, isPersian, locale } = useTranslation();
  // The second click of a double press lands where the dialog now opens: its backdrop waits a moment.
  const [backdropArmed, setBackdropArmed] = useState(false);
  useEffect(() => {
    setBackdropArmed(false);
    if (!isOpen) return;
    const timer = setTimeout(() => setBackdropArmed(true), 700);
    return () => clearTimeout(timer);
  }, [isOpen, lastSavedOrder]);
  if (!lastSavedOrder) return null;
  const { order } = lastSavedOrder;
  const print = () => {
    void printInvoice(namedOrder(lastSavedOrder), printLines(lastSavedOrder.items), shopOf(organization, organizationName), isPersian, receiptType).catch((error) =>
      console.error('[OrderSuccessModal] Print failed:', error),
    );
  };
  const tile = (type: ReceiptType, title: string, description: string) => (
    <button
      type="button"
      aria-pressed={receiptType === type}
      onClick={() => setReceiptType(type)}
      className={`flex-1 rounded-xl border p-3 text-start ${receiptType === type ? 'border-indigo-600 bg-indigo-600 text-white' : 'border-slate-200 hover:bg-slate-50 dark:border-slate-700 dark:hover:bg-slate-800'}`}
    >
      <span className="block text-sm font-bold">{t(title)}</span>
      <span className={`block text-xs ${receiptType === type ? 'text-indigo-100' : 'text-slate-500'}`}>{t(description)}</span>
    </button>
  );
  return (
    <>
      <PrintableSaleCopy sale={lastSavedOrder} organization={organization} organizationName={organizationName} persian={isPersian} layout={receiptType} />
      <Modal isOpen={isOpen} onClose={onClose} closeOnBackdrop={backdropArmed} maxWidth="lg" title={t('orders.orderSuccessTitle', { number: String(order.order_number ?? '') })}>
        <div className="space-y-4" data-testid="pos-success">
          {/* A sale the service did not take has a temporary number: it waits in the queue. */}
          {isTemporaryId(order.id) ? (
            <div className="flex items-start gap-3 rounded-xl bg-amber-50 p-3 text-amber-900 dark:bg-amber-950/40 dark:text-amber-200" data-testid="pos-success-waits">
              <CloudOff className="mt-0.5 h-5 w-5 shrink-0" aria-hidden />
              <div>
                <p className="font-bold">{localText(POS_TEXTS.saleWaitsTitle, locale)}</p>
                <p className="text-sm">{localText(POS_TEXTS.saleWaitsText, locale)}</p>
              </div>
            </div>
          ) : (
            <div className="flex items-start gap-3 rounded-xl bg-emerald-50 p-3 text-emerald-800 dark:bg-emerald-900/30 dark:text-emerald-200">
              <CheckCircle2 className="mt-0.5 h-5 w-5 shrink-0" aria-hidden />
              <div>
                <p className="font-bold">{t('orders.orderSuccessSubtitle')}</p>
                <p className="text-sm">{t('orders.stockUpdatedSubtitle')}</p>
              </div>
            </div>
          )}
          <div>
            <p className="mb-2 text-sm font-medium">{t('orders.selectPrintFormat')}</p>
            <div className="flex gap-2">
              {tile('standard', 'orders.officialInvoiceFormat', 'orders.officialInvoiceDesc')}
              {tile('thermal', 'orders.thermalReceiptFormat', 'orders.thermalReceiptDesc')}
            </div>
          </div>
          <dl className="space-y-1 rounded-xl bg-slate-50 p-3 text-sm dark:bg-slate-800/60">
            <div className="flex justify-between">
              <dt className="text-slate-500">{t('orders.orderNumber')}</dt>
              <dd dir="ltr" data-testid="pos-success-number">{String(order.order_number ?? '')}</dd>
            </div>
            <div className="flex justify-between">
              <dt className="text-slate-500">{t('orders.customer')}</dt>
              <dd>{lastSavedOrder.customerName}</dd>
            </div>
            <div className="flex justify-between border-t border-slate-200 pt-1 text-base font-bold dark:border-slate-700">
              <dt>{t('orders.totalAmount')}</dt>
              <dd className="text-indigo-700 dark:text-indigo-300">{formatCurrency(order.total, 'TOMAN', isPersian)}</dd>
            </div>
          </dl>
          <div className="flex justify-end gap-2">
            <Button type="button" variant="outline" onClick={onClose} data-testid="pos-next-order">
              {t('orders.closeAndNextOrder')}
            </Button>
            <Button type="button" variant="primary" onClick={print} data-testid="pos-print">
              <Printer className="h-4 w-4" aria-hidden />
              {t('orders.printReceipt')}
            </Button>
          </div>
        </div>
      </Modal>
    </>
  );
}

const shopOf = (organization: StoredRecord | null, name: string): StoredRecord => organization ?? { name: name || 'پلمورا (PELMORA)' };
const namedOrder = (sale: SavedSale): StoredRecord => ({ ...sale.order, customer_name: sale.customerName, warehouse_name: sale.warehouseName });

interface CopyProps {
  sale: SavedSale;
  organization: StoredRecord | null;
  organizationName: string;
  persian: boolean;
  layout: ReceiptType;
}

/**
 * The last sale's invoice, shown only when the whole page is printed from the browser (the print service's
 * own printing hides it with the rest of the page). Drawn again only when the sale or the format changes.
 */
const PrintableSaleCopy = memo(function PrintableSaleCopy({ sale, organization, organizationName, persian, layout }: CopyProps) {
  const shop = shopOf(organization, organizationName);
  const html = renderInvoiceHtml(namedOrder(sale), printLines(sale.items), shop, persian, layout, { signatureUrl: signatureOf(shop) });
  return (
    <div
      id="printable-create-order-invoice"
      className="hidden print:fixed print:inset-0 print:z-[9999] print:block print:overflow-visible print:bg-white print:text-black"
      dangerouslySetInnerHTML={{ __html: html }}
    />
  );
});

function signatureOf(shop: StoredRecord): string {
  if (shop.signature === undefined || shop.signature === null || shop.signature === '') return '';
  try {
    return mediaManager.getDisplayUrlSync(shop.signature);
  } catch {
    return '';
  }
}
