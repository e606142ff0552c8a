// The screens' timed steps inside the real program, shared by the owner-day benchmarks (local and cloud): a
// watch on the requests the page makes, "drawn" as the screen's sign with nothing in flight, route to drawn
// per run with the requests it waited for, and lines naming what a slow screen cost.
import type { Desktop } from '../../tests/support/desktop';
import { tillScripts } from './till-steps';

/** A screen not drawn this long after its route is printed as more than this (BENCH_SCREEN_LIMIT_MS). */
export const SCREEN_LIMIT_MS = Number(process.env.BENCH_SCREEN_LIMIT_MS ?? 120_000);
export const whole = (n: number) => (Number.isFinite(n) ? Math.round(n).toLocaleString('en') : `> ${SCREEN_LIMIT_MS.toLocaleString('en')}`);


/**
 * Counts the requests in flight whose address starts with one of `prefixes` (the bridge's by default; the
 * cloud service's too in cloud mode), so "drawn" means the screen has nothing left to read, and keeps each
 * request's command (a service request's path), the start of its body and its time to the answer read
 * (window.__benchReads, from the page's clock), to name what a slow screen waited for.
 */
export const watch = (prefixes: string[] = ['pelmora-ipc:']) => `
  if (!window.__benchPending) {
    window.__benchPending = { n: 0, started: 0 };
    window.__benchReads = [];
    const original = window.fetch;
    window.fetch = (url, init) => {
      // The service's health check is no screen's read (and its answer is never read).
      if (!${JSON.stringify(prefixes)}.some((prefix) => String(url).startsWith(prefix)) || String(url).endsWith('/server/ping')) return original(url, init);
      window.__benchPending.n++;
      window.__benchPending.started++;
      const start = performance.now();
      const body = typeof init?.body === 'string' ? init.body : '';
      // A read batch's parts each start "SELECT <n> AS q, <first column>": their first columns name them.
      // What is kept are copies: a slice or a match of the body would keep the whole body (megabytes for a
      // write) alive as long as the record of the request.
      const copy = (text) => [...text].join('');
      const parts = body.length < 200000 ? [...body.matchAll(/SELECT [0-9]+ AS q, \\\\?"?([A-Za-z_0-9]+)/g)].map((m) => copy(m[1])) : [];
      // A batch of statements: how many, and the table each one acts on.
      const statements = [...body.matchAll(/"query":"(?:(?:DELETE|INSERT|REPLACE|UPDATE|SELECT)[^"]*? (?:FROM|INTO|UPDATE) )?([A-Za-z_0-9]+)/g)].map((m) => copy(m[1]));
      const ipc = String(url).startsWith('pelmora-ipc:');
      const command = ipc ? decodeURIComponent(String(url).split('/').pop()) : (init?.method ?? 'GET') + ' ' + decodeURIComponent(String(url).replace(/^[a-z]+:[/][/][^/]+/, '')).slice(0, 300);
      const read = { command, body: copy(body.slice(0, 400)), parts, statements, start, end: start, open: true };
      if (window.__benchReads.length < 5000) window.__benchReads.push(read);
      // A request is in flight until its answer's body is read (the bridge always reads it), not only its head.
      let open = true;
      const close = () => {
        read.end = performance.now();
        if (open) window.__benchPending.n--;
        open = false;
        read.open = false;
      };
      return original(url, init).then(
        (response) => {
          read.end = performance.now();
          // An answer without a body (HEAD, 204) has nothing left to read.
          if (response.body === null) close();
          for (const how of ['text', 'arrayBuffer', 'json', 'blob']) {
            const reader = response[how].bind(response);
            response[how] = () => reader().finally(close);
          }
          return response;
        },
        (error) => {
          close();
          throw error;
        },
      );
    };
  }`;

export interface Read {
  command: string;
  body: string;
  parts: string[];
  statements: string[];
  start: number;
  end: number;
}
/** One timed opening: route to drawn, and the bridge requests made meanwhile. */
export interface Run {
  ms: number;
  reads: Read[];
}
/** The page's script answering the requests made since `since` (a page clock value), and forgetting them. */
export const TAKE_READS = (since: string) => `
  const reads = window.__benchReads.filter((read) => read.start >= ${since});
  window.__benchReads = [];`;

