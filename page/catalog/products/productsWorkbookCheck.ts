// Reads a chosen products workbook and tells what it holds; it saves nothing. The input is cleared so
// the same file can be chosen again.
import { formatNumber, type TranslateFn } from '../../i18n';
import { noticeAction } from '../../shell/confirmAction';

export async function checkProductsWorkbook(input: HTMLInputElement, t: TranslateFn, isPersian: boolean): Promise<void> {
  const file = input.files?.[0];
  if (!file) return;
  try {
    const { parseProductsExcel } = await import('../../shared/workbook');
    const result = await parseProductsExcel(new Uint8Array(await file.arrayBuffer()), { fileName: file.name });
    if (!result.success) void noticeAction(result.errors.length > 0 ? result.errors.join('\n') : t('common.workbookReadFailed'));
    else void noticeAction(t('common.workbookChecked', { count: formatNumber(result.importedCount, isPersian) }));
  } catch (error) {
    console.error('[ProductsView] Reading the workbook failed:', error);
    void noticeAction(t('common.workbookReadFailed'));
  } finally {
    input.value = '';
  }
}
