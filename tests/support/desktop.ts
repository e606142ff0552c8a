// Drives the real desktop window through WebKitWebDriver (W3C WebDriver over HTTP).
//
//   const desktop = await startDesktop({ printToPdf: true });
//   const version = await desktop.invoke('plugin:app|version');      // { ok, status, value }
//   const title = await desktop.execute<string>('return document.title');
//   await desktop.quit();
//
// Each desktop gets fresh XDG folders (config, data, cache) under `desktop.home`, so the program starts
// with an empty database and empty web storage. DISPLAY must name an X server (scripts/test.sh starts Xvfb).
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { freePort } from './freePort.mjs';

export const HOST_BINARY = resolve('build/pelmora');

export interface DesktopOptions {
  /** Prints go into numbered PDF files in `desktop.pdfFolder` instead of the print dialog. */
  printToPdf?: boolean;
  /** Further environment of the program. */
  env?: Record<string, string>;
  /** The program to start instead of build/pelmora (a wrapper script, say); it gets "--automation". */
  binary?: string;
}

export interface BridgeAnswer {
  ok: boolean;
  status: number;
  /** The decoded JSON answer, or the error text of a refusal. */
  value: unknown;
}

export interface Desktop {
  /** Root of this run's XDG folders: config/, data/, cache/. */
  home: string;
  configFolder: string;
  dataFolder: string;
  pdfFolder: string;
  /** The driver's process: the program it started, and whatever that starts, run under it. */
  driverPid: number;
  /** Addresses the program handed to the system's opener (written here instead of opening them). */
  openedAddresses(): string[];
  /** Runs `script` (a function body) in the page and answers its return value. */
  execute<T = unknown>(script: string, ...args: unknown[]): Promise<T>;
  /** Runs `script` in the page; it answers by calling its last argument (`arguments[arguments.length - 1]`). */
  executeAsync<T = unknown>(script: string, ...args: unknown[]): Promise<T>;
  /** Posts a command to the bridge from the page, as the page's own bridge client does. */
  invoke(command: string, args?: Record<string, unknown>): Promise<BridgeAnswer>;
  navigate(url: string): Promise<void>;
  currentUrl(): Promise<string>;
  windowTitle(): Promise<string>;
  windowRect(): Promise<{ x: number; y: number; width: number; height: number }>;
  /** Sets the window's size, as a user dragging its corner does. */
  resize(width: number, height: number): Promise<void>;
  /** A PNG of the window's page, taken once its fonts are loaded and the next frames are painted. */
  screenshot(): Promise<Buffer>;
  /** Waits until `script` answers a truthy value (polled every 100 ms, up to `timeoutMs`). */
  waitFor<T = unknown>(script: string, timeoutMs?: number): Promise<T>;
  /** Chooses a file on disk in the page's file field `selector`, as a user does in the file dialog. */
  chooseFile(selector: string, path: string): Promise<void>;
  /** Ends the session (the program with it), stops the driver and removes the XDG folders. */
  quit(): Promise<void>;
}


const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

class WebDriverError extends Error {}

async function call<T>(base: string, method: string, path: string, body?: unknown): Promise<T> {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = (await response.json()) as { value: T & { error?: string; message?: string } };
  if (!response.ok) {
    throw new WebDriverError(`${method} ${path}: ${answer.value?.error ?? response.status} ${answer.value?.message ?? ''}`);
  }
  return answer.value;
}

