// When the till's field searches: soon after a person's key, never inside a scanner's burst (its Enter
// empties the field before the burst's pause runs out).
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { usePaused } from './PosProductGrid';

beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] }));
afterEach(() => vi.useRealTimers());

/** Feeds the texts at their times (ms from the start); answers each text the hook settled on, and when. */
function typed(keys: Array<[number, string]>, until: number): string[] {
  const { result, rerender } = renderHook(({ text }) => usePaused(text), { initialProps: { text: '' } });
  const seen: string[] = [];
  let now = 0;
  let last = result.current;
  const look = () => {
    if (result.current !== last) seen.push(`${(last = result.current) || '(empty)'}@${now}`);
  };
  const step = (to: number) => {
    while (now < to) {
      act(() => void vi.advanceTimersByTime(1));
      now += 1;
      look();
    }
  };
  for (const [at, text] of keys) {
    step(at);
    act(() => rerender({ text }));
    // Timers of no delay run before any time passes.
    act(() => void vi.advanceTimersByTime(0));
    look();
  }
  step(until);
  return seen;
}

/** A code typed a key every `gap` ms from `start`, then Enter (the field emptied) one gap later. */
const burst = (code: string, start: number, gap: number): Array<[number, string]> => [
  ...[...code].map((_, i): [number, string] => [start + i * gap, code.slice(0, i + 1)]),
  [start + code.length * gap, ''],
];

it.each<[string, Array<[number, string]>, string[]]>([
  ['a person typing 150 ms apart: each text 25 ms after its key', [[0, 'م'], [150, 'مد'], [300, 'مدل']], ['م@25', 'مد@175', 'مدل@325']],
  ['a scanner typing 5 ms apart: nothing before its Enter', burst('SKU-100123-4', 0, 5), []],
  ['a scanner typing 20 ms apart: nothing before its Enter', burst('6260001234560', 0, 20), []],
  ['50 scans 10 ms apart, each key 2 ms after the last: nothing', Array.from({ length: 50 }, (_, i) => burst(`SKU-${100400 + i}-2`, i * 36, 2)).flat(), []],
  ['two keys 10 ms apart, then a pause: searched once the pause is long', [[0, 'پ'], [10, 'پی']], ['پی@130']],
  ['a person clearing the field: emptied at once', [[0, 'کت'], [200, '']], ['کت@25', '(empty)@200']],
])('%s', (_case, keys, settled) => {
  const last = keys[keys.length - 1]![0];
  expect(typed(keys, last + 400)).toEqual(settled);
});
