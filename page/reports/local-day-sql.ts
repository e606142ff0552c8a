// The local day of a stored date, worked out by the database. SQLite knows only UTC, so the device's
// offsets over the span of interest are handed over as a few periods (summer time changes them twice a
// year), and a UTC timestamp is shifted by the offset of its period; any other text is its written day.

/** Up to `until` (exclusive; open for the last period) the local clock is UTC plus `shiftMinutes`. */
export interface OffsetPeriod {
  until: string | null;
  shiftMinutes: number;
}

const MINUTE = 60_000;
const DAY = 86_400_000;
const shiftAt = (ms: number) => -new Date(ms).getTimezoneOffset();

/** The device's offset periods between two instants, each change found to the minute. */
export function offsetPeriods(fromMs: number, toMs: number): OffsetPeriod[] {
  const periods: OffsetPeriod[] = [];
  let current = shiftAt(fromMs);
  for (let start = fromMs; start < toMs; start += DAY) {
    const end = Math.min(start + DAY, toMs);
    if (shiftAt(end) === current) continue;
    let lo = Math.floor(start / MINUTE);
    let hi = Math.ceil(end / MINUTE);
    while (hi - lo > 1) {
      const mid = Math.floor((lo + hi) / 2);
      if (shiftAt(mid * MINUTE) === current) lo = mid;
      else hi = mid;
    }
    periods.push({ until: new Date(hi * MINUTE).toISOString(), shiftMinutes: current });
    current = shiftAt(end);
  }
  periods.push({ until: null, shiftMinutes: current });
  return periods;
}

/** Offset periods that cover the local days from..to with a day to spare; open ends reach far enough. */
export function periodsForDays(from: string | undefined, to: string | undefined, now: Date = new Date()): OffsetPeriod[] {
  const dayMs = (day: string, extra: number) => {
    const [y, m, d] = day.split('-').map(Number) as [number, number, number];
    return new Date(y, m - 1, d + extra).getTime();
  };
  const start = from ? dayMs(from, -1) : new Date(2000, 0, 1).getTime();
  const end = to ? dayMs(to, 2) : now.getTime() + 366 * DAY;
  return offsetPeriods(start, Math.max(start, end));
}

/** SQL for the local day ("YYYY-MM-DD") of the date expression; NULL when it is NULL. */
export function localDaySql(date: string, periods: readonly OffsetPeriod[], param: (value: unknown) => string): string {
  const stamp = `(substr(${date}, 11, 1) = 'T' AND substr(${date}, -1) = 'Z')`;
  const shift = (minutes: number) => `date(${date}, '${minutes >= 0 ? '+' : ''}${minutes} minutes')`;
  const steps = periods.map((p) => (p.until === null ? `ELSE ${shift(p.shiftMinutes)}` : `WHEN ${date} < ${param(p.until)} THEN ${shift(p.shiftMinutes)}`));
  return `(CASE WHEN ${date} IS NULL THEN NULL WHEN NOT ${stamp} THEN substr(${date}, 1, 10) ${steps.join(' ')} END)`;
}

const DAY_MS = 86_400_000;
const isDay = (day: string | undefined): day is string => /^\d{4}-\d{2}-\d{2}$/.test(day ?? '');
const shiftDay = (day: string, days: number) => new Date(Date.parse(`${day}T00:00:00Z`) + days * DAY_MS).toISOString().slice(0, 10);

/**
 * The stored date texts (`date`, a column) whose local day may fall within from..to, as text bounds an index
 * answers: a timestamp's local day is within a day of its UTC one and a plain date is its own day; a date
 * that is missing, empty or no text is always let through. The exact day is still checked after. Empty
 * without a day to bound.
 */
export function storedDaySpan(date: string, from: string | undefined, to: string | undefined, param: (value: unknown) => string): string {
  const branches = storedDayBranches(date, from, to, param);
  return branches ? `((${branches.dated}) OR ${branches.undated})` : '';
}

/**
 * The same span as two conditions for two branches of a query: the dated texts of the span (a range an
 * index answers alone) and the dates that are missing, empty or no text. Null without a day to bound.
 */
export function storedDayBranches(date: string, from: string | undefined, to: string | undefined, param: (value: unknown) => string): { dated: string; undated: string } | null {
  const low = isDay(from) ? from : undefined;
  const high = isDay(to) ? to : undefined;
  if (!low && !high) return null;
  // The dated branch starts past the empty text, which the other branch holds.
  const span = [low ? `${date} >= ${param(shiftDay(low, -1))}` : `${date} > ''`, high ? `${date} < ${param(shiftDay(high, 2))}` : ''].filter(Boolean);
  return { dated: span.join(' AND '), undated: `(${date} IS NULL OR ${date} <= '')` };
}
