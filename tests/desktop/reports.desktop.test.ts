// The dead-stock report in the real program on the device's own database: a variant in stock that never
// sold, the report opened from its route and printed through the host into a PDF read back with pdftotext.
//
// Needs the host window (tests/support/desktop.ts, build/pelmora); skipped until the host is built.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { FakeCloud } from '../fake-cloud/server.d.mts';
import type { Desktop } from '../support/desktop';
import { click, present, signInWithCloud } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora');
const EMAIL = 'owner@reports.test';
const PASSWORD = 'secret-pass-1';

describe.skipIf(!hostBuilt)('a report printed through the desktop host', () => {
  let cloud: FakeCloud;
  let desktop: Desktop;

  const inPage = async <T,>(body: string): Promise<T> => {
    const answer = await desktop.executeAsync<{ value?: T; error?: string }>(
      `const done = arguments[arguments.length - 1];
       (async () => { ${body} })().then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`,
    );
    if (answer.error !== undefined) throw new Error(answer.error);
    return answer.value as T;
  };

  beforeAll(async () => {
    const { startFakeCloud } = await import('../fake-cloud/server.mjs');
    cloud = await startFakeCloud();
    const owner = cloud.control.addUser({ email: EMAIL, password: PASSWORD, first_name: 'سارا', last_name: 'احمدی' });
    cloud.control.addOrganization({ name: 'پوشاک نمونه', slug: 'reports' }, owner.id);
    const { startDesktop } = await import('../support/desktop');
    desktop = await startDesktop({ printToPdf: true });
    await signInWithCloud(desktop, cloud.url, EMAIL, PASSWORD);
    await desktop.waitFor(`return !!window.__pelmoraAutomation && !!document.querySelector('[data-testid=app-layout]')`, 60_000);
  });

  afterAll(async () => {
    await desktop?.quit();
    await cloud?.stop();
  });

  it('prints the dead-stock list with the stagnant variant, its stock and tied-up capital', async () => {
    await inPage(`
      const manager = window.__pelmoraAutomation.storageManager;
      manager.setMode('local_offline');
      const adapter = manager.getAdapter();
      await adapter.init();
      const org = Number(localStorage.getItem('pelmora_active_org_id'));
      const created = new Date(Date.now() - 200 * 86400000).toISOString();
      await adapter.engine.unitOfWork((u) => {
        u.put('warehouses', { id: 1, organization_id: org, name: 'شعبه ونک', code: 'W1', status: 'active' });
        u.put('products', { id: 1, organization_id: org, title: 'Linen Shirt', status: 'active' });
        u.put('product_variants', { id: 1, organization_id: org, product_id: 1, sku: 'DS-001', price: 900000, cost: 500000, date_created: created });
        u.put('inventory_items', { id: 1, organization_id: org, variant_id: 1, warehouse_id: 1, quantity: 8, reserved_quantity: 0, damaged_quantity: 0 });
      });
      window.__pelmoraShell.navigate('reports/dead-stock');`);
    await desktop.waitFor(`${present('[data-testid=dead-rows]')} && !document.querySelector('[data-testid=print-report]').disabled`, 60_000);
    // The host answers the print with a PDF file instead of the print dialog.
    await desktop.execute(click('[data-testid=print-report]'));

    const file = join(desktop.pdfFolder, 'print-1.pdf');
    let text = '';
    await expect
      .poll(() => {
        if (!existsSync(file) || readdirSync(desktop.pdfFolder).length < 1) return false;
        try {
          text = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }).replace(/[\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, '');
          return true;
        } catch {
          return false;
        }
      }, { timeout: 60_000 })
      .toBe(true);
    mkdirSync('test-results', { recursive: true });
    copyFileSync(file, 'test-results/print-dead-stock.pdf');
    expect(text).toContain('DS-001');
    expect(text).toContain('Linen Shirt');
    // 8 pieces at a stored cost of 500,000 tie up 4,000,000, written in Persian digits.
    for (const figure of ['۸', '۵۰۰,۰۰۰', '۴,۰۰۰,۰۰۰']) expect(text).toContain(figure);
  });
});
