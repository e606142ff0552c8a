// A sales order as an A4 invoice ("standard") or an 80 mm till-roll receipt ("thermal"). Captions are
// Persian in both interfaces; fallbacks, the date, digits, money and the page's direction follow the
// interface (an English document reads left to right, each Persian caption isolated in it). Every value
// from a record is escaped; amounts carry the organization's currency; phone numbers print as stored.
import { formatCurrency, formatDate, toPersianDigits } from '../i18n/formatting';
import { escapeHtml } from '../shared/markup';
import { variantSpecs } from '../catalog/variantPicker';
import type { StoredRecord } from '../store/records';

export interface InvoiceLine {
  productTitle: string;
  sku: string;
  sizeName?: string;
  colorName?: string;
  quantity: number;
  unitPrice: number;
  /** Discount on one unit. */
  discount: number;
  /** The line's amount after its discount. */
  total: number;
}

export type InvoiceLayout = 'standard' | 'thermal';

export interface InvoiceImages {
  logoUrl?: string;
  signatureUrl?: string;
}

const SHOP_FALLBACK = 'پلمورا (PELMORA)';
const FONT = 'Vazirmatn, system-ui, sans-serif';

const text = (value: unknown): string => (value === undefined || value === null ? '' : String(value).trim());
const amountOf = (value: unknown): number => {
  const amount = typeof value === 'number' ? value : Number(text(value));
  return Number.isFinite(amount) && text(value) !== '' ? amount : 0;
};

/** The currency's word for the column captions, which stay Persian in either interface. */
function currencyCaption(currency: string): string {
  if (currency === 'TOMAN' || currency === 'IRT') return 'تومان';
  if (currency === 'IRR') return 'ریال';
  return currency;
}

interface Document {
  persian: boolean;
  currency: string;
  shopName: string;
  phone: string;
  mobile: string;
  address: string;
  number: string;
  date: string;
  customer: string;
  warehouse: string;
  subtotal: number;
  discount: number;
  tax: number;
  total: number;
  remarks: string;
  logoUrl: string;
  signatureUrl: string;
  money: (amount: number) => string;
  count: (value: number) => string;
}

function documentOf(order: StoredRecord, organization: StoredRecord, persian: boolean, images: InvoiceImages): Document {
  const currency = text(organization.currency) || 'TOMAN';
  const digits = (value: string) => (persian ? toPersianDigits(value, true) : value);
  return {
    persian,
    currency,
    shopName: text(organization.name) || SHOP_FALLBACK,
    phone: text(organization.phone),
    mobile: text(organization.mobile),
    address: text(organization.address),
    number: text(order.order_number) || `ORD-${text(order.id)}`,
    date: formatDate(order.date_created, persian),
    customer: text(order.customer_name) || (persian ? 'مشتری حضوری (عمومی)' : 'Walk-in Customer'),
    warehouse: text(order.warehouse_name) || (persian ? 'انبار مرکزی' : 'Main Warehouse'),
    subtotal: amountOf(order.subtotal),
    discount: amountOf(order.discount),
    tax: amountOf(order.tax),
    total: amountOf(order.total),
    remarks: text(order.notes) || (persian ? 'از خرید و اعتماد شما سپاسگزاریم.' : 'Thank you for your business.'),
    logoUrl: text(images.logoUrl),
    signatureUrl: text(images.signatureUrl),
    money: (amount) => escapeHtml(formatCurrency(amount, currency, persian)),
    count: (value) => escapeHtml(digits(String(value))),
  };
}

/** "SKU: …", then size and colour where the line has them. */
function lineDetails(line: InvoiceLine): string {
  return escapeHtml(variantSpecs({ sku: text(line.sku), size_name: text(line.sizeName), color_name: text(line.colorName) }, { size: 'سایز', color: 'رنگ' }));
}

