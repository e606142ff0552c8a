import type { Workbook } from 'exceljs';
import { offerDownload } from '../download';
import { safeSpreadsheetText } from '../spreadsheetText';

export type CellValue = string | number;
// One record of a sheet: column header → value, in column order.
export type SheetRow = Readonly<Record<string, CellValue>>;

type ExcelModule = typeof import('exceljs');

// The workbook library is large; it is fetched the first time a workbook is made or read.
export async function loadExcel(): Promise<ExcelModule> {
  const module = (await import('exceljs')) as ExcelModule & { default?: ExcelModule };
  return module.default ?? module;
}

// One sheet: the headers of the first row, then one row per record. No records give a sheet without cells.
export async function buildWorkbook(sheetName: string, rows: readonly SheetRow[]): Promise<Workbook> {
  const { Workbook } = await loadExcel();
  const workbook = new Workbook();
  const sheet = workbook.addWorksheet(sheetName);
  if (rows.length === 0) return workbook;
  const headers = Object.keys(rows[0]);
  sheet.addRow(headers.map(safeSpreadsheetText));
  for (const row of rows) {
    sheet.addRow(headers.map((header) => cellForExport(row[header])));
  }
  return workbook;
}

function cellForExport(value: CellValue | undefined): CellValue {
  if (typeof value === 'number') return value;
  return safeSpreadsheetText(value ?? '');
}

export async function workbookBytes(workbook: Workbook): Promise<Uint8Array> {
  return new Uint8Array(await workbook.xlsx.writeBuffer());
}

export const XLSX_MIME_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

export async function writeXlsx(workbook: Workbook, fileName: string): Promise<void> {
  const bytes = await workbookBytes(workbook);
  offerDownload(new Blob([bytes as BlobPart], { type: XLSX_MIME_TYPE }), fileName);
}

// File names carry the calendar day in UTC, whatever the interface language.
export function exportFileName(prefix: string, now: Date = new Date()): string {
  return `${prefix}${now.toISOString().slice(0, 10)}.xlsx`;
}
