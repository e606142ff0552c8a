// Invoices, receipts and labels printed through the real host into PDF files, read back with pdfinfo and
// pdftotext: the page sizes the printer gets and the text it prints.
//
// Needs the host window (tests/support/desktop.ts, build/pelmora); skipped until the host is built.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, copyFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startDesktop, type Desktop } from '../support/desktop';

const hostBuilt = existsSync('build/pelmora');
const START_PAGE = `return (document.getElementById('root')?.childElementCount ?? 0) > 0 && !!window.__pelmoraPrinting`;
const PT_PER_MM = 72 / 25.4;

const HOSTILE_NAME = '<img src=x onerror=alert(1)>';
const ORDER = {
  id: 41,
  order_number: 'ORD-204817',
  date_created: '2024-03-20T10:00:00Z',
  customer_name: HOSTILE_NAME,
  warehouse_name: 'فروشگاه مرکزی',
  subtotal: 1_250_000,
  discount: 50_000,
  tax: 108_000,
  total: 1_308_000,
  notes: 'تحویل <b>فوری</b>',
};
const LINES = [
  { productTitle: 'پیراهن کتان', sku: 'SH-001', sizeName: 'L', colorName: 'آبی', quantity: 2, unitPrice: 450_000, discount: 25_000, total: 850_000 },
  { productTitle: 'Jeans "Slim"', sku: 'JN-7', quantity: 1, unitPrice: 400_000, discount: 0, total: 400_000 },
];
const ORGANIZATION = { id: 1, name: 'پوشاک آریا', phone: '02188776655', address: 'تهران، خیابان ولیعصر', currency: 'TOMAN' };

const variant = (id: number) => ({ id, product_title: `Shirt ${id}`, sku: `SKU-${id}`, barcode: `62612345678${id % 10}`, price: 250_000, color_name: 'Navy', size_name: 'M' });
const job = (template: string, items: Array<{ id: number; copies: number }>) => ({
  items: items.map(({ id, copies }) => ({ item: { variant: variant(id) }, copies })),
  template,
  fields: { storeName: true, productTitle: true, colorSize: true, sku: true, bars: true, digits: true, price: true },
  storeName: 'PELMORA',
  currency: 'TOMAN',
  persian: false,
  captions: { color: 'Color', size: 'Size', price: 'Price' },
});

interface PdfFacts {
  pages: number;
  /** Width and height of the first page in mm. */
  size: [number, number];
  text: string;
}

function pdfFacts(file: string): PdfFacts {
  const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
  const pages = Number(/^Pages:\s+(\d+)/m.exec(info)![1]);
  const [, width, height] = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info)!;
  // Without the direction marks that the text extraction puts around right-to-left runs.
  const text = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }).replace(/[\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, '');
  return { pages, size: [Number(width) / PT_PER_MM, Number(height) / PT_PER_MM], text };
}

/** How far down the first page its lowest text reaches, in mm. */
function lowestTextMm(file: string): number {
  const boxes = execFileSync('pdftotext', ['-bbox', '-f', '1', '-l', '1', file, '-'], { encoding: 'utf8' });
  const bottoms = [...boxes.matchAll(/<word [^>]*yMax="([\d.]+)"/g)].map((match) => Number(match[1]));
  return Math.max(...bottoms) / PT_PER_MM;
}

