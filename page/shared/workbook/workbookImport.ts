import { inInterfaceLanguage, readFirstSheet, type ReadRow, type WorkbookFileOptions } from './sheetReader';

export interface WorkbookImportResult {
  success: boolean;
  importedCount: number;
  updatedCount: 0;
  errors: string[];
  items: ReadRow[];
}

interface ReaderRules {
  noSheetMessage: string;
  // Null: a sheet with a header row only is a success with no rows.
  noRowsMessage: string | null;
}

// The readers only check and count the rows of the first sheet; they store nothing.
async function importFirstSheet(
  data: ArrayBuffer | Uint8Array,
  options: WorkbookFileOptions,
  rules: ReaderRules,
): Promise<WorkbookImportResult> {
  const outcome = await readFirstSheet(data, options);
  if (outcome.kind === 'refused') return failure(outcome.message);
  if (outcome.kind === 'noSheet') return failure(rules.noSheetMessage);
  if (outcome.rows.length === 0 && rules.noRowsMessage !== null) return failure(rules.noRowsMessage);
  return { success: true, importedCount: outcome.rows.length, updatedCount: 0, errors: [], items: outcome.rows };
}

const emptyWorkbook = () => inInterfaceLanguage('فایل اکسل خالی است.', 'The workbook is empty.');

function failure(message: string): WorkbookImportResult {
  return { success: false, importedCount: 0, updatedCount: 0, errors: [message], items: [] };
}

export function parseProductsExcel(data: ArrayBuffer | Uint8Array, options: WorkbookFileOptions = {}) {
  return importFirstSheet(data, options, {
    noSheetMessage: inInterfaceLanguage('فایل اکسل خالی است یا برگه معتبری ندارد.', 'The workbook is empty or has no valid sheet.'),
    noRowsMessage: inInterfaceLanguage('هیچ ردیفی در فایل یافت نشد.', 'No rows were found in the file.'),
  });
}

export function parseInventoryExcel(data: ArrayBuffer | Uint8Array, options: WorkbookFileOptions = {}) {
  return importFirstSheet(data, options, { noSheetMessage: emptyWorkbook(), noRowsMessage: null });
}

export function parseOrdersExcel(data: ArrayBuffer | Uint8Array, options: WorkbookFileOptions = {}) {
  return importFirstSheet(data, options, { noSheetMessage: emptyWorkbook(), noRowsMessage: null });
}
