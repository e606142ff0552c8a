import { type FieldRecord, findById, firstPresent, isRecord, numberOf, referenceId, textOf } from './recordFields';
import { buildWorkbook, exportFileName, type SavedWorkbook, type SheetRow, writeXlsx } from './workbookFile';

export const INVENTORY_SHEET = 'موجودی انبار';

export function inventorySheetRows(
  stockRecords: readonly FieldRecord[],
  variants: readonly FieldRecord[],
  warehouses: readonly FieldRecord[],
): SheetRow[] {
  return stockRecords.map((stock) => {
    const variant = findById(variants, referenceId(stock.variant_id)) ?? {};
    const warehouse = findById(warehouses, referenceId(stock.warehouse_id));
    const physical = numberOf(stock.quantity);
    const reserved = numberOf(stock.reserved_quantity);
    const available = numberOf(stock.available_quantity);
    const unitPrice = numberOf(firstPresent(variant.price, stock.price));
    return {
      'شناسه کالا (SKU)': textOf(firstPresent(stock.sku, variant.sku), '-'),
      'بارکد': textOf(firstPresent(variant.barcode, stock.barcode), '-'),
      'عنوان محصول': textOf(firstPresent(stock.product_title, variant.product_title), '-'),
      'رنگ': textOf(firstPresent(variant.color_name, expandedName(variant.color_id), stock.color_name), '-'),
      'سایز': textOf(firstPresent(variant.size_name, expandedName(variant.size_id), stock.size_name), '-'),
      'نام انبار': textOf(firstPresent(stock.warehouse_name, warehouse?.name), 'انبار اصلی'),
      'موقیعت در انبار': textOf(stock.location_name, '-'),
      'موجودی فیزیکی': physical,
      'موجودی رزرو شده': reserved,
      'موجودی قابل فروش': available !== 0 ? available : physical - reserved,
      'نقطه سفارش مجدد': numberOf(firstPresent(stock.reorder_point, 5)),
      'موجودی اطمینان': numberOf(firstPresent(stock.safety_stock, 2)),
      'قیمت واحد (تومان)': unitPrice,
      'ارزش کل ریالی': physical * unitPrice,
    };
  });
}

function expandedName(reference: unknown): unknown {
  return isRecord(reference) ? reference.name : undefined;
}

export async function exportInventoryToExcel(
  stockRecords: readonly FieldRecord[],
  variants: readonly FieldRecord[],
  warehouses: readonly FieldRecord[],
  fileName: string = exportFileName('pelmora_inventory_'),
): Promise<SavedWorkbook> {
  const rows = inventorySheetRows(stockRecords, variants, warehouses);
  return writeXlsx(await buildWorkbook(INVENTORY_SHEET, rows), fileName);
}
