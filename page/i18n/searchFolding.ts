// One canonical form for search: Persian typed on Arabic keyboards, three kinds of digits, codes written with
// hyphens, underscores or slashes. Query and fields are folded alike.

const DIACRITICS = Array.from({ length: 0x065f - 0x064b + 1 }, (_, i) => String.fromCharCode(0x064b + i)).join('') + '\u0670';

/**
 * Letter folds as data, so that a database can fold stored text the same way: every character of
 * `from` becomes `to`. No `to` is itself folded, so the order does not matter.
 */
export const LETTER_FOLDS: ReadonlyArray<{ readonly from: string; readonly to: string }> = [
  { from: '\u064A\u0649\u0626', to: '\u06CC' }, // Arabic yeh, alef maksura, yeh with hamza → Persian yeh
  { from: '\u0643', to: '\u06A9' }, // Arabic kaf → keheh
  { from: '\u0629', to: '\u0647' }, // teh marbuta → heh
  { from: '\u0623\u0625\u0622', to: '\u0627' }, // alef with hamza or madda → alef
  { from: '\u0624', to: '\u0648' }, // waw with hamza → waw
  { from: DIACRITICS, to: '' }, // short vowels, tanwin, shadda, sukun, superscript alef
  { from: '\u200B\u200C\u200D\uFEFF', to: ' ' }, // zero-width marks separate words
];

const FOLD_PATTERNS = LETTER_FOLDS.map(({ from, to }) => [new RegExp(`[${from}]`, 'g'), to] as const);

function asciiDigits(text: string): string {
  return text
    .replace(/[\u06F0-\u06F9]/g, (d) => String(d.charCodeAt(0) - 0x06f0))
    .replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660));
}

export function normalizeSearchText(value: unknown): string {
  if (value === undefined || value === null) return '';
  let text = String(value).toLowerCase();
  for (const [pattern, replacement] of FOLD_PATTERNS) text = text.replace(pattern, replacement);
  return asciiDigits(text)
    .replace(/[-_/\\]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
}

/** Every word of the query occurs somewhere in the joined fields; an empty query matches everything. */
export function matchesSearch(query: unknown, ...fields: unknown[]): boolean {
  if (query === undefined || query === null || query === '') return true;
  const folded = normalizeSearchText(query);
  if (!folded) return true;
  const haystack = normalizeSearchText(
    fields.filter((field) => field !== undefined && field !== null).map(String).join(' '),
  );
  return folded.split(' ').every((token) => haystack.includes(token));
}
