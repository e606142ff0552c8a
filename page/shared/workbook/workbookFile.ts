import type { Workbook } from 'exceljs';
import { offerDownload } from '../download';
import { invoke } from '../../platform/bridge';
import { isDesktopHost } from '../../store/host';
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

/**
 * Where a workbook went. Inside the desktop host it is saved where the user chooses (the Downloads folder
 * when no dialog can open), under a name of its own when one is taken, so an earlier export is never
 * replaced; `path` says where, and is null when the user closed the dialog. In a browser it is offered as
 * a download, whose place the browser shows (`path` undefined).
 */
export interface SavedWorkbook {
  path?: string | null;
}

export async function writeXlsx(workbook: Workbook, fileName: string): Promise<SavedWorkbook> {
  const bytes = await workbookBytes(workbook);
  if (!isDesktopHost()) {
    offerDownload(new Blob([bytes as BlobPart], { type: XLSX_MIME_TYPE }), fileName);
    return {};
  }
  const save = await invoke<{ rid: number } | null>('plugin:save|begin', { fileName });
  if (!save) return { path: null };
  try {
    await invoke('plugin:save|write', bytes, { headers: { rid: String(save.rid) } });
    const { path } = await invoke<{ path: string }>('plugin:save|finish', { rid: save.rid, head: '' });
    return { path };
  } catch (error) {
    await invoke('plugin:save|abort', { rid: save.rid }).catch(() => undefined);
    throw error;
  }
}

// File names carry the calendar day in UTC, whatever the interface language.
export function exportFileName(prefix: string, now: Date = new Date()): string {
  return `${prefix}${now.toISOString().slice(0, 10)}.xlsx`;
}

/** What the user is told once a workbook is saved inside the desktop host: where it went; nothing otherwise. */
export function workbookSavedText(saved: SavedWorkbook, persian: boolean): string | null {
  if (typeof saved.path !== 'string') return null;
  return persian ? `فایل اکسل ذخیره شد:\n${saved.path}` : `The Excel file was saved:\n${saved.path}`;
}
