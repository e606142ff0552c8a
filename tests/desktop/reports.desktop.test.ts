// The dead-stock report in the real program on the device's own database: a variant in stock that never
// sold, the report opened from the sidebar and printed through the host into a PDF read back with pdftotext.
//
// Needs the host window (tests/support/desktop.ts, build/pelmora); skipped until the host is built.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { FakeCloud } from '../fake-cloud/server.d.mts';
import { startFakeCloud } from '../fake-cloud/server.mjs';
import { startDesktop, type Desktop } from '../support/desktop';
import { click, present, signInWithCloud } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora');
const EMAIL = 'owner@reports.test';
const PASSWORD = 'secret-pass-1';

/** The text of a printed PDF without the direction marks of right-to-left runs; empty while it is being written. */
function pdfText(file: string): string {
  try {
    return existsSync(file) ? execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }).replace(/[\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, '') : '';
  } catch {
    return '';
  }
}

describe.skipIf(!hostBuilt)('a report printed through the desktop host', () => {
  let cloud: FakeCloud;
  let desktop: Desktop | undefined;

  beforeAll(async () => {
    cloud = await startFakeCloud();
    const owner = cloud.control.addUser({ email: EMAIL, password: PASSWORD, first_name: 'سارا', last_name: 'احمدی' });
    cloud.control.addOrganization({ name: 'پوشاک نمونه', slug: 'reports' }, owner.id);
    desktop = await startDesktop({ printToPdf: true });
  });

  afterAll(async () => {
    await desktop?.quit();
    await cloud?.stop();
  });

  it('prints the dead-stock list with the stagnant variant, its stock and tied-up capital', async () => {
    const window = desktop!;
    await signInWithCloud(window, cloud.url, EMAIL, PASSWORD);
    // On the device's database: one variant in stock, made 200 days ago and never sold.
    const seeded = await window.executeAsync<string>(
      `const done = arguments[arguments.length - 1];
       const manager = window.__pelmoraAutomation.storageManager;
       manager.setMode('local_offline');
       const adapter = manager.getAdapter();
       const org = Number(localStorage.getItem('pelmora_active_org_id'));
       const created = new Date(Date.now() - 200 * 86400000).toISOString();
       (async () => {
         await adapter.init();
         await adapter.engine.unitOfWork((u) => {
           u.put('warehouses', { id: 1, organization_id: org, name: 'شعبه ونک', code: 'W1', status: 'active' });
           u.put('products', { id: 1, organization_id: org, title: 'Linen Shirt', status: 'active' });
           u.put('product_variants', { id: 1, organization_id: org, product_id: 1, sku: 'DS-001', price: 900000, cost: 500000, date_created: created });
           u.put('inventory_items', { id: 1, organization_id: org, variant_id: 1, warehouse_id: 1, quantity: 8, reserved_quantity: 0, damaged_quantity: 0 });
         });
         return manager.isDesktopSqlite() ? 'sqlite' : 'other';
       })().then(done, (error) => done(String(error)));`,
    );
    expect(seeded).toBe('sqlite');

    await window.execute(click('#tour-nav-reports'));
    await window.waitFor(present('[data-route="reports/inventory"]'));
    await window.execute(click('[data-route="reports/inventory"]'));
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
