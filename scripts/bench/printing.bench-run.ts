// Printing benchmark (see printing.sh): from the press to the PDF written by the real host for a 60-line
// invoice, 240 sheet labels and 500 thermal labels; and the label screen with 50,000 variants in Chromium
// (first rows shown, select all, preview update after a template change).
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { startDesktop, type Desktop } from '../../tests/support/desktop';
import { launchChromium, seedLocalShop, startComponentPages, type ComponentPages } from '../../tests/support/componentPage';
import { measure, printFigures } from './measure';

const RUNS = Number(process.env.BENCH_PRINT_RUNS ?? 5);
const VARIANTS = Number(process.env.BENCH_LABEL_VARIANTS ?? 50_000);
const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

const ORGANIZATION = { id: 1, name: 'پوشاک آریا', phone: '02188776655', address: 'تهران، خیابان ولیعصر', currency: 'TOMAN' };
const ORDER = { id: 1, order_number: 'ORD-100001', date_created: '2024-03-20', customer_name: 'سارا احمدی', warehouse_name: 'فروشگاه', subtotal: 60_000_000, discount: 0, tax: 5_400_000, total: 65_400_000 };
const LINES = Array.from({ length: 60 }, (_, i) => ({ productTitle: `پیراهن مدل ${i + 1}`, sku: `SH-${i + 1}`, sizeName: 'L', colorName: 'سرمه‌ای', quantity: 2, unitPrice: 500_000, discount: 0, total: 1_000_000 }));
const labelJob = (template: string, count: number) => ({
  items: Array.from({ length: count }, (_, i) => ({ item: { variant: { id: i + 1, product_title: `پیراهن ${i + 1}`, sku: `SH-${i + 1}`, barcode: `626${String(i).padStart(9, '0')}`, price: 250_000, color_name: 'مشکی', size_name: 'M' } }, copies: 1 })),
  template,
  fields: { storeName: true, productTitle: true, colorSize: true, sku: true, bars: true, digits: true, price: true },
  storeName: 'پوشاک آریا',
  currency: 'TOMAN',
  persian: true,
  captions: { color: 'رنگ', size: 'سایز', price: 'قیمت' },
});

