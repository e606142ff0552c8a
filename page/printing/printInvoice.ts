// Prints an order as an invoice or a receipt through the print service.
import { isPersianUi } from '../i18n/formatting';
import { mediaManager } from '../store/media/MediaManager';
import type { StoredRecord } from '../store/records';
import { renderInvoiceHtml, type InvoiceLayout, type InvoiceLine } from './invoiceLayout';
import { printHtml } from './printService';

/** The display address of a stored image; the synchronous one when the full look-up fails. */
async function displayUrlOf(ref: unknown): Promise<string> {
  if (ref === undefined || ref === null || ref === '') return '';
  try {
    return await mediaManager.getDisplayUrl(ref);
  } catch {
    return mediaManager.getDisplayUrlSync(ref);
  }
}

/** Width of a till roll; the receipt itself is 78 mm wide on it. */
export const RECEIPT_ROLL_WIDTH_MM = 80;
const A4 = { widthMm: 210, heightMm: 297 };

export async function printInvoice(
  order: StoredRecord,
  lines: readonly InvoiceLine[],
  organization: StoredRecord,
  persian: boolean = isPersianUi(),
  layout: InvoiceLayout | string = 'standard',
): Promise<void> {
  const [logoUrl, signatureUrl] = await Promise.all([displayUrlOf(organization.logo), displayUrlOf(organization.signature)]);
  const html = renderInvoiceHtml(order, lines, organization, persian, layout, { logoUrl, signatureUrl });
  const number = String(order.order_number ?? '').trim() || String(order.id ?? '');
  const title = `فاکتور_${number}`;
  const language = persian ? ({ dir: 'rtl', lang: 'fa' } as const) : ({ dir: 'ltr', lang: 'en' } as const);
  if (layout === 'thermal') return printHtml(html, { title, ...language, paper: { widthMm: RECEIPT_ROLL_WIDTH_MM } });
  return printHtml(html, { title, ...language, paper: A4, extraStyles: '@page { size: A4 portrait; margin: 5mm; }' });
}
