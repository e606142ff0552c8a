// Document numbers ("ORD-" + six digits and the like) keep their format but are never handed out twice
// within an organization: a number already stored is drawn again.
import type { CollectionName } from './collections';
import type { RecordReader } from './record-store';

export type DrawDigits = () => number;

/** A random whole number from 100000 to 999999. */
export const sixRandomDigits: DrawDigits = () => 100_000 + Math.floor(Math.random() * 900_000);

const MAX_DRAWS = 50;

/**
 * A number made of `prefix` and six digits that no record of the organization holds in `field`.
 * Pass the unit of work when the number is drawn inside one, so numbers it has just given count too.
 */
export async function uniqueDocumentNumber(
  reader: RecordReader,
  collection: CollectionName,
  field: string,
  prefix: string,
  organizationId: number | undefined,
  draw: DrawDigits = sixRandomDigits,
): Promise<string> {
  for (let attempt = 0; attempt < MAX_DRAWS; attempt++) {
    const number = `${prefix}${draw()}`;
    const holders = await reader.find(collection, { [field]: number }, organizationId);
    if (holders.length === 0) return number;
  }
  throw new Error(`No free ${prefix} number left in ${collection}`);
}

/** A random whole number of exactly `digits` digits. */
export const randomDigits = (digits: number): number => 10 ** (digits - 1) + Math.floor(Math.random() * 9 * 10 ** (digits - 1));

const DRAWS_PER_WIDTH = 20;
const MAX_WIDTH_GROWTH = 6;

/**
 * A number made of `prefix` and `digits` random digits that no record of the organization holds in
 * `field`; when the numbers of that width run short, it grows a digit rather than failing.
 */
export async function growingDocumentNumber(
  reader: RecordReader,
  collection: CollectionName,
  field: string,
  prefix: string,
  organizationId: number | undefined,
  digits = 3,
  draw: (digits: number) => number = randomDigits,
): Promise<string> {
  for (let width = digits; width <= digits + MAX_WIDTH_GROWTH; width++) {
    for (let attempt = 0; attempt < DRAWS_PER_WIDTH; attempt++) {
      const number = `${prefix}${draw(width)}`;
      if ((await reader.find(collection, { [field]: number }, organizationId)).length === 0) return number;
    }
  }
  throw new Error(`No free ${prefix} number left in ${collection}`);
}
