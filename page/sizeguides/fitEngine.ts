// Size recommendation: compares each garment measurement of a size guide with the customer's body, judges
// the ease against an ideal range per body part and fit, and ranks the sizes by a weighted score.
import { add, compare, div, mul, ratio, roundHalfUp, sub, type Ratio } from './exactDecimal';

export type BodyKey =
  | 'chest' | 'waist' | 'hip' | 'shoulder' | 'length' | 'arm_length'
  | 'thigh' | 'leg_opening' | 'pants_length' | 'foot_length' | 'general';
export type FitPreference = 'snug' | 'regular' | 'relaxed';
export type Gender = 'unisex' | 'male' | 'female';
export type ComparisonStatus = 'tight_risk' | 'snug' | 'ideal' | 'loose';
export type FitStatus = 'perfect' | 'comfortable' | 'borderline_loose' | 'borderline_tight';

type EaseRange = readonly [number, number];

export const FIT_EASE_TABLE: Readonly<Record<string, Readonly<Record<FitPreference, EaseRange>>>> = {
  chest: { snug: [1, 3], regular: [4, 7], relaxed: [8, 13] },
  waist: { snug: [0, 2], regular: [2, 5], relaxed: [5, 8] },
  hip: { snug: [1, 3], regular: [4, 6], relaxed: [7, 10] },
  thigh: { snug: [1, 2], regular: [3, 5], relaxed: [6, 9] },
  shoulder: { snug: [0, 1], regular: [1, 3], relaxed: [3, 5] },
  length: { snug: [-1, 2], regular: [0, 4], relaxed: [3, 7] },
  pants_length: { snug: [-2, 1], regular: [0, 3], relaxed: [2, 6] },
  general: { snug: [0, 2], regular: [2, 5], relaxed: [5, 8] },
};

const WEIGHTS: Readonly<Record<string, number>> = { chest: 3, waist: 3, hip: 2, shoulder: 2 };

const CLASSIFICATION: ReadonlyArray<readonly [readonly string[], BodyKey]> = [
  [['سینه', 'chest', 'bust'], 'chest'],
  [['کمر', 'waist'], 'waist'],
  [['باسن', 'hip'], 'hip'],
  [['سرشانه', 'shoulder'], 'shoulder'],
  [['قد لباس', 'قد تیشرت', 'قد مانتو', 'length'], 'length'],
  [['آستین', 'sleeve'], 'arm_length'],
  [['ران', 'thigh'], 'thigh'],
  [['دمپا', 'leg_opening'], 'leg_opening'],
  [['شلوار', 'فاق', 'inseam'], 'pants_length'],
  [['طول پا', 'کف پا', 'foot'], 'foot_length'],
];

/** The body part a size-guide measurement describes; an unknown one keeps its own code. */
export function classifyMeasurement(name?: string | null, code?: string | null): string {
  const text = `${name ?? ''} ${code ?? ''}`.toLowerCase();
  for (const [words, key] of CLASSIFICATION) {
    if (words.some((word) => text.includes(word))) return key;
  }
  return code ? code : 'general';
}

export interface BodyEstimate {
  chest: number;
  waist: number;
  hip: number;
  shoulder: number;
  length: number;
  pants_length: number;
  thigh: number;
}

const r = ratio;
const linear = (a: number, x: Ratio, b = 0): Ratio => add(mul(r(a), x), r(b));

/** Body measurements (whole cm) from height (cm), weight (kg) and gender. */
export function estimateBodyMeasurements(height: number, weight: number, gender: Gender | string = 'unisex'): BodyEstimate {
  const female = gender === 'female';
  const h = r(height);
  const w = r(weight);
  const bmi = div(mul(w, r(10000)), mul(h, h));
  const overweight = compare(bmi, r(25)) > 0 ? sub(bmi, r(25)) : r(0);
  const bmiTerm = (coefficient: number) => mul(r(coefficient), overweight);

  const chest = roundHalfUp(add(mul(r(female ? 0.95 : 1.05), w), mul(r(female ? 0.22 : 0.18), h)));
  const C = r(chest);
  const waist = roundHalfUp(add(mul(r(female ? 0.74 : 0.82), C), bmiTerm(female ? 1.5 : 1.6)));
  const hip = roundHalfUp(add(mul(r(female ? 1.04 : 0.98), C), bmiTerm(female ? 1.2 : 1.0)));
  return {
    chest,
    waist,
    hip,
    shoulder: roundHalfUp(female ? linear(0.22, h, 4) : linear(0.25, h, 5)),
    length: roundHalfUp(linear(female ? 0.42 : 0.44, h)),
    pants_length: roundHalfUp(linear(female ? 0.58 : 0.6, h)),
    thigh: roundHalfUp(mul(r(female ? 0.54 : 0.55), r(hip))),
  };
}

