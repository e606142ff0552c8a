import { isPersianUi } from '../../i18n';
import { restoreSpreadsheetText } from '../spreadsheetText';
import { decodeCsvBytes, parseCsv } from './csvText';
import { isRecord } from './recordFields';
import { loadExcel } from './workbookFile';

export type ReadCell = string | number | boolean;
// One row read from a sheet: header text → cell value; empty cells are absent.
export type ReadRow = Record<string, ReadCell>;
export interface WorkbookFileOptions {
  // The chosen file's name; tells a CSV file from a workbook.
  fileName?: string;
  // Columns read as the text the sheet shows (a telephone typed as a number keeps its zeros).
  textColumns?: readonly string[];
}

export type SheetReadOutcome =
  | { kind: 'rows'; rows: ReadRow[] }
  | { kind: 'noSheet' }
  | { kind: 'refused'; message: string };

export const MAX_WORKBOOK_MB = 20;

const ZIP_SIGNATURE = [0x50, 0x4b, 0x03, 0x04];
const OLE_SIGNATURE = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];

// Checks the file before anything of it is used: size, kind, then the first sheet's rows.
export async function readFirstSheet(
  data: ArrayBuffer | Uint8Array,
  options: WorkbookFileOptions = {},
): Promise<SheetReadOutcome> {
  const bytes = data instanceof Uint8Array ? data : new Uint8Array(data);
  const name = (options.fileName ?? '').toLowerCase();

  if (bytes.byteLength > MAX_WORKBOOK_MB * 1024 * 1024) {
    return refused(
      inInterfaceLanguage(
        `حجم فایل اکسل نباید بیش از ${MAX_WORKBOOK_MB} مگابایت باشد.`,
        `The workbook must not be larger than ${MAX_WORKBOOK_MB} MB.`,
      ),
    );
  }
  if (startsWith(bytes, OLE_SIGNATURE) || name.endsWith('.xls')) {
    return refused(
      inInterfaceLanguage(
        'فایل‌های قدیمی اکسل (.xls) خوانده نمی‌شوند؛ فایل را در اکسل با قالب .xlsx ذخیره کنید و دوباره انتخاب کنید.',
        'Old Excel files (.xls) cannot be read; save the file in Excel as .xlsx and choose it again.',
      ),
    );
  }
  if (startsWith(bytes, ZIP_SIGNATURE)) return readXlsx(bytes, options.textColumns ?? []);
  if (/\.xls[xm]$/.test(name)) {
    return refused(
      inInterfaceLanguage(
        'این فایل با نام اکسل (.xlsx) ذخیره شده اما فایل اکسل نیست و خوانده نمی‌شود؛ آن را در اکسل باز و با قالب .xlsx ذخیره کنید.',
        'This file is named as an Excel workbook (.xlsx) but is not one, so it cannot be read; open it in Excel and save it as .xlsx.',
      ),
    );
  }
  if (name.endsWith('.csv') || (name === '' && looksLikeText(bytes))) {
    const grid = parseCsv(decodeCsvBytes(bytes)).map((row) => row.map(restoreSpreadsheetText));
    return { kind: 'rows', rows: recordsFromGrid(grid) };
  }
  return refused(
    inInterfaceLanguage(
      'فایل انتخاب‌شده یک فایل اکسل (.xlsx) یا CSV معتبر نیست.',
      'The chosen file is not a valid Excel (.xlsx) or CSV file.',
    ),
  );
}

async function readXlsx(bytes: Uint8Array, textColumns: readonly string[]): Promise<SheetReadOutcome> {
  const { Workbook } = await loadExcel();
  const workbook = new Workbook();
  try {
    await workbook.xlsx.load(bytes.slice().buffer);
  } catch (error) {
    const reason = error instanceof Error ? error.message : String(error);
    return refused(`${inInterfaceLanguage('خطا در پردازش فایل اکسل', 'The workbook could not be read')}: ${reason}`);
  }
  const sheet = workbook.worksheets[0];
  if (!sheet) return { kind: 'noSheet' };
  const grid: (ReadCell | undefined)[][] = [];
  const shown: (string | undefined)[][] = [];
  // A formula whose result the file does not hold (written by a program that does not calculate) has no
  // value to read: it is named, never read as an empty cell.
  const unworked: string[] = [];
  sheet.eachRow({ includeEmpty: false }, (row) => {
    const cells: (ReadCell | undefined)[] = [];
    const texts: (string | undefined)[] = [];
    row.eachCell({ includeEmpty: false }, (cell, column) => {
      if (isFormulaWithoutResult(cell.value)) unworked.push(cell.address);
      cells[column - 1] = plainCellValue(cell.value);
      const value = cells[column - 1];
      if (typeof value === 'number') texts[column - 1] = shownNumber(value, cell.numFmt, cell.text);
    });
    grid.push(cells);
    shown.push(texts);
  });
  if (unworked.length > 0) {
    const cells = unworked.slice(0, 10).join(isPersianUi() ? '، ' : ', ') + (unworked.length > 10 ? ' …' : '');
    return refused(
      inInterfaceLanguage(
        `این خانه‌ها فرمولی دارند که مقدارش در فایل ذخیره نشده است: ${cells}. فایل را در اکسل باز و دوباره ذخیره کنید و سپس انتخاب کنید.`,
        `These cells hold a formula whose value the file does not store: ${cells}. Open the file in Excel, save it again, then choose it.`,
      ),
    );
  }
  return { kind: 'rows', rows: recordsFromGrid(asShownIn(grid, shown, textColumns)) };
}

