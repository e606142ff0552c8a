// Texts of the orders and customers screens that the shared dictionaries do not hold, in both languages.
import { localText, type CountedText, type TwoLanguageText } from '../../i18n/localTexts';

const TEXTS = {
  settle: { fa: 'تسویه', en: 'Settle' },
  settleTooltip: { fa: 'تسویه حساب فاکتور نسیه', en: 'Settle this credit invoice' },
  settleTitle: { fa: 'تسویه و دریافت وجه فاکتور #', en: 'Settle invoice #' },
  party: { fa: 'طرف حساب (مشتری):', en: 'Customer:' },
  amountDue: { fa: 'مبلغ قابل تسویه:', en: 'Amount to settle:' },
  depositTo: { fa: 'واریز به حساب بانکی / صندوق (خزانه‌داری):', en: 'Deposit into bank account / cashbox (treasury):' },
  depositHint: {
    fa: 'وجه دریافتی مستقیماً به موجودی این حساب واریز شده و سند معین بستانکار مشتری ثبت می‌گردد.',
    en: "The payment is added to this account's balance and credited to the customer's ledger.",
  },
  confirmSettle: { fa: 'تأیید و ثبت تسویه حساب', en: 'Confirm settlement' },
  currentStatus: { fa: 'وضعیت فعلی سفارش:', en: 'Current order status:' },
  changeStatus: { fa: 'تغییر وضعیت:', en: 'Change status:' },
  status_draft: { fa: 'پیش‌نویس', en: 'Draft' },
  status_confirmed: { fa: 'تأیید شده (کسر از انبار)', en: 'Confirmed (takes stock)' },
  status_completed: { fa: 'تکمیل شده (کسر از انبار)', en: 'Completed (takes stock)' },
  status_cancelled: { fa: 'لغو شده (برگشت به انبار)', en: 'Cancelled (returns stock)' },
  importExcel: { fa: 'ورود اکسل', en: 'Import Excel' },
  exportExcel: { fa: 'خروجی اکسل', en: 'Export Excel' },
  importShort: { fa: 'ورود', en: 'Import' },
  exportShort: { fa: 'خروجی', en: 'Export' },
  ordersChecked: { fa: 'فایل اکسل سفارشات با موفقیت بررسی شد. {count} ردیف سفارش شناسایی گردید.', en: { one: 'The orders workbook was checked: {count} order row found.', other: 'The orders workbook was checked: {count} order rows found.' } },
  readError: { fa: 'خطا در خواندن فایل اکسل', en: 'Could not read the workbook.' },
  processError: { fa: 'خطا در پردازش فایل اکسل: {message}', en: 'Could not process the workbook: {message}' },
  nothingToExport: { fa: 'مشتری‌ای جهت خروجی اکسل وجود ندارد.', en: 'There are no customers to export.' },
  importing: { fa: 'در حال ورود...', en: 'Importing...' },
  skippedRows: { fa: 'این ردیف‌ها وارد نشدند:', en: 'These rows were not imported:' },
  invalidEmail: { fa: 'نشانی ایمیل معتبر نیست.', en: 'The e-mail address is not valid.' },
  loadFailed: { fa: 'خواندن فهرست انجام نشد. دوباره تلاش کنید.', en: 'Could not load the list. Try again.' },
} as const satisfies Record<string, TwoLanguageText | CountedText>;

export type SalesScreenText = keyof typeof TEXTS;

export function salesText(key: SalesScreenText, locale: string, params: Readonly<Record<string, string | number>> = {}): string {
  return localText(TEXTS[key], locale, params);
}
