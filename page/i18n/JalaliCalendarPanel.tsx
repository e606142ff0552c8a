import type { ReactNode, Ref } from 'react';
import { createPortal } from 'react-dom';
import { Calendar, ChevronLeft, ChevronRight, X } from 'lucide-react';
import { toPersianDigits } from './formatting';
import { firstWeekdayOfJalaliMonth, jalaliMonthLength, JALALI_MONTHS, WEEKDAYS, type JalaliDate } from './jalali';
import { shiftMonth, typedDateRefused, yearChoices, type MonthOnView } from './jalaliEntry';

export interface JalaliCalendarPanelProps {
  label?: string;
  view: MonthOnView;
  selected: JalaliDate;
  today: JalaliDate;
  typed: string;
  onView: (view: MonthOnView) => void;
  onPick: (day: number) => void;
  onTyped: (text: string) => void;
  onToday: () => void;
  onClose: () => void;
  panelRef?: Ref<HTMLDivElement>;
}

const FRIDAY = 6;
const fridayText = 'text-red-600 dark:text-red-400';
const sameDay = (date: JalaliDate, view: MonthOnView, day: number) =>
  date.jy === view.year && date.jm === view.month && date.jd === day;

function dayClass(isSelected: boolean, isToday: boolean, isFriday: boolean): string {
  const base = 'h-9 w-full rounded-lg text-sm tabular-nums transition-colors';
  if (isSelected) return `${base} bg-neutral-900 text-white font-semibold dark:bg-white dark:text-neutral-900`;
  const colour = isFriday ? fridayText : 'text-neutral-800 dark:text-neutral-200';
  const ring = isToday ? 'ring-1 ring-inset ring-neutral-900 dark:ring-white font-semibold' : '';
  return `${base} ${colour} ${ring} hover:bg-neutral-100 dark:hover:bg-neutral-800`;
}

function DayGrid({ view, selected, today, onPick }: Pick<JalaliCalendarPanelProps, 'view' | 'selected' | 'today' | 'onPick'>) {
  const offset = firstWeekdayOfJalaliMonth(view.year, view.month);
  const length = jalaliMonthLength(view.year, view.month);
  return (
    <div className="grid grid-cols-7 gap-1" role="group" aria-label="روزهای ماه">
      {WEEKDAYS.map((weekday, index) => (
        <div
          key={weekday.key}
          title={weekday.label}
          className={`py-1 text-center text-xs font-semibold ${index === FRIDAY ? fridayText : 'text-neutral-500'}`}
        >
          {weekday.short}
        </div>
      ))}
      {Array.from({ length: offset }, (_, i) => (
        <div key={`empty-${i}`} />
      ))}
      {Array.from({ length }, (_, i) => i + 1).map((day) => (
        <button
          key={day}
          type="button"
          data-day={day}
          aria-pressed={sameDay(selected, view, day)}
          className={dayClass(
            sameDay(selected, view, day),
            sameDay(today, view, day),
            (offset + day - 1) % 7 === FRIDAY,
          )}
          onClick={() => onPick(day)}
        >
          {toPersianDigits(day, true)}
        </button>
      ))}
    </div>
  );
}

const selectClass =
  'rounded-lg border border-neutral-200 bg-white px-2 py-1 text-sm dark:border-neutral-700 dark:bg-neutral-900';
const iconButtonClass =
  'rounded-lg p-1.5 text-neutral-600 hover:bg-neutral-100 dark:text-neutral-300 dark:hover:bg-neutral-800';

function NavButton({ title, onClick, children }: { title: string; onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" title={title} aria-label={title} className={iconButtonClass} onClick={onClick}>
      {children}
    </button>
  );
}

