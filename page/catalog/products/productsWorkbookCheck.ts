// Reads a chosen products workbook and tells what it holds; it saves nothing. The input is cleared so
// the same file can be chosen again.
export async function checkProductsWorkbook(input: HTMLInputElement): Promise<void> {
  const file = input.files?.[0];
  if (!file) return;
  try {
    const { parseProductsExcel } = await import('../../shared/workbook');
    const result = await parseProductsExcel(new Uint8Array(await file.arrayBuffer()));
    if (!result.success) window.alert(result.errors.length > 0 ? result.errors.join('\n') : 'خطا در خواندن فایل اکسل');
    else window.alert(`فایل اکسل با موفقیت بررسی شد. ${result.importedCount} ردیف کالا و تنوع شناسایی گردید.`);
  } catch (error) {
    window.alert(`خطا در پردازش فایل اکسل: ${error instanceof Error ? error.message : String(error)}`);
  } finally {
    input.value = '';
  }
}
