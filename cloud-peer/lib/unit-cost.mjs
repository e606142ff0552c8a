// The unit cost of a variant as every sale freezes it and every figure reads it: `cost`, else `buy_price`.
// A cost not stored is unknown (undefined), never 0. Shared by the page and the service's order import.

/** A stored number: undefined for a missing, empty, boolean or non-numeric value. */
export function storedNumber(value) {
  if (value === null || value === undefined || value === '' || typeof value === 'boolean') return undefined;
  const n = Number(value);
  return Number.isFinite(n) ? n : undefined;
}

/** The variant's unit cost: `cost`, else `buy_price`; undefined when neither is stored. */
export function storedUnitCost(variant) {
  return storedNumber(variant?.cost) ?? storedNumber(variant?.buy_price);
}
