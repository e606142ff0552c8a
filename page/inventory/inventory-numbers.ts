// Transfer numbers, warehouse and location codes keep their forms ("TRF-", "WH-", "LOC-" and digits)
// and are never given twice in an organization: a number already held is drawn again.
import type { RecordReader } from '../store/record-store';
import type { StoredRecord } from '../store/records';

const randomInt = (from: number, to: number) => Math.floor(from + Math.random() * (to - from + 1));

/** The transfers screen's form: "TRF-" and six random digits, checked by the store that saves it. */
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

function freeAmong(records: readonly StoredRecord[], field: string, draw: () => string): Promise<string> {
  const taken = new Set(records.map((r) => String(r[field] ?? '')));
  return firstFree(draw, (number) => taken.has(number));
}

/** For the warehouses screen: "WH-" and three digits no warehouse of the organization has. */
export function freeWarehouseCode(warehouses: readonly StoredRecord[], draw = () => `WH-${randomInt(100, 999)}`): Promise<string> {
  return freeAmong(warehouses, 'code', draw);
}

/** For the locations screen: "LOC-" and four digits no location of the warehouse has. */
export function freeLocationCode(locations: readonly StoredRecord[], draw = () => `LOC-${randomInt(1_000, 9_999)}`): Promise<string> {
  return freeAmong(locations, 'code', draw);
}

/** For the locations screen: "626LOC" and the last six digits of the millisecond clock, moved on while taken. */
export function freeLocationBarcode(locations: readonly StoredRecord[]): Promise<string> {
  return firstFree((attempt) => `626LOC${String((Date.now() + attempt) % 1_000_000).padStart(6, '0')}`, (code) =>
    locations.some((l) => String(l.barcode ?? '') === code),
  );
}