type Id = number | string;
export interface FitTemplate { id: Id }
export interface FitMeasurement { id: Id; template_id?: Id | null; name?: string | null; code?: string | null; unit?: string | null }
export interface FitValue { template_id?: Id | null; size_id?: Id | null; measurement_id?: Id | null; value?: unknown; min_value?: unknown }
export interface FitSize { id: Id; name?: string | null }

export interface FitInput {
  byMeasurementId?: Record<string, number | undefined>;
  byCode?: Record<string, number | undefined>;
  height?: number;
  weight?: number;
  gender?: Gender | string;
  fitPreference?: FitPreference | string;
}

export interface FitComparison {
  measurementId: Id;
  measurementName: string;
  measurementUnit: string;
  userBodyValue: number;
  garmentValue: number;
  easeAmount: number;
  idealEaseMin: number;
  idealEaseMax: number;
  status: ComparisonStatus;
  noteFa: string;
}

export interface RankedSize<S extends FitSize = FitSize> {
  size: S;
  score: number;
  fitFeelFa: string;
  isRecommended: boolean;
}

export interface FitRecommendation<S extends FitSize = FitSize> {
  recommendedSize: S | null;
  matchScore: number;
  fitStatus: FitStatus;
  fitDescriptionFa: string;
  detailedAnalysisFa: string;
  comparisons: FitComparison[];
  allRankedSizes: RankedSize<S>[];
}

export const FIT_TEXTS = {
  chartIncomplete: 'جدول ابعاد این کالا در حال تکمیل است؛ نزدیک‌ترین سایز پیش‌فرض پیشنهاد شد.',
  checkChart: 'لطفاً جدول اندازه را بررسی کنید.',
  tightNote: (ease: number) => `کوچک‌تر از اندازه بدن (${ease} سانتی‌متر تنگ)`,
  snugNote: (ease: number) => `فیت کاملاً جذب (${ease} سانتی‌متر آزادی)`,
  looseNote: (ease: number) => `آزادتر از حد استاندارد (${ease} سانتی‌متر آزادی)`,
  idealNote: (ease: number) => `انطباق ایده‌آل با فیت مورد نظر (${ease} سانتی‌متر آزادی)`,
  feelTight: 'احتمال تنگی',
  feelLoose: 'آزاد و اورسایز',
  feelSlim: 'کاملاً جذب (اسلیم)',
  feelFitting: 'متناسب',
  describeTight: 'این سایز در برخی اندازه‌ها جذب خواهد بود؛ در صورت تمایل به راحتی بیشتر سایز بزرگ‌تر را مد نظر قرار دهید.',
  describePerfect: 'تطابق بسیار بالا با ابعاد و استایل انتخابی شما.',
  describeComfortable: 'فیت استاندارد و راحت مطابق با جدول راهنمای سایز کالا.',
  describeLoose: 'نزدیک‌ترین سایز متناسب با الگوی این کالا.',
  analysis: (count: number) => `سایز پیشنهادی بر اساس ${count} اندازه تخصصی این الگو محاسبه شد.`,
} as const;

const sameId = (a: unknown, b: unknown) => a != null && b != null && Number(a) === Number(b);
const isNumber = (v: unknown): v is number => typeof v === 'number' && !Number.isNaN(v);

interface SizeVerdict<S extends FitSize> {
  size: S;
  score: number;
  fitFeelFa: string;
  comparisons: FitComparison[];
}

function judgeSize<S extends FitSize>(
  size: S,
  measurements: FitMeasurement[],
  values: FitValue[],
  body: (m: FitMeasurement, key: string) => number | undefined,
  fit: FitPreference,
): SizeVerdict<S> {
  let penaltySum = r(0);
  let weightSum = 0;
  const comparisons: FitComparison[] = [];

  for (const m of measurements) {
    const key = classifyMeasurement(m.name, m.code);
    const bodyValue = body(m, key);
    if (bodyValue === undefined || !(bodyValue > 0)) continue;
    const value = values.find((v) => sameId(v.size_id, size.id) && sameId(v.measurement_id, m.id));
    const garmentValue = value ? Number(value.value ?? value.min_value ?? 0) : 0;
    if (!(garmentValue > 0)) continue;

    const [low, high] = (FIT_EASE_TABLE[key] ?? FIT_EASE_TABLE.general)[fit];
    const ease = sub(r(garmentValue), r(bodyValue));
    const easeShown = garmentValue - bodyValue;
    const weight = WEIGHTS[key] ?? 1;
    weightSum += weight;

    let penalty: Ratio;
    let status: ComparisonStatus;
    let noteFa: string;
    if (compare(ease, r(low)) < 0 && compare(ease, r(0)) < 0) {
      penalty = mul(r(-1), mul(ease, r(14)));
      status = 'tight_risk';
      noteFa = FIT_TEXTS.tightNote(Math.abs(easeShown));
    } else if (compare(ease, r(low)) < 0) {
      penalty = mul(sub(r(low), ease), r(5));
      status = 'snug';
      noteFa = FIT_TEXTS.snugNote(easeShown);
    } else if (compare(ease, r(high)) > 0) {
      penalty = mul(sub(ease, r(high)), r(4.5));
      status = 'loose';
      noteFa = FIT_TEXTS.looseNote(easeShown);
    } else {
      penalty = r(0);
      status = 'ideal';
      noteFa = FIT_TEXTS.idealNote(easeShown);
    }
    penaltySum = add(penaltySum, mul(penalty, r(weight)));
    comparisons.push({
      measurementId: m.id,
      measurementName: m.name ?? '',
      measurementUnit: m.unit || 'cm',
      userBodyValue: bodyValue,
      garmentValue,
      easeAmount: easeShown,
      idealEaseMin: low,
      idealEaseMax: high,
      status,
      noteFa,
    });
  }

  const sizePenalty = weightSum === 0 ? r(50) : div(penaltySum, r(weightSum));
  const score = Math.min(99, Math.max(10, roundHalfUp(sub(r(100), sizePenalty))));
  return { size, score, fitFeelFa: feelOf(comparisons), comparisons };
}

