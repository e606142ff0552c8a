import { useId, type ReactNode, type Ref, type SelectHTMLAttributes } from 'react';
import { fieldId } from './fieldId';
import { FieldError, FieldLabel, fieldBorder } from './FieldParts';

export interface SelectOption {
  value: string | number;
  label: ReactNode;
}

export interface SelectProps extends SelectHTMLAttributes<HTMLSelectElement> {
  label?: ReactNode;
  options?: readonly (SelectOption | null | undefined | false)[];
  error?: string;
  ref?: Ref<HTMLSelectElement>;
}

// Children (a "choose…" entry, say) come before the listed options.
export function Select({ label, options = [], error, id, className = '', children, ...native }: SelectProps) {
  const fallbackId = useId();
  const controlId = fieldId('select', id, label) ?? (label ? fallbackId : undefined);
  const errorId = error ? `${controlId ?? fallbackId}-error` : undefined;
  return (
    <div className={`w-full ${className}`}>
      {label && <FieldLabel htmlFor={controlId}>{label}</FieldLabel>}
      <select
        {...native}
        id={controlId}
        aria-invalid={error ? true : undefined}
        aria-describedby={errorId}
        className={`w-full rounded-lg border bg-white px-3 py-2 text-sm text-neutral-900 outline-none transition focus:ring-2 focus:ring-neutral-900/10 disabled:cursor-not-allowed disabled:bg-neutral-100 disabled:text-neutral-500 dark:bg-neutral-950 dark:text-neutral-100 dark:disabled:bg-neutral-900 ${fieldBorder(error)}`}
      >
        {children}
        {options.map((option) =>
          option ? (
            <option key={String(option.value)} value={option.value}>
              {option.label}
            </option>
          ) : null,
        )}
      </select>
      <FieldError id={errorId} error={error} />
    </div>
  );
}
