// Language, theme, calendar, formatting and search folding for every screen.
export { I18nProvider, useTranslation, type I18nContextValue, type TranslateFn } from './I18nProvider';
export { ThemeProvider, useTheme, type ThemeContextValue, type ThemeMode } from './ThemeProvider';
export {
  firstWeekdayOfJalaliMonth,
  formatIsoDateParts,
  gregorianToJalali,
  JALALI_MONTHS,
  jalaliMonthLength,
  jalaliToGregorian,
  jalaliToIso,
  toJalali,
  todayIso,
  WEEKDAYS,
  type GregorianDate,
  type JalaliDate,
  type Weekday,
} from './jalali';
export type { TranslationParams } from './translate';
export { calendarDayOf, type CalendarDay } from './calendarDay';
export {
  formatCurrency,
  formatDate,
  formatDateShort,
  formatJalaliLong,
  formatNumber,
  formatPercent,
  formatVersion,
  isPersianUi,
  toPersianDigits,
  type CurrencyCode,
} from './formatting';
export { matchesSearch, normalizeSearchText } from './searchFolding';
export { dialledNumber, latinDigits, readNumber, storedCode, withStoredCodes, type NumberProblem, type NumberReading, type NumberRules } from './numberEntry';
export { JalaliDateInput, type JalaliDateInputProps } from './JalaliDateInput';
