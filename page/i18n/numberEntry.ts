// Numbers as a Persian shop types them: Persian, Arabic or Latin digits, Latin or Arabic separators. A
// text that is not plainly one number is refused, never read as some other number or as nothing.

const DIGIT_BLOCKS = [0x06f0, 0x0660]; // Persian and Arabic-Indic zero

/** Persian and Arabic-Indic digits as Latin ones; every other character is kept. */
export function latinDigits(text: string): string {
  return text.replace(/[\u06F0-\u06F9\u0660-\u0669]/g, (digit) => {
    const code = digit.charCodeAt(0);
    const zero = DIGIT_BLOCKS.find((block) => code >= block && code <= block + 9)!;
    return String(code - zero);
  });
}

/**
 * A code, phone or WhatsApp number as it is stored: Latin digits whatever keyboard typed it, no outer
 * spaces. Scanners, links and other systems read the stored form. E-mail addresses never pass here.
 */
export function storedCode(value: unknown): string {
  return value === undefined || value === null ? '' : latinDigits(String(value)).trim();
}

/** A phone number as a dialler reads it: its digits and a leading "+", for tel: and WhatsApp links. */
export function dialledNumber(value: unknown): string {
  const code = storedCode(value);
  return (code.startsWith('+') ? '+' : '') + code.replace(/\D/g, '');
}

export type NumberProblem = 'unreadable' | 'notWhole' | 'negative' | 'tooLarge';

/** The largest number read or stored: far below where whole numbers stop being exact (2^53). */
export const NUMBER_CEILING = 1e15;

export type NumberReading = { kind: 'empty' } | { kind: 'number'; value: number } | { kind: 'refused'; problem: NumberProblem };

export interface NumberRules {
  /** Only whole numbers (counts, stock). */
  whole?: boolean;
  /** Refuses numbers below zero. */
  notNegative?: boolean;
}

// The Arabic decimal separator. "/" is no decimal mark: "1/2" is a fraction or a date, never 1.2.
const DECIMAL_MARKS = /\u066B/g;
// Latin and Arabic commas, the Arabic thousands mark, apostrophes, spaces
const GROUP_MARKS = /[,\u060C\u066C\u2019'\s\u00A0\u202F]/g;
const MINUS_SIGNS = /^[-\u2212\u2012\u2013]/;
const PLUS_SIGN = /^\+/;
const PLAIN = /^\d+(\.\d+)?$/;
const GROUPED = /^\d{1,3}([,\u060C\u066C\u2019'\s\u00A0\u202F]\d{3})+(\.\d+)?$/;

/**
 * Reads a typed number. Thousands separators count only between groups of three digits, so "12,5" is
 * refused rather than read as 125; "٫" is a decimal mark. Numbers past the ceiling are refused.
 */
export function readNumber(typed: string, rules: NumberRules = {}): NumberReading {
  let text = latinDigits(typed).trim();
  if (text === '') return { kind: 'empty' };
  let negative = false;
  if (MINUS_SIGNS.test(text)) {
    negative = true;
    text = text.slice(1).trim();
  } else if (PLUS_SIGN.test(text)) {
    text = text.slice(1).trim();
  }
  text = text.replace(DECIMAL_MARKS, '.');
  if (!PLAIN.test(text) && !GROUPED.test(text)) return { kind: 'refused', problem: 'unreadable' };
  const magnitude = Number(text.replace(GROUP_MARKS, ''));
  if (!Number.isFinite(magnitude)) return { kind: 'refused', problem: 'unreadable' };
  if (magnitude > NUMBER_CEILING) return { kind: 'refused', problem: 'tooLarge' };
  const value = negative ? -magnitude : magnitude;
  if (rules.notNegative && value < 0) return { kind: 'refused', problem: 'negative' };
  if (rules.whole && !Number.isInteger(value)) return { kind: 'refused', problem: 'notWhole' };
  return { kind: 'number', value: value === 0 ? 0 : value };
}

/** The record with each named code or phone field in its stored form; other fields as given. */
export function withStoredCodes<T extends Record<string, unknown>>(record: T, fields: readonly string[]): T {
  const stored: Record<string, unknown> = { ...record };
  for (const field of fields) if (typeof stored[field] === 'string') stored[field] = storedCode(stored[field]);
  return stored as T;
}
