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
