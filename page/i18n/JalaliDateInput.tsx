import { useEffect, useRef, useState, type RefObject } from 'react';
import { Calendar, X } from 'lucide-react';
import { calendarDayOf } from './calendarDay';
import { formatJalaliLong, toPersianDigits } from './formatting';
import { useTranslation } from './I18nProvider';
import { formatIsoDateParts, jalaliToIso, toJalali, todayIso, type JalaliDate } from './jalali';
import { JalaliCalendarPanel } from './JalaliCalendarPanel';
import { jalaliSlashText, readTypedJalaliDate, type MonthOnView } from './jalaliEntry';

export interface JalaliDateInputProps {
  label?: string;
  /** Gregorian "YYYY-MM-DD" (a longer timestamp is read as its day); empty for no date. */
  value: string | null | undefined;
  /** Receives the new Gregorian "YYYY-MM-DD", or "" when the date is cleared. */
  onChange: (value: string) => void;
  error?: string;
  required?: boolean;
  disabled?: boolean;
  className?: string;
  id?: string;
  placeholder?: string;
  /** true forces the Jalali calendar, false the platform's date field; by default the locale decides. */
  isPersian?: boolean;
}

const ERROR_RED = '#ee0000';

function defaultId(label: string | undefined): string | undefined {
  return label ? `date-input-${label.replace(/\s+/g, '-')}` : undefined;
}

function Caption({ id, label, required }: { id?: string; label?: string; required?: boolean }) {
  if (!label) return null;
  return (
    <label htmlFor={id} className="mb-1 block text-sm font-medium text-neutral-700 dark:text-neutral-300">
      {label}
      {required && <span className="ms-1" style={{ color: ERROR_RED }}>*</span>}
    </label>
  );
}

function ErrorText({ error }: { error?: string }) {
  return error ? <p className="mt-1 text-xs" style={{ color: ERROR_RED }}>{error}</p> : null;
}

const fieldClass =
  'w-full rounded-xl border bg-white px-3 py-2.5 text-sm text-neutral-900 dark:bg-neutral-900 dark:text-neutral-100';
const borderClass = (error?: string) => (error ? 'border-[#ee0000]' : 'border-neutral-200 dark:border-neutral-700');

function GregorianDateField(props: JalaliDateInputProps & { id?: string }) {
  const day = props.value ? calendarDayOf(props.value) : null;
  return (
    <div className={props.className}>
      <Caption id={props.id} label={props.label} required={props.required} />
      <input
        type="date"
        id={props.id}
        required={props.required}
        disabled={props.disabled}
        value={day ? formatIsoDateParts(day.year, day.month, day.day) : ''}
        onChange={(event) => props.onChange(event.target.value)}
        className={`${fieldClass} ${borderClass(props.error)} disabled:opacity-50`}
      />
      <ErrorText error={props.error} />
    </div>
  );
}

/** While open: the page behind does not scroll, and a press outside the field and its panel closes it. */
function usePanelDismissal(
  open: boolean,
  close: () => void,
  box: RefObject<HTMLElement | null>,
  panel: RefObject<HTMLElement | null>,
) {
  useEffect(() => {
    if (!open) return;
    const body = document.body;
    const previousOverflow = body.style.overflow;
    body.style.overflow = 'hidden';
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (target && (box.current?.contains(target) || panel.current?.contains(target))) return;
      close();
    };
    document.addEventListener('mousedown', onPress);
    return () => {
      body.style.overflow = previousOverflow;
      document.removeEventListener('mousedown', onPress);
    };
  }, [open, close, box, panel]);
}

const openerClass = 'flex items-center gap-2 pe-9 text-start disabled:cursor-not-allowed disabled:opacity-50';
const clearButtonClass =
  'absolute inset-y-0 end-2 my-auto h-6 w-6 rounded-full p-1 text-neutral-400 hover:bg-neutral-100 ' +
  'hover:text-neutral-700 dark:hover:bg-neutral-800';

const viewOf = (date: JalaliDate): MonthOnView => ({ year: date.jy, month: date.jm });

function JalaliDateField(props: JalaliDateInputProps & { id?: string }) {
  const { value, onChange, disabled, label, error } = props;
  const hasDate = typeof value === 'string' && value.trim() !== '';
  const shown = toJalali(hasDate ? value : todayIso());
  const today = toJalali(todayIso());
  const syncKey = hasDate ? `date|${value.trim()}` : `none|${todayIso()}`;

  const [open, setOpen] = useState(false);
  const [view, setView] = useState(() => viewOf(shown));
  const [typed, setTyped] = useState(() => (hasDate ? jalaliSlashText(shown) : ''));
  const [syncedFrom, setSyncedFrom] = useState(syncKey);
  if (syncedFrom !== syncKey) {
    // A new value, from outside or typed: show its month and write it in the canonical form.
    setSyncedFrom(syncKey);
    setView(viewOf(shown));
    setTyped(hasDate ? jalaliSlashText(shown) : '');
  }

  const boxRef = useRef<HTMLDivElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef(() => setOpen(false));
  usePanelDismissal(open, closeRef.current, boxRef, panelRef);

  const pick = (day: number) => {
    const picked = { jy: view.year, jm: view.month, jd: day };
    onChange(jalaliToIso(picked));
    setTyped(jalaliSlashText(picked));
    setOpen(false);
  };
  const pickToday = () => {
    onChange(todayIso());
    setView(viewOf(today));
    setTyped(jalaliSlashText(today));
    setOpen(false);
  };
  const type = (text: string) => {
    setTyped(text);
    const date = readTypedJalaliDate(text);
    if (!date) return;
    onChange(jalaliToIso(date));
    setView(viewOf(date));
  };

  return (
    <div ref={boxRef} className={`relative ${props.className ?? ''}`}>
      <Caption id={props.id} label={label} required={props.required} />
      <div className="relative">
        <button
          type="button"
          id={props.id}
          disabled={disabled}
          aria-haspopup="dialog"
          aria-expanded={open}
          onClick={() => setOpen((was) => !was)}
          className={`${fieldClass} ${borderClass(error)} ${openerClass}`}
        >
          <Calendar size={16} className="shrink-0 text-neutral-500" />
          {hasDate ? (
            <span data-testid="jalali-date-text">
              {formatJalaliLong(shown)}
              <span className="hidden text-neutral-500 sm:inline"> ({toPersianDigits(typed, true)})</span>
            </span>
          ) : (
            <span className="text-neutral-400">{props.placeholder ?? 'انتخاب تاریخ...'}</span>
          )}
        </button>
        {hasDate && !disabled && (
          <button
            type="button"
            title="پاک کردن تاریخ"
            aria-label="پاک کردن تاریخ"
            onClick={() => onChange('')}
            className={clearButtonClass}
          >
            <X size={16} />
          </button>
        )}
      </div>
      <ErrorText error={error} />
      {open && (
        <JalaliCalendarPanel
          panelRef={panelRef}
          label={label}
          view={view}
          selected={shown}
          today={today}
          typed={typed}
          onView={setView}
          onPick={pick}
          onTyped={type}
          onToday={pickToday}
          onClose={() => setOpen(false)}
        />
      )}
    </div>
  );
}

/** The shared date field: a Jalali calendar with typed entry in Persian, the platform's date field otherwise. */
export function JalaliDateInput(props: JalaliDateInputProps) {
  const { locale } = useTranslation();
  const jalali = props.isPersian ?? locale === 'fa';
  const id = props.id ?? defaultId(props.label);
  return jalali ? <JalaliDateField {...props} id={id} /> : <GregorianDateField {...props} id={id} />;
}
