// Codes made for new variants (SKUs and barcodes) keep their forms but are never handed out twice in
// an organization: a code one of its variants already carries is drawn again.
import { generateEan13Barcode } from '../printing/barcode';
import { storedCode } from '../i18n/numberEntry';
import type { Filled } from '../store/record-store';

const MAX_DRAWS = 50;

export { storedCode };

/**
 * The variants that carry a code the shop matches, as disjoint groups: a SKU, or no SKU and a barcode. A
 * SKU of spaces only is in neither: it hides the barcode and matches nothing.
 */
export const CODE_CARRIERS: ReadonlyArray<Readonly<Record<string, Filled>>> = [{ sku: 'text' }, { sku: 'none', barcode: 'text' }];

/** "SKU-" and the last six digits of the millisecond clock, the form of a SKU made by the store. */
export function clockSku(now: number = Date.now()): string {
  return `SKU-${String(now).slice(-6).padStart(6, '0')}`;
}

const sixRandomDigits = (random: () => number) => String(Math.floor(random() * 1_000_000)).padStart(6, '0');

/** "626" and a number from 100,000,000 to 999,999,999, the product editor's form. */
export function twelveDigitBarcode(random: () => number = Math.random): string {
  return `626${100_000_000 + Math.floor(random() * 900_000_000)}`;
}

/** Answers whether a code is taken in the organization (the stored variants and any already given out). */
export type CodeTaken = (code: string) => boolean | Promise<boolean>;

/** The first drawn code that is not taken; fails after many collisions rather than loop forever. */
export async function drawFreeCode(draw: (attempt: number) => string, taken: CodeTaken): Promise<string> {
  for (let attempt = 0; attempt < MAX_DRAWS; attempt++) {
    const code = draw(attempt);
    if (!(await taken(code))) return code;
  }
  throw new Error('No free variant code left to draw');
}

/** A store-made SKU: the clock's form first, then random six digits when the clock's is taken. */
export function freeSku(taken: CodeTaken, now: number = Date.now(), random: () => number = Math.random): Promise<string> {
  return drawFreeCode((attempt) => (attempt === 0 ? clockSku(now) : `SKU-${sixRandomDigits(random)}`), taken);
}

/** A barcode of the label printing (EAN-13) or of the product editor (12 digits) that is free. */
export function freeBarcode(taken: CodeTaken, form: 'ean13' | 'twelve' = 'ean13', random: () => number = Math.random): Promise<string> {
  return drawFreeCode(() => (form === 'ean13' ? generateEan13Barcode(random) : twelveDigitBarcode(random)), taken);
}

/** A taken-test over codes held in memory, which also counts the codes it hands out. */
export function takenAmong(codes: Iterable<unknown>): CodeTaken & { add(code: string): void } {
  const held = new Set<string>();
  for (const code of codes) if (code !== undefined && code !== null && code !== '') held.add(String(code).trim());
  const test = ((code: string) => held.has(code.trim())) as CodeTaken & { add(code: string): void };
  test.add = (code) => held.add(code.trim());
  return test;
}

/** A scanned or typed code as looked up: trimmed, Latin digits, lower case (codes match ignoring case). */
export function lookupCode(value: unknown): string {
  return storedCode(value).toLowerCase();
}

/** The spellings of a code a plain equality lookup tries (as typed, upper and lower case), each once. */
export function codeSpellings(value: unknown): string[] {
  const code = storedCode(value);
  return code ? [...new Set([code, code.toUpperCase(), code.toLowerCase()])] : [];
}

/** Whether the variant's SKU or barcode is the code, ignoring case and the digit set. */
export function carriesCode(variant: Readonly<Record<string, unknown>>, code: unknown): boolean {
  const wanted = lookupCode(code);
  return wanted !== '' && (lookupCode(variant.sku) === wanted || lookupCode(variant.barcode) === wanted);
}