function contactLine(d: Document, phoneCaption: string, separator: string, bold: boolean): string {
  const value = (v: string) => (bold ? `<b>${escapeHtml(v)}</b>` : escapeHtml(v));
  const parts: string[] = [];
  if (d.phone) parts.push(`${cap(phoneCaption.trim())} ${ltr(value(d.phone))}`);
  if (d.mobile) parts.push(`${cap('همراه:')} ${ltr(value(d.mobile))}`);
  return parts.join(separator);
}

/** A Persian caption, read right to left in an English (left-to-right) document too, its colon at its end. */
const cap = (caption: string) => `<bdi dir="rtl">${caption}</bdi>`;
/** A value that reads left to right (a document number, a Latin date) wherever it stands. */
const ltr = (value: string, style = '') => `<bdi dir="ltr"${style ? ` style="${style}"` : ''}>${value}</bdi>`;

const row = (caption: string, amount: string, style = '') =>
  `<div style="display:flex;justify-content:space-between;gap:8px;padding:2px 0;${style}">${cap(caption)}<bdi style="white-space:nowrap">${amount}</bdi></div>`;

const direction = (d: Document) => (d.persian ? 'rtl' : 'ltr');

function renderReceipt(d: Document, lines: readonly InvoiceLine[]): string {
  const contact = contactLine(d, 'تلفن: ', ' - ', false);
  const lineRows = lines
    .map(
      (line) => `<tr style="border-bottom:1px dashed #999">
  <td style="padding:3px 0;text-align:start"><div style="font-weight:bold;font-size:11px">${escapeHtml(line.productTitle)}</div><div style="font-size:9px;color:#555;font-family:monospace">${lineDetails(line)}</div></td>
  <td style="text-align:center;font-weight:bold;width:35px">${d.count(line.quantity)}</td>
  <td style="text-align:end;font-weight:bold;white-space:nowrap">${d.money(amountOf(line.total))}</td>
</tr>`,
    )
    .join('');
  return `<div class="pelmora-receipt" style="width:78mm;max-width:78mm;margin:0 auto;padding:4mm 2mm;font-family:${FONT};direction:${direction(d)};color:#000;font-size:11px;line-height:1.4;background:#fff">
<div style="text-align:center;border-bottom:1.5px dashed #000;padding-bottom:6px">
  ${d.logoUrl ? `<img src="${escapeHtml(d.logoUrl)}" alt="Logo" style="max-height:40px;max-width:100px;object-fit:contain">` : ''}
  <div style="font-size:14px;font-weight:900">${escapeHtml(d.shopName)}</div>
  ${contact ? `<div style="font-size:9.5px">${contact}</div>` : ''}
  ${d.address ? `<div style="font-size:9px">${escapeHtml(d.address)}</div>` : ''}
  <div style="font-size:11px;font-weight:bold">${cap('رسید فروشگاهی')}</div>
  <div style="display:flex;justify-content:space-between;font-size:10px;font-family:monospace"><span>${cap('شماره:')} ${ltr(escapeHtml(d.number))}</span><span>${cap('تاریخ:')} <bdi>${escapeHtml(d.date)}</bdi></span></div>
</div>
<div style="font-size:10.5px;border-bottom:1px dashed #999;padding:4px 0">
  <div><b>${cap('مشتری:')}</b> <bdi>${escapeHtml(d.customer)}</bdi></div>
  <div><b>${cap('خروج از:')}</b> <bdi>${escapeHtml(d.warehouse)}</bdi></div>
</div>
<table style="width:100%;border-collapse:collapse">
  <thead><tr style="border-bottom:1.5px solid #000"><th style="text-align:start">${cap('شرح کالا')}</th><th style="text-align:center;width:35px">${cap('تعداد')}</th><th style="text-align:end">${cap('مبلغ')}</th></tr></thead>
  <tbody>${lineRows}</tbody>
</table>
<div style="font-size:11px;border-top:1.5px dashed #000;padding-top:4px">
  ${row('جمع اقلام:', d.money(d.subtotal))}
  ${d.discount > 0 ? row('تخفیف:', `- ${d.money(d.discount)}`, 'color:#c00') : ''}
  ${d.tax > 0 ? row('مالیات و عوارض:', `+ ${d.money(d.tax)}`) : ''}
  ${row('مبلغ قابل پرداخت:', d.money(d.total), 'font-size:13px;font-weight:900;border-top:1px solid #000')}
</div>
${
  d.signatureUrl
    ? `<div style="text-align:center;border-top:1px dashed #999;margin-top:6px;padding-top:4px"><div style="font-size:8.5px;font-weight:bold">${cap('مهر و امضای فروشگاه')}</div><img src="${escapeHtml(d.signatureUrl)}" alt="مهر و امضا" style="max-height:48px;max-width:120px;filter:grayscale(1) contrast(1.5)"></div>`
    : ''
}
<div style="text-align:center;font-size:9.5px;border-top:1px dashed #999;margin-top:6px;padding-top:4px">${escapeHtml(d.remarks)}</div>
</div>`;
}

