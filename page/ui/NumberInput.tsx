// The one number field of the page: reads Persian, Arabic and Latin digits and separators, shows the value
// with the language's digits and grouped thousands, and refuses what it cannot read with a message while
// keeping the typed text, so nothing is emptied in silence.
import { useCallback, useEffect, useId, useLayoutEffect, useRef, useState, type InputHTMLAttributes, type ReactNode, type Ref } from 'react';
import { formatNumber, readNumber, useTranslation, type NumberProblem, type NumberRules } from '../i18n';
import { languageText, type TwoLanguageText } from '../i18n/localTexts';
import { fieldId } from './fieldId';
import { FieldError, FieldLabel, fieldBorder } from './FieldParts';
import { fieldMarks, groupWhileTyping } from './numberTyping';

type NativeProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'defaultValue' | 'onChange' | 'type' | 'min' | 'max' | 'step'>;

export interface NumberInputProps extends NativeProps, NumberRules {
  /** The stored value; null, undefined or '' show an empty field. */
  value: number | string | null | undefined;
  /** Called with each readable value; null when the field is emptied. Never called for a refused text. */
  onValueChange: (value: number | null) => void;
  /** Told when the typed text becomes refused (its problem) or readable again (null), so a form can hold its save. */
  onProblemChange?: (problem: NumberProblem | null) => void;
  label?: ReactNode;
  /** An error of the caller's own, shown when the text itself is readable. */
  error?: string;
  /** A bare input styled by `className`, for table cells; its message shows below it. */
  bare?: boolean;
  /** Thousands are grouped in the shown value unless this is false (codes, years, sort order). */
  grouped?: boolean;
  ref?: Ref<HTMLInputElement>;
}

const PROBLEM_KEYS: Record<Exclude<NumberProblem, 'tooLarge'>, string> = {
  unreadable: 'common.numberUnreadable',
  notWhole: 'common.numberNotWhole',
  negative: 'common.numberNegative',
};
const TOO_LARGE: TwoLanguageText = { fa: 'این عدد از بزرگ‌ترین مقدار پذیرفتنی بزرگ‌تر است.', en: 'This number is beyond the largest amount accepted.' };

/** The message of a refused text in the interface's language. */
export function numberProblemText(problem: NumberProblem, t: (key: string) => string, persian: boolean): string {
  return problem === 'tooLarge' ? languageText(TOO_LARGE, !persian) : t(PROBLEM_KEYS[problem]);
}

function shownValue(value: NumberInputProps['value'], persian: boolean, grouped: boolean): string {
  if (value === null || value === undefined || value === '') return '';
  const reading = typeof value === 'number' ? { kind: 'number' as const, value } : readNumber(String(value));
  if (reading.kind !== 'number' || !Number.isFinite(reading.value)) return String(value);
  const text = formatNumber(reading.value, persian);
  // The field groups with the language's own thousands mark, as it does while the number is typed.
  return grouped ? text.replace(/,/g, fieldMarks(persian).group) : text.replace(/[,]/g, '');
}

function setRef<T>(ref: Ref<T> | undefined, value: T | null) {
  if (typeof ref === 'function') ref(value);
  else if (ref) (ref as { current: T | null }).current = value;
}

