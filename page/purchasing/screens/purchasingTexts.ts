// Texts of the purchasing pages that the shared dictionary does not hold, in both languages.
import { useTranslation } from '../../i18n';
import { localText, type TwoLanguageText } from '../../i18n/localTexts';

const t = (fa: string, en: string): TwoLanguageText => ({ fa, en });

const TEXTS = {
  typeProduct: t('محصول آماده', 'Finished goods'),
  typeRawMaterial: t('مواد اولیه', 'Raw materials'),
  typeProductToggle: t('خرید کالای آماده (بازرگانی)', 'Finished goods (trading)'),
  typeRawToggle: t('خرید مواد اولیه و خرج‌کار (تولید)', 'Raw materials and trimmings (production)'),
  orderType: t('نوع سفارش:', 'Order type:'),
  noSupplierYet: t('هیچ تامین‌کننده‌ای یافت نشد - تامین‌کننده جدید بسازید', 'No supplier yet - create a new supplier'),
  chooseSupplier: t('انتخاب تامین‌کننده...', 'Choose a supplier...'),
  newSupplierLink: t('تامین‌کننده جدید', 'New supplier'),
  rawWarehouseLabel: t('انبار تحویل مواد اولیه', 'Warehouse receiving the materials'),
  rawItemsTitle: t('انتخاب مواد اولیه و خرج‌کار سفارش', 'Choose the materials and trimmings of the order'),
  rawPickerLabel: t('انتخاب متریال / خرج‌کار', 'Material / trimming'),
  rawPickerPlaceholder: t('انتخاب متریال اولیه یا خرج‌کار...', 'Choose a material or trimming...'),
  rawPickerSearchHint: t('جستجو و انتخاب متریال اولیه یا خرج‌کار...', 'Search and choose a material or trimming...'),
  rawSearchPlaceholder: t('جستجو در نام متریال، کد یا واحد...', 'Search the material name, code or unit...'),
  rawNoMatch: t('متریال اولیه‌ای یافت نشد.', 'No raw material found.'),
  rawSearching: t('در حال جستجو...', 'Searching...'),
  rawSearchFailed: t('جستجوی متریال انجام نشد؛ دوباره تلاش کنید.', 'Could not search the materials; try again.'),
  rawMore: t('{count} مورد دیگر هم هست؛ جستجو را دقیق‌تر کنید.', 'More materials match ({count}): narrow the search.'),
  rawUnit: t('واحد: {unit}', 'Unit: {unit}'),
  rawCost: t('فی: {cost}', 'Unit cost: {cost}'),
  clearSearch: t('پاک کردن جستجو', 'Clear the search'),
  rawQuantity: t('مقدار ({unit})', 'Quantity ({unit})'),
  unitWord: t('واحد', 'unit'),
  pieceWord: t('عدد', 'pcs'),
  stockWord: t('موجودی: {stock}', 'Stock: {stock}'),
  itemsHeading: t('لیست اقلام فاکتور خرید', 'Lines of the purchase invoice'),
  itemsLoading: t('در حال بارگذاری اقلام...', 'Loading lines...'),
  noItems: t('اقلامی یافت نشد.', 'No lines found.'),
  needSupplier: t('لطفاً ابتدا یک تامین‌کننده انتخاب کنید (یا از دکمه «تامین‌کننده جدید» ایجاد کنید).', 'Choose a supplier first (or create one with "New supplier").'),
  needWarehouse: t('لطفاً انبار تحویل را انتخاب کنید.', 'Choose the receiving warehouse.'),
  needMaterial: t('لطفاً متریال اولیه را انتخاب کنید', 'Choose a raw material.'),
  quickSupplierTitle: t('ثبت سریع تامین‌کننده جدید', 'Quick new supplier'),
  quickName: t('نام تامین‌کننده / کارخانه / فروشنده *', 'Supplier / factory / vendor name *'),
  quickNameHint: t('مثال: پارچه‌سرای نوین', 'e.g. Novin Fabrics'),
  quickContact: t('نام مسئول یا رابط (اختیاری)', 'Contact person (optional)'),
  quickContactHint: t('مثال: آقای احمدی', 'e.g. Mr Ahmadi'),
  quickPhone: t('شماره تماس / همراه (اختیاری)', 'Phone / mobile (optional)'),
  quickSave: t('ثبت و انتخاب', 'Save and choose'),
  needSupplierName: t('لطفاً نام تامین‌کننده یا شرکت را وارد کنید.', 'Enter the supplier or company name.'),
  notAllowed: t('شما اجازه ثبت خرید را ندارید.', 'You are not allowed to make purchasing changes.'),
  saveFailed: t('ذخیره انجام نشد: {reason}', 'Could not save: {reason}'),
  receiveFailed: t('ورود به انبار انجام نشد: {reason}', 'Could not receive the order: {reason}'),
  deleteFailed: t('حذف انجام نشد: {reason}', 'Could not delete: {reason}'),
  loadFailed: t('بارگذاری اطلاعات خرید انجام نشد.', 'Could not load the purchasing data.'),
  refused_unknownRecord: t('این رکورد در سازمان فعال وجود ندارد.', 'This record does not exist in the active organization.'),
  refused_badLine: t('هر قلم باید یک کالا یا متریال و مقداری بیشتر از صفر داشته باشد.', 'Every line needs a product or material and a quantity above zero.'),
  refused_supplierInUse: t('این تامین‌کننده سفارش خرید یا گردش حساب دارد و حذف نمی‌شود.', 'This supplier has purchase orders or ledger entries and cannot be deleted.'),
  refused_mixedLines: t('اقلام سفارش باید با نوع سفارش (کالا یا مواد اولیه) یکی باشند.', 'The lines must match the order type (goods or raw materials).'),
} as const;

export type PurchasingText = keyof typeof TEXTS;

export function usePurchasingTexts(): (key: PurchasingText, params?: Record<string, string | number>) => string {
  const { locale } = useTranslation();
  return (key, params) => localText(TEXTS[key], locale, params);
}
