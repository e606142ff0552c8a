import { describe, expect, it } from 'vitest';
// The jsbarcode package serves as an independent reference for the symbol table and the check value.
import CODE128B from 'jsbarcode/bin/barcodes/CODE128/CODE128B.js';
import { code128BValues, CODE128_PATTERNS, ean13CheckDigit, encodeCode128B, generateEan13Barcode, renderBarcodeSvg } from './barcode';

const toModules = (widths: string) =>
  [...widths].map((w, i) => (i % 2 === 0 ? '1' : '0').repeat(Number(w))).join('');

// The package is CommonJS: depending on the loader the class is the export or its `default`.
const Encoder = ((CODE128B as unknown as { default?: typeof CODE128B }).default ?? CODE128B);
const reference = (text: string): string => new Encoder(text, {}).encode().data;

describe('Code 128 subset B', () => {
  it.each(['abc', 'PLM-TSHIRT-RED-M', '6261234567897', ' !~{}|', 'a'.repeat(40)])('matches the reference bars for %j', (text) => {
    expect(toModules(encodeCode128B(text))).toBe(reference(text));
  });

  it('has every symbol of the table right, by encoding each printable character', () => {
    for (let code = 32; code <= 126; code++) {
      const text = String.fromCharCode(code);
      expect(toModules(encodeCode128B(text))).toBe(reference(text));
    }
    expect(CODE128_PATTERNS).toHaveLength(107);
    expect(CODE128_PATTERNS.slice(0, 106).every((p) => [...p].reduce((s, d) => s + Number(d), 0) === 11)).toBe(true);
  });

  it('checks "abc" with 90 in 68 modules', () => {
    expect(code128BValues('abc')).toEqual([104, 65, 66, 67, 90, 106]);
    expect(toModules(encodeCode128B('abc'))).toHaveLength(68);
  });

  it('encodes Persian digits and letters as spaces', () => {
    expect(code128BValues('۱۲')).toEqual(code128BValues('  '));
    expect(encodeCode128B('۱۲۳')).not.toBe(encodeCode128B('123'));
  });
});

describe('renderBarcodeSvg', () => {
  const rects = (svg: string) => svg.match(/<rect /g)?.length ?? 0;

  it('draws 49 bars over 178 modules for a 13-digit number', () => {
    const svg = renderBarcodeSvg('6261234567897');
    expect(rects(svg)).toBe(49);
    expect(svg).toMatch(/viewBox="0 0 304\.8 40"/); // 10 + 178 × 1.6 + 10
  });

  it('takes the defaults and draws blank values as "000000"', () => {
    expect(renderBarcodeSvg('   ')).toBe(renderBarcodeSvg('000000'));
    const svg = renderBarcodeSvg('A');
    expect(svg).toMatch(/^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" viewBox="0 0 [\d.]+ 40" width="100%" height="40"/);
    expect(svg).toContain('<rect x="10.0" y="0" width="3.2" height="40" fill="#000000"/>');
    expect(svg.endsWith('</svg>')).toBe(true);
  });

  it('keeps anything but a hex colour out of the markup', () => {
    expect(renderBarcodeSvg('A', { barColor: '#1a2b3c' })).toContain('fill="#1a2b3c"');
    expect(renderBarcodeSvg('A', { barColor: 'red" onload="x' })).not.toContain('onload');
  });
});

describe('EAN-13 numbers', () => {
  it('computes the GS1 check digit', () => {
    expect(ean13CheckDigit('626123456789')).toBe(7);
    expect(ean13CheckDigit('400638133393')).toBe(1); // a published GS1 example: 4006381333931
  });

  it('generates 13 digits starting 626 with a valid check digit', () => {
    for (let i = 0; i < 200; i++) {
      const n = generateEan13Barcode();
      expect(n).toMatch(/^626\d{10}$/);
      expect(Number(n[12])).toBe(ean13CheckDigit(n));
    }
    expect(generateEan13Barcode(() => 0.999)).toBe('6269999999991');
  });
});
