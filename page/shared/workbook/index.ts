export { exportProductsToExcel, productSheetRows } from './productsWorkbook';
export { exportInventoryToExcel, inventorySheetRows } from './inventoryWorkbook';
export { exportOrdersToExcel, orderSheetRows } from './ordersWorkbook';
export { exportCustomersToExcel, customerSheetRows, parseCustomersExcel, skippedTelephoneMessages, MAX_CUSTOMER_ROWS, type CustomerImportItem, type CustomerImportResult } from './customersWorkbook';
export { parseInventoryExcel, parseOrdersExcel, parseProductsExcel, type WorkbookImportResult } from './workbookImport';
export { MAX_WORKBOOK_MB, type ReadRow, type WorkbookFileOptions } from './sheetReader';
export { workbookSavedText, writeXlsx, type SavedWorkbook, type SheetRow } from './workbookFile';
export type { FieldRecord } from './recordFields';
