// The dead-stock report in the real program on the device's own database: a variant in stock that never
// sold, the report opened from the sidebar and printed through the host into a PDF read back with pdftotext.
//
// Needs the host window (tests/support/desktop.ts, build/pelmora); skipped until the host is built.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { click, onDeviceDatabase, present, sidebarTo, useDesktopWindow, useOwnerCloud } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora');
const EMAIL = 'owner@reports.test';

/** The text of a printed PDF without the direction marks of right-to-left runs; empty while it is being written. */
function pdfText(file: string): string {
  try {
    return existsSync(file) ? execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }).replace(/[\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, '') : '';
  } catch {
    return '';
  }
}

describe.skipIf(!hostBuilt)('a report printed through the desktop host', () => {
  const shop = useOwnerCloud(EMAIL, { name: 'پوشاک نمونه', slug: 'reports' });
  const run = useDesktopWindow({ printToPdf: true });

  it('prints the dead-stock list with the stagnant variant, its stock and tied-up capital', async () => {
    const window = run.window;
    await shop.signIn(window);
    // On the device's database: one variant in stock, made 200 days ago and never sold.
    const seeded = await onDeviceDatabase<string>(
      window,
      `const created = new Date(Date.now() - 200 * 86400000).toISOString();
       await adapter.engine.unitOfWork((u) => {
         u.put('warehouses', { id: 1, organization_id: org, name: 'شعبه ونک', code: 'W1', status: 'active' });
         u.put('products', { id: 1, organization_id: org, title: 'Linen Shirt', status: 'active' });
         u.put('product_variants', { id: 1, organization_id: org, product_id: 1, sku: 'DS-001', price: 900000, cost: 500000, date_created: created });
         u.put('inventory_items', { id: 1, organization_id: org, variant_id: 1, warehouse_id: 1, quantity: 8, reserved_quantity: 0, damaged_quantity: 0 });
       });
       return manager.isDesktopSqlite() ? 'sqlite' : 'other';`,
    );
    expect(seeded).toBe('sqlite');

    await sidebarTo(window, 'reports', 'reports/inventory');
    await window.waitFor(`${present('[data-testid=dead-rows]')} && !document.querySelector('[data-testid=print-report]').disabled`, 60_000);
    // The host answers the print with a PDF file instead of the print dialog.
    await window.execute(click('[data-testid=print-report]'));

    const file = join(window.pdfFolder, 'print-1.pdf');
    await expect.poll(() => pdfText(file), { timeout: 60_000 }).toContain('DS-001');
    mkdirSync('test-results', { recursive: true });
    copyFileSync(file, 'test-results/print-dead-stock.pdf');
    const text = pdfText(file);
    expect(text).toContain('Linen Shirt');
    // 8 pieces at a stored cost of 500,000 tie up 4,000,000, written in Persian digits.
    for (const figure of ['۸', '۵۰۰,۰۰۰', '۴,۰۰۰,۰۰۰']) expect(text).toContain(figure);
  });
});
