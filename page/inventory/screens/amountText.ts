// Numbers typed into the inventory forms: Persian and Arabic digits and separators are read as well as
// Latin ones. Kept in one place so the shared number field can take over.
const DIGIT_FORMS: ReadonlyArray<[from: number, to: number]> = [
  [0x06f0, 0x06f9], // Persian
  [0x0660, 0x0669], // Arabic
];

/** The text with Latin digits, "." for the decimal separator, "-" for minus and no grouping marks. */
export function latinAmountText(text: string): string {
  let out = '';
  for (const c of text.trim()) {
    const code = c.codePointAt(0)!;
    const form = DIGIT_FORMS.find(([from, to]) => code >= from && code <= to);
    if (form) out += String(code - form[0]);
    else if (c === '٫' || c === '/') out += '.';
    else if (c === '−' || c === '–') out += '-';
    else if (c === ',' || c === '٬' || c === '،' || c === ' ') continue;
    else out += c;
  }
  return out;
}

/** The number typed, or null for an empty or unreadable text. */
export function parseAmount(text: string): number | null {
  const latin = latinAmountText(text);
  if (!/^-?(\d+\.?\d*|\.\d+)$/.test(latin)) return null;
  const n = Number(latin);
  return Number.isFinite(n) ? n : null;
}
