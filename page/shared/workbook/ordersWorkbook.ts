import { calendarDayOf } from '../../i18n/calendarDay';
import { formatIsoDateParts } from '../../i18n/jalali';
import { type FieldRecord, firstPresent, numberOf, textOf } from './recordFields';
import { buildWorkbook, exportFileName, type SavedWorkbook, type SheetRow, writeXlsx } from './workbookFile';

export const ORDERS_SHEET = 'لیست سفارشات';

const ORDER_STATUS_WORDS: Readonly<Record<string, string>> = {
  completed: 'تکمیل شده',
  confirmed: 'تایید شده / در انتظار',
  processing: 'در حال پردازش',
  draft: 'پیش‌نویس',
  cancelled: 'لغو شده',
};

const PAYMENT_STATUS_WORDS: Readonly<Record<string, string>> = {
  paid: 'پرداخت کامل',
  pending: 'پرداخت نشده',
  partially_paid: 'پرداخت بیعانه/بخشی',
};

export function orderSheetRows(orders: readonly FieldRecord[]): SheetRow[] {
  return orders.map((order) => ({
    'شماره سفارش': textOf(order.order_number, ''),
    'تاریخ ثبت': localDayText(order.date_created),
    'نام مشتری': textOf(order.customer_name, 'مشتری عمومی'),
    'شماره تماس': textOf(firstPresent(order.customer_phone, order.customer_mobile), '-'),
    'انبار تحویل': textOf(order.warehouse_name, 'انبار اصلی'),
    'وضعیت سفارش': statusWord(ORDER_STATUS_WORDS, order.status),
    'وضعیت پرداخت': statusWord(PAYMENT_STATUS_WORDS, order.payment_status),
    'مبلغ کل اقلام (تومان)': numberOf(order.subtotal),
    'تخفیف (تومان)': numberOf(order.discount),
    'مالیات (تومان)': numberOf(order.tax),
    'مبلغ نهایی فاکتور (تومان)': numberOf(order.total),
    'مبلغ پرداختی (تومان)': numberOf(firstPresent(order.paid_amount, order.total)),
    'شرح / یادداشت': textOf(order.notes, ''),
  }));
}

/** The order's calendar day on the device's clock (a sale at 01:00 in Tehran is on that day); text it cannot read stays as it is. */
function localDayText(value: unknown): string {
  const day = calendarDayOf(value);
  return day ? formatIsoDateParts(day.year, day.month, day.day) : textOf(value, '');
}

function statusWord(words: Readonly<Record<string, string>>, status: unknown): string {
  const stored = status === undefined || status === null ? '' : String(status);
  return Object.hasOwn(words, stored) ? words[stored] : stored;
}

export async function exportOrdersToExcel(
  orders: readonly FieldRecord[],
  fileName: string = exportFileName('pelmora_orders_'),
): Promise<SavedWorkbook> {
  return writeXlsx(await buildWorkbook(ORDERS_SHEET, orderSheetRows(orders)), fileName);
}
