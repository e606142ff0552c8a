import { useId, type InputHTMLAttributes, type ReactNode, type Ref } from 'react';
import { fieldId } from './fieldId';
import { FieldError, FieldLabel, fieldBorder } from './FieldParts';

export interface InputProps extends InputHTMLAttributes<HTMLInputElement> {
  label?: ReactNode;
  error?: string;
  icon?: ReactNode;
  ref?: Ref<HTMLInputElement>;
}

export function Input({ label, error, icon, id, className = '', ...native }: InputProps) {
  const fallbackId = useId();
  const controlId = fieldId('input', id, label) ?? (label ? fallbackId : undefined);
  const errorId = error ? `${controlId ?? fallbackId}-error` : undefined;
  return (
    <div className={`w-full ${className}`}>
      {label && <FieldLabel htmlFor={controlId}>{label}</FieldLabel>}
      <div className="relative">
        {icon && (
          <span className="pointer-events-none absolute inset-y-0 start-0 flex items-center ps-3 text-neutral-400">
            {icon}
          </span>
        )}
        <input
          {...native}
          id={controlId}
          aria-invalid={error ? true : undefined}
          aria-describedby={errorId}
          className={`w-full rounded-lg border bg-white px-3 py-2 text-sm text-neutral-900 outline-none transition placeholder:text-neutral-400 focus:ring-2 focus:ring-neutral-900/10 disabled:cursor-not-allowed disabled:bg-neutral-100 disabled:text-neutral-500 dark:bg-neutral-950 dark:text-neutral-100 dark:focus:ring-neutral-100/10 dark:disabled:bg-neutral-900 ${icon ? 'ps-10' : ''} ${fieldBorder(error)}`}
        />
      </div>
      <FieldError id={errorId} error={error} />
    </div>
  );
}
