// Transfer numbers keep their forms ("TRF-" and digits) and are never given twice in an organization:
// a number already held is drawn again.
import type { RecordReader } from '../store/record-store';
import type { StoredRecord } from '../store/records';

const randomInt = (from: number, to: number) => Math.floor(from + Math.random() * (to - from + 1));

/** The transfers screen's form: "TRF-" and six random digits. */
export const screenTransferNumber = () => `TRF-${randomInt(100_000, 999_999)}`;
/** The SQLite store's form for a transfer saved without a number: four random digits. */
export const fourDigitTransferNumber = () => `TRF-${randomInt(1_000, 9_999)}`;
/** The local store's form: the last six digits of the millisecond clock (later draws: the clock moved on). */
export function clockTransferNumber(attempt = 0): string {
  return `TRF-${String((Date.now() + attempt * 7919) % 1_000_000).padStart(6, '0')}`;
}

const MAX_DRAWS = 50;

async function firstFree(draw: (attempt: number) => string, isTaken: (number: string) => Promise<boolean> | boolean): Promise<string> {
  for (let attempt = 0; attempt < MAX_DRAWS; attempt++) {
    const number = draw(attempt);
    if (!(await isTaken(number))) return number;
  }
  throw new Error('No free transfer number left');
}

/** A number no transfer of the organization holds, checked in the store (or the open unit of work). */
export function uniqueTransferNumber(reader: RecordReader, organizationId: number | undefined, draw: (attempt: number) => string): Promise<string> {
  return firstFree(draw, async (number) => (await reader.find('stock_transfers', { transfer_number: number }, organizationId)).length > 0);
}

/** For a screen that holds the organization's transfers: a six-digit number none of them has. */
export function freeTransferNumber(transfers: readonly StoredRecord[], draw: () => string = screenTransferNumber): Promise<string> {
  const taken = new Set(transfers.map((t) => String(t.transfer_number ?? '')));
  return firstFree(draw, (number) => taken.has(number));
}
