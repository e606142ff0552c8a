import { describe, expect, it } from 'vitest';
import { classifyMeasurement, estimateBodyMeasurements, FIT_TEXTS, recommendSize, type FitValue } from './fitEngine';

const template = { id: 7 };
const chest = { id: 1, template_id: 7, name: 'دور سینه', code: 'chest' };
const waist = { id: 2, template_id: 7, name: 'دور کمر', code: 'waist' };
const M = { id: 10, name: 'M' };
const L = { id: 11, name: 'L' };
const values = (rows: Array<[sizeId: number, measurementId: number, value: unknown]>): FitValue[] =>
  rows.map(([size_id, measurement_id, value]) => ({ template_id: 7, size_id, measurement_id, value }));

describe('classifyMeasurement', () => {
  it.each([
    ['دور سینه', 'chest', 'chest'],
    ['Sleeve Length', '', 'length'],
    ['طول کفی', 'insole_length', 'length'],
    ['عرض پا', 'foot_width', 'foot_length'],
    ['آستین', 'sleeve', 'arm_length'],
    ['Neck', 'Neck_Size', 'Neck_Size'],
    ['Neck', '', 'general'],
    [undefined, undefined, 'general'],
  ])('%s / %s is %s', (name, code, key) => {
    expect(classifyMeasurement(name, code)).toBe(key);
  });
});

describe('estimateBodyMeasurements', () => {
  it.each([
    [175, 75, 'unisex', { chest: 110, waist: 90, hip: 108, shoulder: 49, length: 77, pants_length: 105, thigh: 59 }],
    [175, 75, 'female', { chest: 110, waist: 81, hip: 114, shoulder: 43, length: 74, pants_length: 102, thigh: 62 }],
    [180, 95, 'male', { chest: 132, waist: 115, hip: 134, shoulder: 50, length: 79, pants_length: 108, thigh: 74 }],
  ])('%i cm, %i kg, %s', (h, w, gender, expected) => {
    expect(estimateBodyMeasurements(h, w, gender)).toEqual(expected);
  });

  it('rounds the decimal result, not its binary approximation (0.95 × 96 + 0.22 × 165 = 127.5)', () => {
    expect(estimateBodyMeasurements(165, 96, 'female').chest).toBe(128);
  });

  it('agrees with whole-hundredth arithmetic for every height and weight without BMI terms', () => {
    const half = (hundredths: number) => Math.floor((hundredths + 50) / 100);
    for (let h = 150; h <= 200; h++) {
      for (let w = 40; w <= 100; w++) {
        if (w * 10000 > 25 * h * h) continue;
        for (const female of [true, false]) {
          const got = estimateBodyMeasurements(h, w, female ? 'female' : 'male');
          const chest = half(female ? 95 * w + 22 * h : 105 * w + 18 * h);
          expect(got.chest).toBe(chest);
          expect(got.waist).toBe(half((female ? 74 : 82) * chest));
          expect(got.shoulder).toBe(half(female ? 22 * h + 400 : 25 * h + 500));
          expect(got.length).toBe(half((female ? 42 : 44) * h));
          expect(got.pants_length).toBe(half((female ? 58 : 60) * h));
          expect(got.thigh).toBe(half((female ? 54 : 55) * got.hip));
        }
      }
    }
  });
});

