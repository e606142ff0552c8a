// Sales writes check the member's flag where they are made, not only by hiding buttons: a sale needs
// canCreateOrders; an order's status, settlement and deletion canEditOrders; customer writes
// canManageCustomers. The refusals of the sales store get their translated texts here.
import { failureReason } from '../i18n/failureText';
import { writeRefusalText } from '../account/writeAccess';
import type { Permissions } from '../account/roles';
import { fillPlaceholders } from '../i18n/translate';
import { mayWrite } from '../account/writeAccess';
import { toPersianDigits } from '../i18n/formatting';
import { SalesError, type SalesRefusal } from './sales-errors';
import { ValueError, valueErrorText } from '../store/value-checks';

export type SalesWrite = 'sell' | 'editOrder' | 'customer';

const OPERATION_OF: Record<SalesWrite, string> = { sell: 'submitSale', editOrder: 'changeOrderStatus', customer: 'saveCustomer' };

export class SalesWriteDenied extends Error {
  constructor(readonly write: SalesWrite) {
    super(`Sales write ${write} not allowed for this member`);
    this.name = 'SalesWriteDenied';
  }
}

export const maySalesWrite = (permissions: Partial<Permissions>, write: SalesWrite) => mayWrite(permissions, OPERATION_OF[write]);

/** Runs the write when the member holds its flag; otherwise rejects without touching the store. */
export async function guardedSalesWrite<T>(permissions: Partial<Permissions>, write: SalesWrite, run: () => Promise<T>): Promise<T> {
  if (!maySalesWrite(permissions, write)) throw new SalesWriteDenied(write);
  return run();
}

type Language = 'fa' | 'en';

const TEXTS: Record<SalesRefusal | 'notAllowed' | 'failed', Record<Language, string>> = {
  insufficientStock: {
    fa: 'موجودی کالای «{title}» در انبار انتخابی کافی نیست (موجودی: {available}، درخواستی: {requested}).',
    en: 'Insufficient stock for "{title}" in the selected warehouse (Available: {available}, Requested: {requested}).',
  },
  emptySale: { fa: 'فاکتور خالی است. لطفاً حداقل یک کالا انتخاب یا اسکن نمایید.', en: 'The invoice is empty. Please select or scan at least one item.' },
  noWarehouse: { fa: 'لطفاً انبار را انتخاب کنید.', en: 'Please select a warehouse.' },
  unknownOrder: { fa: 'این سفارش پیدا نشد.', en: 'This order was not found.' },
  unknownStatus: { fa: 'وضعیت سفارش معتبر نیست.', en: 'The order status is not valid.' },
  badLine: { fa: 'هر ردیف فاکتور باید کالا، تعداد بیشتر از صفر و قیمت معتبر داشته باشد.', en: 'Every line needs an item, a quantity above zero and a valid price.' },
  unknownCustomer: { fa: 'مشتری انتخاب‌شده پیدا نشد.', en: 'The selected customer was not found.' },
  customerInUse: { fa: 'این مشتری سفارش یا گردش حساب دارد و حذف نمی‌شود.', en: 'This customer has orders or ledger entries and cannot be deleted.' },
  notSettleable: { fa: 'فقط سفارش تأییدشده، در حال پردازش یا تکمیل‌شده تسویه می‌شود.', en: 'Only a confirmed, processing or completed order can be settled.' },
  unknownAccount: { fa: 'حساب دریافت این فروش پیدا نشد. حساب را دوباره انتخاب کنید.', en: 'The account this sale is paid into was not found. Please choose the account again.' },
  shiftsChanged: { fa: 'شیفت صندوق همین حالا باز یا بسته شد. لطفاً فروش را دوباره ثبت کنید.', en: 'A cash-register shift was just opened or closed. Please submit the sale again.' },
  notAllowed: { fa: 'برای این کار دسترسی ندارید.', en: 'You are not allowed to do this.' },
  failed: { fa: 'ذخیره انجام نشد: {reason}', en: 'Could not save: {reason}' },
};

/** The translated message of a refused or failed sales write; `title` names the product of a short line. */
export function salesErrorText(error: unknown, language: Language, title?: string): string {
  if (error instanceof SalesWriteDenied) return TEXTS.notAllowed[language];
  const refused = writeRefusalText(error, language === 'en');
  if (refused) return refused;
  if (error instanceof ValueError) return valueErrorText(error, language);
  if (error instanceof SalesError) {
    const digits = (n: number | undefined) => (language === 'fa' ? toPersianDigits(n ?? 0, true) : String(n ?? 0));
    return fillPlaceholders(TEXTS[error.key][language], {
      title: title ?? String(error.detail?.variant_id ?? ''),
      available: digits(error.detail?.available),
      requested: digits(error.detail?.requested),
    });
  }
  return fillPlaceholders(TEXTS.failed[language], { reason: failureReason(error, language) });
}
