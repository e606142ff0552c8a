// A report row as a card for narrow windows: title and badge, a line under it, tags, then labelled figures.
import type { ReactNode } from 'react';

export interface ReportRowCardProps {
  title: ReactNode;
  badge?: ReactNode;
  /** Shown under the title: a sku, or the customer and the date. */
  caption?: ReactNode;
  tags?: ReactNode;
  figures: readonly (readonly [label: string, value: ReactNode])[];
}

export function ReportRowCard({ title, badge, caption, tags, figures }: ReportRowCardProps) {
  return (
    <div className="flex flex-col gap-2" data-testid="report-row-card">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0 font-medium text-neutral-900 dark:text-neutral-100">{title}</div>
        {badge}
      </div>
      {caption && <div className="text-xs text-neutral-500 dark:text-neutral-400">{caption}</div>}
      {tags && <div className="flex flex-wrap gap-1">{tags}</div>}
      <dl className="grid grid-cols-3 gap-2 border-t border-neutral-100 pt-2 dark:border-neutral-800">
        {figures.map(([label, value]) => (
          <div key={label} className="min-w-0">
            <dt className="text-xs text-neutral-500 dark:text-neutral-400">{label}</dt>
            <dd className="font-semibold text-neutral-900 dark:text-neutral-100">{value}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}