function renderStandard(d: Document, lines: readonly InvoiceLine[]): string {
  const unit = escapeHtml(currencyCaption(d.currency));
  const contact = contactLine(d, 'تلفن تماس: ', ' | ', true);
  const cell = 'border:1px solid #ccc;padding:6px';
  const lineRows = lines
    .map((line, index) => {
      const discount = amountOf(line.discount);
      const discountCell =
        discount > 0 ? `<span style="color:#c00">- ${d.money(discount * amountOf(line.quantity))}</span>` : d.persian ? '۰' : '0';
      return `<tr>
  <td style="${cell};text-align:center;font-family:monospace">${d.count(index + 1)}</td>
  <td style="${cell};text-align:start"><div style="font-weight:bold">${escapeHtml(line.productTitle)}</div><div style="font-size:9.5px;color:#555">${lineDetails(line)}</div></td>
  <td style="${cell};text-align:center;font-weight:bold;font-family:monospace">${d.count(line.quantity)}</td>
  <td style="${cell};text-align:end;white-space:nowrap">${d.money(amountOf(line.unitPrice))}</td>
  <td style="${cell};text-align:end;white-space:nowrap">${discountCell}</td>
  <td style="${cell};text-align:end;font-weight:bold;white-space:nowrap">${d.money(amountOf(line.total))}</td>
</tr>`;
    })
    .join('');
  const signature = d.signatureUrl
    ? `<div style="min-height:65px;max-height:85px;display:flex;align-items:center;justify-content:center"><img src="${escapeHtml(d.signatureUrl)}" alt="مهر و امضای فروشنده" style="max-height:75px;max-width:170px"></div>`
    : '<div style="height:55px"></div>';
  return `<div class="pelmora-invoice" style="max-width:210mm;margin:0 auto;padding:10mm 8mm;font-family:${FONT};direction:${direction(d)};color:#000;font-size:12px;line-height:1.5;background:#fff">
<div style="display:flex;justify-content:space-between;align-items:flex-start;gap:12px;border-bottom:2px solid #222;padding-bottom:10px">
  <div style="display:flex;gap:10px;align-items:flex-start">
    ${d.logoUrl ? `<div style="width:70px;height:70px;border:1px solid #ccc;border-radius:8px;display:flex;align-items:center;justify-content:center"><img src="${escapeHtml(d.logoUrl)}" alt="Logo" style="max-width:62px;max-height:62px"></div>` : ''}
    <div>
      <div style="font-size:18px;font-weight:900">${cap('صورتحساب فروش کالا و خدمات')}</div>
      <div style="font-size:13.5px;font-weight:bold">${escapeHtml(d.shopName)}</div>
      ${contact ? `<div>${contact}</div>` : ''}
      ${d.address ? `<div style="max-width:500px">${cap('نشانی:')} <bdi>${escapeHtml(d.address)}</bdi></div>` : ''}
    </div>
  </div>
  <div style="text-align:end;border:1px solid #ccc;background:#f3f3f3;padding:8px;border-radius:6px">
    <div data-caption="number"><b>${cap('شماره فاکتور:')}</b> <b style="font-family:monospace">${ltr(escapeHtml(d.number))}</b></div>
    <div data-caption="date"><b>${cap('تاریخ صدور:')}</b> <span style="font-family:monospace"><bdi>${escapeHtml(d.date)}</bdi></span></div>
  </div>
</div>
<div style="display:grid;grid-template-columns:1fr 1fr;border:1px solid #ccc;margin:10px 0;padding:8px;gap:8px">
  <div><div>${cap('خریدار / مشتری:')}</div><div style="font-size:12.5px;font-weight:bold"><bdi>${escapeHtml(d.customer)}</bdi></div></div>
  <div><div>${cap('مبدا ارسال / انبار:')}</div><div style="font-size:12.5px;font-weight:bold"><bdi>${escapeHtml(d.warehouse)}</bdi></div></div>
</div>
<table style="width:100%;border-collapse:collapse;border:1px solid #ccc">
  <thead><tr style="background:#eee">
    <th style="${cell};width:40px;text-align:center">${cap('ردیف')}</th>
    <th style="${cell};text-align:start">${cap('شرح کالا و مشخصات')}</th>
    <th style="${cell};width:60px;text-align:center">${cap('تعداد')}</th>
    <th style="${cell};width:110px;text-align:end">${cap(`مبلغ واحد (${unit})`)}</th>
    <th style="${cell};width:90px;text-align:end">${cap(`تخفیف (${unit})`)}</th>
    <th style="${cell};width:120px;text-align:end">${cap(`مبلغ کل (${unit})`)}</th>
  </tr></thead>
  <tbody>${lineRows}</tbody>
</table>
<div style="display:flex;gap:10px;margin-top:10px;align-items:flex-start">
  <div style="flex:1;min-height:75px;border:1px solid #ccc;padding:8px"><div style="font-weight:bold">${cap('توضیحات و شرایط فاکتور:')}</div><div><bdi>${escapeHtml(d.remarks)}</bdi></div></div>
  <div style="width:260px;border:1px solid #ccc;padding:8px">
    ${row('جمع کل اقلام:', d.money(d.subtotal))}
    ${d.discount > 0 ? row('مجموع تخفیفات:', `- ${d.money(d.discount)}`, 'color:#c00') : ''}
    ${d.tax > 0 ? row('مالیات و ارزش افزوده:', `+ ${d.money(d.tax)}`) : ''}
    ${row('<span style="font-size:13.5px;font-weight:900">مبلغ قابل پرداخت:</span>', `<span style="color:#15803d;font-weight:900">${d.money(d.total)}</span>`, 'border-top:2px solid #222;margin-top:4px')}
  </div>
</div>
<div style="display:flex;justify-content:space-between;border-top:1px dashed #999;margin-top:16px;padding-top:10px">
  <div style="width:180px;text-align:center">${signature}<div style="border-top:1px solid #000">${cap('مهر و امضای فروشنده')}</div></div>
  <div style="width:180px;text-align:center"><div style="height:55px"></div><div style="border-top:1px solid #000">${cap('امضای خریدار / تحویلگیرنده')}</div></div>
</div>
</div>`;
}

/** The document's markup; "thermal" gives the receipt, anything else the A4 invoice. */
export function renderInvoiceHtml(
  order: StoredRecord,
  lines: readonly InvoiceLine[],
  organization: StoredRecord,
  persian = true,
  layout: InvoiceLayout | string = 'standard',
  images: InvoiceImages = {},
): string {
  const d = documentOf(order, organization, persian, images);
  return layout === 'thermal' ? renderReceipt(d, lines) : renderStandard(d, lines);
}
