import type { KeyboardEvent, ReactNode } from 'react';

export interface CardProps {
  title?: ReactNode;
  subtitle?: ReactNode;
  action?: ReactNode;
  id?: string;
  onClick?: () => void;
  noPadding?: boolean;
  bodyClassName?: string;
  className?: string;
  children?: ReactNode;
}

export function Card({ title, subtitle, action, id, onClick, noPadding = false, bodyClassName, className = '', children }: CardProps) {
  // A pressable card answers Enter and Space like a button.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (onClick && event.target === event.currentTarget && (event.key === 'Enter' || event.key === ' ')) {
      event.preventDefault();
      onClick();
    }
  };
  const body = bodyClassName ?? (noPadding ? '' : 'p-5');
  // A border and no shadow: without a graphics card a shadow around a tall card takes about 200 ms to
  // paint, at every redraw of the screen.
  return (
    <div
      id={id}
      onClick={onClick}
      onKeyDown={onClick ? onKeyDown : undefined}
      role={onClick ? 'button' : undefined}
      tabIndex={onClick ? 0 : undefined}
      className={`rounded-xl border border-neutral-200 bg-white dark:border-neutral-800 dark:bg-neutral-950 ${onClick ? 'cursor-pointer' : ''} ${className}`}
    >
      {(title || action) && (
        <div className="flex items-start justify-between gap-3 border-b border-neutral-200 px-5 py-3 dark:border-neutral-800">
          <div className="min-w-0">
            {title && <h3 className="text-sm font-semibold text-neutral-900 dark:text-neutral-100">{title}</h3>}
            {subtitle && <p className="mt-0.5 text-xs text-neutral-500 dark:text-neutral-400">{subtitle}</p>}
          </div>
          {action && <div className="shrink-0">{action}</div>}
        </div>
      )}
      <div className={body}>{children}</div>
    </div>
  );
}
