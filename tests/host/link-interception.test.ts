// The host's link-interception script, run in a DOM as the host runs it at the start of every page.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

const script = readFileSync(resolve(__dirname, '../../src/lib/plugins/opener/link_interception.js'), 'utf8');

const opened: string[] = [];
let takenOver = false;

beforeAll(() => {
  // The test page itself never navigates or opens windows.
  const settings = (window as unknown as { happyDOM: { settings: { navigation: Record<string, boolean> } } }).happyDOM
    .settings.navigation;
  settings.disableMainFrameNavigation = true;
  settings.disableChildPageNavigation = true;
  settings.disableChildFrameNavigation = true;
  vi.stubGlobal('fetch', async (url: string, init: RequestInit) => {
    expect(url).toBe('pelmora-ipc://localhost/plugin%3Aopener%7Copen_url');
    opened.push((JSON.parse(String(init.body)) as { url: string }).url);
    return new Response('null');
  });
  new Function(script)();
  new Function(script)(); // a second run (a page reload) must not open links twice
  // Runs after the script: notes whether it took the click over, then keeps the test page from navigating.
  window.addEventListener('click', (event) => {
    takenOver = event.defaultPrevented;
    event.preventDefault();
  });
});

beforeEach(() => {
  opened.length = 0;
  document.body.innerHTML = '';
});

function clickLink(href: string, target: string, init: MouseEventInit = {}, handled = false): boolean {
  const link = document.createElement('a');
  link.href = href;
  link.target = target;
  link.innerHTML = '<span>open</span>';
  if (handled) link.addEventListener('click', (event) => event.preventDefault());
  document.body.append(link);
  const click = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...init });
  takenOver = false;
  link.querySelector('span')!.dispatchEvent(click);
  return takenOver;
}

describe('link interception', () => {
  it.each([
    ['a new-window web link', 'https://pelmora.app/download', '_blank', {}],
    ['a plain web link clicked with Ctrl', 'http://example.com/', '', { ctrlKey: true }],
    ['a plain mail link clicked with Shift', 'mailto:shop@example.com', '', { shiftKey: true }],
    ['a new-window phone link', 'tel:+982100000000', '_blank', {}],
  ])('opens %s in the default program', (_name, href, target, init) => {
    expect(clickLink(href, target, init)).toBe(true);
    expect(opened).toEqual([href]);
  });

  it.each([
    ['a link in the same window', 'https://example.com/', '', {}],
    ['a file address', 'file:///etc/passwd', '_blank', {}],
    ['a script address', 'javascript:void(0)', '_blank', {}],
    ['a click with Alt', 'https://example.com/', '_blank', { altKey: true }],
    ['a click with Meta', 'https://example.com/', '_blank', { metaKey: true }],
    ['a middle-button click', 'https://example.com/', '_blank', { button: 1 }],
  ])('leaves %s to the page', (_name, href, target, init) => {
    expect(clickLink(href, target, init)).toBe(false);
    expect(opened).toEqual([]);
  });

  it('leaves a click the page has handled itself', () => {
    clickLink('https://example.com/', '_blank', {}, true);
    expect(opened).toEqual([]);
  });
});