/** What a request did: its SQL's first words (a batch's parts by their first columns), else its command. */
export function what(read: Read): string {
  const query = /"query":"((?:[^"\\]|\\.)*)/.exec(read.body)?.[1];
  const text = query ? query.replace(/\\[nt]/g, ' ').replace(/\\"/g, '"').replace(/\s+/g, ' ').trim() : read.command;
  const short = text.length > 110 ? `${text.slice(0, 110)}…` : text;
  if (read.parts.length > 1) return `[${read.parts.length} reads in one: ${counted(read.parts)}] ${short}`;
  if (read.statements.length > 1) return `[${read.statements.length} statements on ${counted(read.statements)}] ${short}`;
  return short;
}

/** Names with how often each comes, the first eight: "data ×200, id". */
export function counted(names: string[]): string {
  const counts = new Map<string, number>();
  for (const name of names) counts.set(name, (counts.get(name) ?? 0) + 1);
  const shown = [...counts].slice(0, 8).map(([name, n]) => (n > 1 ? `${name} ×${n}` : name));
  return `${shown.join(', ')}${counts.size > 8 ? ', …' : ''}`;
}

/** The slowest three requests, each with its time and what it did. */
export const slowest = (reads: Read[]) =>
  [...reads]
    .sort((a, b) => b.end - b.start - (a.end - a.start))
    .slice(0, 3)
    .map((read) => `${whole(read.end - read.start)} ms ${what(read)}`)
    .join('; ');

/** A line naming the slowest requests of a run and when its last answer came, for a figure over its goal. */
export const costs = (name: string, run: Run) =>
  `(${name}, ${whole(run.ms)} ms: ${run.reads.length} requests in flight for ${whole(inFlight(run.reads))} ms, the last answered at ${whole(Math.max(0, ...run.reads.map((read) => read.end)))} ms${lastAsked(run.reads)}; slowest ${slowest(run.reads)})`;
/** The request begun last, when it began after the others had answered: what a screen waited for after its reads. */
export const lastAsked = (reads: Read[]) => {
  const last = [...reads].sort((a, b) => b.start - a.start)[0];
  if (!last || reads.some((read) => read !== last && read.end > last.start)) return '';
  return ` (asked last at ${whole(last.start)} ms: ${what(last)})`;
};

/** The run of the median time. */
export const medianRun = (runs: Run[]) => [...runs].sort((a, b) => a.ms - b.ms)[Math.floor(runs.length / 2)]!;

/**
 * Drawn: the screen's own sign is there, no bridge request is in flight and nothing spins, over two frames
 * in a row with no request begun between them (one may begin and end between two frames); answers the first
 * of those frames.
 */
export const SETTLED = `
  const settled = (ready, limit = 600000) => new Promise((done, fail) => {
    const start = performance.now();
    let first = null;
    let begun = -1;
    const calm = () => { try { return window.__benchPending.n === 0 && !document.querySelector('[data-testid=app-layout] .animate-spin') && ready(); } catch { return false; } };
    const look = (now) => {
      if (calm()) {
        if (first !== null && begun === window.__benchPending.started) return done(first);
        first = now;
        begun = window.__benchPending.started;
      } else first = null;
      if (performance.now() - start > limit) return fail(new Error('timed out: ' + ready));
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  const present = (selector) => document.querySelector(selector) !== null;
  const go = (route) => window.__pelmoraShell.navigate(route);`;

export interface Screen {
  route: string;
  /** Page expression: the screen shows its figures or rows. */
  ready: string;
  /** A period to press once its button is there (the sales report opens on this month). */
  press?: string;
}

