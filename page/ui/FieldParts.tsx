import type { ReactNode } from 'react';

export function FieldLabel({ htmlFor, children }: { htmlFor?: string; children: ReactNode }) {
  return (
    <label htmlFor={htmlFor} className="mb-1.5 block text-xs font-medium text-neutral-700 dark:text-neutral-300">
      {children}
    </label>
  );
}

export function FieldError({ id, error }: { id?: string; error?: string }) {
  if (!error) return null;
  return (
    <p id={id} className="mt-1 text-xs text-[#ee0000]">
      {error}
    </p>
  );
}

export function fieldBorder(error: string | undefined): string {
  return error
    ? 'border-[#ee0000] focus:border-[#ee0000]'
    : 'border-neutral-300 focus:border-neutral-500 dark:border-neutral-700 dark:focus:border-neutral-500';
}