function MonthNavigation({ view, today, onView }: Pick<JalaliCalendarPanelProps, 'view' | 'today' | 'onView'>) {
  return (
    <div className="flex items-center justify-between gap-2">
      <NavButton title="ماه قبل" onClick={() => onView(shiftMonth(view, -1))}>
        <ChevronRight size={18} />
      </NavButton>
      <div className="flex gap-2">
        <select
          aria-label="ماه"
          className={selectClass}
          value={view.month}
          onChange={(e) => onView({ ...view, month: Number(e.target.value) })}
        >
          {JALALI_MONTHS.map((name, index) => (
            <option key={name} value={index + 1}>
              {name}
            </option>
          ))}
        </select>
        <select
          aria-label="سال"
          className={selectClass}
          value={view.year}
          onChange={(e) => onView({ ...view, year: Number(e.target.value) })}
        >
          {yearChoices(today.jy, view.year).map((year) => (
            <option key={year} value={year}>
              {toPersianDigits(year, true)}
            </option>
          ))}
        </select>
      </div>
      <NavButton title="ماه بعد" onClick={() => onView(shiftMonth(view, 1))}>
        <ChevronLeft size={18} />
      </NavButton>
    </div>
  );
}

const panelClass =
  'w-full max-w-xs space-y-3 rounded-2xl border border-neutral-200 bg-white p-4 text-neutral-900 shadow-2xl ' +
  'dark:border-neutral-800 dark:bg-neutral-950 dark:text-neutral-100';
const typedBoxClass =
  'w-full min-w-0 rounded-lg border border-neutral-200 bg-white px-2 py-1 text-center font-mono text-sm ' +
  'text-neutral-900 dark:border-neutral-700 dark:bg-neutral-900 dark:text-neutral-100';
const todayButtonClass =
  'rounded-lg bg-neutral-900 px-3 py-1.5 text-xs font-semibold text-white dark:bg-white dark:text-neutral-900';
const closeButtonClass = 'rounded-lg border border-neutral-200 px-3 py-1.5 text-xs dark:border-neutral-700';

function Footer({ typed, onTyped, onToday, onClose }: Pick<JalaliCalendarPanelProps, 'typed' | 'onTyped' | 'onToday' | 'onClose'>) {
  const refused = typedDateRefused(typed);
  return (
    <div className="flex flex-wrap items-center gap-2 border-t border-neutral-100 pt-3 dark:border-neutral-800">
      <label className="flex flex-1 items-center gap-2 text-xs text-neutral-500">
        تایپ:
        <input
          type="text"
          dir="ltr"
          inputMode="numeric"
          placeholder={toPersianDigits('1405/06/19', true)}
          value={toPersianDigits(typed, true)}
          onChange={(event) => onTyped(event.target.value)}
          aria-invalid={refused ? true : undefined}
          aria-describedby={refused ? 'jalali-typed-error' : undefined}
          className={`${typedBoxClass} ${refused ? 'border-[#ee0000]' : ''}`}
          data-testid="jalali-typed"
        />
      </label>
      <button type="button" className={todayButtonClass} onClick={onToday}>
        امروز
      </button>
      <button type="button" className={closeButtonClass} onClick={onClose}>
        بستن
      </button>
      {refused && (
        <p id="jalali-typed-error" role="alert" className="w-full text-xs text-[#ee0000]">
          این تاریخ خوانده نمی‌شود؛ به شکل ۱۴۰۳/۰۱/۰۵ بنویسید.
        </p>
      )}
    </div>
  );
}

/** The month calendar of the date field, a modal panel over the whole window, always in Persian. */
export function JalaliCalendarPanel(props: JalaliCalendarPanelProps) {
  const { label, onClose } = props;
  const title = label ? `انتخاب تاریخ ${label}` : 'انتخاب تاریخ شمسی';
  return createPortal(
    <div
      dir="rtl"
      lang="fa"
      className="pelmora-modal-backdrop fixed inset-0 z-[100000] flex items-center justify-center bg-black/50 p-4"
      onClick={(event) => event.target === event.currentTarget && onClose()}
    >
      <div ref={props.panelRef} role="dialog" aria-modal="true" aria-label={title} className={panelClass}>
        <div className="flex items-center justify-between">
          <h2 className="flex items-center gap-2 text-sm font-bold">
            <Calendar size={16} />
            {title}
          </h2>
          <NavButton title="بستن" onClick={onClose}>
            <X size={16} />
          </NavButton>
        </div>
        <MonthNavigation view={props.view} today={props.today} onView={props.onView} />
        <DayGrid view={props.view} selected={props.selected} today={props.today} onPick={props.onPick} />
        <Footer typed={props.typed} onTyped={props.onTyped} onToday={props.onToday} onClose={onClose} />
      </div>
    </div>,
    document.body,
  );
}
