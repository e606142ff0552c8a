import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const host = vi.hoisted(() => ({ inside: true, invoke: vi.fn<(command: string, args?: unknown) => Promise<unknown>>() }));
vi.mock('../store/host', () => ({ isDesktopHost: () => host.inside }));
vi.mock('../platform/bridge', () => ({ invoke: (command: string, args?: unknown) => host.invoke(command, args) }));

import { PRINT_PORTAL_ID, PRINT_STYLE_ID, printElement, printHtml } from './printService';

const portal = () => document.getElementById(PRINT_PORTAL_ID);
const style = () => document.getElementById(PRINT_STYLE_ID);

/** What the printer saw at each print: the container's text and the document title. */
let seen: Array<{ text: string | null; title: string }>;
const snapshot = () => seen.push({ text: portal()?.textContent ?? null, title: document.title });

beforeEach(() => {
  seen = [];
  document.title = 'PELMORA';
  document.body.innerHTML = '<div id="root">screen</div>';
  host.inside = true;
  host.invoke.mockReset().mockImplementation(async () => {
    snapshot();
    window.dispatchEvent(new Event('afterprint'));
    return null;
  });
  window.print = vi.fn(snapshot);
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('printHtml', () => {
  it('prints two documents started 50 ms apart, each with its own container, and puts the title back', async () => {
    const first = printHtml('<p>first</p>', { title: 'فاکتور_1' });
    await new Promise((done) => setTimeout(done, 50));
    const second = printHtml('<p>second</p>', { title: 'print_labels' });
    await Promise.all([first, second]);
    expect(seen).toEqual([
      { text: 'first', title: 'فاکتور_1' },
      { text: 'second', title: 'print_labels' },
    ]);
    expect(document.title).toBe('PELMORA');
    expect(portal()).toBeNull();
    expect(style()).toBeNull();
  });

  it('asks the host for the paper of the print, a till roll as tall as the document', async () => {
    // Whole points, rounded up: 50 mm is 141.7 pt, 30 mm 85.04 pt.
    await printHtml('<p>label</p>', { paper: { widthMm: 50, heightMm: 30 } });
    expect(host.invoke).toHaveBeenCalledWith('print_window', { page: { widthMm: 50.094, heightMm: 30.339 } });
    vi.spyOn(HTMLElement.prototype, 'scrollHeight', 'get').mockReturnValue(378); // 100.01 mm, cut 2 mm below its whole millimetre
    await printHtml('<p>receipt</p>', { paper: { widthMm: 80 } });
    expect(host.invoke).toHaveBeenLastCalledWith('print_window', { page: { widthMm: 80.081, heightMm: 103.011 } });
    await printHtml('<p>plain</p>');
    expect(host.invoke).toHaveBeenLastCalledWith('print_window', {});
  });

  it.each<[string, { widthMm: number; heightMm?: number } | undefined, boolean, boolean]>([
    // [print, paper, container as wide as the paper, kept off the screen's layout]
    ['a till roll', { widthMm: 80 }, true, false],
    ['a label', { widthMm: 50, heightMm: 30 }, false, true],
    ['the printer\'s own paper', undefined, false, false],
  ])('%s: the container is as wide as the roll, and paper of a fixed size is laid out for print only', async (_, paper, rollWide, offScreen) => {
    const rules: string[] = [];
    host.invoke.mockImplementation(async () => {
      rules.push(style()!.textContent ?? '');
      window.dispatchEvent(new Event('afterprint'));
      return null;
    });
    await printHtml('<p>doc</p>', paper ? { paper } : {});
    const [printed] = rules;
    expect(printed!.includes(`#${PRINT_PORTAL_ID} { width: 80mm !important;`)).toBe(rollWide);
    expect(printed!.includes(`@media screen { #${PRINT_PORTAL_ID} { display: none !important; } }`)).toBe(offScreen);
  });

  it('falls back to the window\'s print with the container in place when the host fails', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    host.invoke.mockRejectedValue(new Error('window main not found'));
    window.print = vi.fn(() => {
      snapshot();
      window.dispatchEvent(new Event('afterprint'));
    });
    await printHtml('<p>doc</p>');
    expect(seen).toEqual([{ text: 'doc', title: 'PELMORA' }]);
    expect(warn).toHaveBeenCalledWith(expect.stringContaining('[PrintHelper]'), expect.any(Error));
  });

  it('rejects when neither the host nor the window printed, and cleans up at once', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    host.inside = false;
    window.print = vi.fn(() => {
      throw new Error('print blocked');
    });
    await expect(printHtml('<p>doc</p>', { title: 'x' })).rejects.toThrow('Neither the host nor the window printed');
    expect(portal()).toBeNull();
    expect(document.title).toBe('PELMORA');
    // The queue goes on after a failed print.
    window.print = vi.fn(() => {
      snapshot();
      window.dispatchEvent(new Event('afterprint'));
    });
    await printHtml('<p>next</p>');
    expect(seen).toEqual([{ text: 'next', title: 'PELMORA' }]);
  });

  it('waits for the pictures of the document before printing', async () => {
    vi.spyOn(HTMLImageElement.prototype, 'complete', 'get').mockReturnValue(false);
    const printing = printHtml('<img id="logo" src="logo.png"><p>doc</p>');
    await new Promise((done) => setTimeout(done, 30));
    expect(host.invoke).not.toHaveBeenCalled();
    portal()!.querySelector('img')!.dispatchEvent(new Event('load'));
    await printing;
    expect(host.invoke).toHaveBeenCalledTimes(1);
  });
});

describe('printElement', () => {
  it('prints the children of the element, not the element itself', async () => {
    document.body.insertAdjacentHTML('beforeend', '<section id="labels" class="outer"><b>label</b></section>');
    await printElement('labels');
    expect(seen).toEqual([{ text: 'label', title: 'PELMORA' }]);
  });

  it.each([
    ['en', 'ltr'],
    ['fa', 'rtl'],
  ])('prints a part of the screen in the screen\'s language and direction (%s)', async (lang, dir) => {
    document.body.insertAdjacentHTML('beforeend', `<main lang="${lang}" dir="${dir}"><section id="statement">balance</section></main>`);
    let printed: { dir?: string; lang?: string } = {};
    window.print = vi.fn(() => {
      printed = { dir: portal()?.dir, lang: portal()?.lang };
      window.dispatchEvent(new Event('afterprint'));
    });
    host.inside = false;
    await printElement('statement');
    expect(printed).toEqual({ dir, lang });
  });

  it('refuses a missing element instead of printing the whole screen', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(printElement('nowhere')).rejects.toThrow('Element not found for print: nowhere');
    expect(host.invoke).not.toHaveBeenCalled();
    expect(window.print).not.toHaveBeenCalled();
  });
});
