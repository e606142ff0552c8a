import type { ReactNode } from 'react';

export interface PageHeaderProps {
  title: ReactNode;
  subtitle?: ReactNode;
  action?: ReactNode;
  actions?: ReactNode;
}

export function PageHeader({ title, subtitle, action, actions }: PageHeaderProps) {
  const end = action ?? actions;
  return (
    // The buttons move under the title when the two do not fit side by side, rather than squeeze it.
    <div className="mb-6 flex flex-col gap-3 border-b border-neutral-200 pb-4 sm:flex-row sm:flex-wrap sm:items-center sm:justify-between dark:border-neutral-800">
      <div className="min-w-0 sm:min-w-[16rem] sm:flex-1">
        <h1 className="text-xl font-bold text-neutral-900 dark:text-neutral-50">{title}</h1>
        {subtitle && <p className="mt-1 text-sm text-neutral-500 dark:text-neutral-400">{subtitle}</p>}
      </div>
      {end && <div className="flex shrink-0 flex-wrap items-center gap-2">{end}</div>}
    </div>
  );
}
