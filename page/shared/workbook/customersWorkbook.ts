import { type FieldRecord, firstPresent, textOf } from './recordFields';
import { buildWorkbook, exportFileName, type SheetRow, writeXlsx } from './workbookFile';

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
): Promise<void> {
  await writeXlsx(await buildWorkbook(CUSTOMERS_SHEET, customerSheetRows(customers)), fileName);
}
