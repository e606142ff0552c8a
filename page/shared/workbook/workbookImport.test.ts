import ExcelJS from 'exceljs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { exportOrdersToExcel } from './ordersWorkbook';
import { productSheetRows, PRODUCTS_SHEET } from './productsWorkbook';
import { parseInventoryExcel, parseOrdersExcel, parseProductsExcel } from './workbookImport';
import { buildWorkbook, type SheetRow, workbookBytes } from './workbookFile';

async function sheetBytes(rows: readonly SheetRow[], sheetName = 'Sheet'): Promise<Uint8Array> {
  return workbookBytes(await buildWorkbook(sheetName, rows));
}

async function cellsOf(bytes: Uint8Array): Promise<unknown[][]> {
  const workbook = new ExcelJS.Workbook();
  await workbook.xlsx.load(bytes.slice().buffer);
  const rows: unknown[][] = [];
  workbook.worksheets[0].eachRow((row) => rows.push((row.values as unknown[]).slice(1)));
  return rows;
}

function withoutEmptyTexts(row: SheetRow): SheetRow {
  return Object.fromEntries(Object.entries(row).filter(([, value]) => value !== ''));
}

const products = [
  { id: 1, code: 'M-1', title: 'مانتو کتان', status: 'published' },
  { id: 2, title: '=HYPERLINK("http://evil")', material: '@cotton' },
];
const variants = [
  { product_id: 1, sku: 'M-1-S', price: 1_250_000, weight: 320, status: 'active' },
  { product_id: 1, sku: '-M-1-L', price: 1_300_000.5, barcode: '+9841' },
];

describe('a written workbook reads back', () => {
  it('with the same rows, keyed by header, empty cells left out', async () => {
    const rows = productSheetRows(products, variants, [], [], [], []);
    const result = await parseProductsExcel(await sheetBytes(rows, PRODUCTS_SHEET));
    expect(result).toMatchObject({ success: true, importedCount: 3, updatedCount: 0, errors: [] });
    expect(result.items).toEqual(rows.map(withoutEmptyTexts));
  });

  it('with text that could run as a formula guarded by an apostrophe in the file', async () => {
    const rows = productSheetRows(products, variants, [], [], [], []);
    const cells = (await cellsOf(await sheetBytes(rows))).flat();
    expect(cells).toEqual(expect.arrayContaining([`'=HYPERLINK("http://evil")`, "'@cotton", "'-M-1-L", "'+9841"]));
    expect(cells.filter((cell) => typeof cell === 'string' && /^[=+\-@]/.test(cell) && cell !== '-')).toEqual([]);
  });
});

describe('an empty list', () => {
  it('gives one sheet without any cell', async () => {
    const bytes = await sheetBytes([], PRODUCTS_SHEET);
    const workbook = new ExcelJS.Workbook();
    await workbook.xlsx.load(bytes.slice().buffer);
    expect(workbook.worksheets.map((sheet) => [sheet.name, sheet.actualRowCount])).toEqual([[PRODUCTS_SHEET, 0]]);
  });

  it('reads back as no rows: a failure for products, a count of 0 for stock and orders', async () => {
    for (const bytes of [await sheetBytes([]), new TextEncoder().encode('SKU,Qty\r\n')]) {
      const options = { fileName: bytes.length < 20 ? 'stock.csv' : 'stock.xlsx' };
      expect(await parseProductsExcel(bytes, options)).toEqual({
        success: false,
        importedCount: 0,
        updatedCount: 0,
        errors: ['هیچ ردیفی در فایل یافت نشد.'],
        items: [],
      });
      expect(await parseInventoryExcel(bytes, options)).toMatchObject({ success: true, importedCount: 0 });
      expect(await parseOrdersExcel(bytes, options)).toMatchObject({ success: true, importedCount: 0 });
    }
  });
});

describe('a workbook without sheets', () => {
  it.each([
    [parseProductsExcel, 'fa', 'فایل اکسل خالی است یا برگه معتبری ندارد.'],
    [parseInventoryExcel, 'fa', 'فایل اکسل خالی است.'],
    [parseOrdersExcel, 'fa', 'فایل اکسل خالی است.'],
    [parseProductsExcel, 'en', 'The workbook is empty or has no valid sheet.'],
    [parseInventoryExcel, 'en', 'The workbook is empty.'],
    [parseOrdersExcel, 'en', 'The workbook is empty.'],
  ])('is refused by %o in %s with its message', async (reader, language, message) => {
    const bytes = await workbookBytes(new ExcelJS.Workbook());
    document.documentElement.lang = language;
    try {
      expect(await reader(bytes)).toMatchObject({ success: false, errors: [message], items: [] });
    } finally {
      document.documentElement.lang = 'fa';
    }
  });
});

