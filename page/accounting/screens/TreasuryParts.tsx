// Small pieces the treasury pages (accounts, cheques, landed costs) and the expense page share.
import type { ReactNode } from 'react';

export interface Tile {
  title: string;
  value: ReactNode;
  testId?: string;
}

/** The figures over a page's list; `columns` sets the grid per width. */
export function StatTiles({ tiles, columns }: { tiles: readonly Tile[]; columns: string }) {
  return (
    <div className={`grid gap-4 ${columns}`}>
      {tiles.map(({ title, value, testId }) => (
        <div key={title} className="rounded-xl border border-neutral-200 bg-white p-4 dark:border-neutral-800 dark:bg-neutral-900">
          <div className="text-sm text-neutral-500 dark:text-neutral-400">{title}</div>
          <div className="mt-1 text-xl font-bold text-neutral-900 dark:text-neutral-100" data-testid={testId}>
            {value}
          </div>
        </div>
      ))}
    </div>
  );
}
