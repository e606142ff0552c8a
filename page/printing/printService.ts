// The one way the page prints: the document goes into an off-screen container that a print style sheet
// alone shows, then the host's print command prints the window (the window's own print in a browser, and
// whenever the host fails). Prints run one after another, so a second print never replaces the first.
import { invoke } from '../platform/bridge';
import { isDesktopHost } from '../store/host';
import { printStyleSheet } from './printStyles';

export interface PrintOptions {
  /** The document title while the print runs (the default file name of a PDF). */
  title?: string;
  /** Print-only rules placed after every standard rule, such as an `@page` size. */
  extraStyles?: string;
  /**
   * The paper of this print in mm, without margins. Without a height it is a till roll as tall as the
   * document, measured once the document is laid out. The host gets the size itself, since its web
   * engine lays pages out on the printer's paper whatever the CSS says.
   */
  paper?: { widthMm: number; heightMm?: number };
  /** The document's writing direction and language; right to left in Persian unless given. */
  dir?: 'rtl' | 'ltr';
  lang?: string;
}

interface Paper {
  widthMm: number;
  heightMm: number;
}

export const PRINT_PORTAL_ID = 'pelmora-active-print-portal';
export const PRINT_STYLE_ID = 'pelmora-active-print-style';

/** A print left without "afterprint" is cleaned up after this long. */
const CLEANUP_AFTER_MS = 120_000;
/** Pictures and fonts of a document get this long to load before it prints as it is. */
const CONTENT_WAIT_MS = 10_000;
/** After a print has been handed over, the next one waits this long at most for "afterprint". */
const SETTLE_WAIT_MS = 5_000;

export class PrintError extends Error {
  constructor(message: string, cause?: unknown) {
    super(message, { cause });
    this.name = 'PrintError';
  }
}

const delay = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/** The next frame, or a short pause where frames do not come (a hidden window). */
const nextFrame = () =>
  new Promise<void>((done) => {
    const timer = setTimeout(done, 50);
    requestAnimationFrame(() => {
      clearTimeout(timer);
      done();
    });
  });

/** The print font, loaded before printing: the page itself may not have used it yet (English). */
const PRINT_FONT = '16px Vazirmatn';

async function contentLoaded(container: HTMLElement, laidOut: boolean): Promise<void> {
  // Reading the layout starts the loads of the fonts the document uses; a document not laid out on screen
  // loads the print font by name.
  if (laidOut) void container.offsetHeight;
  const printFont = laidOut ? undefined : document.fonts?.load(PRINT_FONT).then(() => undefined, () => undefined);
  const images = [...container.querySelectorAll('img')].filter((img) => !img.complete);
  const loads = images.map(
    (img) =>
      new Promise<void>((done) => {
        img.addEventListener('load', () => done(), { once: true });
        img.addEventListener('error', () => done(), { once: true });
      }),
  );
  const fonts = document.fonts?.ready.then(() => undefined) ?? Promise.resolve();
  await Promise.race([Promise.all([...loads, fonts, printFont]), delay(CONTENT_WAIT_MS)]);
  await nextFrame();
}

const MM_PER_CSS_PIXEL = 25.4 / 96;

const MM_PER_POINT = 25.4 / 72;

// PDF pages are whole points; paper rounded down would push a hair of a full-page label onto a blank
// second page, so sizes are rounded up to the next whole point.
const wholePointsUp = (mm: number) => Number((Math.ceil(mm / MM_PER_POINT - 1e-6) * MM_PER_POINT).toFixed(3));

function paperOf(container: HTMLElement, paper: NonNullable<PrintOptions['paper']>): Paper {
  const contentHeight = () => Math.max(container.scrollHeight, ...[...container.children].map((child) => child.getBoundingClientRect().height));
  // A roll is cut two millimetres below the document, so rounding never pushes the last line onto a second page.
  const heightMm = paper.heightMm ?? Math.max(10, Math.ceil(contentHeight() * MM_PER_CSS_PIXEL) + 2);
  return { widthMm: wholePointsUp(paper.widthMm), heightMm: wholePointsUp(heightMm) };
}

const paperRule = ({ widthMm, heightMm }: Paper) => `@page { size: ${widthMm}mm ${heightMm}mm; margin: 0mm; }`;

// WebKit fits the document's width to the paper and cuts pages at the paper's height times that scale: on
// a roll, a document narrower than the paper (a 78 mm receipt on 80 mm) is scaled up and its last lines
// spill onto a blank second page. A roll's print container is therefore exactly as wide as the paper, in
// print and while it is measured.
const rollWidthRule = (widthMm: number) => `#${PRINT_PORTAL_ID} { width: ${widthMm}mm !important; max-width: none !important; }`;
const isRoll = (paper: PrintOptions['paper']): paper is { widthMm: number } => paper !== undefined && paper.heightMm === undefined;

