import ExcelJS from 'exceljs';
import { describe, expect, it } from 'vitest';
import { customerSheetRows, CUSTOMERS_SHEET, MAX_CUSTOMER_ROWS, parseCustomersExcel, skippedTelephoneMessages } from './customersWorkbook';
import { buildWorkbook, type SheetRow, workbookBytes } from './workbookFile';

const sheetBytes = async (rows: readonly SheetRow[], sheetName = 'Sheet') => workbookBytes(await buildWorkbook(sheetName, rows));

describe('customer workbooks read into customers', () => {
  it('an exported sheet reads back whole, the address unchanged and "غیرفعال" as inactive', async () => {
    const customers = [
      { name: 'سارا احمدی', phone: '09121234567', email: 'sara@shop.ir', address: 'تهران - خیابان ولی‌عصر', notes: 'VIP', status: 'inactive' },
      { name: 'Reza', phone: '02188776655', status: 'active' },
    ];
    const result = await parseCustomersExcel(await sheetBytes(customerSheetRows(customers), CUSTOMERS_SHEET));
    expect(result).toMatchObject({ success: true, importedCount: 2, updatedCount: 0, errors: [], rows: [2, 3] });
    expect(result.items).toEqual([
      { name: 'سارا احمدی', phone: '09121234567', email: 'sara@shop.ir', address: 'تهران - خیابان ولی‌عصر', notes: 'VIP', status: 'inactive' },
      { name: 'Reza', phone: '02188776655', email: '', address: '', notes: '', status: 'active' },
    ]);
  });

  it.each<[string, SheetRow[], object]>([
    [
      'English headers: the mobile wins, province, city and address joined',
      [{ name: 'Ali', phone: '02144556677', mobile: '09351112233', city: 'Tehran', province: 'Tehran Province', address: 'Street 5' }],
      { phone: '09351112233', address: 'Tehran Province - Tehran - Street 5' },
    ],
    ['only a postal code besides the name', [{ 'نام': 'Ali', 'کد پستی': '1234567890' }], { address: 'کدپستی: 1234567890' }],
    ['a status "Inactive" with a capital letter stays active', [{ name: 'Ali', status: 'Inactive' }], { status: 'active' }],
    ['a mobile typed as a number gets its leading zero back', [{ 'نام': 'Ali', 'موبایل': 9121234567 }], { phone: '09121234567' }],
  ])('%s', async (_case, rows, expected) => {
    const result = await parseCustomersExcel(await sheetBytes(rows));
    expect(result.items).toEqual([expect.objectContaining(expected)]);
  });

  it('reads a telephone as the text the sheet shows, zeros kept', async () => {
    const workbook = new ExcelJS.Workbook();
    const sheet = workbook.addWorksheet('Sheet');
    sheet.addRow(['نام', 'شماره تماس', 'یادداشت']);
    sheet.addRow(['Ali', 2_188_776_655, 2_188_776_655]);
    sheet.getCell('B2').numFmt = '00000000000';
    sheet.getCell('C2').numFmt = '00000000000';
    const [item] = (await parseCustomersExcel(await workbookBytes(workbook))).items;
    expect(item).toMatchObject({ phone: '02188776655', notes: '2188776655' });
  });

  it('leaves out a row without a name with a message naming its row', async () => {
    const rows = [{ name: 'A', phone: '1' }, { name: 'B', phone: '2' }, { name: ' ', phone: '3' }, { name: 'D', phone: '4' }];
    const result = await parseCustomersExcel(await sheetBytes(rows));
    expect(result.items.map((c) => c.name)).toEqual(['A', 'B', 'D']);
    expect(result.rows).toEqual([2, 3, 5]);
    expect(result.errors).toEqual(['سطر ۴: نام مشتری خالی است.']);
  });

  it.each<[string, () => Promise<Uint8Array>, string]>([
    ['a sheet with its header only', () => sheetBytes([{ name: '' }]), 'سطری در فایل اکسل یافت نشد.'],
    ['a sheet without a name column', () => sheetBytes([{ phone: '0912', city: 'Tehran' }]), 'ستون نام مشتری در فایل نیست'],
    ['more rows than allowed', () => sheetBytes(Array.from({ length: MAX_CUSTOMER_ROWS + 1 }, (_, i) => ({ name: `C${i}` }))), 'سطر دارد'],
    ['a file over the size limit', async () => new Uint8Array(20 * 1024 * 1024 + 1), 'مگابایت'],
  ])('refuses %s whole, with one message and no customer', async (_case, bytes, message) => {
    const result = await parseCustomersExcel(await bytes(), { fileName: 'customers.xlsx' });
    expect(result).toMatchObject({ success: false, importedCount: 0, items: [] });
    expect(result.errors).toHaveLength(1);
    expect(result.errors[0]).toContain(message);
  });

  it('names the rows whose telephone is already stored, by their sheet row', () => {
    expect(skippedTelephoneMessages([2, 3, 5], [{ index: 2, phone: '09121234567' }])).toEqual([
      'سطر ۵: شماره تماس 09121234567 قبلاً ثبت شده است؛ این مشتری وارد نشد.',
    ]);
  });
});
