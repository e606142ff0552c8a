import { describe, expect, it } from 'vitest';
import { renderInvoiceHtml, type InvoiceLine } from './invoiceLayout';

const ORDER = { id: 41, order_number: 'ORD-204817', date_created: '2024-03-20', subtotal: 1_250_000, discount: 0, tax: 0, total: 1_250_000 };
const LINES: InvoiceLine[] = [{ productTitle: 'پیراهن', sku: 'SH-1', sizeName: 'L', colorName: 'آبی', quantity: 3, unitPrice: 420_000, discount: 5_000, total: 1_245_000 }];
const ORG = { name: 'پوشاک آریا', phone: '021', currency: 'TOMAN' };

/** The document as the browser reads it, with its visible text. */
function parsed(html: string) {
  const box = document.createElement('div');
  box.innerHTML = html;
  return { box, text: box.textContent!.replace(/\s+/g, ' ') };
}

describe('renderInvoiceHtml', () => {
  it.each(['standard', 'thermal'])('%s: record values with markup stay text, also in image addresses', (layout) => {
    const hostile = '<img src=x onerror=alert(1)>';
    const html = renderInvoiceHtml(
      { ...ORDER, customer_name: hostile, notes: '</div><script>alert(2)</script>' },
      [{ ...LINES[0]!, productTitle: '<b>bold</b>', sku: '"><svg onload=x>' }],
      { ...ORG, name: '<i>shop</i>' },
      true,
      layout,
      { logoUrl: 'x" onerror="alert(3)', signatureUrl: 'sig.png' },
    );
    const { box, text } = parsed(html);
    expect(box.querySelectorAll('script, svg, i')).toHaveLength(0);
    expect([...box.querySelectorAll('b')].some((b) => b.textContent === 'bold')).toBe(false);
    expect([...box.querySelectorAll('img')].every((img) => !img.hasAttribute('onerror'))).toBe(true);
    expect(box.querySelector('img[alt="Logo"]')!.getAttribute('src')).toBe('x" onerror="alert(3)');
    for (const value of [hostile, '<b>bold</b>', '"><svg onload=x>', '<i>shop</i>', '</div><script>alert(2)</script>']) expect(text).toContain(value);
  });

  it.each([
    // [persian, layout, texts that must show]
    [true, 'standard', ['مشتری حضوری (عمومی)', 'انبار مرکزی', 'از خرید و اعتماد شما سپاسگزاریم.', '۱,۲۵۰,۰۰۰ تومان', 'مبلغ واحد (تومان)', '- ۱۵,۰۰۰ تومان', '۱ فروردین ۱۴۰۳']],
    [false, 'standard', ['Walk-in Customer', 'Main Warehouse', 'Thank you for your business.', '1,250,000 Toman', '- 15,000 Toman', 'Mar 20, 2024', 'صورتحساب فروش کالا و خدمات']],
    [true, 'thermal', ['رسید فروشگاهی', 'SKU: SH-1 | سایز: L | رنگ: آبی', 'مبلغ قابل پرداخت:', '۱,۲۴۵,۰۰۰ تومان']],
  ] as const)('persian %s, %s: fallbacks, digits and money follow the interface', (persian, layout, shown) => {
    const { text } = parsed(renderInvoiceHtml(ORDER, LINES, ORG, persian, layout));
    for (const value of shown) expect(text).toContain(value);
    // Discount and tax of 0 print only the subtotal and the payable total.
    expect(text).not.toMatch(/تخفیف:|مجموع تخفیفات|مالیات/);
  });

  it('prints amounts in the organization\'s currency', () => {
    const { text } = parsed(renderInvoiceHtml({ ...ORDER, discount: 2.5, tax: 10.12345 }, LINES, { ...ORG, currency: 'USD' }, false));
    expect(text).toContain('$1,250,000');
    expect(text).toContain('مبلغ واحد (USD)');
    expect(text).toContain('- $2.5');
    expect(text).toContain('+ $10.123');
  });

  it('falls back to "ORD-" and the id, and to the program\'s name for a shop without one', () => {
    const { text } = parsed(renderInvoiceHtml({ id: 7, total: 'not a number' }, [], {}, true, 'thermal'));
    expect(text).toContain('شماره: ORD-7');
    expect(text).toContain('پلمورا (PELMORA)');
    expect(text).toContain('۰ تومان');
  });
});
