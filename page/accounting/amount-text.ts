// Amounts typed by hand: Persian and Arabic digits count as digits, group separators are ignored, and
// "." or the Persian decimal mark end the whole part. Kept in one place until the shared number field
// of the UI kit takes it over.
const PERSIAN = '۰۱۲۳۴۵۶۷۸۹';
const ARABIC = '٠١٢٣٤٥٦٧٨٩';

/** The text with every Persian or Arabic digit written as an ASCII digit. */
export function latinDigits(text: string): string {
  return text.replace(/[۰-۹٠-٩]/g, (d) => String(PERSIAN.includes(d) ? PERSIAN.indexOf(d) : ARABIC.indexOf(d)));
}

/** What the amount field keeps of a typed text: digits (any script) and one decimal mark. */
export function cleanAmountText(text: string): string {
  const latin = latinDigits(text).replace(/[٫]/g, '.').replace(/[^0-9.]/g, '');
  const [whole = '', ...rest] = latin.split('.');
  return rest.length > 0 ? `${whole}.${rest.join('')}` : whole;
}

/** The amount a typed text stands for; null when it holds no number. */
export function parseAmount(text: string): number | null {
  const clean = cleanAmountText(text);
  if (clean === '' || clean === '.') return null;
  const value = Number(clean);
  return Number.isFinite(value) ? value : null;
}
