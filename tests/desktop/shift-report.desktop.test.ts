// A day at the till through the real program: a shift opened in the shift dialog, two sales (cash and
// card), the shift closed with a count typed in Persian digits, and its Z-report printed through the host
// into a PDF whose figures are read back with pdftotext.
//
// Needs the host window (tests/support/desktop.ts, build/pelmora); skipped until the host is built.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Desktop } from '../support/desktop';
import { useOwnerCloud } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora');
const EMAIL = 'cashier@shift.test';

/** Helpers the page steps get: wait for an element, click it, type into a field as a person does. */
const HELPERS = `
  const $ = (selector) => document.querySelector(selector);
  const until = (test, limit = 30000) => new Promise((done, fail) => {
    const start = performance.now();
    const look = () => { const value = test(); if (value) return done(value); if (performance.now() - start > limit) return fail(new Error('timed out: ' + test)); setTimeout(look, 20); };
    look();
  });
  const click = async (selector) => (await until(() => $(selector))).click();
  const fill = async (selector, text) => {
    const input = await until(() => $(selector));
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const scan = async (code) => { await fill('[data-testid=pos-scan]', code); $('[data-testid=pos-scan]').form.requestSubmit(); };
`;

describe.skipIf(!hostBuilt)('a shift and its Z-report through the desktop host', () => {
  const shop = useOwnerCloud(EMAIL, { name: 'پوشاک نمونه', slug: 'shift' });
  let desktop: Desktop;

  const inPage = async <T,>(body: string): Promise<T> => {
    const answer = await desktop.executeAsync<{ value?: T; error?: string }>(
      `const done = arguments[arguments.length - 1];
       ${HELPERS}
       (async () => { ${body} })().then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`,
    );
    if (answer.error !== undefined) throw new Error(answer.error);
    return answer.value as T;
  };

  beforeAll(async () => {
    const { startDesktop } = await import('../support/desktop');
    desktop = await startDesktop({ printToPdf: true });
    await shop.signIn(desktop);
    await desktop.waitFor(`return !!window.__pelmoraAutomation && !!document.querySelector('[data-testid=app-layout]')`, 60_000);
  });

  afterAll(async () => {
    await desktop?.quit();
  });

  it('opens, sells, closes with a count of ۱۶۵۰۰۰۰ and prints the right figures', async () => {
    await inPage(`
      const manager = window.__pelmoraAutomation.storageManager;
      manager.setMode('local_offline');
      const adapter = manager.getAdapter();
      await adapter.init();
      const org = Number(localStorage.getItem('pelmora_active_org_id'));
      await adapter.engine.unitOfWork((u) => {
        u.put('warehouses', { id: 1, organization_id: org, name: 'شعبه ونک', code: 'W1', status: 'active' });
        u.put('financial_accounts', { id: 1, organization_id: org, name: 'صندوق ونک', type: 'cashbox', warehouse_id: 1, status: 'active', opening_balance: 0 });
        u.put('products', { id: 1, organization_id: org, title: 'پیراهن کتان', status: 'active' });
        u.put('product_variants', { id: 1, organization_id: org, product_id: 1, sku: 'ZR-001', barcode: '6260000000017', price: 250000 });
        u.put('inventory_items', { id: 1, organization_id: org, variant_id: 1, warehouse_id: 1, quantity: 40, reserved_quantity: 0, damaged_quantity: 0 });
      });
      window.__pelmoraShell.navigate('orders/create');
      await until(() => $('[data-testid=pos-card][data-sku="ZR-001"]') && !/…/.test($('[data-testid=pos-card]').textContent), 60000);

      await click('[data-testid=pos-shift]');
      await fill('[data-testid=shift-opening]', '۵۰۰٬۰۰۰');
      await click('[data-testid=shift-open]');
      await until(() => $('[data-testid=shift-panel]'));
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
      await until(() => !$('[data-testid=shift-dialog]'));

      // Four units for cash, then one by card.
      for (let i = 1; i <= 4; i++) {
        await scan('ZR-001');
        await until(() => $('[data-testid=pos-line] [data-testid=pos-qty]')?.value.replace(/[۰-۹]/g, (d) => d.charCodeAt(0) - 0x06f0) === String(i));
      }
      await click('[data-testid=pos-pay-cash]');
      await click('[data-testid=pos-submit]');
      await click('[data-testid=pos-next-order]');
      await scan('ZR-001');
      await until(() => $('[data-testid=pos-line]'));
      await click('[data-testid=pos-pay-pos]');
      await click('[data-testid=pos-submit]');
      await click('[data-testid=pos-next-order]');

      await click('[data-testid=pos-shift]');
      await fill('[data-testid=shift-counted]', '۱۶۵۰۰۰۰');
      await click('[data-testid=shift-close]');
      await click('[data-testid=shift-close-confirm]');
      await until(() => $('[data-testid=shift-open-form]'));
      [...document.querySelectorAll('[role=tab]')][1].click();
      await until(() => document.querySelector('[data-testid=shift-history-row] button'));
      document.querySelector('[data-testid=shift-history-row] button').click();`);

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
    copyFileSync(file, 'test-results/print-z-report.pdf');
    // Opening 500,000 + cash 1,000,000 expected; 1,650,000 counted: a surplus of 150,000. Card 250,000.
    for (const figure of ['۵۰۰,۰۰۰', '۱,۰۰۰,۰۰۰', '۲۵۰,۰۰۰', '۱,۲۵۰,۰۰۰', '۱,۵۰۰,۰۰۰', '۱,۶۵۰,۰۰۰', '۱۵۰,۰۰۰']) expect(text).toContain(figure);
    expect(text).toContain('Z-Report');
    // The extraction gives Persian letters in their shaped forms.
    expect(text.normalize('NFKC')).toContain('شعبه ونک');
  });
});
