// Spreadsheet programs run a cell that starts with one of these characters as a formula, also in
// CSV files and in text cells of a workbook opened elsewhere. Every export goes through this pair.
const FORMULA_START = /^[=+\-@\t\r]/;

// A lone "-" (the empty-value mark of our exports) can never run, so it stays readable.
export function safeSpreadsheetText(text: string): string {
  return text !== '-' && FORMULA_START.test(text) ? `'${text}` : text;
}

// Undoes safeSpreadsheetText on import, so an exported file reads back with the texts it was made from.
export function restoreSpreadsheetText(text: string): string {
  return text.startsWith("'") && FORMULA_START.test(text.slice(1)) ? text.slice(1) : text;
}
