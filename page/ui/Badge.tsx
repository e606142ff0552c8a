import type { ReactNode } from 'react';

export type BadgeVariant =
  | 'success' | 'warning' | 'danger' | 'info' | 'neutral'
  | 'default' | 'secondary' | 'outline' | 'primary' | 'error';

const COLOURS: Readonly<Record<string, string>> = {
  success: 'border-green-200 bg-green-50 text-green-700 dark:border-green-900 dark:bg-green-950 dark:text-green-300',
  warning: 'border-amber-200 bg-amber-50 text-amber-700 dark:border-amber-900 dark:bg-amber-950 dark:text-amber-300',
  danger: 'border-red-200 bg-red-50 text-red-700 dark:border-red-900 dark:bg-red-950 dark:text-red-300',
  info: 'border-blue-200 bg-blue-50 text-blue-700 dark:border-blue-900 dark:bg-blue-950 dark:text-blue-300',
  neutral:
    'border-neutral-200 bg-neutral-50 text-neutral-700 dark:border-neutral-800 dark:bg-neutral-900 dark:text-neutral-300',
};

const ALIASES: Readonly<Record<string, string>> = {
  default: 'neutral',
  secondary: 'neutral',
  outline: 'neutral',
  primary: 'info',
  error: 'danger',
};

export function badgeColours(variant: string): string {
  const role = Object.hasOwn(ALIASES, variant) ? ALIASES[variant] : variant;
  return Object.hasOwn(COLOURS, role) ? COLOURS[role] : '';
}

export interface BadgeProps {
  variant?: BadgeVariant | (string & {});
  size?: 'sm' | 'md';
  className?: string;
  children?: ReactNode;
}

export function Badge({ variant = 'neutral', size = 'md', className = '', children }: BadgeProps) {
  const sizing = size === 'sm' ? 'px-1.5 py-0.5 text-[10px]' : 'px-2 py-0.5 text-xs';
  return (
    <span
      className={`inline-flex items-center whitespace-nowrap rounded-full border font-mono ${sizing} ${badgeColours(variant)} ${className}`}
    >
      {children}
    </span>
  );
}
