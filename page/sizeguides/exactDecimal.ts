// Exact rational arithmetic for the few formulas whose rounding must follow the decimal numbers they are
// written with (0.95 × 96 + 0.22 × 165 is 127.5 and rounds to 128, not to 127 as binary floats would).

export interface Ratio {
  readonly n: bigint;
  readonly d: bigint; // always positive
}

const TEN = 10n;

/** The decimal a number reads as (its shortest round-trip form), as an exact ratio. */
export function ratio(value: number): Ratio {
  if (!Number.isFinite(value)) throw new RangeError(`not a finite number: ${value}`);
  const [mantissa, exponentText] = String(value).toLowerCase().split('e');
  const exponent = exponentText ? Number(exponentText) : 0;
  const [whole, fraction = ''] = mantissa.split('.');
  let n = BigInt(whole + fraction);
  let d = TEN ** BigInt(fraction.length);
  if (exponent > 0) n *= TEN ** BigInt(exponent);
  if (exponent < 0) d *= TEN ** BigInt(-exponent);
  return reduce(n, d);
}

function gcd(a: bigint, b: bigint): bigint {
  a = a < 0n ? -a : a;
  while (b) [a, b] = [b, a % b];
  return a;
}

function reduce(n: bigint, d: bigint): Ratio {
  if (d < 0n) [n, d] = [-n, -d];
  const g = gcd(n, d) || 1n;
  return { n: n / g, d: d / g };
}

export const add = (a: Ratio, b: Ratio): Ratio => reduce(a.n * b.d + b.n * a.d, a.d * b.d);
export const sub = (a: Ratio, b: Ratio): Ratio => reduce(a.n * b.d - b.n * a.d, a.d * b.d);
export const mul = (a: Ratio, b: Ratio): Ratio => reduce(a.n * b.n, a.d * b.d);
export const div = (a: Ratio, b: Ratio): Ratio => reduce(a.n * b.d, a.d * b.n);
export const compare = (a: Ratio, b: Ratio): number => Number(a.n * b.d - b.n * a.d > 0n) - Number(a.n * b.d - b.n * a.d < 0n);

/** Nearest whole number, halves upwards (as Math.round does). */
export function roundHalfUp(a: Ratio): number {
  const twice = 2n * a.n + a.d;
  const den = 2n * a.d;
  let q = twice / den;
  if (twice % den !== 0n && twice < 0n) q -= 1n; // floor for negatives
  return Number(q);
}

export const toNumber = (a: Ratio): number => Number(a.n) / Number(a.d);
