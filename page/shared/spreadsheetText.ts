// Spreadsheet programs run a cell that starts with one of these characters as a formula, also in
// CSV files and in text cells of a workbook opened elsewhere. Every export goes through this pair.
// Leading spaces do not stop them, and the full-width forms (＝ ＋ － ＠) count as the signs themselves.
const FORMULA_START = /^[ \u00A0\u2000-\u200A\u202F\u205F\u3000]*[=+\-@\uFF1D\uFF0B\uFF0D\uFF20]|^[\t\r]/;
// A negative number is a number, not a formula: it stays as it is.
const NEGATIVE_NUMBER = /^-\d+(\.\d+)?$/;

const runsAsFormula = (text: string) => text !== '-' && !NEGATIVE_NUMBER.test(text) && FORMULA_START.test(text);

// A lone "-" (the empty-value mark of our exports) can never run, so it stays readable.
export function safeSpreadsheetText(text: string): string {
  return runsAsFormula(text) ? `'${text}` : text;
}

// Undoes safeSpreadsheetText on import, so an exported file reads back with the texts it was made from.
export function restoreSpreadsheetText(text: string): string {
  return text.startsWith("'") && runsAsFormula(text.slice(1)) ? text.slice(1) : text;
}