describe.skipIf(!hostBuilt)('printing through the desktop host', () => {
  let desktop: Desktop;
  let printed = 0;

  beforeAll(async () => {
    desktop = await startDesktop({ printToPdf: true });
    await desktop.waitFor(START_PAGE, 30_000);
  });
  afterAll(async () => {
    await desktop?.quit();
  });

  /** Runs a print in the page and answers the facts of the PDF it wrote. */
  async function printToPdf(name: string, script: string, ...args: unknown[]): Promise<PdfFacts> {
    const answer = await desktop.executeAsync<string>(
      `const done = arguments[arguments.length - 1];
       const printing = window.__pelmoraPrinting;
       Promise.resolve().then(() => { ${script} }).then(() => done('ok'), (error) => done(String(error)));`,
      ...args,
    );
    expect(answer).toBe('ok');
    printed += 1;
    const file = join(desktop.pdfFolder, `print-${printed}.pdf`);
    await expect.poll(() => existsSync(file) && readdirSync(desktop.pdfFolder).length >= printed, { timeout: 30_000 }).toBe(true);
    // The file is complete once pdfinfo can read it.
    let facts: PdfFacts | null = null;
    await expect
      .poll(() => {
        try {
          facts = pdfFacts(file);
          return true;
        } catch {
          return false;
        }
      }, { timeout: 30_000 })
      .toBe(true);
    mkdirSync('test-results', { recursive: true });
    copyFileSync(file, `test-results/print-${name}.pdf`);
    return facts!;
  }

  it('prints an A4 invoice with a hostile customer name and remark as text', async () => {
    const facts = await printToPdf('invoice-fa', 'return printing.printInvoice(...arguments)', ORDER, LINES, ORGANIZATION, true, 'standard');
    expect(facts.size[0]).toBeCloseTo(210, 0);
    expect(facts.size[1]).toBeCloseTo(297, 0);
    // Shown as written; the extraction reorders the closing ")>" of the right-to-left line.
    expect(facts.text).toContain('<img src=x onerror=alert(1');
    expect(facts.text).toContain('<b');
    expect(facts.text).toContain('Jeans "Slim');
    expect(facts.text).toContain('ORD-204817');
  });

  it('prints the English invoice with its fallbacks and Latin digits', async () => {
    const order = { ...ORDER, customer_name: '', notes: '' };
    const facts = await printToPdf('invoice-en', 'return printing.printInvoice(...arguments)', order, LINES, ORGANIZATION, false, 'standard');
    expect(facts.pages).toBe(1);
    expect(facts.text).toContain('Walk-in Customer');
    // Left to right: the sentence ends with its full stop and the amount comes before its currency.
    expect(facts.text).toContain('Thank you for your business.');
    expect(facts.text).not.toContain('.Thank you');
    expect(facts.text).toContain('1,308,000 Toman');
    expect(facts.text).not.toContain('Toman 1,308,000');
  });

  it.each([1, 4, 12, 40])('prints a receipt of %i lines on one page of the till roll, as tall as its content', async (count) => {
    const lines = Array.from({ length: count }, (_, i) => ({ ...LINES[0]!, productTitle: `پیراهن ${i + 1}`, sku: `SH-${i + 1}` }));
    const facts = await printToPdf(`receipt-${count}`, 'return printing.printInvoice(...arguments)', ORDER, lines, ORGANIZATION, true, 'thermal');
    expect(facts.pages).toBe(1);
    expect(facts.size[0]).toBeCloseTo(80, 0);
    expect(facts.text).toContain(`SH-${count}`);
    // The roll is cut just below the closing line: its padding and the cut's margin, no empty paper.
    const below = facts.size[1] - lowestTextMm(`test-results/print-receipt-${count}.pdf`);
    expect(below).toBeGreaterThan(0);
    expect(below).toBeLessThan(10);
  });

  it('prints a receipt on one page 80 mm wide', async () => {
    const facts = await printToPdf('receipt', 'return printing.printInvoice(...arguments)', ORDER, LINES, ORGANIZATION, true, 'thermal');
    expect(facts.pages).toBe(1);
    expect(facts.size[0]).toBeCloseTo(80, 0);
    expect(facts.size[1]).toBeGreaterThan(60);
    expect(facts.text).toContain('<img src=x onerror=alert(1');
  });

  it('prints 3 copies of a thermal label as 3 pages of 50 × 30 mm', async () => {
    const facts = await printToPdf('labels-thermal', 'return printing.printLabels(arguments[0])', job('thermal_50x30', [{ id: 7, copies: 3 }]));
    expect(facts.pages).toBe(3);
    expect(facts.size[0]).toBeCloseTo(50, 0);
    expect(facts.size[1]).toBeCloseTo(30, 0);
    expect(facts.text).toContain('626123456787');
  });

  it('prints 30 labels on the 24-label A4 sheet as 2 pages', async () => {
    const items = Array.from({ length: 10 }, (_, i) => ({ id: i + 1, copies: 3 }));
    const facts = await printToPdf('labels-sheet', 'return printing.printLabels(arguments[0])', job('a4_sheet_24', items));
    expect(facts.pages).toBe(2);
    expect(facts.size[0]).toBeCloseTo(210, 0);
    expect(facts.size[1]).toBeCloseTo(297, 0);
  });
});
