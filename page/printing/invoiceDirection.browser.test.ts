// The A4 invoice and the receipt keep the Persian captions in their own direction, in a Persian and an
// English document alike: each caption's colon stands at its end (to its left), and the number beside it
// reads left to right.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchChromium } from '../../tests/support/componentPage';
import { renderInvoiceHtml } from './invoiceLayout';

const SHOTS = 'test-results/screenshots';
let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

const order = { id: 7, order_number: 'ORD-000123', date_created: '2026-12-01T10:00:00', subtotal: 300000, total: 300000, customer_name: 'مریم رضایی', warehouse_name: 'انبار ونک' };
const lines = [{ productTitle: 'پیراهن کتان', sku: 'SH-101', quantity: 2, unitPrice: 150000, discount: 0, total: 300000 }];
const shop = { name: 'پوشاک آریا', phone: '02188776655', currency: 'TOMAN' };

describe('the printed captions', () => {
  it.each([
    ['standard', true],
    ['standard', false],
    ['thermal', true],
    ['thermal', false],
  ] as const)('of the %s layout (Persian interface: %s) read right to left with the colon at their end', async (layout, persian) => {
    const page = await browser.newPage({ viewport: { width: 1024, height: 900 } });
    await page.setContent(`<!doctype html><html><body>${renderInvoiceHtml(order, lines, shop, persian, layout)}</body></html>`);
    // For every caption ending in a colon: where its first letter and its colon are drawn.
    const placed = await page.evaluate(() => {
      const spots: Array<{ caption: string; first: number; colon: number }> = [];
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const caption = (node.textContent ?? '').trimEnd();
        if (!/^[\u0600-\u06FF]/.test(caption.trimStart()) || !caption.endsWith(':')) continue;
        const at = (i: number) => {
          const range = document.createRange();
          range.setStart(node, i);
          range.setEnd(node, i + 1);
          return range.getBoundingClientRect().left;
        };
        const start = (node.textContent ?? '').length - (node.textContent ?? '').trimStart().length;
        spots.push({ caption: caption.trim(), first: at(start), colon: at(caption.length - 1) });
      }
      return spots;
    });
    expect(placed.map((p) => p.caption)).toContain(layout === 'standard' ? 'شماره فاکتور:' : 'شماره:');
    expect(placed.filter((p) => p.colon > p.first).map((p) => p.caption)).toEqual([]);
    await page.screenshot({ path: `${SHOTS}/invoice-${layout}-${persian ? 'fa' : 'en'}.png` });
    await page.close();
  });
});
