// Steps the desktop tests share: scripts that look for and press page elements, fields filled the way
// React sees a user's typing, a sign-in against a cloud service at a given address, the fake service with
// a shop owner to sign in as, the window for a whole file and work on the device's own database.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll } from 'vitest';
import { startFakeCloud, type FakeCloud } from '../fake-cloud/server.mjs';
import { startDesktop, type Desktop, type DesktopOptions } from './desktop';
import { useStarted } from './fileScope';

export const present = (selector: string) => `return document.querySelector(${JSON.stringify(selector)}) !== null`;
export const click = (selector: string) => `document.querySelector(${JSON.stringify(selector)}).click()`;

/** Defines `type(field, value)` for the script that follows it: sets an input's or select's value and tells React. */
export const TYPE = `const type = (field, value) => {
  const proto = field instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, value);
  field.dispatchEvent(new Event(field instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
};`;

/** Points the page at the cloud service, signs in on its form and waits for the application. */
export async function signInWithCloud(window: Desktop, cloudUrl: string, email: string, password: string): Promise<void> {
  await window.waitFor(present('input[type=email]'), 30_000);
  await window.execute(`localStorage.setItem('pelmora_cloud_url', arguments[0])`, cloudUrl);
  // A fresh start of the page, so the cloud client reads the address.
  await window.navigate(await window.currentUrl());
  await window.waitFor(present('form input[type=email]') + ` && document.querySelector('form input[type=password]') !== null`, 30_000);
  await window.execute(
    `${TYPE}
     type(document.querySelector('input[type=email]'), arguments[0]);
     type(document.querySelector('input[type=password]'), arguments[1]);
     document.querySelector('form button[type=submit]').click();`,
    email,
    password,
  );
  await window.waitFor(present('[data-testid=app-layout]'), 30_000);
}

/** Opens a route as a shop owner does: its group in the sidebar, then its entry once shown. */
export async function sidebarTo(window: Desktop, group: string, route: string): Promise<void> {
  await window.execute(click(`#tour-nav-${group}`));
  await window.waitFor(present(`[data-route="${route}"]`));
  await window.execute(click(`[data-route="${route}"]`));
}

export interface OwnerCloud {
  readonly cloud: FakeCloud;
  /** Signs the window in as the owner (see signInWithCloud). */
  signIn(window: Desktop): Promise<void>;
}

/** For a test file: the fake cloud service holding one shop owner (`email`) and the owner's organization. */
export function useOwnerCloud(email: string, organization: { name: string; slug: string }): OwnerCloud {
  const password = 'secret-pass-1';
  const started = useStarted(
    async () => {
      const cloud = await startFakeCloud();
      const owner = cloud.control.addUser({ email, password, first_name: 'سارا', last_name: 'احمدی' });
      cloud.control.addOrganization(organization, owner.id);
      return { cloud };
    },
    ({ cloud }) => cloud.stop(),
  );
  return {
    get cloud() {
      return started.cloud;
    },
    signIn: (window) => signInWithCloud(window, started.cloud.url, email, password),
  };
}

/** For a test file: one program window, started before its tests and ended after them. */
export function useDesktopWindow(options: DesktopOptions = {}): { readonly window: Desktop } {
  return useStarted(
    async () => ({ window: await startDesktop(options) }),
    ({ window }) => window.quit(),
  );
}

export interface KeptFolders {
  /** The environment that points the program at the kept folders. */
  readonly env: Record<string, string>;
  /** The program started here last, while it runs. */
  readonly current: Desktop | undefined;
  /** Ends the program started here, if one runs, and starts it again on the kept folders, its automation ready. */
  start(): Promise<Desktop>;
}

/**
 * For a test file: one set of XDG folders for every start of the program, so that its database and web
 * storage outlive each run. The program started last is ended and the folders removed after the tests.
 */
export function useKeptFolders(prefix: string): KeptFolders {
  let home = '';
  let env: Record<string, string> = {};
  let desktop: Desktop | undefined;
  beforeAll(() => {
    home = mkdtempSync(join(tmpdir(), prefix));
    env = { XDG_CONFIG_HOME: join(home, 'config'), XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache') };
  });
  afterAll(async () => {
    await desktop?.quit();
    if (home) rmSync(home, { recursive: true, force: true });
  });
  return {
    get env() {
      return env;
    },
    get current() {
      return desktop;
    },
    async start() {
      await desktop?.quit();
      desktop = undefined;
      desktop = await startDesktop({ env });
      await desktop.waitFor('return !!window.__pelmoraAutomation');
      return desktop;
    },
  };
}

/**
 * Puts the page on the device's own database and runs `body` there: an async function body with
 * `manager` (the storage manager), `adapter` (its adapter, ready) and `org` (the active organization's id)
 * in scope. Answers its value; a failure in the page fails the caller with the page's error.
 */
export async function onDeviceDatabase<T = unknown>(window: Desktop, body: string): Promise<T> {
  const answer = await window.executeAsync<{ value?: T; error?: string }>(
    `const done = arguments[arguments.length - 1];
     const manager = window.__pelmoraAutomation.storageManager;
     manager.setMode('local_offline');
     const adapter = manager.getAdapter();
     const org = Number(localStorage.getItem('pelmora_active_org_id'));
     (async () => { await adapter.init(); ${body} })().then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`,
  );
  if (answer.error !== undefined) throw new Error(answer.error);
  return answer.value as T;
}

/** Runs `body` (an async function body) in the page and answers its value; the page's error fails the caller. */
export async function inPage<T>(window: Desktop, body: string): Promise<T> {
  const answer = await window.executeAsync<{ value?: T; error?: string }>(
    `const done = arguments[arguments.length - 1];
     (async () => { ${body} })().then((value) => done({ value }), (error) => done({ error: String((error && error.stack) || error) }));`,
  );
  if (answer.error !== undefined) throw new Error(answer.error);
  return answer.value as T;
}

/** Scans a code into the till's field, as a scanner does. */
export const scanAtTill = (window: Desktop, code: string) =>
  inPage(
    window,
    `const input = document.querySelector('[data-testid=pos-scan]');
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, ${JSON.stringify(code)});
     input.dispatchEvent(new Event('input', { bubbles: true }));
     input.form.requestSubmit();`,
  );

/** Sells what the cart holds; answers the sale's number once the success dialog shows it (left open). */
export async function sellCart(window: Desktop): Promise<string> {
  await window.execute(click('[data-testid=pos-submit]'));
  await window.waitFor(present('[data-testid=pos-success-number]'), 30_000);
  return window.execute<string>(`return document.querySelector('[data-testid=pos-success-number]').textContent`);
}

/** Closes the success dialog for the next sale. */
export async function nextSale(window: Desktop): Promise<void> {
  await window.execute(click('[data-testid=pos-next-order]'));
  await window.waitFor(`return !document.querySelector('[data-testid=pos-success]')`);
}

/** Fills the field whose label reads `label` (a required mark aside). */
export const fill = (desktop: Desktop, label: string, value: string) =>
  desktop.execute(
    `${TYPE}
     const label = [...document.querySelectorAll('label')].find((l) => l.textContent.replace('*', '').trim() === arguments[0]);
     type(label.control ?? label.parentElement.querySelector('input'), arguments[1]);`,
    label,
    value,
  );