function isFormulaWithoutResult(value: unknown): boolean {
  if (!isRecord(value) || !('formula' in value || 'sharedFormula' in value)) return false;
  return value.result === undefined || value.result === null || value.result === '';
}

// The library shows a number without its format; a format of zeros only ("00000000000", how a sheet
// keeps a telephone's leading zero) pads it to its width.
function shownNumber(value: number, format: string | undefined, text: string): string {
  if (format && /^0+$/.test(format) && Number.isInteger(value) && value >= 0) return String(value).padStart(format.length, '0');
  return text;
}

// Numbers under the named columns replaced by the text the sheet shows for them.
function asShownIn(grid: (ReadCell | undefined)[][], shown: readonly (readonly (string | undefined)[])[], textColumns: readonly string[]) {
  const headerIndex = grid.findIndex((row) => row.some((cell) => cell !== undefined && cell !== ''));
  if (headerIndex < 0 || textColumns.length === 0) return grid;
  const columns = grid[headerIndex]!.flatMap((cell, column) => (cell !== undefined && textColumns.includes(String(cell)) ? [column] : []));
  grid.forEach((row, r) => {
    if (r <= headerIndex) return;
    for (const column of columns) {
      const text = shown[r]?.[column];
      if (typeof row[column] === 'number' && text !== undefined && text.trim() !== '') row[column] = text.trim();
    }
  });
  return grid;
}

// The first row holding anything names the columns; a nameless column's cells are left out, and a
// repeated name gets "_1", "_2"… so no cell is lost.
export function recordsFromGrid(grid: readonly (readonly (ReadCell | undefined)[])[]): ReadRow[] {
  const isFilled = (cell: ReadCell | undefined) => cell !== undefined && cell !== '';
  const headerIndex = grid.findIndex((row) => row.some(isFilled));
  if (headerIndex < 0) return [];
  const headers = columnNames(grid[headerIndex]);
  const records: ReadRow[] = [];
  for (const row of grid.slice(headerIndex + 1)) {
    const record: ReadRow = {};
    row.forEach((cell, column) => {
      const header = headers[column];
      if (header && cell !== undefined && isFilled(cell)) record[header] = cell;
    });
    if (Object.keys(record).length > 0) records.push(record);
  }
  return records;
}

function columnNames(headerRow: readonly (ReadCell | undefined)[]): (string | undefined)[] {
  const seen = new Map<string, number>();
  return Array.from(headerRow, (cell) => {
    if (cell === undefined || cell === '') return undefined;
    const text = String(cell);
    const count = seen.get(text) ?? 0;
    seen.set(text, count + 1);
    return count === 0 ? text : `${text}_${count}`;
  });
}

// Formulas give their result, rich and linked text their plain text, dates their ISO text.
function plainCellValue(value: unknown): ReadCell | undefined {
  if (value === null || value === undefined) return undefined;
  if (typeof value === 'string') return value === '' ? undefined : restoreSpreadsheetText(value);
  if (typeof value === 'number' || typeof value === 'boolean') return value;
  if (value instanceof Date) return isoDateText(value);
  if (!isRecord(value)) return undefined;
  if ('result' in value) return plainCellValue(value.result);
  if (Array.isArray(value.richText)) {
    return plainCellValue(value.richText.map((part: { text?: string }) => part.text ?? '').join(''));
  }
  if ('text' in value) return plainCellValue(value.text);
  if (typeof value.error === 'string') return value.error;
  return undefined;
}

function isoDateText(date: Date): string {
  const iso = date.toISOString();
  return iso.endsWith('T00:00:00.000Z') ? iso.slice(0, 10) : iso;
}

function startsWith(bytes: Uint8Array, signature: readonly number[]): boolean {
  return signature.every((byte, index) => bytes[index] === byte);
}

function looksLikeText(bytes: Uint8Array): boolean {
  return bytes.byteLength > 0 && !bytes.subarray(0, 4096).includes(0);
}

// The dictionaries have no entries for these refusals; they follow the interface language directly.
export function inInterfaceLanguage(persian: string, english: string): string {
  return isPersianUi() ? persian : english;
}

function refused(message: string): SheetReadOutcome {
  return { kind: 'refused', message };
}
