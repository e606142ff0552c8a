// The till's timed steps inside the real program, shared by the benchmarks that drive it (pos, owner-day):
// a script runner with helpers for the drawn page, the bench shop's sellable codes, and the keystroke,
// scan and terminal timings.
import type { Desktop } from '../../tests/support/desktop';
import { VARIANTS_PER_PRODUCT } from './shop-data';

/** Helpers every timed script gets: waiting for a condition on the drawn page, and typing into the scan field. */
const HELPERS = `
  const until = (test, limit = 10000) => new Promise((done, fail) => {
    const start = performance.now();
    const look = () => {
      if (test()) return requestAnimationFrame(() => done(performance.now()));
      if (performance.now() - start > limit) return fail(new Error('timed out'));
      setTimeout(look, 0);
    };
    look();
  });
  const field = () => document.querySelector('[data-testid=pos-scan]');
  const setValue = (input, text) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const setField = (text) => setValue(field(), text);
  const scan = (code) => { setField(code); field().form.requestSubmit(); };
  const lineOf = (sku) => document.querySelector('[data-testid=pos-line][data-sku="' + sku + '"]');
  const count = () => document.querySelector('[data-testid=pos-count]')?.textContent ?? '';
  const emptyCart = async () => {
    for (const b of document.querySelectorAll('[data-testid=pos-line] button[title]')) b.click();
    await until(() => !document.querySelector('[data-testid=pos-line]'));
  };
`;

export type InPage = <T>(body: string) => Promise<T>;

/** Runs an async function body in the page with the helpers above; answers what it returns. */
export function tillScripts(desktop: Desktop): InPage {
  return async <T>(body: string): Promise<T> => {
    const answer = await desktop.executeAsync<{ value?: T; error?: string }>(
      `const done = arguments[arguments.length - 1];
       ${HELPERS}
       (async () => { ${body} })().then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`,
    );
    if (answer.error !== undefined) throw new Error(answer.error);
    return answer.value as T;
  };
}

/** A variant the first warehouse holds (even ids live there, id % 23 units, a damaged one on every 17th). */
export const sellable = (i: number) => {
  let id = 2 * (1000 + i * 37);
  while (id % 23 === 0 || id % 17 === 0) id += 2;
  return id;
};
export const skuOf = (id: number) => `SKU-${100000 + Math.ceil(id / VARIANTS_PER_PRODUCT)}-${id % VARIANTS_PER_PRODUCT}`;
export const barcodeOf = (id: number) => `626${String(100000000 + id).slice(-9)}0`;

/** Opens the till from another screen; answers the time from the route to its first cards drawn with their stock. */
export const openTill = (inPage: InPage) =>
  inPage<number>(`
    window.__pelmoraShell.navigate('dashboard');
    await until(() => !document.querySelector('[data-testid=pos-view]'));
    const start = performance.now();
    window.__pelmoraShell.navigate('orders/create');
    const end = await until(() => document.querySelectorAll('[data-testid=pos-card]').length > 3 && /[0-9۰-۹]/.test(count()) && !/…/.test(document.querySelector('[data-testid=pos-card]').textContent));
    return end - start;`);

/** Search keystrokes in the open till: from the typed text to the grid drawn with the count of that search. */
export const keystrokes = (inPage: InPage) =>
  inPage<number[]>(`
    const times = [];
    for (const text of ['مدل 4', 'مدل 43', 'مدل 432', 'مدل 4321', 'پیراهن', 'پیراهن مردانه']) {
      const start = performance.now();
      setField(text);
      // The count may read the same for two searches ("more than 240"): the grid names the search it shows.
      const end = await until(() => document.querySelector('[data-testid=pos-count]')?.dataset.search === text, 3000).catch(() => null);
      if (end !== null) times.push(end - start);
    }
    setField('');
    await until(() => document.querySelectorAll('[data-testid=pos-card]').length > 3);
    return times;`);

// The lookup's answer is timed where the till receives it: the rest is the page's own work and drawing.
const LOOKUP_TIMER = `
  const adapter = window.__pelmoraAutomation.storageManager.getAdapter();
  const lookup = adapter.findVariantsByCode;
  let answered = 0;
  adapter.findVariantsByCode = (...args) => lookup.apply(adapter, args).finally(() => { answered = performance.now(); });
  const restore = () => { adapter.findVariantsByCode = lookup; };`;

/**
 * Enter of each variant's code in the open till (SKU and barcode in Persian digits by turns) to its drawn
 * cart line; answers [to the line, to the lookup's answer] per scan.
 */
export const scansToLines = (inPage: InPage, ids: number[]) => codesToLines(inPage, ids.map((id) => [skuOf(id), barcodeOf(id)]));

/** As scansToLines, for variants given by their [SKU, barcode]. */
export const codesToLines = (inPage: InPage, codes: Array<[string, string]>) =>
  inPage<Array<[number, number]>>(`
    ${LOOKUP_TIMER}
    const persian = (t) => t.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));
    const times = [];
    try {
      for (const [i, [sku, barcode]] of ${JSON.stringify(codes)}.entries()) {
        const start = performance.now();
        scan(i % 2 ? persian(barcode) : sku);
        times.push([(await until(() => lineOf(sku))) - start, answered - start]);
      }
    } finally { restore(); }
    return times;`);

/**
 * The full-screen terminal opened from the till with an empty cart and a code scanned as soon as its
 * scanner field is there, once per variant; answers per opening [opening to the drawn line, Enter to the
 * drawn line]. The terminal is left again after each.
 */
export const terminalFirstScans = (inPage: InPage, ids: number[]) =>
  inPage<Array<[number, number]>>(`
    const times = [];
    const scanner = () => document.querySelector('[data-testid=terminal-scan]');
    for (const sku of ${JSON.stringify(ids.map(skuOf))}) {
      await emptyCart();
      await until(() => document.querySelector('[data-testid=pos-card]'));
      const opened = performance.now();
      document.querySelector('[data-testid=pos-fullscreen]').click();
      await until(() => scanner(), 10000);
      const entered = performance.now();
      setValue(scanner(), sku);
      scanner().form.requestSubmit();
      const drawn = await until(() => document.querySelector('[data-testid=terminal-line][data-sku="' + sku + '"]'));
      times.push([drawn - opened, drawn - entered]);
      document.querySelector('#pos-exit-fullscreen-btn').click();
      await until(() => !scanner());
    }
    await emptyCart();
    return times;`);

/** Enter of each code in the open terminal's scanner field to its drawn terminal line; as scansToLines. */
export const terminalScans = (inPage: InPage, ids: number[]) =>
  inPage<Array<[number, number]>>(`
    ${LOOKUP_TIMER}
    const scanner = () => document.querySelector('[data-testid=terminal-scan]');
    const times = [];
    try {
      for (const sku of ${JSON.stringify(ids.map(skuOf))}) {
        const start = performance.now();
        setValue(scanner(), sku);
        scanner().form.requestSubmit();
        times.push([(await until(() => document.querySelector('[data-testid=terminal-line][data-sku="' + sku + '"]'))) - start, answered - start]);
      }
    } finally { restore(); }
    return times;`);
