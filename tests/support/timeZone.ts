import { afterAll, beforeAll, expect } from 'vitest';

// Node re-reads process.env.TZ when it is assigned, so a describe block can switch the process's zone for
// its own tests. That holds in the forks pool (one process per test file, vitest's default); in the threads
// pool each worker has its own copy of process.env and the assignment would silently do nothing, so the
// switch is checked against the zone's known offset before any test relies on it.
export function inTimeZone(zone: string, januaryOffsetMinutes: number): void {
  let previous: string | undefined;
  beforeAll(() => {
    previous = process.env.TZ;
    process.env.TZ = zone;
    expect(new Date(2024, 0, 1, 12).getTimezoneOffset(), `process time zone ${zone}`).toBe(januaryOffsetMinutes);
  });
  afterAll(() => {
    if (previous === undefined) delete process.env.TZ;
    else process.env.TZ = previous;
  });
}

export const TIME_ZONES = [
  { zone: 'Asia/Tehran', januaryOffset: -210 },
  { zone: 'America/Los_Angeles', januaryOffset: 480 },
] as const;
