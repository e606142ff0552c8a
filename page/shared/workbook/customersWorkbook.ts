import { toPersianDigits } from '../../i18n/formatting';
import { type FieldRecord, firstPresent, textOf } from './recordFields';
import { inInterfaceLanguage, readFirstSheet, type ReadRow, type WorkbookFileOptions } from './sheetReader';
import { buildWorkbook, exportFileName, type SavedWorkbook, type SheetRow, writeXlsx } from './workbookFile';

export const CUSTOMERS_SHEET = 'مشتریان';

export function customerSheetRows(customers: readonly FieldRecord[]): SheetRow[] {
  return customers.map((customer) => ({
    'نام و نام خانوادگی': textOf(firstPresent(customer.name, customer.full_name), ''),
    'شماره تماس': textOf(customer.phone, ''),
    'موبایل': textOf(firstPresent(customer.mobile, customer.phone), ''),
    'ایمیل': textOf(customer.email, ''),
    'استان': textOf(customer.province, ''),
    'شهر': textOf(customer.city, ''),
    'کد پستی': textOf(customer.postal_code, ''),
    'آدرس': textOf(customer.address, ''),
    'یادداشت': textOf(customer.notes, ''),
    'وضعیت': customer.status === 'inactive' ? 'غیرفعال' : 'فعال',
  }));
}

export async function exportCustomersToExcel(
  customers: readonly FieldRecord[],
  fileName: string = exportFileName('pelmora_customers_'),
): Promise<SavedWorkbook> {
  return writeXlsx(await buildWorkbook(CUSTOMERS_SHEET, customerSheetRows(customers)), fileName);
}

/** A customer as read from a sheet, ready to be saved (the caller adds the organization). */
export interface CustomerImportItem {
  name: string;
  phone: string;
  email: string;
  address: string;
  notes: string;
  status: 'active' | 'inactive';
}

export interface CustomerImportResult {
  success: boolean;
  importedCount: number;
  updatedCount: 0;
  errors: string[];
  items: CustomerImportItem[];
  /** The sheet row of each item (the header is row 1). */
  rows: number[];
}

/** More rows than a shop's customer list plausibly holds: such a file is refused whole. */
export const MAX_CUSTOMER_ROWS = 10_000;

const HEADERS = {
  name: ['نام و نام خانوادگی', 'نام مشتری', 'نام', 'name', 'full_name'],
  telephone: ['شماره تماس', 'تلفن', 'تلفن همراه', 'موبایل', 'phone', 'mobile'],
  mobile: ['موبایل', 'تلفن همراه', 'mobile'],
  email: ['ایمیل', 'پست الکترونیک', 'email'],
  address: ['آدرس', 'نشانی', 'address'],
  city: ['شهر', 'city'],
  province: ['استان', 'province'],
  postalCode: ['کد پستی', 'کدپستی', 'postal_code'],
  notes: ['یادداشت', 'توضیحات', 'notes'],
  status: ['وضعیت', 'status'],
} as const;

const TELEPHONE_HEADERS = [...new Set([...HEADERS.telephone, ...HEADERS.mobile])];

const cellOf = (row: ReadRow, headers: readonly string[]) => firstPresent(...headers.map((h) => row[h]));
const trimmed = (value: unknown) => (value === undefined ? '' : String(value).trim());

/** A mobile number typed as a number lost its leading zero ("9121234567"): it gets it back. */
const telephoneText = (value: unknown) => {
  const text = trimmed(value);
  return /^9\d{9}$/.test(text) ? `0${text}` : text;
};

/**
 * Customers of the first sheet of a workbook (or CSV file). Checked whole before any is answered: the
 * file's size and kind, a name column, and at most `MAX_CUSTOMER_ROWS` rows; telephones are read as the
 * text the sheet shows. Rows without a name are left out with a message; nothing is stored here.
 */
export async function parseCustomersExcel(data: ArrayBuffer | Uint8Array, options: WorkbookFileOptions = {}): Promise<CustomerImportResult> {
  const outcome = await readFirstSheet(data, { ...options, textColumns: TELEPHONE_HEADERS });
  if (outcome.kind === 'refused') return refusedImport(outcome.message);
  if (outcome.kind === 'noSheet') return refusedImport(inInterfaceLanguage('فایل اکسل خالی است.', 'The workbook is empty.'));
  const { rows } = outcome;
  if (rows.length === 0) return refusedImport(inInterfaceLanguage('سطری در فایل اکسل یافت نشد.', 'The workbook has no rows.'));
  if (rows.length > MAX_CUSTOMER_ROWS) {
    return refusedImport(
      inInterfaceLanguage(
        `فایل بیش از ${toPersianDigits(MAX_CUSTOMER_ROWS, true)} سطر دارد؛ آن را در چند فایل کوچک‌تر وارد کنید.`,
        `The file has more than ${MAX_CUSTOMER_ROWS.toLocaleString('en')} rows; import it in smaller files.`,
      ),
    );
  }
  if (!rows.some((row) => HEADERS.name.some((h) => h in row))) {
    return refusedImport(
      inInterfaceLanguage(
        `ستون نام مشتری در فایل نیست؛ یکی از این عنوان‌ها را به کار ببرید: ${HEADERS.name.join('، ')}.`,
        `The file has no customer name column; use one of these headers: ${HEADERS.name.join(', ')}.`,
      ),
    );
  }
  const items: CustomerImportItem[] = [];
  const numbers: number[] = [];
  const errors: string[] = [];
  rows.forEach((row, index) => {
    const name = trimmed(cellOf(row, HEADERS.name));
    if (!name) {
      errors.push(inInterfaceLanguage(`سطر ${toPersianDigits(index + 2, true)}: نام مشتری خالی است.`, `Row ${index + 2}: the customer name is empty.`));
      return;
    }
    const telephone = cellOf(row, HEADERS.telephone);
    const postalCode = trimmed(cellOf(row, HEADERS.postalCode));
    const address = [trimmed(cellOf(row, HEADERS.province)), trimmed(cellOf(row, HEADERS.city)), trimmed(cellOf(row, HEADERS.address)), postalCode ? `کدپستی: ${postalCode}` : '']
      .filter(Boolean)
      .join(' - ')
      .trim();
    const status = cellOf(row, HEADERS.status);
    items.push({
      name,
      phone: telephoneText(cellOf(row, HEADERS.mobile) ?? telephone),
      email: trimmed(cellOf(row, HEADERS.email)),
      address,
      notes: trimmed(cellOf(row, HEADERS.notes)),
      status: status === 'غیرفعال' || status === 'inactive' ? 'inactive' : 'active',
    });
    numbers.push(index + 2);
  });
  return { success: items.length > 0, importedCount: items.length, updatedCount: 0, errors, items, rows: numbers };
}

function refusedImport(message: string): CustomerImportResult {
  return { success: false, importedCount: 0, updatedCount: 0, errors: [message], items: [], rows: [] };
}

/** The messages of rows not imported because their telephone is already stored. */
export function skippedTelephoneMessages(rows: readonly number[], skipped: ReadonlyArray<{ index: number; phone: string }>): string[] {
  return skipped.map(({ index, phone }) => {
    const row = rows[index] ?? index + 2;
    return inInterfaceLanguage(
      `سطر ${toPersianDigits(row, true)}: شماره تماس ${phone} قبلاً ثبت شده است؛ این مشتری وارد نشد.`,
      `Row ${row}: the telephone ${phone} is already stored; this customer was not imported.`,
    );
  });
}
