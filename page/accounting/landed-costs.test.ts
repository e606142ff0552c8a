import { describe, expect, it } from 'vitest';
import { largestRemainderShares } from './landed-costs';

describe('shares of an amount by largest remainder', () => {
  it.each([
    ['by value, the larger remainder takes the odd unit', 1000, [1000, 300], 1, [769, 231]],
    ['three equal weights', 100, [1, 1, 1], 1, [34, 33, 33]],
    ['a line without value gets nothing', 90, [2, 0, 1], 1, [60, 0, 30]],
    ['no positive weight splits evenly', 10, [0, 0, 0], 1, [4, 3, 3]],
    ['in cents', 10, [1, 1, 1], 0.01, [3.34, 3.33, 3.33]],
    ['nothing to share among', 50, [], 1, []],
  ])('%s', (_case, amount, weights, unit, expected) => {
    const shares = largestRemainderShares(amount, weights, unit);
    expect(shares.map((s) => Math.round(s * 100) / 100)).toEqual(expected);
    if (weights.length > 0) expect(Math.round(shares.reduce((a, b) => a + b, 0) * 100) / 100).toBe(amount);
  });
});
