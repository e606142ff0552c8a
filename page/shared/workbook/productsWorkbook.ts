import {
  type FieldRecord,
  firstPresent,
  numberOf,
  referenceId,
  resolveReference,
  textOf,
} from './recordFields';
import { buildWorkbook, exportFileName, type SavedWorkbook, type SheetRow, writeXlsx } from './workbookFile';

export const PRODUCTS_SHEET = 'محصولات و تنوع‌ها';

// One row per variant, each product followed by its variants; a product without variants gets one row.
export function productSheetRows(
  products: readonly FieldRecord[],
  variants: readonly FieldRecord[],
  categories: readonly FieldRecord[],
  brands: readonly FieldRecord[],
  colors: readonly FieldRecord[],
  sizes: readonly FieldRecord[],
): SheetRow[] {
  return products.flatMap((product) => {
    const own = variants.filter((variant) => sameId(referenceId(variant.product_id), product.id));
    const productColumns = productCells(product, categories, brands);
    if (own.length === 0) return [{ ...productColumns, ...noVariantCells() }];
    return own.map((variant) => ({ ...productColumns, ...variantCells(variant, colors, sizes) }));
  });
}

function productCells(product: FieldRecord, categories: readonly FieldRecord[], brands: readonly FieldRecord[]) {
  const brand = resolveReference(brands, product.brand_id);
  return {
    'کد محصول (کد مدل)': textOf(product.code, ''),
    'عنوان محصول': textOf(product.title, ''),
    'دسته‌بندی': textOf(resolveReference(categories, product.category_id)?.name, ''),
    'برند': textOf(brand?.name, typeof product.brand === 'string' ? product.brand : ''),
    'کالکشن': textOf(product.collection_name, ''),
    'فصل': textOf(product.season_name, ''),
    'جنسیت': textOf(product.gender, 'unisex'),
    'جنس/پارچه': textOf(product.material, ''),
    'وضعیت انتشار': product.status === 'published' ? 'منتشر شده' : 'پیش‌نویس',
  };
}

function variantCells(variant: FieldRecord, colors: readonly FieldRecord[], sizes: readonly FieldRecord[]) {
  const color = resolveReference(colors, variant.color_id);
  const size = resolveReference(sizes, variant.size_id);
  return {
    'شناسه کالا (SKU)': textOf(variant.sku, ''),
    'بارکد تنوع': textOf(variant.barcode, ''),
    'رنگ': textOf(firstPresent(variant.color_name, color?.name), ''),
    'کد رنگ': textOf(firstPresent(color?.hex, color?.hex_code, color?.code), ''),
    'سایز': textOf(firstPresent(variant.size_name, size?.name), ''),
    'قیمت فروش (تومان)': numberOf(variant.price),
    'قیمت خرید/تمام‌شده (تومان)': numberOf(firstPresent(variant.cost_price, variant.cost)),
    'قیمت عمده‌فروشی (تومان)': numberOf(firstPresent(variant.wholesale_price, variant.price)),
    'وزن (گرم)': numberOf(firstPresent(variant.weight_grams, variant.weight)),
    'وضعیت تنوع': variant.status === 'active' || variant.status === 'published' ? 'فعال' : 'غیرفعال',
  };
}

function noVariantCells(): ReturnType<typeof variantCells> {
  return {
    'شناسه کالا (SKU)': '',
    'بارکد تنوع': '',
    'رنگ': '',
    'کد رنگ': '',
    'سایز': '',
    'قیمت فروش (تومان)': 0,
    'قیمت خرید/تمام‌شده (تومان)': 0,
    'قیمت عمده‌فروشی (تومان)': 0,
    'وزن (گرم)': 0,
    'وضعیت تنوع': 'فعال',
  };
}

function sameId(a: unknown, b: unknown): boolean {
  return a !== undefined && a !== null && b !== undefined && b !== null && String(a) === String(b);
}

export async function exportProductsToExcel(
  products: readonly FieldRecord[],
  variants: readonly FieldRecord[],
  categories: readonly FieldRecord[],
  brands: readonly FieldRecord[],
  colors: readonly FieldRecord[],
  sizes: readonly FieldRecord[],
  fileName: string = exportFileName('pelmora_products_'),
): Promise<SavedWorkbook> {
  const rows = productSheetRows(products, variants, categories, brands, colors, sizes);
  return writeXlsx(await buildWorkbook(PRODUCTS_SHEET, rows), fileName);
}