async function waitForDriver(base: string, driver: ChildProcess): Promise<void> {
  for (let tries = 0; tries < 100; tries++) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended with ${driver.exitCode}`);
    try {
      const status = await call<{ ready: boolean }>(base, 'GET', '/status');
      if (status.ready) return;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  throw new Error('WebKitWebDriver did not start');
}

export async function startDesktop(options: DesktopOptions = {}): Promise<Desktop> {
  if (!process.env.DISPLAY) throw new Error('DISPLAY is not set: run the desktop tests through scripts/test.sh');
  const home = mkdtempSync(join(tmpdir(), 'pelmora-desktop-'));
  const folders = { configFolder: join(home, 'config'), dataFolder: join(home, 'data'), pdfFolder: join(home, 'pdf') };
  const port = await freePort();
  const base = `http://127.0.0.1:${port}`;
  // The driver starts the program with its own environment.
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: {
      ...process.env,
      XDG_CONFIG_HOME: folders.configFolder,
      XDG_DATA_HOME: folders.dataFolder,
      XDG_CACHE_HOME: join(home, 'cache'),
      MESA_SHADER_CACHE_DISABLE: 'true',
      PELMORA_OPEN_URL_LOG: join(home, 'opened.txt'),
      ...(options.printToPdf ? { PELMORA_PRINT_TO_PDF_DIR: folders.pdfFolder } : {}),
      ...options.env,
    },
    stdio: 'ignore',
  });
  const stopDriver = () => {
    if (driver.exitCode === null) driver.kill();
    // The program's web processes may still write into their folders for a moment after it ends; a
    // leftover temporary folder is harmless and must not fail the run.
    try {
      rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (error) {
      console.warn('[desktop] temporary folder left behind:', (error as Error).message);
    }
  };
  let sessionId: string;
  try {
    await waitForDriver(base, driver);
    const session = await call<{ sessionId: string }>(base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: options.binary ?? HOST_BINARY, args: ['--automation'] },
        },
      },
    });
    sessionId = session.sessionId;
    await call(base, 'POST', `/session/${sessionId}/timeouts`, { script: 60_000 });
  } catch (error) {
    stopDriver();
    throw error;
  }
  const session = (method: string, path: string, body?: unknown) =>
    call<unknown>(base, method, `/session/${sessionId}${path}`, body);

  const desktop: Desktop = {
    home,
    ...folders,
    driverPid: driver.pid!,
    openedAddresses: () => {
      try {
        return readFileSync(join(home, 'opened.txt'), 'utf8').split('\n').filter(Boolean);
      } catch {
        return [];
      }
    },
    execute: async (script, ...args) => (await session('POST', '/execute/sync', { script, args })) as never,
    executeAsync: async (script, ...args) => (await session('POST', '/execute/async', { script, args })) as never,
    invoke: (command, args = {}) =>
      desktop.executeAsync<BridgeAnswer>(
        `const [command, args, done] = arguments;
         fetch('pelmora-ipc://localhost/' + encodeURIComponent(command), {
           method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(args),
         }).then(async (response) => {
           const text = await response.text();
           done({ ok: response.ok, status: response.status, value: text === '' ? null : JSON.parse(text) });
         }, (error) => done({ ok: false, status: 0, value: String(error) }));`,
        command,
        args,
      ),
    navigate: async (url) => {
      await session('POST', '/url', { url });
    },
    currentUrl: async () => (await session('GET', '/url')) as string,
    windowTitle: async () => (await session('GET', '/title')) as string,
    windowRect: async () => (await session('GET', '/window/rect')) as never,
    resize: async (width, height) => {
      await session('POST', '/window/rect', { width, height });
    },
    screenshot: async () => {
      // A page that has just been built is painted a few frames later; its font may still be loading. The
      // driver's screenshot then waits for the page's next drawing, which a page drawn on the CPU with
      // nothing new to draw never makes: a transparent dot changes its (still transparent) colour every
      // frame until the picture is taken, and goes again after it.
      await desktop.executeAsync(
        `const done = arguments[0];
         document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => {
           const dot = document.createElement('div');
           dot.setAttribute('aria-hidden', 'true');
           dot.style.cssText = 'position: fixed; left: 0; top: 0; width: 1px; height: 1px; pointer-events: none';
           document.documentElement.append(dot);
           let frame = 0;
           const redraw = () => {
             dot.style.backgroundColor = frame++ % 2 ? 'rgba(0, 0, 0, 0)' : 'rgba(255, 255, 255, 0)';
             window.__pelmoraShotFrame = requestAnimationFrame(redraw);
           };
           redraw();
           window.__pelmoraShotDot = dot;
           done();
         }, 50))));`,
      );
      try {
        return Buffer.from((await session('GET', '/screenshot')) as string, 'base64');
      } finally {
        await desktop.execute(
          `cancelAnimationFrame(window.__pelmoraShotFrame);
           window.__pelmoraShotDot.remove();
           delete window.__pelmoraShotFrame;
           delete window.__pelmoraShotDot;`,
        );
      }
    },
    waitFor: async (script, timeoutMs = 30_000) => {
      const until = Date.now() + timeoutMs;
      for (;;) {
        const value = await desktop.execute(script);
        if (value) return value as never;
        if (Date.now() > until) throw new Error(`timed out waiting for: ${script}`);
        await sleep(100);
      }
    },
    chooseFile: async (selector, path) => {
      const found = (await session('POST', '/element', { using: 'css selector', value: selector })) as Record<string, string>;
      await session('POST', `/element/${Object.values(found)[0]}/value`, { text: path });
    },
    quit: async () => {
      try {
        await session('DELETE', '');
      } finally {
        stopDriver();
      }
    },
  };
  return desktop;
}