export function NumberInput({ value, onValueChange, onProblemChange, label, error, bare = false, grouped = true, whole, notNegative, id, className = '', onBlur, ref, ...native }: NumberInputProps) {
  const { t, isPersian } = useTranslation();
  const fallbackId = useId();
  // What the user is typing; null while the field shows the stored value.
  const [draft, setDraft] = useState<string | null>(null);
  const [problem, setProblem] = useState<NumberProblem | null>(null);
  // A field that goes away (a row deleted, a dialog closed) no longer holds its form's save.
  const told = useRef(onProblemChange);
  told.current = onProblemChange;
  const refused = useRef(false);
  refused.current = problem !== null;
  useEffect(() => () => {
    if (refused.current) told.current?.(null);
  }, []);
  const controlId = fieldId('input', id, label) ?? (label ? fallbackId : undefined);
  const message = problem ? numberProblemText(problem, t, isPersian) : error;
  const errorId = message ? `${controlId ?? fallbackId}-error` : undefined;

  const element = useRef<HTMLInputElement | null>(null);
  const attach = useCallback((node: HTMLInputElement | null) => {
    element.current = node;
    setRef(ref, node);
  }, [ref]);
  // The text on screen and whether the field wrote it (so its thousands marks are the field's own).
  const shown = draft ?? shownValue(value, isPersian, grouped);
  const own = useRef(true);
  if (draft === null) own.current = true;
  const caret = useRef<number | null>(null);
  useLayoutEffect(() => {
    const input = element.current;
    if (caret.current === null || !input) return;
    if (input.ownerDocument.activeElement === input) input.setSelectionRange(caret.current, caret.current);
    caret.current = null;
  });

  const change = (input: HTMLInputElement, inputType: string | undefined) => {
    let text = input.value;
    const typed = grouped
      ? groupWhileTyping({ before: shown, beforeIsOwn: own.current, after: text, caret: input.selectionStart ?? text.length, inputType, persian: isPersian, rules: { whole, notNegative } })
      : null;
    own.current = typed !== null;
    if (typed) {
      text = typed.text;
      caret.current = typed.caret;
    }
    setDraft(text);
    const reading = readNumber(text, { whole, notNegative });
    // The browser's own check also holds a form whose field is refused from being sent.
    input.setCustomValidity(reading.kind === 'refused' ? numberProblemText(reading.problem, t, isPersian) : '');
    if (reading.kind === 'refused') {
      setProblem(reading.problem);
      onProblemChange?.(reading.problem);
      return;
    }
    setProblem(null);
    if (problem !== null) onProblemChange?.(null);
    onValueChange(reading.kind === 'number' ? reading.value : null);
  };

  const input = (
    <input
      {...native}
      id={controlId}
      type="text"
      inputMode={whole ? 'numeric' : 'decimal'}
      dir="ltr"
      autoComplete="off"
      ref={attach}
      value={shown}
      onChange={(event) => change(event.target, (event.nativeEvent as InputEvent).inputType)}
      onBlur={(event) => {
        // A readable text gives way to the stored value in the language's digits; a refused one stays.
        if (problem === null) setDraft(null);
        onBlur?.(event);
      }}
      aria-invalid={message ? true : undefined}
      aria-describedby={errorId}
      className={
        bare
          ? `${className} ${message ? 'border-[#ee0000]' : ''}`
          : `w-full rounded-lg border bg-white px-3 py-2 text-sm text-neutral-900 outline-none transition placeholder:text-neutral-400 focus:ring-2 focus:ring-neutral-900/10 disabled:cursor-not-allowed disabled:bg-neutral-100 disabled:text-neutral-500 dark:bg-neutral-950 dark:text-neutral-100 dark:focus:ring-neutral-100/10 dark:disabled:bg-neutral-900 ${isPersian ? 'text-right' : ''} ${fieldBorder(message)}`
      }
    />
  );
  if (bare) {
    return (
      <>
        {input}
        <FieldError id={errorId} error={message} />
      </>
    );
  }
  return (
    <div className={`w-full ${className}`}>
      {label && <FieldLabel htmlFor={controlId}>{label}</FieldLabel>}
      {input}
      <FieldError id={errorId} error={message} />
    </div>
  );
}

/** Which number fields of a form hold a refused text: its save waits until none does. */
export function useNumberProblems() {
  const [refused, setRefused] = useState<ReadonlySet<string>>(() => new Set());
  const watch = useCallback(
    (name: string) => (problem: NumberProblem | null) =>
      setRefused((now) => {
        if (now.has(name) === (problem !== null)) return now;
        const next = new Set(now);
        if (problem) next.add(name);
        else next.delete(name);
        return next;
      }),
    [],
  );
  const reset = useCallback(() => setRefused(new Set()), []);
  return { anyRefused: refused.size > 0, watch, reset };
}
