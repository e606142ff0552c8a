// The end-of-shift report (Z-report): one block of markup from a shift as the shift list answers it. A
// closed shift prints the totals stored when it closed, an open one its live figures. Record texts are
// escaped; the report's own texts are Persian in both languages.
import { amountOf } from '../accounting/balance-rules';
import { formatCurrency, formatDate, toPersianDigits } from '../i18n/formatting';
import { escapeHtml } from '../shared/markup';
import { printHtml } from '../printing/printService';
import { isTemporaryId, type StoredRecord } from '../store/records';

type R = StoredRecord;

export interface ShiftFigures {
  opening: number;
  counted: number;
  cash: number;
  terminal: number;
  card: number;
  credit: number;
  total: number;
  count: number;
  expected: number;
  /** Counted − expected: below 0 a shortage, above 0 a surplus. */
  difference: number;
}

export function shiftFigures(shift: R): ShiftFigures {
  const opening = amountOf(shift.opening_balance);
  const cash = amountOf(shift.total_cash_amount);
  const counted = amountOf(shift.closing_balance);
  const expected = opening + cash;
  return {
    opening,
    counted,
    cash,
    terminal: amountOf(shift.total_pos_amount),
    card: amountOf(shift.total_card_amount),
    credit: amountOf(shift.total_credit_amount),
    total: amountOf(shift.total_sales_amount),
    count: amountOf(shift.total_orders_count),
    expected,
    difference: counted - expected,
  };
}

const row = (label: string, value: string, style = '') =>
  `<div style="display:flex;justify-content:space-between;gap:12px;${style}"><span style="color:#555">${label}</span><span style="font-weight:bold;text-align:left">${value}</span></div>`;

/** The report's markup; `persian` chooses the digits and currency word of amounts and dates. */
export function zReportHtml(shift: R, organization: R | null | undefined, persian: boolean): string {
  const f = shiftFigures(shift);
  const currency = typeof organization?.currency === 'string' && organization.currency ? organization.currency : 'TOMAN';
  const money = (n: number) => escapeHtml(formatCurrency(n, currency, persian));
  const closed = shift.status === 'closed';
  const name = escapeHtml(organization?.name || 'فروشگاه');
  const cashier = escapeHtml(shift.user_name || shift.user_email || 'کاربر سیستم');
  const warehouse = escapeHtml(shift.warehouse_name || 'همه انبارها');
  const mono = (text: string) => `<span style="font-family:monospace">${escapeHtml(text)}</span>`;
  const balance =
    f.difference === 0
      ? ['تراز دقیق (بدون مغایرت)', '#15803d']
      : f.difference < 0
        ? [`کسری نقد: ${money(-f.difference)}`, '#b91c1c']
        : [`مازاد نقد: +${money(f.difference)}`, '#0369a1'];
  return `<div dir="rtl" style="max-width:420px;margin:0 auto;padding:20px;font-family:Vazirmatn,Tahoma,sans-serif;font-size:13px;line-height:1.6;color:#111">
<div style="text-align:center;border-bottom:2px dashed #444;padding-bottom:8px;margin-bottom:8px">
<div style="font-size:18px;font-weight:800">${name}</div>
<div style="font-size:14px;font-weight:bold">گزارش ژورنال پایان شیفت (Z-Report)</div>
<div style="font-size:11px;color:#666">شناسه شیفت: ${isTemporaryId(shift.id) ? 'در انتظار ارسال' : `#${escapeHtml(persian ? toPersianDigits(shift.id, true) : String(shift.id))}`} | وضعیت: ${closed ? 'بسته شده' : 'درحال اجرا (باز)'}</div>
</div>
<div style="font-size:12px">
${row('صندوقدار / کاربر:', cashier)}
${row('انبار / شعبه:', warehouse)}
${shift.account_name ? row('صندوق / حساب:', escapeHtml(shift.account_name)) : ''}
${row('زمان افتتاح شیفت:', mono(formatDate(shift.opened_at, persian)))}
${row('زمان بستن شیفت:', shift.closed_at ? mono(formatDate(shift.closed_at, persian)) : 'شیفت هنوز باز است')}
</div>
<div style="border-top:1px solid #ddd;border-bottom:1px solid #ddd;margin:8px 0;padding:8px 0;font-size:12px">
<div style="font-weight:bold">خلاصه فروش‌های شیفت:</div>
${row('تعداد کل فاکتورها:', `${persian ? toPersianDigits(f.count, true) : String(f.count)} عدد`)}
${row('فروش نقدی:', money(f.cash))}
${row('فروش کارتخوان (POS):', money(f.terminal))}
${f.card > 0 ? row('فروش کارت‌به‌کارت:', money(f.card)) : ''}
${f.credit > 0 ? row('فروش نسیه / اعتباری:', money(f.credit)) : ''}
${row('مجموع کل فروش:', `<span style="font-size:14px;font-weight:800">${money(f.total)}</span>`, 'border-top:1px dashed #aaa;margin-top:4px;padding-top:4px')}
</div>
<div style="background:#f8f9fa;border:1px solid #e9ecef;border-radius:6px;padding:8px;font-size:12px">
<div style="font-weight:bold">وضعیت تراز نقدی صندوق:</div>
${row('موجودی اولیه (افتتاحیه):', money(f.opening))}
${row('فروش نقدی ورودی:', `+ ${money(f.cash)}`)}
${row('موجودی نقد مورد انتظار:', money(f.expected), 'border-top:1px solid #ddd;margin-top:4px;padding-top:4px')}
${closed ? row('موجودی شمارش شده نهایی:', money(f.counted)) : ''}
${closed ? `<div data-balance style="display:flex;justify-content:space-between;color:${balance[1]};font-weight:800"><span>مغایرت صندوق:</span><span>${balance[0]}</span></div>` : ''}
</div>
<div style="text-align:center;font-size:11px;color:#777;border-top:1px dashed #888;margin-top:12px;padding-top:8px">
<div>امضای صندوقدار ............................... امضای مدیر فروشگاه ...............................</div>
<div>پلمورا | سیستم یکپارچه مدیریت فروش و انبار</div>
</div>
</div>`;
}

export function printZReport(shift: R, organization: R | null | undefined, persian: boolean): Promise<void> {
  return printHtml(zReportHtml(shift, organization, persian));
}
