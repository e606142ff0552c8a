// CSV files of the exports: a UTF-8 byte-order mark (so spreadsheet programs read Persian), every line
// ended by a line feed, text cells quoted with inner quotes doubled and guarded against formulas, numbers
// written as numbers. File names end in the current UTC day.
import { offerDownload } from './download';
import { safeSpreadsheetText } from './spreadsheetText';

export type CsvCell = string | number | boolean | null | undefined;

const BYTE_ORDER_MARK = '\uFEFF';

function csvCell(value: CsvCell): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : '';
  const text = safeSpreadsheetText(String(value));
  return `"${text.includes('"') ? text.replace(/"/g, '""') : text}"`;
}

/** The whole file's text: the header row, then one line per row (`finalLineEnd: false` leaves the last line open). */
export function csvText(header: readonly string[], rows: Iterable<readonly CsvCell[]>, options: { finalLineEnd?: boolean } = {}): string {
  const lines = [header.map(csvCell).join(',')];
  for (const row of rows) lines.push(row.map(csvCell).join(','));
  return `${BYTE_ORDER_MARK}${lines.join('\n')}${options.finalLineEnd === false ? '' : '\n'}`;
}

/** "<prefix><year>-<month>-<day>.csv" for the current UTC day. */
export function csvFileName(prefix: string, now: Date = new Date()): string {
  return `${prefix}${now.toISOString().slice(0, 10)}.csv`;
}

export function downloadCsv(fileName: string, header: readonly string[], rows: Iterable<readonly CsvCell[]>, options: { finalLineEnd?: boolean } = {}): void {
  offerDownload(new Blob([csvText(header, rows, options)], { type: 'text/csv;charset=utf-8' }), fileName);
}
