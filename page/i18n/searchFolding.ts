// One canonical form for search: Persian typed on Arabic keyboards, three kinds of digits, codes written with
// hyphens, underscores or slashes. Query and fields are folded alike.

const LETTER_FOLDS: ReadonlyArray<[RegExp, string]> = [
  [/[\u064A\u0649]/g, '\u06CC'], // Arabic yeh, alef maksura → Persian yeh
  [/\u0643/g, '\u06A9'], // Arabic kaf → keheh
  [/\u0629/g, '\u0647'], // teh marbuta → heh
  [/[\u0623\u0625\u0622]/g, '\u0627'], // alef with hamza or madda → alef
  [/\u0624/g, '\u0648'], // waw with hamza → waw
  [/\u0626/g, '\u06CC'], // yeh with hamza → Persian yeh
  [/[\u064B-\u065F\u0670]/g, ''], // short vowels, tanwin, shadda, sukun, superscript alef
  [/[\u200B\u200C\u200D\uFEFF]/g, ' '], // zero-width marks separate words
];

function asciiDigits(text: string): string {
  return text
    .replace(/[\u06F0-\u06F9]/g, (d) => String(d.charCodeAt(0) - 0x06f0))
    .replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x0660));
}

export function normalizeSearchText(value: unknown): string {
  if (value === undefined || value === null) return '';
  let text = String(value).toLowerCase();
  for (const [pattern, replacement] of LETTER_FOLDS) text = text.replace(pattern, replacement);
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
