// Barcodes drawn in the page: Code 128 subset B as SVG, and new EAN-13 article numbers starting "626".
import { hexColorOr } from '../shared/markup';

/** Module widths of each Code 128 symbol value (bars and spaces alternate, starting with a bar). */
export const CODE128_PATTERNS: readonly string[] = [
  '212222', '222122', '222221', '121223', '121322', '131222', '122213', '122312', '132212', '221213',
  '221312', '231212', '112232', '122132', '122231', '113222', '123122', '123221', '223211', '221132',
  '221231', '213212', '223112', '312131', '311222', '321122', '321221', '312212', '322112', '322211',
  '212123', '212321', '232121', '111323', '131123', '131321', '112313', '132113', '132311', '211313',
  '231113', '231311', '112133', '112331', '132131', '113123', '113321', '133121', '313121', '211331',
  '231131', '213113', '213311', '213131', '311123', '311321', '331121', '312113', '312311', '332111',
  '314111', '221411', '431111', '111224', '111422', '121124', '121421', '141122', '141221', '112214',
  '112412', '122114', '122411', '142112', '142211', '241211', '221114', '413111', '241112', '134111',
  '111242', '121142', '121241', '114212', '124112', '124211', '411212', '421112', '421211', '212141',
  '214121', '412121', '111143', '111341', '131141', '114113', '114311', '411113', '411311', '113141',
  '114131', '311141', '411131', '211412', '211214', '211232', '2331112',
];

const START_B = 104;
const STOP = 106;

/** Symbol values of a text in subset B: start, data, check, stop. Characters outside 32-126 become spaces. */
export function code128BValues(text: string): number[] {
  const data = Array.from({ length: text.length }, (_, i) => {
    const code = text.charCodeAt(i);
    return code >= 32 && code <= 126 ? code - 32 : 0;
  });
  const check = data.reduce((sum, value, i) => sum + value * (i + 1), START_B) % 103;
  return [START_B, ...data, check, STOP];
}

/** Module widths of the whole symbol, without quiet zones. */
export function encodeCode128B(text: string): string {
  return code128BValues(text).map((value) => CODE128_PATTERNS[value]).join('');
}

export interface BarcodeSvgOptions {
  height?: number;
  barWidth?: number;
  barColor?: string;
}

const QUIET_ZONE = 10;

export function renderBarcodeSvg(value: string, options: BarcodeSvgOptions = {}): string {
  const height = options.height ?? 40;
  const barWidth = options.barWidth ?? 1.6;
  // The colour reaches markup, so only a hex colour is taken.
  const barColor = hexColorOr(options.barColor, '#000000');
  const widths = encodeCode128B(value.trim() || '000000');

  // Positions are counted in whole modules so that long symbols gather no rounding drift.
  let modules = 0;
  const bars: string[] = [];
  for (let i = 0; i < widths.length; i++) {
    const width = Number(widths[i]) * barWidth;
    if (i % 2 === 0) {
      const x = QUIET_ZONE + modules * barWidth;
      bars.push(`<rect x="${x.toFixed(1)}" y="0" width="${width.toFixed(1)}" height="${height}" fill="${barColor}"/>`);
    }
    modules += Number(widths[i]);
  }
  const viewBox = `0 0 ${QUIET_ZONE + modules * barWidth + QUIET_ZONE} ${height}`;
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="${viewBox}" width="100%" height="${height}" ` +
    `preserveAspectRatio="none" shape-rendering="crispEdges" style="display: block; margin: 0 auto;">` +
    `${bars.join('')}</svg>`
  );
}

/**
 * The same bars as one path in one inline drawing: a printed job of hundreds of labels lays out two
 * elements per label instead of every bar as an element of its own, and no picture has to be decoded.
 */
export function renderBarcodePath(value: string, options: BarcodeSvgOptions = {}): string {
  const height = options.height ?? 40;
  const barWidth = options.barWidth ?? 1.6;
  const barColor = hexColorOr(options.barColor, '#000000');
  const widths = encodeCode128B(value.trim() || '000000');
  let modules = 0;
  let path = '';
  for (let i = 0; i < widths.length; i++) {
    const width = Number(widths[i]) * barWidth;
    if (i % 2 === 0) path += `M${(QUIET_ZONE + modules * barWidth).toFixed(1)} 0h${width.toFixed(1)}v${height}h-${width.toFixed(1)}z`;
    modules += Number(widths[i]);
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${QUIET_ZONE + modules * barWidth + QUIET_ZONE} ${height}" width="100%" height="${height}" ` +
    `preserveAspectRatio="none" shape-rendering="crispEdges" style="display:block"><path d="${path}" fill="${barColor}"/></svg>`
  );
}

/** The GS1 check digit of the first twelve digits of an EAN-13 number. */
export function ean13CheckDigit(twelveDigits: string): number {
  let sum = 0;
  for (let i = 0; i < 12; i++) sum += Number(twelveDigits[i]) * (i % 2 === 0 ? 1 : 3);
  return (10 - (sum % 10)) % 10;
}

export function generateEan13Barcode(random: () => number = Math.random): string {
  let digits = '626';
  for (let i = 0; i < 9; i++) digits += String(Math.floor(random() * 10));
  return digits + String(ean13CheckDigit(digits));
}