describe('a workbook with formulas', () => {
  async function withFormulas(cells: Record<string, unknown>): Promise<Uint8Array> {
    const workbook = new ExcelJS.Workbook();
    const sheet = workbook.addWorksheet('Sheet');
    sheet.getCell('A1').value = 'عنوان';
    sheet.getCell('B1').value = 'قیمت';
    sheet.getCell('A2').value = 'مانتو';
    for (const [address, value] of Object.entries(cells)) sheet.getCell(address).value = value as ExcelJS.CellValue;
    return workbookBytes(workbook);
  }

  it('reads a formula by the value the file stores for it', async () => {
    const result = await parseProductsExcel(await withFormulas({ B2: { formula: '100*2', result: 200 } }), { fileName: 'p.xlsx' });
    expect(result).toMatchObject({ success: true, items: [{ عنوان: 'مانتو', قیمت: 200 }] });
  });

  it.each([
    ['one formula cell', { B2: { formula: '100*2' } }, 'B2'],
    ['two, each named', { B2: { formula: 'C2*2' }, A3: { formula: 'A2' } }, 'B2، A3'],
  ])('names %s without a stored value, and reads no rows', async (_case, cells, named) => {
    const result = await parseProductsExcel(await withFormulas(cells), { fileName: 'p.xlsx' });
    expect(result.success).toBe(false);
    expect(result.items).toEqual([]);
    expect(result.errors[0]).toContain(named);
  });
});

describe('files from outside', () => {
  const xlsSignature = [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1];

  it.each([
    ['a file over 20 MB', new Uint8Array(20 * 1024 * 1024 + 1), 'big.xlsx', 'حجم فایل اکسل نباید بیش از 20 مگابایت باشد.'],
    ['an old .xls workbook', Uint8Array.from([...xlsSignature, 0, 0]), 'old.xlsx', '(.xls)'],
    ['a file named .xls', new TextEncoder().encode('a,b'), 'OLD.XLS', '(.xls)'],
    ['a picture', Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0, 0]), 'photo.png', 'معتبر نیست'],
    ['a damaged workbook', Uint8Array.from([0x50, 0x4b, 0x03, 0x04, 1, 2, 3]), 'broken.xlsx', 'خطا در پردازش فایل اکسل: '],
    ['a text file named .xlsx', new TextEncoder().encode('نام,قیمت\nمانتو,100'), 'products.xlsx', 'فایل اکسل نیست و خوانده نمی‌شود'],
  ])('refuses %s with a clear message', async (_name, bytes, fileName, message) => {
    const result = await parseOrdersExcel(bytes, { fileName });
    expect(result.success).toBe(false);
    expect(result.items).toEqual([]);
    expect(result.errors).toHaveLength(1);
    expect(result.errors[0]).toContain(message);
  });

  it('refuses in the interface language', async () => {
    document.documentElement.lang = 'en';
    try {
      const result = await parseInventoryExcel(new Uint8Array(21 * 1024 * 1024));
      expect(result.errors).toEqual(['The workbook must not be larger than 20 MB.']);
    } finally {
      document.documentElement.lang = 'fa';
    }
  });
});

describe('CSV files', () => {
  it('are read without the workbook library: quotes, commas, line breaks, BOM, CRLF', async () => {
    const text = '\uFEFFنام,توضیح,تعداد\r\n"کت, مردانه","گفت ""سلام""\nخط دوم",3\r\n,,\r\nشلوار,,\'=1+1\r\n';
    const result = await parseOrdersExcel(new TextEncoder().encode(text), { fileName: 'orders.CSV' });
    expect(result.items).toEqual([
      { 'نام': 'کت, مردانه', 'توضیح': 'گفت "سلام"\nخط دوم', 'تعداد': '3' },
      { 'نام': 'شلوار', 'تعداد': '=1+1' },
    ]);
  });

  it('are read in the Arabic Windows code page when they are not UTF-8', async () => {
    // "کد" in windows-1256: keheh 0x98 is not valid UTF-8.
    const result = await parseOrdersExcel(Uint8Array.from([0x98, 0xcf, 0x0a, 0x31, 0x0a]), { fileName: 'a.csv' });
    expect(result.items).toEqual([{ 'کد': '1' }]);
  });
});

describe('exporting', () => {
  afterEach(() => vi.restoreAllMocks());

  it('downloads the orders workbook under its dated name', async () => {
    let blob: Blob | undefined;
    let fileName = '';
    vi.spyOn(URL, 'createObjectURL').mockImplementation((object) => {
      blob = object as Blob;
      return 'blob:test';
    });
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined);
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      fileName = this.download;
    });

    await exportOrdersToExcel([{ order_number: 'ORD-000123', total: 5000 }]);

    expect(fileName).toMatch(/^pelmora_orders_\d{4}-\d{2}-\d{2}\.xlsx$/);
    const result = await parseOrdersExcel(new Uint8Array(await blob!.arrayBuffer()), { fileName });
    expect(result.items).toEqual([
      expect.objectContaining({ 'شماره سفارش': 'ORD-000123', 'مبلغ پرداختی (تومان)': 5000, 'نام مشتری': 'مشتری عمومی' }),
    ]);
  });
});