describe('recommendSize', () => {
  const chart = values([[10, 1, 100], [10, 2, 84], [11, 1, 106], [11, 2, 90]]);

  it('ranks the worked example: M snug at 95 before L loose at 91', () => {
    const result = recommendSize({ byCode: { chest: 97, waist: 83 }, fitPreference: 'regular' }, template, [chest, waist], chart, [M, L]);
    expect(result.recommendedSize).toBe(M);
    expect(result.matchScore).toBe(95);
    expect(result.fitStatus).toBe('perfect');
    expect(result.detailedAnalysisFa).toBe(FIT_TEXTS.analysis(2));
    expect(result.allRankedSizes.map((s) => [s.size.name, s.score, s.fitFeelFa, s.isRecommended])).toEqual([
      ['M', 95, FIT_TEXTS.feelSlim, true],
      ['L', 91, FIT_TEXTS.feelLoose, false],
    ]);
    expect(result.comparisons.map((c) => [c.easeAmount, c.status])).toEqual([[3, 'snug'], [1, 'snug']]);
  });

  it.each([
    // chest, regular: an ease of -1 costs 14, an ease of 0 costs 20
    [{ chest: 101 }, 'regular', 86, 'tight_risk'],
    [{ chest: 100 }, 'regular', 80, 'snug'],
    [{ chest: 95 }, 'regular', 99, 'ideal'],
    [{ chest: 10 }, 'regular', 10, 'loose'],
  ])('judges %o with fit %s: score %i, %s', (byCode, fitPreference, score, status) => {
    const result = recommendSize({ byCode, fitPreference }, template, [chest], values([[10, 1, 100]]), [M]);
    expect(result.matchScore).toBe(score);
    expect(result.comparisons[0].status).toBe(status);
  });

  it('lets a snug length run half a centimetre short', () => {
    const length = { id: 3, template_id: 7, name: 'قد لباس', code: 'length' };
    const result = recommendSize({ byCode: { length: 70.5 }, fitPreference: 'snug' }, template, [length], values([[10, 3, 70]]), [M]);
    expect(result.comparisons[0]).toMatchObject({ status: 'ideal', easeAmount: -0.5 });
  });

  it('writes eases unrounded in their shortest form', () => {
    const result = recommendSize({ byCode: { chest: 97 } }, template, [chest], values([[10, 1, 98.6]]), [M]);
    expect(result.comparisons[0].noteFa).toBe(FIT_TEXTS.snugNote(98.6 - 97));
    expect(result.comparisons[0].noteFa).toContain('1.5999999999999943');
  });

  it.each([
    ['no values', [chest], []],
    ['no measurements', [], chart],
  ])('falls back to the first size with %s', (_, measurements, vals) => {
    const result = recommendSize({ byCode: { chest: 97 } }, template, measurements, vals, [M, L]);
    expect(result).toMatchObject({ recommendedSize: M, matchScore: 65, fitStatus: 'comfortable', fitDescriptionFa: FIT_TEXTS.chartIncomplete });
    expect(result.allRankedSizes.map((s) => [s.score, s.fitFeelFa, s.isRecommended])).toEqual([[65, 'M', true], [55, 'L', false]]);
    expect(recommendSize({}, template, [], [], []).recommendedSize).toBeNull();
  });

  it('scores 50 and reads loose when no body value matches', () => {
    const result = recommendSize({}, template, [chest], values([[10, 1, 100]]), [M]);
    expect(result.allRankedSizes[0]).toMatchObject({ score: 50, fitFeelFa: FIT_TEXTS.feelLoose });
  });

  it('keeps the earlier size on equal scores and ignores other templates', () => {
    const twins = values([[11, 1, 100], [10, 1, 100]]);
    const foreign = { template_id: 8, size_id: 10, measurement_id: 1, value: 500 };
    const result = recommendSize({ byCode: { chest: 95 } }, template, [chest], [...twins, foreign], [M, L]);
    expect(result.recommendedSize).toBe(M);
  });

  it('prefers body values by measurement id, then by code, then the estimate', () => {
    const input = { byMeasurementId: { 1: 95 }, byCode: { chest: 200, waist: 79 }, height: 175, weight: 75 };
    const result = recommendSize(input, template, [chest, waist], chart, [M, L]);
    const body = Object.fromEntries(result.comparisons.map((c) => [c.measurementId, c.userBodyValue]));
    expect(body).toEqual({ 1: 95, 2: 79 });
    const estimated = recommendSize({ height: 175, weight: 75 }, template, [chest], chart, [M, L]);
    expect(estimated.comparisons[0].userBodyValue).toBe(110);
    expect(estimated.fitStatus).toBe('borderline_tight');
  });
});
