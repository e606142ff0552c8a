// The line rules of the figures as SQL (on an order line and its variant), for the stores that sum them in the database: the same rules as
// `lineUnitCost` and `linePieces` of figures.ts.
import { columnOf } from '../store/sqlite-schema';

/** A line's frozen `unit_cost`, else its variant's `cost`, else `buy_price`; NULL when none is stored. */
export const lineUnitCostSql = (line: string, variant: string): string =>
  `CAST(COALESCE(NULLIF(${columnOf('order_items', 'unit_cost', line)}, ''), NULLIF(${columnOf('product_variants', 'cost', variant)}, ''), NULLIF(${columnOf('product_variants', 'buy_price', variant)}, '')) AS REAL)`;

/** The pieces a line counts: its quantity as stored, never below 0 (0 counts as 0). */
export const linePiecesSql = (line: string): string => `MAX(COALESCE(CAST(${columnOf('order_items', 'quantity', line)} AS REAL), 0), 0)`;
