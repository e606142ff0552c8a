import { describe, expect, it } from 'vitest';
import { estimatedBodyValues, startingBodyValues } from './advisorBody';

const values = (measurementId: number, ...numbers: unknown[]) => numbers.map((value) => ({ measurement_id: measurementId, value }));

describe('the size advisor', () => {
  it('starts each measurement at its middle stored value less 4 (not below 20), else 85', () => {
    const measurements = [{ id: 1 }, { id: 2 }, { id: 3 }, { id: 4 }];
    const stored = [...values(1, 88, 96, 104, 112), ...values(2, 22), ...values(4, 0, '', 70)];
    expect(startingBodyValues({}, measurements, stored)).toEqual({ 1: 100, 2: 20, 3: 85, 4: 66 });
    expect(startingBodyValues({ 1: 120 }, measurements, stored)[1]).toBe(120);
  });

  it('takes over the estimate where the measurement has one and keeps the rest', () => {
    const measurements = [
      { id: 1, name: 'دور سینه', code: 'chest' },
      { id: 2, name: 'Waist', code: 'waist' },
      { id: 3, name: 'Sleeve', code: 'sleeve' },
    ];
    expect(estimatedBodyValues({ 3: 61 }, measurements, 175, 75, 'unisex')).toEqual({ 1: 110, 2: 90, 3: 61 });
  });
});
