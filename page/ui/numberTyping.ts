// Groups the thousands of a number field while it is typed in: "۴۵۰۰۰۰۰۰" shows as "۴۵٬۰۰۰٬۰۰۰" (or
// "45,000,000"), in the language's digits, with the caret after the same digit it followed. A text that
// does not read as a number the field takes is left exactly as typed, so its refusal shows what was typed.
import { latinDigits, readNumber, type NumberRules } from '../i18n/numberEntry';

const PERSIAN_DIGITS = '۰۱۲۳۴۵۶۷۸۹';
const GROUP_MARK = /[,\u060C\u066C\u2019'\s\u00A0\u202F]/;
const GROUP_MARKS = /[,\u060C\u066C\u2019'\s\u00A0\u202F]/g;
const DIGIT = /[0-9\u06F0-\u06F9\u0660-\u0669]/;
const DECIMAL = /[.\u066B]/;
// sign, whole part (digits and group marks), decimal mark and fraction
const SHAPE = /^([-\u2212\u2012\u2013+]?)([0-9\u06F0-\u06F9\u0660-\u0669,\u060C\u066C\u2019'\s\u00A0\u202F]*)(?:([.\u066B])([0-9\u06F0-\u06F9\u0660-\u0669]*))?$/;

/** The field's own thousands mark and decimal mark in each language. */
export const fieldMarks = (persian: boolean) => (persian ? { group: '\u066C', decimal: '\u066B' } : { group: ',', decimal: '.' });

const shownDigits = (text: string, persian: boolean) => {
  const latin = latinDigits(text);
  return persian ? latin.replace(/[0-9]/g, (d) => PERSIAN_DIGITS[Number(d)]!) : latin;
};

/** A digit, a sign or a decimal mark: what the caret is counted by (group marks come and go). */
const counts = (char: string) => DIGIT.test(char) || DECIMAL.test(char) || /[-\u2212\u2012\u2013+]/.test(char);

export interface TypedNumber {
  text: string;
  caret: number;
}

export interface TypingStep {
  /** What the field showed before this change, and whether the field wrote it (its marks are its own). */
  before: string;
  beforeIsOwn: boolean;
  /** What the field holds now, and where its caret is. */
  after: string;
  caret: number;
  /** The browser's kind of change ("deleteContentForward", "insertFromPaste", …). */
  inputType?: string;
  persian: boolean;
  rules?: NumberRules;
}

/**
 * The grouped text and caret for a change, or null to leave the text as it is. Group marks the user typed
 * or pasted count only where they group by three; group marks the field itself wrote are re-placed as digits
 * come and go, and deleting one of them deletes the digit beside it.
 */
export function groupWhileTyping(step: TypingStep): TypedNumber | null {
  let { after, caret } = step;
  const { before } = step;
  let prefix = 0;
  while (prefix < before.length && prefix < after.length && before[prefix] === after[prefix]) prefix += 1;
  let suffix = 0;
  while (
    suffix < before.length - prefix && suffix < after.length - prefix &&
    before[before.length - 1 - suffix] === after[after.length - 1 - suffix]
  ) suffix += 1;
  const inserted = after.slice(prefix, after.length - suffix);
  const removed = before.slice(prefix, before.length - suffix);
  const lenient = step.beforeIsOwn && !GROUP_MARK.test(inserted);

  if (lenient && inserted === '' && removed !== '' && [...removed].every((c) => GROUP_MARK.test(c))) {
    // Only a mark of the field's was deleted: take the digit beside it too, or the key would do nothing.
    if (step.inputType === 'deleteContentForward') {
      if (DIGIT.test(after[prefix] ?? '')) after = after.slice(0, prefix) + after.slice(prefix + 1);
      caret = prefix;
    } else if (prefix > 0 && DIGIT.test(after[prefix - 1] ?? '')) {
      after = after.slice(0, prefix - 1) + after.slice(prefix);
      caret = prefix - 1;
    }
  }

  const trimmed = after.trim();
  const lead = after.length - after.trimStart().length;
  const shape = SHAPE.exec(trimmed);
  if (!shape) return null;
  const [, sign = '', whole = '', decimalMark, fraction = ''] = shape;
  const digits = whole.replace(GROUP_MARKS, '');
  if (!/^[0-9\u06F0-\u06F9\u0660-\u0669]*$/.test(digits) || (digits === '' && fraction === '')) return null;
  if (!lenient && readNumber(trimmed, step.rules).kind !== 'number') return null;

  const marks = fieldMarks(step.persian);
  const grouped = shownDigits(latinDigits(digits).replace(/\B(?=(\d{3})+$)/g, marks.group), step.persian);
  const text = `${sign ? (sign === '+' ? '+' : '-') : ''}${grouped}${decimalMark !== undefined ? marks.decimal + shownDigits(fraction, step.persian) : ''}`;
  // A number the field would refuse stays as typed; a decimal mark just typed waits for its digits.
  const complete = decimalMark !== undefined && fraction === '' && !step.rules?.whole ? text.slice(0, -1) : text;
  if (readNumber(complete, step.rules).kind !== 'number') return null;

  let wanted = 0;
  for (let i = Math.max(0, caret - lead) - 1; i >= 0; i -= 1) if (counts(trimmed[i] ?? '')) wanted += 1;
  let place = 0;
  for (let seen = 0; place < text.length && seen < wanted; place += 1) if (counts(text[place]!)) seen += 1;
  return { text, caret: place };
}