export const DASHBOARD: Screen = { route: 'dashboard', ready: `present('[data-testid=dashboard]') && !/…/.test(document.querySelector('[data-testid=figure-products]')?.textContent ?? '…')` };
export const SCREENS: Record<string, Screen> = {
  'sales all time': { route: 'reports/sales', press: 'preset-allTime', ready: `present('[data-testid=preset-allTime][aria-pressed=true]') && present('[data-testid=sales-profit]')` },
  'this year': { route: 'reports/sales', press: 'preset-thisYear', ready: `present('[data-testid=preset-thisYear][aria-pressed=true]') && present('[data-testid=sales-profit]')` },
  apparel: { route: 'reports/apparel', ready: `present('[data-testid=apparel-report]') && present('[data-testid=print-report]:not([disabled])')` },
  'dead stock': { route: 'reports/dead-stock', ready: `present('[data-testid=dead-stock-report]') && present('[data-testid=print-report]:not([disabled])')` },
  'orders first page': { route: 'orders/all', ready: `present('[data-testid=order-row]')` },
  'inventory overview': { route: 'inventory/overview', ready: `present('[data-testid=stock-row]')` },
  labels: { route: 'inventory/barcodes', ready: `present('[data-testid=label-row]')` },
  transfers: { route: 'inventory/transfers', ready: `present('[data-testid=transfers-view]')` },
  'purchase orders': { route: 'purchasing/orders', ready: `present('[data-testid=purchase-orders-view]')` },
};
/** Presses the button until it shows pressed: the screen may put its period back once as it opens. */
export const PRESS = (testId: string) => `
  await until(() => {
    const button = document.querySelector('[data-testid=${testId}]');
    if (button && button.getAttribute('aria-pressed') !== 'true') button.click();
    return button?.getAttribute('aria-pressed') === 'true';
  }, 600000);`;
/** A light screen each timed route starts from. */
export const RESTING = 'products/colors';

/**
 * Runs an async function body in the page (with the till's helpers and SETTLED) that may take longer than
 * the driver waits for one script: it is started, then its answer is looked for every 100 ms.
 */
export async function long<T>(desktop: Desktop, body: string): Promise<T> {
  await tillScripts(desktop)(`
    window.__benchAnswer = null;
    ${SETTLED}
    (async () => { ${body} })().then((value) => (window.__benchAnswer = { value }), (error) => (window.__benchAnswer = { error: String(error) + ' ' + String(error && error.stack || '') }));`);
  const answer = await desktop.waitFor<{ value?: T; error?: string }>('return window.__benchAnswer', 1_800_000);
  if (answer.error !== undefined) throw new Error(answer.error);
  return answer.value as T;
}

/**
 * Milliseconds from the route to the screen drawn, once per run (each run from the light screen), with the
 * requests made meanwhile (their times from the route).
 */
export async function routeToDrawn(desktop: Desktop, screen: Screen, runs: number): Promise<Run[]> {
  const done: Run[] = [];
  for (let run = 0; run < runs && !done.some((r) => r.ms === Infinity); run++) {
    const answer = await long<{ ms: number | null; reads: Read[] }>(desktop, `
        go(${JSON.stringify(RESTING)});
        await settled(() => !present('[data-testid=app-layout] [data-testid$=-view], [data-testid=dashboard], [data-testid=sales-profit]'));
        window.__benchReads = [];
        const start = performance.now();
        go(${JSON.stringify(screen.route)});
        ${screen.press ? PRESS(screen.press) : ''}
        const ms = (await settled(() => ${screen.ready}, ${SCREEN_LIMIT_MS}).catch(() => Infinity)) - start;
        ${TAKE_READS('start')}
        return { ms: ms === Infinity ? null : ms, reads: reads.map((read) => ({ ...read, start: read.start - start, end: read.end - start })) };`);
    // Infinity does not survive the driver's JSON.
    done.push({ ms: answer.ms ?? Infinity, reads: answer.reads });
  }
  return done;
}


/** Milliseconds with at least one of the requests in flight. */
export function inFlight(reads: Read[]): number {
  let total = 0;
  let reached = -Infinity;
  for (const read of [...reads].sort((a, b) => a.start - b.start)) {
    if (read.end <= reached) continue;
    total += read.end - Math.max(read.start, reached);
    reached = read.end;
  }
  return total;
}

