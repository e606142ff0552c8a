// Texts of the dashboard, tax report and export screens that the shared dictionaries do not hold.
import { useTranslation } from '../../i18n';
import { localText } from '../../i18n/localTexts';

const TEXTS = {
  periodLabel: { fa: 'بازه:', en: 'Period:' },
  revenueCaption: { fa: 'فروش قطعی، بدون مالیات و تخفیف', en: 'Confirmed sales, net of VAT and discounts' },
  cogsCaption: { fa: 'بهای خرید کالاهای فروخته‌شده', en: 'Purchase cost of the goods sold' },
  expensesCaption: { fa: 'هزینه‌های جاری و حقوق', en: 'Running costs and salaries' },
  grossCaption: { fa: 'سود ناخالص: {amount}', en: 'Gross profit: {amount}' },
  receivablesCaption: { fa: 'مانده بدهکاری مشتریان به سازمان', en: 'What customers owe the business' },
  payablesCaption: { fa: 'مانده بستانکاری تامین‌کنندگان از سازمان', en: 'What the business owes suppliers' },
  workingCaption: { fa: 'خالص مطالبات منهای تعهدات', en: 'Receivables less payables' },
  unknownCost: {
    fa: '{count} ردیف فروش بهای خرید ثبت‌شده ندارد و در بهای کالای فروش‌رفته حساب نشده است.',
    en: {
      one: '{count} sold line has no recorded cost and is left out of the cost of goods sold.',
      other: '{count} sold lines have no recorded cost and are left out of the cost of goods sold.',
    },
  },
  localFallback: {
    fa: 'ارتباط با سرور برقرار نشد؛ ارقام از داده‌های همین دستگاه است و ممکن است کامل نباشد.',
    en: 'The server could not be reached; these figures come from this device and may be incomplete.',
  },
  seeAll: { fa: 'مشاهده همه', en: 'See all' },
  ledgers: { fa: 'دفاتر معین', en: 'Ledgers' },
  totalExpenses: { fa: 'مجموع کل هزینه‌ها', en: 'Total expenses' },
  unknownParty: { fa: 'طرف‌حساب نامشخص', en: 'Unknown party' },
  received: { fa: 'دریافت وجه', en: 'Money received' },
  paid: { fa: 'پرداخت وجه', en: 'Money paid' },
  newExpenseShort: { fa: 'هزینه جدید', en: 'New expense' },
  newEntryShort: { fa: 'سند جدید', en: 'New entry' },
  reconcile: { fa: 'تطبیق فروش با خزانه', en: 'Match sales with treasury' },
  reconcileHint: {
    fa: 'برای هر فاکتور پرداخت‌شده‌ای که هنوز واریزی ندارد، یک واریز به صندوق یا بانک ثبت می‌کند.',
    en: 'Books a deposit for every paid sale that has none yet.',
  },
  reconcileDone: { fa: 'تطبیق فروش با خزانه انجام شد.', en: 'Sales were matched with the treasury.' },
  reconcileFailed: { fa: 'تطبیق انجام نشد: {reason}', en: 'Matching failed: {reason}' },
  loadFailed: { fa: 'ارقام بارگذاری نشد. دوباره تلاش کنید.', en: 'The figures could not be loaded. Try again.' },
  landedCaption: { fa: 'تسهیم کرایه حمل و ترخیص بر اقلام فاکتور خرید', en: 'Spread freight and clearance over purchase lines' },
  taxCaption: { fa: 'محاسبه ارزش افزوده فصلی و اعتبار مالیاتی', en: 'Quarterly VAT and tax credit' },
  exportCaption: { fa: 'خروجی اکسل سامانه مودیان، سپیدار و هلو', en: 'Files for Moadian, Sepidar and Holo' },
  vatReport: { fa: 'گزارش_مالیات_ارزش_افزوده', en: 'VAT_Report' },
  refresh: { fa: 'تازه‌سازی', en: 'Refresh' },
  yearWord: { fa: ' سال ', en: ' year ' },
  storedTaxNote: { fa: 'فقط مالیات ثبت‌شده روی فاکتورها', en: 'Stored invoice tax only' },
  countSales: { fa: 'تعداد: {count} فاکتور فروش', en: { one: '{count} sales invoice', other: '{count} sales invoices' } },
  countPurchases: { fa: 'تعداد: {count} فاکتور خرید', en: { one: '{count} purchase invoice', other: '{count} purchase invoices' } },
  salesVatCaption: { fa: 'مالیات وصول‌شده از خریداران', en: 'Tax collected from buyers' },
  purchasesVatCaption: { fa: 'اعتبار مالیاتی پرداختی', en: 'Tax paid on purchases' },
  payableCaption: { fa: 'مبلغ نهایی قابل واریز به حساب سازمان امور مالیاتی کشور', en: 'To be paid to the tax authority' },
  refundableCaption: { fa: 'بستانکاری و اعتبار مالیاتی قابل استرداد یا انتقال به فصل بعد', en: 'Refundable or carried to the next quarter' },
  colInvoice: { fa: 'شماره فاکتور', en: 'Invoice' },
  colPurchaseInvoice: { fa: 'شماره فاکتور خرید', en: 'Purchase invoice' },
  colDate: { fa: 'تاریخ', en: 'Date' },
  colCustomer: { fa: 'مشتری', en: 'Customer' },
  colSupplier: { fa: 'تامین‌کننده', en: 'Supplier' },
  colNet: { fa: 'مبلغ خالص مشمول', en: 'Taxable net' },
  colNetPurchase: { fa: 'مبلغ خالص خرید', en: 'Net purchase' },
  colVat: { fa: 'مالیات ارزش افزوده', en: 'VAT' },
  colVatCredit: { fa: 'اعتبار ارزش افزوده', en: 'VAT credit' },
  colTotal: { fa: 'جمع کل فاکتور', en: 'Invoice total' },
  colTotalPurchase: { fa: 'جمع کل خرید', en: 'Purchase total' },
  noSales: { fa: 'فاکتور فروشی در این بازه زمانی یافت نشد.', en: 'No sales invoices in this period.' },
  noPurchases: { fa: 'فاکتور خریدی در این بازه زمانی یافت نشد.', en: 'No purchase invoices in this period.' },
  printFailed: { fa: 'چاپ انجام نشد. چاپگر را بررسی و دوباره تلاش کنید.', en: 'Printing failed. Check the printer and try again.' },
  layoutMoadian: { fa: 'سامانه مودیان', en: 'Moadian (tax authority)' },
  layoutMoadianNote: { fa: 'صورت معاملات فصلی ماده ۱۶۹ مکرر سازمان امور مالیاتی', en: 'Quarterly transactions report (article 169 bis)' },
  layoutSepidar: { fa: 'سپیدار سیستم', en: 'Sepidar' },
  layoutSepidarNote: { fa: 'سند حسابداری استاندارد با سرفصل‌های کدینگ معین سپیدار', en: 'Accounting entries in Sepidar account codes' },
  layoutHolo: { fa: 'نرم‌افزار هلو', en: 'Holo' },
  layoutHoloNote: { fa: 'ورود اطلاعات اسناد روزانه به نرم‌افزار حسابداری هلو', en: 'Daily vouchers for the Holo accounting program' },
  layoutJournal: { fa: 'دفتر روزنامه دوبل', en: 'Double-entry journal' },
  layoutJournalNote: { fa: 'آرتیکل‌های تراز شده بدهکار و بستانکار عمومی', en: 'Balanced debit and credit lines' },
  periodQuarter: { fa: 'فصل جاری', en: 'This Quarter' },
  lineCount: { fa: '({count} آرتیکل مالی)', en: { one: '({count} journal line)', other: '({count} journal lines)' } },
  colEntry: { fa: 'شماره سند / تاریخ', en: 'Entry / date' },
  colDescription: { fa: 'شرح آرتیکل سند', en: 'Description' },
  debitShort: { fa: 'بدهکار: ', en: 'Debit: ' },
  creditShort: { fa: 'بستانکار: ', en: 'Credit: ' },
  noJournal: { fa: 'هیچ تراکنشی در این بازه زمانی برای صدور سند حسابداری یافت نشد.', en: 'Nothing to post in this period.' },
  exportFailed: { fa: 'فایل ساخته نشد: {reason}', en: 'The file could not be made: {reason}' },
  exportLoadFailed: { fa: 'اسناد بارگذاری نشد. دوباره تلاش کنید.', en: 'The records could not be loaded. Try again.' },
} as const;

export type FigureText = keyof typeof TEXTS;
export type FigureTexts = (key: FigureText, params?: Record<string, string | number>) => string;

export function figureText(key: FigureText, locale: string, params?: Record<string, string | number>): string {
  return localText(TEXTS[key], locale, params);
}

export function useFigureTexts(): FigureTexts {
  const { locale } = useTranslation();
  return (key, params) => figureText(key, locale, params);
}
