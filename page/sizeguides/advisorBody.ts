// The body values the size advisor starts from and the ones it takes over from an estimate.
import { classifyMeasurement, estimateBodyMeasurements, type FitMeasurement, type FitValue, type Gender } from './fitEngine';

type Id = number | string;
export type BodyValues = Record<string, number>;

const DEFAULT_START = 85;
const LOWEST_START = 20;

export const sameNumber = (a: unknown, b: unknown): boolean => a != null && b != null && Number(a) === Number(b);

/** A start for every measurement without a body value: the middle stored value less 4 (not below 20), else 85. */
export function startingBodyValues(body: BodyValues, measurements: FitMeasurement[], values: FitValue[]): BodyValues {
  const next = { ...body };
  for (const m of measurements) {
    if (String(m.id) in next) continue;
    const stored = values
      .filter((v) => sameNumber(v.measurement_id, m.id))
      .map((v) => Number(v.value))
      .filter((n) => n > 0);
    next[String(m.id)] =
      stored.length > 0 ? Math.max(LOWEST_START, stored[Math.floor(stored.length / 2)] - 4) : DEFAULT_START;
  }
  return next;
}

/** Body values after an estimate from height, weight and build; measurements without an estimate keep theirs. */
export function estimatedBodyValues(
  body: BodyValues,
  measurements: FitMeasurement[],
  height: number,
  weight: number,
  gender: Gender,
): BodyValues {
  const estimate: Partial<Record<string, number>> = { ...estimateBodyMeasurements(height, weight, gender) };
  const next = { ...body };
  for (const m of measurements) {
    const value = estimate[classifyMeasurement(m.name, m.code)];
    if (value) next[String(m.id)] = value;
  }
  return next;
}

export const ofTemplate = <T extends { template_id?: Id | null }>(list: T[], templateId: Id | undefined): T[] =>
  list.filter((x) => sameNumber(x.template_id, templateId));
