// Types of the figure indexes' part of the dashboard figures (what the page's tests use).
export const FIGURE_INDEXES: ReadonlyArray<readonly [name: string, table: string, columns: readonly string[]]>;
export interface FigureIndexFailure {
  name: string;
  table: string;
  reason: string;
}
export function ensureFigureIndexes(database: { raw(sql: string): Promise<unknown> }): Promise<FigureIndexFailure[]>;
export function figureIndexFailures(failed: readonly FigureIndexFailure[]): string;