function feelOf(comparisons: FitComparison[]): string {
  if (comparisons.some((c) => c.status === 'tight_risk')) return FIT_TEXTS.feelTight;
  if (comparisons.every((c) => c.status === 'loose')) return FIT_TEXTS.feelLoose;
  if (comparisons.every((c) => c.status === 'snug')) return FIT_TEXTS.feelSlim;
  return FIT_TEXTS.feelFitting;
}

function fallbackRecommendation<S extends FitSize>(sizes: S[]): FitRecommendation<S> {
  return {
    recommendedSize: sizes[0] ?? null,
    matchScore: 65,
    fitStatus: 'comfortable',
    fitDescriptionFa: FIT_TEXTS.chartIncomplete,
    detailedAnalysisFa: FIT_TEXTS.checkChart,
    comparisons: [],
    allRankedSizes: sizes.map((size, index) => ({
      size,
      score: index === 0 ? 65 : 55,
      fitFeelFa: size.name ?? '',
      isRecommended: index === 0,
    })),
  };
}

/** Ranks the sizes of a size guide for a body; pure, called on every slider movement. */
export function recommendSize<S extends FitSize>(
  input: FitInput,
  template: FitTemplate,
  measurements: FitMeasurement[],
  values: FitValue[],
  sizes: S[],
): FitRecommendation<S> {
  const estimate: Partial<Record<string, number>> =
    input.height && input.weight ? { ...estimateBodyMeasurements(input.height, input.weight, input.gender ?? 'unisex') } : {};
  const ofTemplate = <T extends { template_id?: Id | null }>(list: T[]) => list.filter((x) => sameId(x.template_id, template.id));
  const M = ofTemplate(measurements);
  const V = ofTemplate(values);
  const candidates = sizes.filter((s) => V.some((v) => sameId(v.size_id, s.id) && Number(v.value) > 0));
  if (candidates.length === 0 || M.length === 0) return fallbackRecommendation(sizes);

  const fit: FitPreference = input.fitPreference === 'snug' || input.fitPreference === 'relaxed' ? input.fitPreference : 'regular';
  const body = (m: FitMeasurement, key: string): number | undefined => {
    const byId = input.byMeasurementId?.[String(m.id)];
    if (isNumber(byId)) return byId;
    const byCode = input.byCode?.[key];
    if (isNumber(byCode)) return byCode;
    return estimate[key];
  };

  // Array.prototype.sort is stable, so equal scores keep the order of the sizes list.
  const ranked = candidates.map((s) => judgeSize(s, M, V, body, fit)).sort((a, b) => b.score - a.score);
  const best = ranked[0];
  const tight = best.comparisons.some((c) => c.status === 'tight_risk');
  const [fitStatus, fitDescriptionFa]: [FitStatus, string] = tight
    ? ['borderline_tight', FIT_TEXTS.describeTight]
    : best.score >= 88
      ? ['perfect', FIT_TEXTS.describePerfect]
      : best.score >= 72
        ? ['comfortable', FIT_TEXTS.describeComfortable]
        : ['borderline_loose', FIT_TEXTS.describeLoose];

  return {
    recommendedSize: best.size,
    matchScore: best.score,
    fitStatus,
    fitDescriptionFa,
    detailedAnalysisFa: FIT_TEXTS.analysis(best.comparisons.length),
    comparisons: best.comparisons,
    allRankedSizes: ranked.map((v, index) => ({ size: v.size, score: v.score, fitFeelFa: v.fitFeelFa, isRecommended: index === 0 })),
  };
}