function afterPrintOrTimeout(ms: number): { done: Promise<void>; cancel: () => void } {
  let cancel = () => {};
  const done = new Promise<void>((resolve) => {
    const finish = () => {
      clearTimeout(timer);
      window.removeEventListener('afterprint', finish);
      resolve();
    };
    const timer = setTimeout(finish, ms);
    window.addEventListener('afterprint', finish);
    cancel = finish;
  });
  return { done, cancel };
}

/** Prints through the host; false when the host cannot (not inside it, or the command failed). */
async function printThroughHost(paper: Paper | undefined): Promise<boolean> {
  if (!isDesktopHost()) return false;
  try {
    await invoke('print_window', paper ? { page: paper } : {});
    return true;
  } catch (error) {
    console.warn('[PrintHelper] Native print command failed, falling back to window.print():', error);
    return false;
  }
}

function printThroughWindow(): void {
  window.focus();
  window.print();
}

// Prints may overlap (the next starts while the previous still waits for "afterprint"): the title they
// found is put back once, when the last of them is done.
let printsOpen = 0;
let titleAtRest = '';

function openPrint(title: string | undefined): () => void {
  if (printsOpen++ === 0) titleAtRest = document.title;
  document.title = title || titleAtRest;
  let open = true;
  return () => {
    if (!open) return;
    open = false;
    if (--printsOpen === 0) document.title = titleAtRest;
  };
}

async function runPrint(html: string, options: PrintOptions): Promise<void> {
  document.getElementById(PRINT_PORTAL_ID)?.remove();
  document.getElementById(PRINT_STYLE_ID)?.remove();

  const style = document.createElement('style');
  style.id = PRINT_STYLE_ID;
  const rollWidth = isRoll(options.paper) ? rollWidthRule(options.paper.widthMm) : '';
  // Paper of a fixed size needs no measuring: the document is laid out once, for print, which for hundreds
  // of labels saves a whole layout of them on screen.
  const fixedPaper = options.paper !== undefined && !rollWidth;
  const onScreen = rollWidth ? `\n@media screen { ${rollWidth} }` : fixedPaper ? `\n@media screen { #${PRINT_PORTAL_ID} { display: none !important; } }` : '';
  style.textContent = printStyleSheet(options.extraStyles) + onScreen;
  const container = document.createElement('div');
  container.id = PRINT_PORTAL_ID;
  container.dir = options.dir ?? 'rtl';
  container.lang = options.lang ?? 'fa';
  container.innerHTML = html;
  const closePrint = openPrint(options.title);
  document.head.appendChild(style);
  document.body.appendChild(container);

  let paper: Paper | undefined;
  const cleanUp = () => {
    container.remove();
    style.remove();
    closePrint();
  };
  try {
    await contentLoaded(container, !fixedPaper);
    paper = options.paper ? paperOf(container, options.paper) : undefined;
    // Before the caller's own rules, so that they may still set margins.
    if (paper) style.textContent = printStyleSheet(`${paperRule(paper)}\n${rollWidth}\n${options.extraStyles ?? ''}`) + onScreen;
  } catch (error) {
    cleanUp();
    throw new PrintError('Printing could not be prepared', error);
  }

  // Listening starts before the print, since a browser's print fires "afterprint" before it returns.
  const settled = afterPrintOrTimeout(CLEANUP_AFTER_MS);
  if (!(await printThroughHost(paper))) {
    try {
      printThroughWindow();
    } catch (error) {
      console.error('[PrintHelper] window.print() failed:', error);
      settled.cancel();
      cleanUp();
      throw new PrintError('Neither the host nor the window printed', error);
    }
  }
  // The next print may start once this one is done; the container stays until then (or the long limit).
  const handedOver = Promise.race([settled.done, delay(SETTLE_WAIT_MS)]);
  void settled.done.then(cleanUp);
  await handedOver;
}

let queue: Promise<unknown> = Promise.resolve();

/** Prints the markup; resolves once it has been printed, rejects when neither the host nor the window printed. */
export function printHtml(html: string, options: PrintOptions = {}): Promise<void> {
  const job = queue.then(() => runPrint(html, options));
  queue = job.catch(() => undefined);
  return job;
}

/**
 * Prints the children of an element (by id or the element itself); a missing element is refused. A part
 * of the screen prints in the screen's language and direction, an English statement left to right.
 */
export function printElement(target: string | HTMLElement, options: PrintOptions = {}): Promise<void> {
  const element = typeof target === 'string' ? document.getElementById(target) : target;
  if (!element) {
    console.warn('[PrintHelper] Element not found for print:', target);
    return Promise.reject(new PrintError(`Element not found for print: ${String(target)}`));
  }
  const dir = element.closest('[dir]')?.getAttribute('dir');
  const lang = element.closest('[lang]')?.getAttribute('lang');
  return printHtml(element.innerHTML, {
    ...(dir === 'ltr' || dir === 'rtl' ? { dir } : {}),
    ...(lang ? { lang } : {}),
    ...options,
  });
}

export const PrintHelper = { printHtml, printElement };