describe('press to PDF through the host', () => {
  let desktop: Desktop;
  let printed = 0;
  beforeAll(async () => {
    desktop = await startDesktop({ printToPdf: true });
    await desktop.waitFor(`return !!window.__pelmoraPrinting`, 30_000);
  });
  afterAll(async () => {
    await desktop?.quit();
  });

  /** Starts the print in the page and waits until the host's PDF is complete (pdfinfo reads it); answers its pages. */
  async function pressToPdf(script: string, arg: unknown): Promise<number> {
    const file = join(desktop.pdfFolder, `print-${++printed}.pdf`);
    await desktop.execute(`window.__pelmoraPrinting.${script}.catch((error) => console.error(error));`, arg);
    const until = Date.now() + 300_000;
    while (Date.now() < until) {
      if (existsSync(file)) {
        try {
          const info = execFileSync('pdfinfo', [file], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
          return Number(/^Pages:\s+(\d+)/m.exec(info)?.[1]);
        } catch {
          // still being written
        }
      }
      await sleep(10);
    }
    throw new Error(`no PDF ${file}`);
  }

  it('prints figures', async () => {
    console.log(`\nPress to PDF written (real host, WebKitGTK print to file, ${RUNS} runs each)`);
    const invoice = [ORDER, LINES, ORGANIZATION, true, 'standard'];
    const cases: Array<[string, string, unknown]> = [
      ['A4 invoice, 60 lines', 'printInvoice(...arguments[0])', invoice],
      ['A4 sheet labels, 240', 'printLabels(arguments[0])', labelJob('a4_sheet_24', 240)],
      ['thermal labels 50 × 30 mm, 500', 'printLabels(arguments[0])', labelJob('thermal_50x30', 500)],
    ];
    for (const [label, script, arg] of cases) {
      let pages = 0;
      await measure(label, RUNS, async () => {
        pages = await pressToPdf(script, arg);
      });
      console.log(`    (${pages} pages)`);
    }
  });
});

describe(`the label screen with ${VARIANTS} variants (Chromium)`, () => {
  let pages: ComponentPages;
  let browser: Browser;
  beforeAll(async () => {
    pages = await startComponentPages();
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
    await pages?.close();
  });

  it('prints figures', async () => {
    console.log(`\nLabel screen with ${VARIANTS} variants (Chromium headless, 1280 × 900, the page built for production as the tests serve it)`);
    const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
    await page.goto(pages.fixturePage('page/printing/BarcodePrint.fixture.tsx'));
    await seedLocalShop(page, {});
    const address = pages.fixturePage('page/printing/BarcodePrint.fixture.tsx', { variants: String(VARIANTS) });
    // From the route's opening (the shell's navigation, as a sidebar press does) to the first table rows,
    // each time from another page; the first opening, which also fetches the screen's modules, is left out.
    await page.goto(address);
    await page.waitForFunction(() => (window as { __pelmoraShell?: unknown }).__pelmoraShell !== undefined);
    const navigate = (route: string) =>
      page.evaluate((to) => (window as unknown as { __pelmoraShell: { navigate: (route: string) => void } }).__pelmoraShell.navigate(to), route);
    const opened: number[] = [];
    for (let run = 0; run <= RUNS; run++) {
      await navigate('inventory/overview');
      await page.getByTestId('barcode-print-view').waitFor({ state: 'detached' });
      // Timed in the page: from the navigation to the frame that shows the first row.
      const took = await page.evaluate(
        () =>
          new Promise<number>((done) => {
            const started = performance.now();
            (window as unknown as { __pelmoraShell: { navigate: (route: string) => void } }).__pelmoraShell.navigate('inventory/barcodes');
            const look = () => (document.querySelector('[data-testid=label-row]') ? done(performance.now() - started) : requestAnimationFrame(look));
            requestAnimationFrame(look);
          }),
      );
      if (run > 0) opened.push(took);
    }
    printFigures('open the screen: first rows shown', opened);
    // In the page: from the press (a click, or a changed select) to the frame after React has drawn it.
    const pressed = (selector: string, value?: string) =>
      page.evaluate(
        async ([sel, chosen]) => {
          const target = document.querySelector(sel!) as HTMLElement;
          const started = performance.now();
          if (chosen === undefined) target.click();
          else {
            Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value')!.set!.call(target, chosen);
            target.dispatchEvent(new Event('change', { bubbles: true }));
          }
          await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
          return performance.now() - started;
        },
        [selector, value] as const,
      );
    // Every variant is more than one print job takes: the list is narrowed first, in the store. Timed in
    // the page: from the category's change to the frame whose "select all" counts the narrowed list.
    const narrowed: number[] = [];
    for (let run = 0; run <= RUNS; run++) {
      await pressed('[data-testid=labels-category]', '');
      await pressed('[data-testid=labels-brand]', '1');
      await page.waitForFunction(() => !document.querySelector('[data-testid=labels-select-all]')?.hasAttribute('disabled'));
      const took = await page.evaluate(
        () =>
          new Promise<number>((done) => {
            const button = () => document.querySelector('[data-testid=labels-select-all]')?.textContent ?? '';
            const before = button();
            const select = document.querySelector('[data-testid=labels-category]') as HTMLSelectElement;
            const started = performance.now();
            Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value')!.set!.call(select, '1');
            select.dispatchEvent(new Event('change', { bubbles: true }));
            const look = () => (button() !== before ? done(performance.now() - started) : requestAnimationFrame(look));
            requestAnimationFrame(look);
          }),
      );
      if (run > 0) narrowed.push(took);
    }
    printFigures('narrowed to a brand and a category: first rows of the new page', narrowed);
    const times = { selectAll: [] as number[], matchStock: [] as number[], preview: [] as number[] };
    for (let run = 0; run < RUNS; run++) {
      times.selectAll.push(await pressed('[data-testid=labels-select-all]'));
      await pressed('[data-testid=labels-deselect-all]');
      times.matchStock.push(await pressed('[data-testid=labels-match-stock]'));
      times.preview.push(await pressed('[data-testid=labels-template]', 'thermal_40x25'));
      times.preview.push(await pressed('[data-testid=labels-template]', 'thermal_50x30'));
      await pressed('[data-testid=labels-deselect-all]');
    }
    printFigures(`select all of the narrowed list (one read of its ${Math.ceil(VARIANTS / 35).toLocaleString('en')} or so variants)`, times.selectAll);
    printFigures('match stock over the narrowed list', times.matchStock);
    printFigures('preview update after a template change (all selected)', times.preview);
  });
});
